// The ground under a lesson's map: elevations from any raster GDAL reads (an ESRI ASCII grid, a
// GeoTIFF of a national elevation model, ...), cut under the map's window, in metres.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "authoring/gis_map.h"

namespace torvex::gis {

struct RasterElevation {
    std::vector<float> metres;  // 256 x 256, row 0 north
    // Read cell for cell; or resampled bilinearly; or, where the map's cell is larger than the
    // raster's, each the mean of the raster cells under it.
    enum class Cut { AsItLies, Bilinear, Average } cut = Cut::AsItLies;
    float gridCellM = 0;  // an ESRI ASCII grid taken as it lies under a whole map: its cellsize
};

// Reads the elevations under the map's window from any raster GDAL reads: warped onto a placed
// window (bilinear, or the average where the map's cell is larger than the raster's), the same
// cells of an unplaced raster, or a 256 x 256 grid under a whole map. Scaled to metres from the
// band's scale, offset and feet. Throws lessontool::InputError with the reason (the caller names
// the file); a cell without an elevation (nodata, or beyond the raster) is refused.
RasterElevation ReadRasterElevation(const std::string& path, const MapWindow& window);

// What reading a lesson's "elevation" gave: the metres, the line build prints of them
// ("elevation: 812-1460 m from dem.tif, resampled bilinearly"), and a warning for the instructor or none.
struct LessonElevation {
    std::vector<float> metres;
    std::string said;
    std::string warning;
};

// The elevations under a map of mapCellM metres whose cells lie as window says; landscape: path is a
// landscape file, whose elevation band is read. Throws lessontool::UnreadableFile for a file that is
// not there, lessontool::InputError naming the file otherwise.
LessonElevation ReadLessonElevation(const std::filesystem::path& path, const MapWindow& window, float mapCellM,
                                    bool landscape = false);

// "812-1460 m": the lowest and highest ground, to the metre.
std::string ElevationRange(const std::vector<float>& metres);

}  // namespace torvex::gis
