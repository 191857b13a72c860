// The ground under a lesson's map: elevations, and the slope and aspect the fire and the map read
// from them. A lesson without elevations has none, and everything runs as on flat ground.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace torvex {

// The fire groups sloping ground in classes: the slope to the whole degree and the aspect to
// kAspectStep degrees. Finer classes would cost the fire more templates and, as rays cross from class
// to class, more rates worked out from their ellipses.
constexpr int kAspectStep = 5;
constexpr int kAspectClasses = 360 / kAspectStep;
constexpr int kSlopeClasses = 91;

struct Terrain {
    int Width = 0, Height = 0;
    float CellSize = 0;            // metres between cell centres
    std::vector<float> Elevation;  // metres, row-major from the north-west corner (row 0 is north)
    std::vector<float> Slope;      // degrees from the horizontal, 0..90
    std::vector<float> Aspect;     // compass degrees the slope faces (downslope); 0 where flat
    // Per cell its class of slope and aspect (GroundClassOf), made with Slope and Aspect.
    std::vector<uint16_t> Class;

    bool Present() const { return !Elevation.empty(); }
    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * Width + x; }
};

// A cell's class of slope and aspect: 0 for ground whose slope rounds to 0 degrees (or that has no
// slope or aspect), else 1 + slope class * kAspectClasses + aspect class.
uint16_t GroundClassOf(float slopeDeg, float aspectDeg);

// Slope and aspect by Horn's (1981) method, the one GDAL's DEM tools use. Edge cells take the
// difference to their one neighbour on the missing side, so a plane's edge has the plane's slope.
// Empty elevations give an absent terrain.
Terrain MakeTerrain(std::vector<float> elevation, int width, int height, float cellSizeM);

}  // namespace torvex
