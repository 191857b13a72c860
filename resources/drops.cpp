// Air drops: the tanker line and its rubber band, the helicopter disc, ClearFuelAtPixel.
#include "resources/drops.h"

#include <algorithm>
#include <cmath>

#include "base/common.h"
#include "base/paint.h"
#include "resources/lines.h"
#include "resources/state.h"

namespace torvex {

namespace {

double DistanceToStart(const DeployState& d, const LinePoint& p) {
    // This is a straight-line distance from the line's first point, and it is the measure the
    // maximum drop length is checked against.
    return std::hypot(p.x - d.DrawPoints[0].x, p.y - d.DrawPoints[0].y);
}

bool InDisc(double cx, double cy, int j, int i, int radius) {
    // An offset (j, i) counts when it lies within the radius and its pixel lands inside 0..511 on
    // both axes.
    if (std::sqrt(double(j * j + i * i)) > radius) return false;
    double px = cx + j, py = cy + i;
    return px >= 0 && px <= 511 && py >= 0 && py <= 511;
}

template <typename Fn>
void ForEachDiscPixel(const DeployState& d, Fn fn) {
    // Only the 9×9 square of offsets from −4 to 4 is scanned, so radii above 4 draw no larger
    // disc. With radius 4, a corner such as (3, 3), at distance 4.24, is left out.
    for (int i = -4; i <= 4; ++i)
        for (int j = -4; j <= 4; ++j)
            if (InDisc(d.DropCentreX, d.DropCentreY, j, i, d.DropRadius))
                fn(j, i, Round16(double(d.DropCentreX) + j), Round16(double(d.DropCentreY) + i));
}

// A centre at exactly (0, 0) counts as not placed.
bool DropPlaced(const DeployState& d) { return d.DropCentreX > 0 || d.DropCentreY > 0; }

// Each drawn point becomes a 3×3 block painted yellow with its cells' fuel cleared. Pixels that
// fall off the grid are ignored by ClearFuelAtPixel.
void Thicken(ResourcesState& sim, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            PaintPixel(sim, static_cast<int16_t>(x + dx), static_cast<int16_t>(y + dy), kYellow);
            ClearFuelAtPixel(sim, x + dx, y + dy);
        }
}

}  // namespace

float MaxDropPixels(int16_t dropLengthM, float cellSize) {
    // The length is doubled in 32 bits, so even the largest int16 drop length cannot overflow.
    // Example: 300 m with a cell size of 20 gives 600 / 20 = 30 pixels.
    const int32_t twice = 2 * static_cast<int32_t>(dropLengthM);
    return cellSize > 0 ? static_cast<float>(twice / cellSize) : 0.0f;
}

double LaidDropPixels(float pressX, float pressY, float releaseX, float releaseY, float maxPixels) {
    // As TankerLineDown and TankerLineUp place the points.
    const int16_t x0 = Round16(std::clamp(double(pressX), 0.0, 511.0));
    const int16_t y0 = Round16(std::clamp(double(pressY), 0.0, 511.0));
    double laid = 0;
    bool cut = false;
    ForEachSegmentPoint(x0, y0, releaseX, releaseY, [&](double X, double Y) {
        const double d = std::hypot(Round16(X) - x0, Round16(Y) - y0);
        // Once any point exceeds the limit, cut stays set even if later points come back within
        // it. The result is the distance of the last point before the cut: a press at (10, 10), a
        // release at (110, 10) and a limit of 50 give 50.
        cut = cut || d > maxPixels;
        if (!cut) laid = d;
    });
    return laid;
}

void TankerLineDown(ResourcesState& sim, float x, float y) {
    DeployState& d = sim.deploy;
    // A new press starts the line over: the previous line's points are painted back in their
    // recorded colours, last first.
    for (int32_t k = d.DrawCount - 1; k >= 0; --k) PaintPixel(sim, d.DrawPoints[k].x, d.DrawPoints[k].y, d.DrawPoints[k].colour);
    LinePoint& p = d.DrawPoints[0];
    p.x = Round16(std::clamp(double(x), 0.0, 511.0));
    p.y = Round16(std::clamp(double(y), 0.0, 511.0));
    // The colour is read before the point is painted white, so Cancel can put it back.
    p.colour = sim.picture.Get(p.x, p.y);
    d.DrawCount = 1;
    PaintPixel(sim, p.x, p.y, kWhite);
    sim.ui.SetPointer(Pointer::Crosshair);
    d.Drawing = true;
}

