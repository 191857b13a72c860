// The lesson builder's errors, and reading an input file whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "lesson/lesson.h"

namespace torvex::lessontool {

// Every fault in a builder input; the text names the field or line at fault.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file that could not be read at all: the tools tell it apart from faulty content by exit status.
class UnreadableFile : public InputError {
public:
    using InputError::InputError;
};

// An ASCII grid that is not a 256 x 256 grid of lesson codes (another size, or a national fuel
// layer's codes that need a crosswalk): read as a GIS raster instead where one can be.
class NotLessonGrid : public InputError {
public:
    using InputError::InputError;
};

// Throws UnreadableFile naming the path when it cannot be opened for reading, InputError when it is a folder.
void CheckReadable(const std::filesystem::path& p);

// The file's bytes; throws as CheckReadable, InputError for a file larger than maxBytes (checked
// before a byte is read: a lesson, its description and its bitmap are all within the largest
// lesson), and UnreadableFile when reading fails midway.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& p, uint64_t maxBytes = MaxLessonFileBytes());

}  // namespace torvex::lessontool
