// Files told apart by their first bytes, and the line that names a file given where another kind belongs.
#include "lesson/file_kind.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/lesson_builder.h"

namespace torvex::test {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(FileKind, EachKindIsToldByItsFirstBytes) {
    const std::vector<uint8_t> lesson = LessonBuilder().Ignition(780, 128, 128).Bytes();
    const struct {
        std::vector<uint8_t> bytes;
        FileKind kind;
    } cases[] = {
        {lesson, FileKind::Lesson},
        {Bytes(std::string("II*\0\x08\0\0\0", 8)), FileKind::GeoTiff},
        {Bytes(std::string("MM\0*\0\0\0\x08", 8)), FileKind::GeoTiff},
        {Bytes("ncols 256\nnrows 256\nxllcorner 0\n"), FileKind::AsciiGrid},
        {Bytes("  NCOLS        4\r\n"), FileKind::AsciiGrid},
        {Bytes("BM\x36\x04\x01\x00"), FileKind::Bitmap},
        {Bytes("\x89PNG\r\n\x1a\n...."), FileKind::Png},
        {Bytes("<!DOCTYPE html>\n<html>"), FileKind::WebPage},
        {Bytes("// a lesson\n{\n  \"description\": \"x\",\n  \"conditions\": {}}"), FileKind::LessonDescription},
        {Bytes("\xEF\xBB\xBF{ \"map\" : \"m.asc\" }"), FileKind::LessonDescription},
        {Bytes("[{\"minute\": 1, \"do\": \"callup\"}]"), FileKind::Actions},
        {Bytes("{\"version\": 1, \"trainee\": \"A\", \"actions\": []}"), FileKind::Actions},
        {Bytes("{\"ensemble\": 1, \"variants\": [{\"hectares\": 1}]}"), FileKind::EnsemblePart},
        // A key's name inside a text is no key.
        {Bytes("{\"note\": \"\\\"map\\\" is not here\"}"), FileKind::Unknown},
        {Bytes("[[[[1]]]]"), FileKind::Unknown},
        {Bytes(std::string(40, '\0')), FileKind::Unknown},
        {{}, FileKind::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RecogniseFile(c.bytes), c.kind) << std::string(c.bytes.begin(), c.bytes.end()).substr(0, 30);
}

TEST(FileKind, AFileOfAnotherKindIsNamedWithWhatToDoWithIt) {
    const std::vector<uint8_t> lesson = LessonBuilder().Ignition(780, 128, 128).Bytes();
    const std::vector<uint8_t> tiff = Bytes(std::string("II*\0\x08\0\0\0", 8));
    const struct {
        std::vector<uint8_t> bytes;
        FileKind wanted;
        std::string said;
    } cases[] = {
        {tiff, FileKind::Lesson, "is a GeoTIFF, not a lesson: build a lesson from it with torvex-lesson build"},
        {Bytes("{\"conditions\": {}}"), FileKind::Lesson,
         "is a lesson description, not a lesson: build the lesson with torvex-lesson build"},
        {Bytes("[{\"do\": \"stop\"}]"), FileKind::Lesson,
         "is a record or plan of actions, not a lesson: run it on its lesson with torvex-run LESSON --actions FILE"},
        {lesson, FileKind::LessonDescription,
         "is a lesson, not a lesson description: write its description with torvex-lesson show"},
        {Bytes("ncols 3"), FileKind::LessonDescription,
         "is an ESRI ASCII grid, not a lesson description: name it as the \"map\" or \"elevation\" of one"},
        {lesson, FileKind::Actions, "is a lesson, not a record or plan of actions: give it as the LESSON"},
        {Bytes("\x89PNG\r\n\x1a\n"), FileKind::EnsemblePart, "is a PNG picture, not an ensemble part"},
        // Its own kind, or no kind known: the reader's fault stands.
        {lesson, FileKind::Lesson, ""},
        {Bytes("{\"conditions\": 7}"), FileKind::LessonDescription, ""},
        {Bytes("garbage"), FileKind::Lesson, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(OtherKind(c.bytes, c.wanted), c.said);
}

}  // namespace
}  // namespace torvex::test
