// Lesson maps and elevations written as GeoTIFF, placed on the ground when a georeference is given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "authoring/gis_map.h"

namespace torvex::gis {

// Marks a GeoTIFF written from a lesson: its values are lesson codes already, its cell size in metres.
constexpr const char* kCodesKey = "TORVEX_CODES";
constexpr const char* kCodesValue = "lesson";
constexpr const char* kCellSizeKey = "TORVEX_CELLSIZE";

// Writes a lesson's map as an 8-bit GeoTIFF with the bitmap's colours, marked as holding lesson
// codes so that building from it takes them unchanged. False with the reason in *error.
bool WriteMapGeoTiff(const std::string& path, const std::vector<uint8_t>& mapBitmap,
                     const std::optional<Georeference>& georeference, std::string* error);

// Writes elevations as a one-band 32-bit float GeoTIFF, placed when the georeference is given.
bool WriteElevationGeoTiff(const std::string& path, const std::vector<float>& metres, float cellSizeM,
                           const std::optional<Georeference>& georeference, std::string* error);

}  // namespace torvex::gis
