// Spread data: each fuel model's spread-direction template and behaviour for the engine wind, which
// the fire behaviour above the engine builds and the spread reads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fire/fuel_slots.h"
#include "fire/spread.h"

namespace torvex {

constexpr int kMaxDirections = 16;

struct SpreadDirection {
    float Angle = 0;   // degrees counter-clockwise from map east
    float Rate = 0;    // m/min
    int16_t Life = 0;
};

using DirectionSet = std::array<SpreadDirection, kMaxDirections + 1>;  // indexed 1..DirectionCount

// One fuel model's fire on one class of sloping ground for the engine wind: its rays, rotated so the
// head points along the direction of maximum spread, and its ellipse.
// Laid out for the continuing ray, which reads the template of a cell it enters when the ground's
// rate at its angle is not yet remembered: the first cache line holds what it needs to find its ray
// or its angle from the head, the second the ellipse.
struct alignas(64) GroundTemplate {
    bool Built = false;  // for the engine wind; made when a cell on this ground first needs it
    // Every ray's angle is one of the ground's (GroundAngleTable), so RayKeys find them; when not
    // (a template made by hand), rays are searched by angle.
    bool KeysOnGrid = false;
    int16_t FuelModel = 0;
    int16_t HeadKey = -1;  // GroundAngleTable::IndexOf(HeadAngle): -1 when it is none of the ground's angles
    // Which build of the run this is (GroundRateMemo::NewStamp), so rates remembered from an earlier
    // build are not taken for this one's; 0 for a template no rate is remembered for.
    uint32_t Stamp = 0;
    float HeadRate = 0, BackRate = 0;
    float HeadAngle = 0;  // map degrees of the direction of maximum spread
    // Per direction 1..16 (at [d - 1]) the GroundAngleTable index of its angle, 0xFFFF for none.
    alignas(16) std::array<uint16_t, kMaxDirections> RayKeys{};
    // The ellipse worked out with the template for the rate in any direction (fire/continue_front.cpp):
    // the ignition point at the origin, the ellipse of half-width 1 and half-length L centred `centre`
    // ahead; `rateScale` turns a distance along a ray into a rate.
    struct Ellipse {
        bool valid = false;
        double centre = 0, inverseLengthSquared = 0, k = 0, rateScale = 0;
    } Shape;
    float FlameLength = 0, LengthToBreadth = 0;
    // The fire spreads on the ground and the map is its horizontal projection: a distance d along the
    // ground at angle phi to upslope covers d * sqrt(1 - sin^2(slope) * cos^2(phi)) on the map. Made
    // from Slope and Aspect with the template (FinishGroundTemplate); HeadRate and BackRate stay the
    // library's rates along the ground, the rays' rates are the map's.
    double SinSquaredSlope = 0;
    float UpslopeAngle = 0;  // map degrees of upslope
    int16_t UpslopeKey = -1;  // GroundAngleTable::IndexOf(UpslopeAngle)
    float MapHeadRate = 0;   // HeadRate on the map: what a ray's flame is scaled by
    DirectionSet Directions{};
    float Slope = 0;    // degrees, the class's whole degree
    float Aspect = 0;   // compass degrees the class's slope faces
};

// What a cell's fire reads: its ground's template, or its fuel model's on flat ground.
struct CellFire {
    const DirectionSet* directions;
    float headRate, backRate, flameLength, lengthToBreadth;
    float headAngle;
};

constexpr uint32_t kGroundUnmapped = 0xFFFFFFFFu;

struct SpreadData {
    PerFuel<DirectionSet> DirectionTemplates{};  // [fuel code][direction 1..N]
    DirectionSet CurrentDirections{};
    PerFuel<float> FuelHeadRate{}, FuelBackRate{}, FuelFlameLength{}, FuelLengthToBreadth{};

    // Sloping ground: per cell (row-major like the grid) 0 for flat ground or a cell that cannot burn,
    // else the index of its template in GroundTemplates (entry 0 unused), kGroundUnmapped until the
    // fire first needs it (GroundOf in fire/state.h). Empty when the run has no ground under its map,
    // and then every cell reads its fuel model's template.
    std::vector<uint32_t> CellGround;
    // In the order the fire first needs them, so the ones a fire uses lie together; a class's template
    // is made for the engine wind when a cell of it first burns or lets a ray through. A reference to
    // one lasts until another cell is first mapped.
    std::vector<GroundTemplate> GroundTemplates;
    // Per template, its Stamp once built for the engine wind, 0 before: the continuing ray finds a
    // ground's remembered rates (GroundRateMemo) by it without reading the template itself.
    std::vector<uint32_t> GroundStamp;
    // Per fuel code, 1 + its block of GroundClasses (0: none yet); a block holds, per class of slope
    // and aspect (GroundClassOf), its template's index, 0 for none yet.
    PerFuel<uint32_t> GroundBlock{};
    std::vector<uint32_t> GroundClasses;
    bool GroundMapped = false;  // CellGround made ready for this run's grid and terrain

    // The fire of a cell with fuel model `model` on ground g (CellGround's, mapped); flatHeadAngle is
    // the head for the engine wind. Ground g's template must be built (OwnFire in fire/state.h sees to that).
    CellFire FireOf(uint32_t g, int model, float flatHeadAngle) const {
        if (g != 0) {
            const GroundTemplate& t = GroundTemplates[g];
            return {&t.Directions, t.MapHeadRate, t.BackRate, t.FlameLength, t.LengthToBreadth, t.HeadAngle};
        }
        return {&DirectionTemplates[model], FuelHeadRate[model], FuelBackRate[model], FuelFlameLength[model],
                FuelLengthToBreadth[model], flatHeadAngle};
    }
};

}  // namespace torvex
