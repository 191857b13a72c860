// Writing a lesson file: the check before any byte is written, and the bytes. torvex-lesson build
// and the lesson editor both save through here (and write through display's OutputFiles).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "lesson/lesson.h"
#include "authoring/lesson_check.h"

namespace torvex::lessontool {

// The lesson's file bytes (its records, then trailer) when the lesson check and the file's limits
// let it be written; otherwise none, and the refusals (with the warnings) in *findings. The
// warnings of a lesson that can be written are returned in *findings too.
bool LessonFileBytes(const LessonFile& lesson, const std::vector<uint8_t>& trailer, std::vector<Finding>* findings,
                     std::vector<uint8_t>* bytes);

// True when any finding refuses the lesson.
bool AnyError(const std::vector<Finding>& findings);

}  // namespace torvex::lessontool