void TankerLineMove(ResourcesState& sim, float x, float y) {
    DeployState& d = sim.deploy;
    if (!d.Drawing) return;
    ErasePreview(sim);
    // While the mouse is held, DrawCount is 1, so the rubber band always runs from the press
    // point.
    const LinePoint last = d.DrawPoints[d.DrawCount - 1];
    int32_t count = 0;
    SegMent(sim, last.x, last.y, x, y, count);
    d.SegmentCount = count;
    int32_t shown = 0;
    // The preview stops at the first point beyond the limit. It is drawn with picture.Set so that
    // ErasePreview can undo it.
    while (shown < count && DistanceToStart(d, d.SegmentPoints[shown]) <= d.MaxDropPixels) {
        d.PreviewPoints[shown] = d.SegmentPoints[shown];
        sim.picture.Set(d.PreviewPoints[shown].x, d.PreviewPoints[shown].y, kWhite);
        ++shown;
    }
    d.PreviewCount = shown;
}

void TankerLineUp(ResourcesState& sim, float x, float y) {
    DeployState& d = sim.deploy;
    if (!d.Drawing) return;
    ErasePreview(sim);
    d.PreviewCount = 0;
    const LinePoint last = d.DrawPoints[d.DrawCount - 1];
    int32_t count = 0;
    SegMent(sim, last.x, last.y, x, y, count);
    d.SegmentCount = count;
    // Points are appended up to the first one beyond the limit and no further than DrawPoints can
    // hold. The whole line is then repainted white.
    for (int32_t k = 0; k < count && d.DrawCount < static_cast<int32_t>(d.DrawPoints.size()); ++k) {
        if (DistanceToStart(d, d.SegmentPoints[k]) > d.MaxDropPixels) break;
        d.DrawPoints[d.DrawCount++] = d.SegmentPoints[k];
    }
    for (int32_t k = 0; k < d.DrawCount; ++k) PaintPixel(sim, d.DrawPoints[k].x, d.DrawPoints[k].y, kWhite);
    d.Drawing = false;
    sim.ui.SetPointer(Pointer::Arrow);
}

void SetDrop(ResourcesState& sim, float x, float y) {
    DeployState& d = sim.deploy;
    // The old disc is restored before the centre moves. The colours under the new disc are then
    // saved and it is painted white, both indexed [j + 4][i + 4].
    if (DropPlaced(d))
        ForEachDiscPixel(d, [&](int j, int i, int16_t px, int16_t py) { PaintPixel(sim, px, py, d.DropSaved[j + 4][i + 4]); });
    d.DropCentreX = x;
    d.DropCentreY = y;
    ForEachDiscPixel(d, [&](int j, int i, int16_t px, int16_t py) {
        d.DropSaved[j + 4][i + 4] = sim.picture.Get(px, py);
        PaintPixel(sim, px, py, kWhite);
    });
}

void RestoreDrop(ResourcesState& sim) {
    DeployState& d = sim.deploy;
    if (!DropPlaced(d)) return;
    ForEachDiscPixel(d, [&](int j, int i, int16_t px, int16_t py) { PaintPixel(sim, px, py, d.DropSaved[j + 4][i + 4]); });
}

void ApplyTankerLine(ResourcesState& sim) {
    DeployState& d = sim.deploy;
    // Thickening is applied to every point of the drawn line.
    for (int32_t k = 0; k < d.DrawCount; ++k) Thicken(sim, d.DrawPoints[k].x, d.DrawPoints[k].y);
}

void ApplyHelicopterDrop(ResourcesState& sim) {
    DeployState& d = sim.deploy;
    if (!DropPlaced(d)) return;
    ForEachDiscPixel(d, [&](int, int, int16_t px, int16_t py) {
        PaintPixel(sim, px, py, kYellow);
        ClearFuelAtPixel(sim, px, py);
    });
}

void ClearFuelAtPixel(ResourcesState& sim, double px, double py) {
    // Truncating division: pixel -1 still falls in cell 0.
    int cx = static_cast<int>(RoundHalfEven(std::clamp(px, -1e6, 1e6))) / 2;
    int cy = static_cast<int>(RoundHalfEven(std::clamp(py, -1e6, 1e6))) / 2;
    // The fixed 0..255 bounds are checked before InGrid, which also rejects cells outside a
    // smaller grid.
    if (cx < 0 || cy < 0 || cx > 255 || cy > 255 || !sim.fire.InGrid(cx, cy)) return;
    sim.fire.Cell(cx, cy).FuelLeft = 0;
}

}  // namespace torvex
