// Where a lesson's fuel map comes from: the "map" entry with the keys that shape it, and the
// loader of map files (a grid of lesson codes, an 8-bit bitmap, or a GIS raster through a loader given).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "authoring/fuel_codes.h"

namespace torvex::lessontool {

// Where a GIS raster's window is centred: in the raster's own coordinates, or as longitude and latitude.
struct MapCentre {
    double x = 0, y = 0;
    bool lonLat = false;
};

// The lesson's "map" entry with the keys that shape it.
struct MapRequest {
    std::string ref;
    std::optional<float> cellSizeM;   // "cellsize", metres
    std::optional<MapCentre> centre;  // "centre"
    bool keepGeoreference = false;    // "georeference": true
    bool landscape = false;           // ref is a landscape file ("landscape"): its fuel-model band is the map
    bool crosswalk = false;           // "crosswalk": true: the 40 models' codes become the nearest of the 13
};

// The stored map bitmap and what the lesson file carries after it (nothing, or the georeference
// a GIS map had, which the program ignores); how the source's codes became the lesson's, and the
// cell under a point on the ground (throws InputError when it lies off the map; empty when the
// map has no place on the ground).
struct LoadedMap {
    std::vector<uint8_t> bitmap;
    std::vector<uint8_t> trailer;
    std::optional<Recoding> recoding;
    std::function<std::pair<int, int>(const MapCentre&)> locate;
};

using MapLoader = std::function<LoadedMap(const MapRequest&)>;

// A map read from a file that is neither a .asc grid nor a .bmp: a GIS raster.
using RasterLoader = std::function<LoadedMap(const std::filesystem::path&, const MapRequest&)>;

// Map files named relative to the lesson's own folder; any other kind of file goes to raster,
// and so does an ASCII grid that is not a 256 x 256 grid of lesson codes or is to be cut. Errors
// name the file.
MapLoader FileMapLoader(std::filesystem::path baseDir, RasterLoader raster = {});

}  // namespace torvex::lessontool
