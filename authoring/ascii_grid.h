// ESRI ASCII grids: a 256 x 256 grid of lesson codes read through GDAL's AAIGrid driver, and the
// grids show writes back, of fuel codes and of elevations.
#pragma once

#include <string>
#include <vector>

#include "authoring/fuel_codes.h"
#include "authoring/fuel_map_bitmap.h"

namespace torvex::lessontool {

// Where a grid lies: its lower-left corner and cell in its own coordinates.
struct GridPlace {
    double xll = 0, yll = 0, cellSize = 0;
    bool known = false;
};

// Reads a 256 x 256 grid of lesson codes (0-15 and the 40 Scott and Burgan models' 101-204, those
// crosswalked to the nearest of the 13 when asked), taking the non-burnable codes 91-99 of the
// national fuel layers (98 open water, the rest road or rock) and cells without data as road or
// rock; a value is a code when it is a whole number, whichever way it is written (9 or 9.0). Says
// in *recoding what became what, and in *place where the grid lies. Throws NotLessonGrid for a grid
// that is not one of lesson codes but may be a GIS raster (another size, no ESRI ASCII grid),
// UnreadableFile naming the path when the file cannot be read, and InputError with the reason
// otherwise (the caller names the file).
FuelMap ReadLessonGrid(const std::string& path, Recoding* recoding = nullptr, GridPlace* place = nullptr,
                       bool crosswalk = false);

// The map as a grid of lesson codes, which ReadLessonGrid reads back.
std::string WriteAscGrid(const FuelMap& map);

// 256 x 256 elevations in metres, each written so that it reads back as the same float.
std::string WriteElevationAsc(const std::vector<float>& metres, float cellSizeM);

}  // namespace torvex::lessontool
