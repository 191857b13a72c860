// Fuel maps from GIS rasters through GDAL: the 256 x 256 window around a centre, reprojected,
// resampled and recoded to the lesson's fuel codes; the cell under a point on the ground; and the
// georeference a lesson file may carry after its map.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "authoring/fuel_codes.h"
#include "authoring/fuel_map_bitmap.h"
#include "authoring/map_sources.h"

namespace torvex::gis {

// The code a lesson keeps for a value of the 13 fuel models' scheme: the 13 fuel models stay,
// open water (98) becomes water, the other non-burnable classes (urban, snow and ice,
// agriculture, barren) road or bare rock, and so does anything else here (a raster holding such
// values is refused before it is recoded).
uint8_t LessonCode(double value);

using Centre = lessontool::MapCentre;

struct RasterRequest {
    std::string path;
    std::optional<Centre> centre;     // default: the raster's centre
    std::optional<double> cellSizeM;  // default: the raster's own cell, when it is known in metres
    bool crosswalk = false;           // the 40 models' codes to the nearest of the 13 (approximate)
};

// The map's place on the ground: the coordinate system (WKT) and the grid transform of the window.
struct Georeference {
    std::string wkt;
    std::array<double, 6> transform{};
};

// Where a map's cells lie, so that the elevations can be cut under the same window.
struct MapWindow {
    enum class Kind {
        Whole,   // a whole 256 x 256 lesson map (placed when it kept its georeference)
        Placed,  // a window cut from a raster on the ground
        Plain,   // a window cut from a raster without a coordinate system, as it lies
    } kind = Kind::Whole;
    std::optional<Georeference> place;
    int column = 0, row = 0;  // Plain: the raster cell of the window's north-west corner
};

struct RasterMap {
    lessontool::FuelMap map;
    std::optional<Georeference> georeference;
    bool majority = false;  // resampled by majority because the cell grew
    lessontool::Recoding recoding;
    // The window's grid: the georeference, or for a raster without a coordinate system its own
    // coordinates (wkt empty); and the raster's own coordinate system (empty when it has none).
    Georeference window;
    std::string sourceWkt;
    // Where the cells lie, for cutting the elevations under them.
    MapWindow elevationWindow;
};

// Reads the window; throws lessontool::InputError with the reason (the caller names the file).
// The values must be the codes of one fuel scheme (the 13 models or the 40 Scott and Burgan
// models, kept as themselves unless the request crosswalks them to the 13); anything else is refused.
RasterMap ReadRasterMap(const RasterRequest& request);

// The lesson cell (column, row) under a point given in the raster's own coordinates or as
// longitude and latitude; throws lessontool::InputError naming the map's extent when the point
// lies off the map.
std::pair<int, int> CellAt(const RasterMap& map, const Centre& point);

// The georeference block a lesson file may carry after its map bitmap, which the program ignores.
std::vector<uint8_t> GeoreferenceTrailer(const Georeference& g);
// Reads such a block from the bytes that follow a lesson's map bitmap, behind the elevation block
// when there is one; nullopt when there is none.
std::optional<Georeference> ParseGeoreferenceTrailer(const std::vector<uint8_t>& after);

// Why the georeference's CRS is not one GDAL can use (the lesson file's own reading checks only its
// outline); empty when it is.
std::string CrsFault(const Georeference& g);

// A GIS raster as a lesson's map (for FileMapLoader): the window ReadRasterMap cuts, its
// georeference kept when the lesson asks, the cell under a point found through it; *window learns
// where its cells lie, for the elevations.
lessontool::RasterLoader RasterMapLoader(MapWindow* window);

}  // namespace torvex::gis
