// A lesson's georeference block read as the place of its grid.
#include "tools/run/map_place.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/input_file.h"
#include "base/json_fields.h"
#include "lesson/lesson.h"

namespace torvex {

std::optional<MapPlace> LessonMapPlace(const std::string& lessonPath) {
    std::vector<uint8_t> bytes;
    if (!ReadInputFile(lessonPath, MaxLessonFileBytes(), bytes, nullptr)) return std::nullopt;
    const std::optional<LessonFile> lesson = ParseLesson(bytes, nullptr);
    if (!lesson) return std::nullopt;
    // The blocks after the map: the elevations, then the georeference (each optional).
    size_t at = SerialiseLesson(*lesson).size();
    const std::string_view rest(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (rest.substr(at, kElevationMagicBytes) == kElevationMagic) at += kElevationBlockBytes;
    const std::string_view magic = kGeoreferenceMagic;
    if (at > rest.size() || rest.substr(at, magic.size()) != magic) return std::nullopt;
    std::string_view line = rest.substr(at + magic.size());
    line = line.substr(0, line.find('\n'));
    if (!GeoreferenceFault(line).empty()) return std::nullopt;

    nlohmann::json doc;
    JsonTextFault fault;
    if (!ParseJsonText(line, doc, fault)) return std::nullopt;
    std::string error;
    JsonFields fields(doc, &error, Wording::WhatWasExpected, "georeference");
    TextBounds bounds;
    bounds.minBytes = 1;
    bounds.maxBytes = 64 * 1024;
    MapPlace place;
    if (!fields.Text("crs", bounds, place.wkt)) return std::nullopt;
    std::array<double, 6> gt{};
    const nlohmann::json& t = doc.at("transform");
    for (size_t i = 0; i < gt.size(); ++i) gt[i] = t[i].get<double>();
    // An ESRI grid has square cells laid north up and nothing else.
    if (gt[2] != 0 || gt[4] != 0 || !(gt[1] > 0) || std::fabs(gt[1] + gt[5]) > 1e-9 * gt[1]) return std::nullopt;
    constexpr int kSide = 256;
    place.grid.west = gt[0];
    place.grid.south = gt[3] + kSide * gt[5];
    place.grid.cellSize = gt[1];
    return place;
}

}  // namespace torvex
