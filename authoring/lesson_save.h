// Writing a lesson file: the check before any byte is written, the bytes, and the staged write that
// never leaves half a file. torvex-lesson build and the lesson editor both save through here.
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

// Writes beside the target and renames, so that a failure never leaves half a file; false when
// the file cannot be written (nothing of it is then left behind).
bool WriteFileStaged(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace torvex::lessontool
