// What the fire engine remembers between calls to save work. Each entry is checked against what it
// was made from before use, so no result depends on what a run remembered, and every run owns its
// own: runs side by side, on one thread or several, share none of it.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "fire/spread.h"
#include "fire/spread_data.h"

namespace torvex {

// -tan(a) and the crossing length are pure functions of the angle (and the cell size); one run
// uses a few dozen angles. Empty slots hold an all-ones NaN pattern together with the NaN its
// computation would give.
class AngleMemo {
public:
    double Slope(float a) {
        const uint32_t bits = std::bit_cast<uint32_t>(a);
        SlopeEntry& entry = slopes_[SlotOf(bits)];
        if (entry.bits != bits) entry = {bits, RaySlope(a)};
        return entry.slope;
    }
    double Span(float a, float cellSizeM, double diagonalLengthM) {
        const uint32_t bits = std::bit_cast<uint32_t>(a);
        SpanEntry& entry = spans_[SlotOf(bits)];
        if (entry.bits != bits || entry.cellSizeM != cellSizeM || entry.diagonalLengthM != diagonalLengthM)
            entry = {bits, cellSizeM, diagonalLengthM, CrossingLength(a, cellSizeM, diagonalLengthM)};
        return entry.span;
    }

private:
    static constexpr size_t kSlots = 256;
    // The angles in use differ mostly in their high bits.
    static size_t SlotOf(uint32_t bits) { return (bits * 2654435761u) >> 24 & (kSlots - 1); }
    struct SlopeEntry {
        uint32_t bits = 0xFFFFFFFFu;
        double slope = std::numeric_limits<double>::quiet_NaN();
    };
    struct SpanEntry {
        uint32_t bits = 0xFFFFFFFFu;
        float cellSizeM = 0;
        double diagonalLengthM = 0;
        double span = std::numeric_limits<double>::quiet_NaN();
    };
    std::array<SlopeEntry, kSlots> slopes_{};
    std::array<SpanEntry, kSlots> spans_{};
};

// While a fire step runs the templates cannot change, so the step remembers, per fuel model, a small
// table from angle to the first direction of that angle (the search every continuing ray makes) and
// what a ray along that direction needs: its rate, slope and crossing length. A model's table is
// checked against its template the first time one of its rays continues in a step, and rebuilt when
// the template (or the cell size or direction count) differs from the one it was built from.
// Filled and read by fire/continue_front.cpp.
struct DirectionLookup {
    static constexpr size_t kSlots = 64;  // a power of two, four times the most directions
    struct Ray {
        float rate = 0;     // the template's, before FuelLeft
        RayHeading heading;
        double slope = 0;   // RaySlope of the angle; 0 along a column, where none is used
        double span = 0;    // CrossingLength of the angle
    };
    struct Slot {
        uint32_t key = 0xFFFFFFFFu;  // empty: a NaN pattern, and NaN angles are never stored
        int32_t direction = 0;       // 0: empty
        Ray ray;
    };
    struct Model {
        bool checked = false;  // in this step
        bool built = false;
        // The multiplier of the slot hash; when no tried one gives every angle a slot of its own,
        // `collisions` is set and a lookup probes on.
        uint32_t multiplier = 0;
        bool collisions = false;
        int count = 0;
        float cellSize = 0;
        double diagonal = 0;
        DirectionSet source{};
        std::array<Slot, kSlots> table{};  // not "slots": a Qt keyword
    };
    bool inStep = false;  // between PrepareDirectionLookup and ReleaseDirectionLookup
    int count = 0;
    float cellSize = 0;
    double diagonal = 0;
    GrowingPerFuel<Model> models;  // by fuel code
};

// Rays on sloping ground point at whole multiples of kGroundAngleStep (the ground templates are
// built so), so one table per run holds, for each of those angles, what a ray along it needs to cross
// a cell, and the cosine and sine of each such angle for the ellipse rate. Filled on first use and
// again when the cell size differs from the one it was made for.
constexpr float kGroundAngleStep = 0.5f;
constexpr int kGroundAngles = 720;  // 360 / kGroundAngleStep
struct GroundAngleTable {
    struct Entry {
        RayHeading heading;
        double slope = 0;  // RaySlope, 0 along a column
        double span = 0;   // CrossingLength
        double cos = 0, sin = 0;
    };
    float cellSize = -1;
    double diagonal = -1;
    std::vector<Entry> entries;  // [angle / kGroundAngleStep], kGroundAngles + 1 of them (0 to 360)

