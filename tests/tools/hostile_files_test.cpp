// Files that are no file of the kind a tool wants (a device, a pipe, a GeoTIFF, a description, a
// lesson in the wrong place) refused at once by each tool with one line that says what they are.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/lesson_builder.h"
#include "support/lesson_bytes.h"

namespace torvex::test {
namespace {

namespace fs = std::filesystem;

// Exit status and the whole standard error of one tool run.
struct Said {
    int status;
    std::string err;
};

// A tool of the build, stopped after a minute should it ever read without end again.
Said Tool(const std::string& tool, const std::string& args, const TempDir& dir) {
    // TORVEX_MAP_DIR is set for this run only. `timeout 60` kills a tool that keeps reading, which
    // then exits with 124. Standard output is dropped and standard error goes to err.txt. Standard
    // input comes from /dev/null so no tool waits on the terminal. Paths are wrapped in single
    // quotes, so none may contain a quote itself.
    const std::string cmd = "TORVEX_MAP_DIR='" + dir.File("maps") + "' timeout 60 '" TORVEX_PROGRAM_DIR "/" + tool +
                            "' " + args + " >/dev/null 2>'" + dir.File("err.txt") + "' </dev/null";
    // std::system gives a wait status, not the exit code; a tool killed by a signal is reported as
    // -1.
    const int raw = std::system(cmd.c_str());
    std::ifstream in(dir.File("err.txt"));
    // err.txt is shared by every call; the shell's redirection truncates it each time, so only
    // this run's text is read.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, std::string(std::istreambuf_iterator<char>(in), {})};
}

TEST(HostileFiles, EachToolSaysWhatAFileOfAnotherKindIs) {
    TempDir dir;
    const std::string lesson = dir.File("grass.fgl"), fifo = dir.File("pipe.fgl"), tiff = dir.File("fuel.tif");
    // A valid lesson, used as the wrong kind of input for `build` and for `--actions`.
    WriteFileBytes(lesson, LessonBuilder().Ignition(780, 128, 128).End(800).Bytes());
    // Opening a FIFO for reading blocks until a writer appears; a tool that opens it instead of
    // refusing it is caught by the timeout and the 124 check.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A few header bytes and 200 zero bytes, which both tools are expected to name as a GeoTIFF,
    // not a lesson.
    std::ofstream(tiff) << std::string("II*\0\x08\0\0\0", 8) << std::string(200, '\0');
    // Symlinks with raster extensions that lead to an endless device: a familiar extension must
    // not make a tool read it. Expected messages name the link's own path.
    ASSERT_EQ(::symlink("/dev/zero", dir.File("zero.asc").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/zero", dir.File("zero.tif").c_str()), 0);
    // A complete description except for the value of its trailing "map" key; each writer below
    // appends the map (and perhaps an elevation) and the closing brace.
    const std::string description = R"({"conditions": {"ConditionsSet": 1, "StartWindSpeed": 5, "StartWindDirection": 0,
      "Temperature": 80, "RelativeHumidity": 20, "Moisture1Hour": 6, "Moisture10Hour": 7, "Moisture100Hour": 8,
      "MoistureHerbaceous": 100, "MoistureWoody": 100, "TimeRatio": 10, "RefuelTime": 30, "ReloadTime": 15},
      "events": [{"EventTime": 780, "EventType": "IGNITE", "IgniteX": 5, "IgniteY": 5}], "map": )";
    // The map name is relative, yet the expected refusal names it by its full path in the
    // temporary folder.
    std::ofstream(dir.File("zero-map.json")) << description << "\"zero.asc\"}";
    // A valid 256 x 256 grid, every cell fuel 1. With it, the zero-ground description can fail
    // only on its elevation.
    std::ofstream(dir.File("grass.asc")) << "ncols 256\nnrows 256\nxllcorner 0\nyllcorner 0\ncellsize 30\n"
                                         << [] {
                                                std::string rows;
                                                for (int y = 0; y < 256; ++y) {
                                                    // Only the first value of a row has no leading
                                                    // space, so each row holds 256 space-separated
                                                    // values.
                                                    for (int x = 0; x < 256; ++x) rows += x ? " 1" : "1";
                                                    rows += "\n";
                                                }
                                                return rows;
                                            }();
    // The expected text for this case carries no path, only "is a device, not a file".
    std::ofstream(dir.File("zero-ground.json")) << description << "\"grass.asc\", \"elevation\": \"zero.tif\"}";
    std::ofstream(dir.File("desc.json")) << description << "\"grass.asc\"}";
    // Each case gives a tool, its arguments, and a fragment its standard error must contain.
    const struct {
        const char* tool;
        std::string args, said;
    } cases[] = {
        {"torvex-lesson", "check /dev/zero", "/dev/zero: is a device, not a file"},
        {"torvex-lesson", "show /dev/zero --map-out " + dir.File("m.asc"), "/dev/zero: is a device, not a file"},
        {"torvex-lesson", "check " + fifo, fifo + ": is a pipe, not a file"},
        {"torvex-lesson", "build " + dir.File("zero-map.json") + " -o " + dir.File("a.fgl"),
         dir.File("zero.asc") + ": is a device, not a file"},
        {"torvex-lesson", "build " + dir.File("zero-ground.json") + " -o " + dir.File("a.fgl"),
         "is a device, not a file"},
        {"torvex-lesson", "check " + tiff,
         tiff + " is a GeoTIFF, not a lesson: build a lesson from it with torvex-lesson build"},
        {"torvex-lesson", "build " + lesson + " -o " + dir.File("a.fgl"),
         lesson + " is a lesson, not a lesson description: write its description with torvex-lesson show"},
        {"torvex-run", "/dev/zero", "lesson /dev/zero is a device, not a file"},
        {"torvex-run", fifo, "lesson " + fifo + " is a pipe, not a file"},
        {"torvex-run", tiff, "it is a GeoTIFF, not a lesson: build a lesson from it with torvex-lesson build"},
        {"torvex-run", dir.File("desc.json"),
         "it is a lesson description, not a lesson: build the lesson with torvex-lesson build"},
        {"torvex-run", lesson + " --actions /dev/zero", "actions file /dev/zero is a device, not a file"},
        {"torvex-run", lesson + " --actions " + lesson,
         "it is a lesson, not a record or plan of actions: give it as the LESSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + c.args);
        const Said r = Tool(c.tool, c.args, dir);
        // Every refusal must end with a nonzero exit, and that exit must not be 124, which would
        // mean the timeout killed a tool that kept reading.
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.status, 124) << "timed out reading";
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        // The only newline must be the last character, so the refusal is a single line.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    }
    // No refused `build` or `show` may leave its output file behind; every build case writes to
    // the same a.fgl.
    EXPECT_FALSE(fs::exists(dir.File("a.fgl")));
    EXPECT_FALSE(fs::exists(dir.File("m.asc")));
}

}  // namespace
}  // namespace torvex::test
