// Files told apart by their first bytes, and what to do with one given in the wrong place.
#include "lesson/file_kind.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "base/input_file.h"
#include "lesson/lesson.h"

namespace torvex {

namespace {

bool StartsWith(const std::vector<uint8_t>& b, std::string_view prefix) {
    return b.size() >= prefix.size() && std::memcmp(b.data(), prefix.data(), prefix.size()) == 0;
}

// Where the text starts past a byte order mark, blanks and comments.
size_t TextStart(std::string_view t) {
    size_t i = t.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    while (i < t.size()) {
        if (std::isspace(static_cast<unsigned char>(t[i]))) {
            ++i;
        } else if (t.compare(i, 2, "//") == 0) {
            const size_t end = t.find('\n', i);
            i = end == std::string_view::npos ? t.size() : end + 1;
        } else if (t.compare(i, 2, "/*") == 0) {
            const size_t end = t.find("*/", i + 2);
            i = end == std::string_view::npos ? t.size() : end + 2;
        } else {
            break;
        }
    }
    return i;
}

// A key of a JSON object anywhere in the text: "key" followed by a colon.
bool HasKey(std::string_view t, std::string_view key) {
    const std::string quoted = "\"" + std::string(key) + "\"";
    for (size_t at = t.find(quoted); at != std::string_view::npos; at = t.find(quoted, at + 1)) {
        size_t i = at + quoted.size();
        while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
        if (i < t.size() && t[i] == ':') return true;
    }
    return false;
}

bool IsGridKeyword(std::string_view t) {
    std::string word;
    for (size_t i = 0; i < t.size() && i < 16 && (std::isalpha(static_cast<unsigned char>(t[i])) || t[i] == '_'); ++i)
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(t[i])));
    static const char* const keywords[] = {"ncols",     "nrows",     "xllcorner", "xllcenter",
                                           "yllcorner", "yllcenter", "cellsize",  "nodata_value"};
    return std::any_of(std::begin(keywords), std::end(keywords), [&](const char* k) { return word == k; });
}

}  // namespace

FileKind RecogniseFile(const std::vector<uint8_t>& bytes) {
    if (StartsWith(bytes, std::string_view("II*\0", 4)) || StartsWith(bytes, std::string_view("MM\0*", 4)) ||
        StartsWith(bytes, std::string_view("II+\0", 4)) || StartsWith(bytes, std::string_view("MM\0+", 4)))
        return FileKind::GeoTiff;
    if (StartsWith(bytes, "\x89PNG\r\n\x1a\n")) return FileKind::Png;
    // A JSON or text kind is told within its first part; a long file's rest adds nothing.
    const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::string_view head = all.substr(0, 64 * 1024);
    const size_t start = TextStart(head);
    const std::string_view text = head.substr(start);
    if (!text.empty() && (text[0] == '{' || text[0] == '[')) {
        if (HasKey(text, "ensemble")) return FileKind::EnsemblePart;
        if (HasKey(text, "actions") || HasKey(text, "do")) return FileKind::Actions;
        for (const char* key : {"conditions", "classes", "resources", "events", "map"})
            if (HasKey(text, key)) return FileKind::LessonDescription;
        return FileKind::Unknown;
    }
    if (IsGridKeyword(text)) return FileKind::AsciiGrid;
    std::string lower(text.substr(0, 15));
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.rfind("<!doctype html", 0) == 0 || lower.rfind("<html", 0) == 0) return FileKind::WebPage;
    if (ParseLesson(bytes, nullptr)) return FileKind::Lesson;
    // Last: "BM" is two bytes a lesson's first number could hold.
    if (StartsWith(bytes, "BM")) return FileKind::Bitmap;
    return FileKind::Unknown;
}

const char* FileKindName(FileKind kind) {
    switch (kind) {
        case FileKind::Lesson: return "a lesson";
        case FileKind::LessonDescription: return "a lesson description";
        case FileKind::Actions: return "a record or plan of actions";
        case FileKind::EnsemblePart: return "an ensemble part";
        case FileKind::GeoTiff: return "a GeoTIFF";
        case FileKind::AsciiGrid: return "an ESRI ASCII grid";
        case FileKind::Bitmap: return "a bitmap";
        case FileKind::Png: return "a PNG picture";
        case FileKind::WebPage: return "a web page";
        case FileKind::Unknown: break;
    }
    return "a file of unknown kind";
}

std::string OtherKind(const std::vector<uint8_t>& bytes, FileKind wanted) {
    const FileKind found = RecogniseFile(bytes);
    if (found == FileKind::Unknown || found == wanted) return {};
    std::string said = std::string("is ") + FileKindName(found) + ", not " + FileKindName(wanted);
    const bool map = found == FileKind::GeoTiff || found == FileKind::AsciiGrid || found == FileKind::Bitmap;
    std::string hint;
    if (wanted == FileKind::Lesson) {
        if (map) hint = "build a lesson from it with torvex-lesson build";
        if (found == FileKind::LessonDescription) hint = "build the lesson with torvex-lesson build";
        if (found == FileKind::Actions) hint = "run it on its lesson with torvex-run LESSON --actions FILE";
        if (found == FileKind::EnsemblePart) hint = "merge it with torvex-run LESSON --merge PART.json...";
    } else if (wanted == FileKind::LessonDescription) {
        if (map) hint = "name it as the \"map\" or \"elevation\" of one";
        if (found == FileKind::Lesson) hint = "write its description with torvex-lesson show";
    } else if (found == FileKind::Lesson) {
        hint = "give it as the LESSON";
    }
    return hint.empty() ? said : said + ": " + hint;
}

std::string OtherKindAt(const std::string& path, FileKind wanted) {
    std::vector<uint8_t> bytes;
    if (!ReadInputFile(path, MaxLessonFileBytes(), bytes, nullptr)) return {};
    return OtherKind(bytes, wanted);
}

}  // namespace torvex