    // The entry of angle a when a is one of the table's angles, else null.
    static int IndexOf(float a) {
        const float s = a * (1.0f / kGroundAngleStep);  // exact: the step is a power of two
        if (!(s >= 0.0f && s <= float(kGroundAngles))) return -1;
        const int i = static_cast<int>(s);
        return static_cast<float>(i) == s ? i : -1;
    }
    const Entry* Find(float a, float cellSizeM, double diagonalLengthM) {
        const int i = IndexOf(a);
        if (i < 0) return nullptr;
        if (cellSizeM != cellSize || diagonalLengthM != diagonal) [[unlikely]]
            Fill(cellSizeM, diagonalLengthM);
        return &entries[static_cast<size_t>(i)];
    }
    // HeadingOf the angle of key i (0 <= i <= kGroundAngles), from the key alone.
    static RayHeading HeadingOfKey(int i) {
        return {i >= 180 && i < 540, i < 360, i > 180 && i < 540, i > 0 && i < 360, i == 180 || i == 540};
    }
    // The slope and crossing length of key i (0 <= i <= kGroundAngles) for this cell size, packed close
    // for the continuing ray, which takes its heading from the key.
    struct Crossing {
        double slope = 0, span = 0;
    };
    const Crossing& CrossingAt(int i, float cellSizeM, double diagonalLengthM) {
        if (cellSizeM != cellSize || diagonalLengthM != diagonal) [[unlikely]]
            Fill(cellSizeM, diagonalLengthM);
        return crossings[static_cast<size_t>(i)];
    }
    // Cosine and sine of an angle of the table, whatever the cell size.
    const Entry* Trig(float a) {
        const int i = IndexOf(a);
        if (i < 0) return nullptr;
        if (entries.empty()) [[unlikely]]
            Fill(cellSize, diagonal);
        return &entries[static_cast<size_t>(i)];
    }
    // Cosine and sine of the table's angle i (0 <= i <= kGroundAngles), the same as Trig's, packed
    // close for the ellipse rate, which takes nothing else from the table.
    const std::array<double, 2>& CosSin(int i) {
        if (cosSin.empty()) [[unlikely]]
            Fill(cellSize, diagonal);
        return cosSin[static_cast<size_t>(i)];
    }
    void Fill(float cellSizeM, double diagonalLengthM) {
        cellSize = cellSizeM;
        diagonal = diagonalLengthM;
        entries.resize(kGroundAngles + 1);
        crossings.resize(kGroundAngles + 1);
        cosSin.resize(kGroundAngles + 1);
        for (int i = 0; i <= kGroundAngles; ++i) {
            const float a = static_cast<float>(i) * kGroundAngleStep;
            const RayHeading h = HeadingOf(a);
            const double theta = double(a) * kPi / 180.0;
            entries[static_cast<size_t>(i)] = {h, h.alongColumn ? 0.0 : RaySlope(a),
                                               CrossingLength(a, cellSizeM, diagonalLengthM), std::cos(theta),
                                               std::sin(theta)};
            const Entry& entry = entries[static_cast<size_t>(i)];
            crossings[static_cast<size_t>(i)] = {entry.slope, entry.span};
            cosSin[static_cast<size_t>(i)] = {entry.cos, entry.sin};
        }
    }

private:
    std::vector<Crossing> crossings;
    std::vector<std::array<double, 2>> cosSin;
};

// The rate a continuing ray travels on in a cell of sloping ground with all its fuel, remembered by
// the ground template's build stamp and the ray's GroundAngleTable key. Rays keep their angle as they
// cross from one class of ground into the next, so a class meets a hundred or so angles, each again
// and again; worked out, a rate is square roots and divisions in a row. The slots are few enough to
// stay in cache: the front's classes and angles at any one time fit, and the rest is worked out again.
class GroundRateMemo {
public:
    struct Slot {
        uint32_t stamp = 0;  // 0: empty (no template has stamp 0)
        float rate = 0;      // m/min
    };
    // A stamp no template built before has had; when they run out, everything remembered is forgotten.
    uint32_t NewStamp() {
        if (++stamps_ == 0) [[unlikely]] {
            slots_.clear();
            ++stamps_;
        }
        return stamps_;
    }
    // The slot for (stamp, key): it holds that rate when its stamp is `stamp`. The keys of one stamp
    // take consecutive slots, so no two of them share one.
    Slot& At(uint32_t stamp, int key) {
        if (slots_.empty()) [[unlikely]]
            slots_.resize(kSlots);
        const uint32_t base = (stamp * 0x9E3779B1u) >> 16;
        return slots_[(base + static_cast<uint32_t>(key)) & (kSlots - 1)];
    }

private:
    static constexpr size_t kSlots = size_t{1} << 16;  // more than a key's range, a power of two
    std::vector<Slot> slots_;
    uint32_t stamps_ = 0;
};

// The rate of a fuel's flat-ground ellipse in a direction none of its rays takes, remembered by
// everything it is worked out from (the ellipse's head and back rates, length-to-breadth and head, and
// the direction). Rays leaving sloping ground keep the ground's angles, so on a lesson with terrain
// each flat cell they cross needs one, and each is a search with an arc tangent at every step.
class EllipseRateMemo {
public:
    // The remembered rate of (what, angle), or null.
    const double* Find(const std::array<float, 4>& what, float angle) const {
        const Slot& slot = slots_[SlotOf(what, angle)];
        return slot.used && Same(slot, what, angle) ? &slot.rate : nullptr;
    }
    void Remember(const std::array<float, 4>& what, float angle, double rate) {
        slots_[SlotOf(what, angle)] = {true, Bits(what, angle), rate};
    }

private:
    static constexpr size_t kSlots = 256;
    struct Slot {
        bool used = false;
        std::array<uint32_t, 5> bits{};
        double rate = 0;
    };
    static std::array<uint32_t, 5> Bits(const std::array<float, 4>& what, float angle) {
        return {std::bit_cast<uint32_t>(what[0]), std::bit_cast<uint32_t>(what[1]), std::bit_cast<uint32_t>(what[2]),
                std::bit_cast<uint32_t>(what[3]), std::bit_cast<uint32_t>(angle)};
    }
    static bool Same(const Slot& slot, const std::array<float, 4>& what, float angle) { return slot.bits == Bits(what, angle); }
    static size_t SlotOf(const std::array<float, 4>& what, float angle) {
        uint32_t h = 0;
        for (const uint32_t b : Bits(what, angle)) h = (h ^ b) * 0x9E3779B1u;
        return (h >> 24) & (kSlots - 1);
    }
    std::array<Slot, kSlots> slots_{};
};

struct FireMemo {
    AngleMemo angles;
    EllipseRateMemo ellipseRates;
    GroundAngleTable groundAngles;
    GroundRateMemo groundRates;
    DirectionLookup directions;
};

}  // namespace torvex
