// Spread from a front element: the cell-exit geometry, the crossing length and the arrival race.
#include "fire/spread.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>

#include "fire/memo.h"
#include "fire/state.h"

namespace torvex {

namespace {

// Angles a ray entering at (x, y) may take: those pointing into its cell or running along an edge.
struct EntryRange {
    float lo, hi;
    bool Uses(float a) const { return lo < hi ? (a <= lo || a >= hi) : (hi <= a && a <= lo); }
};

EntryRange EntryRangeOf(const FrontElement& e) {
    const float left = static_cast<float>(e.CellX), right = static_cast<float>(e.CellX + 1);
    const float top = static_cast<float>(e.CellY), bottom = static_cast<float>(e.CellY + 1);
    const bool onWest = e.X == left, onEast = e.X == right;
    const bool onNorth = e.Y == top, onSouth = e.Y == bottom;
    if (onWest) {
        if (onNorth) return {0, 270};
        if (onSouth) return {90, 0};
        return {90, 270};
    }
    if (onEast) {
        if (onNorth) return {270, 180};
        if (onSouth) return {180, 90};
        return {270, 90};
    }
    if (onNorth) return {0, 180};
    return {180, 0};
}

}  // namespace

double RaySlope(float a) { return -std::tan(double(a) * kPi / 180.0); }

int16_t Trunc16(double v) {
    // Far beyond any grid; a saturated value minus one still fits in 16 bits.
    constexpr double kFar = 30000.0;
    if (!(v > -kFar)) return static_cast<int16_t>(-kFar);
    if (v > kFar) return static_cast<int16_t>(kFar);
    return static_cast<int16_t>(static_cast<int32_t>(v));
}

CellCrossing CellExit(float px, float py, float a) {
    // A ray along a column needs no slope.
    const RayHeading h = HeadingOf(a);
    return CellExitWithSlope(px, py, h, h.alongColumn ? 0.0 : RaySlope(a));
}

double CrossingLength(float a, float cellSizeM, double diagonalLengthM) {
    const int32_t k = Round32(a) / 90;
    float off = a - static_cast<float>(90 * k);
    if (off > 45.0f) off = 90.0f - off;
    return double(cellSizeM) + (diagonalLengthM - double(cellSizeM)) * double(off) / 45.0;
}

void SpreadFromFront(FireState& sim, int32_t i) {
    FireEngine& fire = sim.fire;
    // A copy: appending below may move the lists.
    const FrontElement e = fire.ActiveFronts[i];

    BurningCell& burning = fire.AppendBurning();
    burning.CellX = e.CellX;
    burning.CellY = e.CellY;
    burning.State = -1;
    burning.BurnOutTime = e.ExitTime;

    MapCell& cell = fire.Cell(e.CellX, e.CellY);
    // Cleared by suppression after the ray was sent: shown burning, but it spreads nothing.
    if (cell.FuelLeft == 0) return;
    cell.ArrivalTime = -e.ArrivalTime;

    SpreadData& spread = sim.spread;
    const int model = cell.FuelModel;
    const int count = std::min<int>(sim.run.DirectionCount, kMaxDirections);
    // The cell's own fire: its ground's on a slope, its fuel model's on flat ground.
    const size_t at = static_cast<size_t>(e.CellY) * fire.GridWidth + e.CellX;
    const CellFire own = OwnFire(sim, at, model, 0.0f);
    // On sloping ground the rays keep to the ground's angles, whose slopes and crossing lengths the
    // run's table holds.
    GroundAngleTable* groundAngles = GroundOf(sim, at) != 0 ? &sim.fireMemo.groundAngles : nullptr;
    spread.CurrentDirections = *own.directions;
    const double headRate = own.headRate;
    const double headFlame = own.flameLength;
    if (cell.FuelLeft < 100) {
        const float factor = static_cast<float>(cell.FuelLeft) / 100.0f;
        for (int d = 1; d <= count; ++d) spread.CurrentDirections[d].Rate *= factor;
    }

    const EntryRange range = EntryRangeOf(e);
    AngleMemo& angles = sim.fireMemo.angles;
    const double cellSize = fire.CellSize;
    for (int d = 1; d <= count; ++d) {
        const SpreadDirection dir = spread.CurrentDirections[d];
        if (!(dir.Rate > 0.0f) || !range.Uses(dir.Angle)) continue;
        const GroundAngleTable::Entry* known =
            groundAngles ? groundAngles->Find(dir.Angle, fire.CellSize, fire.DiagonalLength) : nullptr;
        const RayHeading h = known ? known->heading : HeadingOf(dir.Angle);
        const CellCrossing x =
            CellExitWithSlope(e.X, e.Y, h, known ? known->slope : h.alongColumn ? 0.0 : angles.Slope(dir.Angle));
        if (!fire.InGrid(x.nx, x.ny)) continue;
        MapCell& next = fire.Cell(x.nx, x.ny);
        if (next.FuelLeft == 0) continue;

        const double rate = dir.Rate;
        const double t = double(e.ArrivalTime) + cellSize * x.distance / rate;
        const double exitTime =
            t + (known ? known->span : angles.Span(dir.Angle, fire.CellSize, fire.DiagonalLength)) / rate;
        const double own = headRate > 0.0 ? headFlame * rate / headRate : 0.0;
        const double f = (double(e.FlameLength) * e.Rate + own * rate) / (double(e.Rate) + rate);

        AppendCrossing(fire, x, dir.Angle, dir.Rate, t, exitTime, dir.Life, static_cast<float>(f));
        if (dir.Rate > fire.MaxRate) fire.MaxRate = dir.Rate;
        ArrivalClaim(next, t, f);
    }
}

}  // namespace torvex
