// A lesson built from its description: the records, the map and its elevations, and what the
// builder says of them (the recoding summary, the elevations' line); what torvex-lesson build writes
// and the editor takes from the same description.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "authoring/fuel_codes.h"
#include "lesson/lesson.h"

namespace torvex::lessontool {

struct BuiltLesson {
    LessonFile lesson;
    std::vector<uint8_t> trailer;      // what the file carries after the map (a kept georeference)
    std::optional<Recoding> recoding;  // what became what in the map, when anything was recoded
    std::string elevationSaid;         // "elevation: 812-1460 m from dem.tif, resampled bilinearly\n", or ""
    std::string elevationWarning;      // for the instructor, or ""

    // The lesson file: the records, then the trailer (check the lesson's limits first).
    std::vector<uint8_t> Bytes() const;
};

// The lesson the description names, its files relative to baseDir: "map" with "elevation", or
// "landscape". Throws UnreadableFile for a file that cannot be read, InputError naming the field or
// file at fault otherwise.
BuiltLesson BuildLesson(const nlohmann::json& doc, const std::filesystem::path& baseDir);
// The same of a description file, its files relative to its folder; crosswalk as "crosswalk": true
// in the description (the 40 models' codes to the nearest of the 13, approximate).
BuiltLesson BuildLessonFile(const std::filesystem::path& jsonPath, bool crosswalk = false);

// What became what, as build prints it before it writes: each source code with its raster cells
// under the window and the lesson code it became (for a grid of lesson codes only those it
// recoded), then the lesson's cells per code; "" when nothing was recoded.
std::string RecodingSummary(const std::string& mapName, const Recoding& r, float cellSizeM);

}  // namespace torvex::lessontool
