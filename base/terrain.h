// The ground under a lesson's map: elevations, and the slope and aspect the fire and the map read
// from them. A lesson without elevations has none, and everything runs as on flat ground.
#pragma once

#include <cstddef>
#include <vector>

namespace torvex {

struct Terrain {
    int Width = 0, Height = 0;
    float CellSize = 0;            // metres between cell centres
    std::vector<float> Elevation;  // metres, row-major from the north-west corner (row 0 is north)
    std::vector<float> Slope;      // degrees from the horizontal, 0..90
    std::vector<float> Aspect;     // compass degrees the slope faces (downslope); 0 where flat

    bool Present() const { return !Elevation.empty(); }
    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * Width + x; }
};

// Slope and aspect by Horn's (1981) method, the one GDAL's DEM tools use. Edge cells take the
// difference to their one neighbour on the missing side, so a plane's edge has the plane's slope.
// Empty elevations give an absent terrain.
Terrain MakeTerrain(std::vector<float> elevation, int width, int height, float cellSizeM);

}  // namespace torvex
