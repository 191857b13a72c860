#include "base/terrain.h"

#include <algorithm>
#include <cmath>

#include "base/common.h"

namespace torvex {

uint16_t GroundClassOf(float slopeDeg, float aspectDeg) {
    if (!std::isfinite(slopeDeg) || !std::isfinite(aspectDeg)) return 0;
    const int s = std::clamp(Round32(slopeDeg), 0, kSlopeClasses - 1);
    if (s == 0) return 0;
    int a = Round32(aspectDeg / kAspectStep) % kAspectClasses;
    if (a < 0) a += kAspectClasses;
    return static_cast<uint16_t>(1 + s * kAspectClasses + a);
}

Terrain MakeTerrain(std::vector<float> elevation, int width, int height, float cellSizeM) {
    Terrain t;
    if (elevation.empty() || width <= 0 || height <= 0 || !(cellSizeM > 0) ||
        elevation.size() != static_cast<size_t>(width) * height)
        return t;
    t.Width = width;
    t.Height = height;
    t.CellSize = cellSizeM;
    t.Elevation = std::move(elevation);
    t.Slope.assign(t.Elevation.size(), 0.0f);
    t.Aspect.assign(t.Elevation.size(), 0.0f);
    constexpr double kDegrees = 180.0 / 3.14159265358979;
    auto z = [&](int x, int y) {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        return static_cast<double>(t.Elevation[t.Index(x, y)]);
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Rise towards the east and towards the south (rows grow southwards), each from three
            // rows or columns weighted 1-2-1. On the map's edge the missing side is the cell itself,
            // so the difference spans one cell, not two.
            const double east = (z(x + 1, y - 1) + 2 * z(x + 1, y) + z(x + 1, y + 1)) -
                                (z(x - 1, y - 1) + 2 * z(x - 1, y) + z(x - 1, y + 1));
            const double south = (z(x - 1, y + 1) + 2 * z(x, y + 1) + z(x + 1, y + 1)) -
                                 (z(x - 1, y - 1) + 2 * z(x, y - 1) + z(x + 1, y - 1));
            const int spanX = std::min(x + 1, width - 1) - std::max(x - 1, 0);
            const int spanY = std::min(y + 1, height - 1) - std::max(y - 1, 0);
            const double dzdx = spanX ? east / (4.0 * spanX * cellSizeM) : 0.0;
            const double dzdy = spanY ? south / (4.0 * spanY * cellSizeM) : 0.0;
            const double rise = std::sqrt(dzdx * dzdx + dzdy * dzdy);
            const size_t i = t.Index(x, y);
            t.Slope[i] = static_cast<float>(std::atan(rise) * kDegrees);
            if (rise == 0) continue;
            // The slope faces down its gradient: west when the ground rises eastwards, north when it
            // rises southwards. Compass degrees, clockwise from north.
            double facing = std::atan2(-dzdx, dzdy) * kDegrees;
            facing = std::fmod(facing + 360.0, 360.0);
            t.Aspect[i] = static_cast<float>(facing);
        }
    }
    t.Class.resize(t.Slope.size());
    for (size_t i = 0; i < t.Slope.size(); ++i) t.Class[i] = GroundClassOf(t.Slope[i], t.Aspect[i]);
    return t;
}

}  // namespace torvex
