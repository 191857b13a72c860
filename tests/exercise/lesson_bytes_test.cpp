// A lesson received as bytes (an exercise's) is checked like a file and runs like it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/headless.h"
#include "lesson/lesson.h"
#include "support/headless_run.h"
#include "support/lesson_bytes.h"

namespace torvex::test {
namespace {

namespace fs = std::filesystem;

const std::string kLesson = std::string(TORVEX_PROGRAM_DIR) + "/lessons/01-grass-fire.fgl";

TEST(LessonBytes, AGoodByteStringRunsLikeItsFile) {
    const std::vector<uint8_t> bytes = ReadFileBytes(kLesson);
    ASSERT_FALSE(bytes.empty());
    HeadlessRun file(TORVEX_PROGRAM_DIR), received(TORVEX_PROGRAM_DIR);
    std::string error;
    ASSERT_TRUE(file.Load(kLesson, &error)) << error;
    ASSERT_TRUE(LoadHeadlessLessonBytes(received.sim, received.ui, bytes, "01-grass-fire.fgl", &error)) << error;
    EXPECT_EQ(received.sim.lesson.LessonPath, "01-grass-fire.fgl");
    EXPECT_EQ(received.sim.lesson.Bytes, bytes);
    EXPECT_TRUE(file.sim.lesson.Bytes.empty());

    const HeadlessResult a = file.Play(40), b = received.Play(40);
    ASSERT_EQ(a.minutes.size(), b.minutes.size());
    EXPECT_EQ(a.minutes.back().hectares, b.minutes.back().hectares);
    EXPECT_EQ(a.burnedCells, b.burnedCells);
    EXPECT_EQ(file.sim.picture.pixels, received.sim.picture.pixels);

    // Reset reads the received bytes again: there is no file of them.
    ResetLesson(received.sim);
    EXPECT_EQ(received.sim.run.RunState, "STOP");
    EXPECT_EQ(received.sim.lesson.Bytes, bytes);
    EXPECT_EQ(received.sim.lesson.MapBitmap, file.sim.lesson.MapBitmap);
}

TEST(LessonBytes, CutOrGarbledBytesAreRefusedAndChangeNothing) {
    const std::vector<uint8_t> good = ReadFileBytes(kLesson);
    ASSERT_GT(good.size(), 1000u);
    std::vector<uint8_t> garbled = good;
    for (size_t i = 0; i < 64; ++i) garbled[i] ^= 0x5a;
    const std::vector<std::vector<uint8_t>> bad{
        {},
        std::vector<uint8_t>(good.begin(), good.begin() + 20),
        std::vector<uint8_t>(good.begin(), good.end() - 100),
        garbled,
        std::vector<uint8_t>(4000, 0xff),
    };
    HeadlessRun run(TORVEX_PROGRAM_DIR);
    std::string error;
    ASSERT_TRUE(LoadHeadlessLessonBytes(run.sim, run.ui, good, "first.fgl", &error)) << error;
    const fs::path mapCopy = run.sim.lesson.MapFilePath;
    const auto written = fs::last_write_time(mapCopy);
    const Lesson before = run.sim.lesson;
    const size_t roster = run.sim.roster.Roster.size();
    for (const auto& bytes : bad) {
        error.clear();
        EXPECT_FALSE(LoadHeadlessLessonBytes(run.sim, run.ui, bytes, "sent.fgl", &error)) << bytes.size();
        EXPECT_NE(error.find("Cannot open lesson sent.fgl: "), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
        EXPECT_EQ(run.sim.lesson.LessonPath, "first.fgl");
        EXPECT_EQ(run.sim.lesson.Bytes, before.Bytes);
        EXPECT_EQ(run.sim.lesson.MapBitmap, before.MapBitmap);
        EXPECT_EQ(run.sim.lesson.EventCount(), before.EventCount());
        EXPECT_EQ(run.sim.roster.Roster.size(), roster);
        EXPECT_EQ(fs::last_write_time(mapCopy), written);
    }
    // Nothing but the map copy was written beside it.
    for (const auto& e : fs::directory_iterator(mapCopy.parent_path()))
        EXPECT_EQ(e.path().filename(), mapCopy.filename());
}

}  // namespace
}  // namespace torvex::test
