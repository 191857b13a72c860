// Fireline drawing on the map picture: the segment rasteriser, the ground-line mouse protocol,
// marker clicks and drags, and the fuel name under a click.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "base/common.h"

namespace torvex {

struct ResourcesState;

constexpr uint32_t kMarkerRed = 0x000000FFu;  // Rgb(255, 0, 0): the marker of an overrun resource
constexpr const char* kLineFull = "The line is full: accept or cancel it";

// Points from (lx, ly) to (x, y), both ends included, one per step of the longer axis, into
// sim.deploy.SegmentPoints from index 0 with the colours the picture has there now. The end is
// clipped to the map picture first, so a segment never holds more than 512 points.
void SegMent(ResourcesState& sim, int16_t lx, int16_t ly, float x, float y, int32_t& count);
// Moves (x, y) back along the segment from (lx, ly) until it lies on the 512 x 512 picture.
void ClipToPicture(double lx, double ly, double& x, double& y);

// The points SegMent lists, as unrounded coordinates, handed to point(X, Y) in order; SegMent and
// whoever needs the line's geometry without the picture share it.
template <typename Point>
void ForEachSegmentPoint(int16_t lx, int16_t ly, float xf, float yf, Point point) {
    double x = xf, y = yf;
    ClipToPicture(lx, ly, x, y);
    if (x == lx) {
        if (y == ly) return;
        const int s = y > ly ? 1 : -1;
        for (double Y = ly; s > 0 ? Y <= y : Y >= y; Y += s) point(x, Y);
        return;
    }
    const double m = (y - ly) / (x - lx);
    const double b = y - m * x;
    if (std::fabs(x - lx) > std::fabs(y - ly)) {
        const int s = x > lx ? 1 : -1;
        for (double X = lx; s > 0 ? X <= x : X >= x; X += s) point(X, RoundHalfEven(b + m * X));
    } else {
        const int s = y > ly ? 1 : -1;
        for (double Y = ly; s > 0 ? Y <= y : Y >= y; Y += s) point(RoundHalfEven((Y - b) / m), Y);
    }
}

// Rubber band: puts back the colours under the preview, directly (previews are never logged).
void ErasePreview(ResourcesState& sim);

// The "Distance" label's text: the whole number with one leading blank when it is not negative.
std::string DistanceText(int32_t value);

// Ground line ("Bull", "Crew"): press, move and release on the map.
void GroundLineDown(ResourcesState& sim, float x, float y);
void GroundLineMove(ResourcesState& sim, float x, float y);
void GroundLineUp(ResourcesState& sim, float x, float y);

// No deployment open: pick up a ground marker, or name the fuel under the click.
void MapClick(ResourcesState& sim, float x, float y);
void MarkerDragMove(ResourcesState& sim, float x, float y);
void MarkerDragUp(ResourcesState& sim, float x, float y);

}  // namespace torvex
