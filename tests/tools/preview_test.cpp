// The editor's preview: the fire torvex-run gives the saved lesson, cell for cell; the newest preview
// cancels the one before at its next pass; the figures do not depend on the thread.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/preview.h"
#include "lesson/lesson.h"
#include "support/lesson_bytes.h"
#include "support/run_tool.h"

namespace torvex::test {
namespace {

namespace fs = std::filesystem;

const char* const kDemoLessons[] = {"01-grass-fire", "02-brush-and-timber", "03-slash-fire", "04-ridge-and-valley"};

LessonFile Demo(const std::string& name) {
    std::string why;
    auto l = ParseLesson(ReadFileBytes(std::string(TORVEX_PROGRAM_DIR) + "/lessons/" + name + ".fgl"), &why);
    if (!l) ADD_FAILURE() << name << ": " << why;
    return l ? *l : LessonFile{};
}

PreviewResult Preview(const LessonFile& l, PreviewOptions o = {}) {
    PreviewResult r;
    std::string error;
    EXPECT_TRUE(RunPreview(l, TORVEX_PROGRAM_DIR, o, nullptr, r, &error)) << error;
    return r;
}

std::string GridText(const ArrivalGrid& g) {
    std::ostringstream s;
    WriteArrivalGrid(g, s);
    return s.str();
}

TEST(Preview, ArrivalGridIsTorvexRunsOfTheSavedLesson) {
    const fs::path dir = fs::temp_directory_path() / ("torvex-preview-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const char* name : kDemoLessons) {
        // The lesson as the editor holds it, saved as the editor saves it.
        const LessonFile lesson = Demo(name);
        const fs::path saved = dir / "saved.fgl", grid = dir / "grid.asc";
        WriteFileBytes(saved.string(), SerialiseLesson(lesson));
        const Ran ran = RunTorvexRun(dir.string(), (dir / "err.txt").string(),
                                     "'" + saved.string() + "' --minutes 480 --arrival-grid '" + grid.string() + "'");
        ASSERT_EQ(ran.status, 0) << name << ": " << ran.err;
        std::ifstream f(grid);
        const std::string expected(std::istreambuf_iterator<char>(f), {});

        const PreviewResult p = Preview(lesson);
        EXPECT_EQ(GridText(p.arrival), expected) << name;
        // Every 30 minutes to 8 h, or to the minute torvex-run ends on when the lesson ends first.
        const std::string end = "minute " + std::to_string(p.isochrones.back().minute) + " ";
        EXPECT_NE(ran.out.find(end), std::string::npos) << name << ": " << ran.out;
        if (p.Ended()) {
            EXPECT_EQ(p.isochrones.back().minute, p.endMinute) << name;
            EXPECT_EQ(p.isochrones.size(), static_cast<size_t>((p.endMinute + 29) / 30)) << name;
        } else {
            ASSERT_EQ(p.isochrones.size(), 16u) << name;
            EXPECT_EQ(p.isochrones.back().minute, 480);
        }
        EXPECT_EQ(p.panelHectares.size(), p.isochrones.size()) << name;
        // The fire only grows, and what the last isochrone holds is every cell lit by then.
        for (size_t i = 1; i < p.isochrones.size(); ++i)
            EXPECT_GE(p.isochrones[i].cells, p.isochrones[i - 1].cells) << name;
        EXPECT_GT(p.isochrones.back().cells, 0) << name;
        EXPECT_NE(ran.out.find("stop: " + p.stop), std::string::npos) << name << ": " << ran.out;
    }
    fs::remove_all(dir);
}

TEST(Preview, NewerPreviewCancelsTheOlderAtItsNextPass) {
    Previewer previewer(TORVEX_PROGRAM_DIR);
    const LessonFile lesson = Demo("01-grass-fire");
    std::promise<void> reachedHour, newerStarted;
    std::shared_future<void> started = newerStarted.get_future().share();
    PreviewOptions older;
    older.untilMinute = 6000;
    int passesAfterCancel = -1;
    older.afterPass = [&](float minute) {
        if (passesAfterCancel >= 0) ++passesAfterCancel;
        if (minute >= 60 && passesAfterCancel < 0) {
            reachedHour.set_value();
            started.wait();  // the newer preview has cancelled this one before this pass ends
            passesAfterCancel = 0;
        }
    };
    PreviewResult olderResult;
    std::string olderError;
    bool olderOk = true;
    std::thread t([&] { olderOk = previewer.Run(lesson, older, olderResult, &olderError); });
    reachedHour.get_future().wait();

    PreviewOptions newer;
    newer.untilMinute = 30;
    // The newer preview's first pass comes after it took over.
    bool told = false;
    newer.afterPass = [&](float) {
        if (!told) newerStarted.set_value();
        told = true;
    };
    PreviewResult newerResult;
    std::string newerError;
    const bool newerOk = previewer.Run(lesson, newer, newerResult, &newerError);
    t.join();

    EXPECT_TRUE(newerOk) << newerError;
    EXPECT_EQ(newerResult.stop, "minutes");
    EXPECT_FALSE(olderOk);
    EXPECT_EQ(olderError, "cancelled");
    EXPECT_EQ(passesAfterCancel, 0);
    EXPECT_TRUE(olderResult.arrival.minutes.empty());  // a cancelled preview gives nothing
}

TEST(Preview, FiguresDoNotDependOnTheThread) {
    std::vector<PreviewResult> alone;
    for (const char* name : kDemoLessons) alone.push_back(Preview(Demo(name)));
    std::vector<PreviewResult> together(std::size(kDemoLessons));
    std::vector<std::thread> threads;
    for (size_t i = 0; i < together.size(); ++i)
        threads.emplace_back([&, i] { together[i] = Preview(Demo(kDemoLessons[i])); });
    for (std::thread& t : threads) t.join();
    for (size_t i = 0; i < alone.size(); ++i) {
        EXPECT_EQ(together[i].arrival.minutes, alone[i].arrival.minutes) << kDemoLessons[i];
        EXPECT_EQ(together[i].simTime, alone[i].simTime) << kDemoLessons[i];
    }
}

TEST(Preview, ALessonWithoutAnIgnitionBurnsNothing) {
    // The editor's first state: a map, conditions, no events yet.
    LessonFile blank = Demo("01-grass-fire");
    blank.Events.clear();
    const PreviewResult p = Preview(blank);
    // The run ends before its first minute: nothing to draw, and nothing repeated to 8:00.
    EXPECT_TRUE(p.Ended()) << p.stop;
    EXPECT_EQ(p.endMinute, 0);
    EXPECT_TRUE(p.isochrones.empty());
    EXPECT_TRUE(std::all_of(p.arrival.minutes.begin(), p.arrival.minutes.end(),
                            [](float m) { return m == ArrivalGrid::kNone; }));
}

TEST(Preview, RefusedLessonsAndOptionsSayWhy) {
    LessonFile noMap = Demo("01-grass-fire");
    noMap.MapBitmap.resize(100);
    LessonFile good = Demo("01-grass-fire");
    PreviewOptions noStep;
    noStep.stepMinutes = 0;
    struct Case {
        const LessonFile* lesson;
        PreviewOptions options;
        const char* says;
    } const cases[] = {{&noMap, {}, "map"}, {&good, noStep, "whole minutes from 1 up"}};
    for (const Case& c : cases) {
        PreviewResult r;
        std::string error;
        EXPECT_FALSE(RunPreview(*c.lesson, TORVEX_PROGRAM_DIR, c.options, nullptr, r, &error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace torvex::test
