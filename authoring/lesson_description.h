// The lesson description: a lesson's JSON (conditions, classes, resources, events and the map it
// names) to a lesson file's records and back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lesson/lesson.h"
#include "authoring/fuel_codes.h"
#include "authoring/map_sources.h"

namespace torvex::lessontool {

// The lesson the JSON describes, its map through loadMap. *trailer gets what the lesson file
// carries after the map (a GIS map's georeference, when kept), *recoding what became what in the
// map. Throws InputError naming the field at fault.
LessonFile LessonFromJson(const nlohmann::json& doc, const MapLoader& loadMap, std::vector<uint8_t>* trailer = nullptr,
                          std::optional<Recoding>* recoding = nullptr);

// Parses lesson JSON text (// comments allowed); syntax errors name their line and column.
nlohmann::json ParseJsonText(const std::string& text);

// The lesson a JSON file describes, its map files relative to the JSON's folder, a GIS raster
// through raster.
LessonFile LessonFromJsonFile(const std::filesystem::path& jsonPath, RasterLoader raster = {},
                              std::vector<uint8_t>* trailer = nullptr, std::optional<Recoding>* recoding = nullptr);

// The lesson as JSON naming mapRef as its map. A lesson with any text that is not UTF-8 is shown
// with every text read as Windows-1252 and marked so; building it encodes them back, giving the
// same bytes.
nlohmann::ordered_json LessonToJson(const LessonFile& lesson, const std::string& mapRef);

// The JSON as show writes it: two-blank indents, a final line break.
std::string DumpJson(const nlohmann::ordered_json& doc);

}  // namespace torvex::lessontool
