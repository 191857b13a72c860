// The kind of a file told by its first bytes (a lesson, a lesson description, a record or plan of
// actions, an ensemble part, a GeoTIFF, an ESRI ASCII grid, a bitmap, ...), so that a file given
// where another kind belongs is named for what it is instead of failing deep in the wrong reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace torvex {

enum class FileKind : uint8_t {
    Unknown,
    Lesson,             // the lesson file (only recognised from the whole file: it has no signature)
    LessonDescription,  // the lesson's JSON
    Actions,            // a record or a plan of actions (JSON)
    EnsemblePart,       // torvex-run --part (JSON)
    GeoTiff,
    AsciiGrid,
    Bitmap,
    Png,
    WebPage,
};

// What the bytes are: a file's first bytes, or the whole file (needed to recognise a lesson).
FileKind RecogniseFile(const std::vector<uint8_t>& bytes);

// "a GeoTIFF", "a lesson description", ...
const char* FileKindName(FileKind kind);

// For a file that did not read as `wanted`, when its bytes say it is another known kind: "is a
// GeoTIFF, not a lesson: build a lesson from it with torvex-lesson build", to follow the file's
// name or "it". Empty when the bytes are of no other kind known (the reader's own fault stands).
std::string OtherKind(const std::vector<uint8_t>& bytes, FileKind wanted);
// The same for the file at path, read within the largest lesson; empty when it cannot be read.
std::string OtherKindAt(const std::string& path, FileKind wanted);

}  // namespace torvex
