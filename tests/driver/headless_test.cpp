// Window-less runs: argument parsing, the run through the loop's pass and the arrival grid.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/headless.h"
#include "app/run_control.h"
#include "app/sim.h"
#include "base/formats.h"
#include "driver/paint_log.h"
#include "support/sim_fixture.h"
#include "app/demo.h"
#include "tools/run/runner.h"
#include "torvex_version.h"

namespace torvex::test {
namespace {

// The first bare argument is the lesson path, and each option that takes a value consumes the next
// argument.
TEST(HeadlessArgs, ParsesOptionsAndRefusesBadOnes) {
    HeadlessOptions o;
    std::string error;
    ASSERT_TRUE(ParseHeadlessArgs({"a.fgl", "--minutes", "30", "--paced", "--png", "m.png", "--arrival-grid",
                                   "g.asc", "--json"},
                                  o, &error));
    EXPECT_EQ(o.lessonPath, "a.fgl");
    EXPECT_EQ(o.minutes, 30);
    EXPECT_TRUE(o.paced);
    EXPECT_EQ(o.pngPath, "m.png");
    EXPECT_EQ(o.arrivalGridPath, "g.asc");
    EXPECT_TRUE(o.json);

    // --help is accepted without a lesson path.
    HeadlessOptions help;
    EXPECT_TRUE(ParseHeadlessArgs({"--help"}, help, &error));
    EXPECT_TRUE(help.help);

    // The refused forms are: no lesson at all, an option missing its value, a minute count that is
    // zero, negative or trailing junk, an unknown option, and a second lesson path. Each must
    // produce an error of a single line.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"a.fgl", "--minutes"},
        {"a.fgl", "--minutes", "0"},
        {"a.fgl", "--minutes", "12x"},
        {"a.fgl", "--minutes", "-3"},
        {"a.fgl", "--png"},
        {"a.fgl", "--arrival-grid"},
        {"a.fgl", "--fast"},
        {"a.fgl", "b.fgl"},
    };
    for (const auto& args : bad) {
        HeadlessOptions b;
        error.clear();
        EXPECT_FALSE(ParseHeadlessArgs(args, b, &error)) << ::testing::PrintToString(args);
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

// Bad arguments, a lesson that cannot be opened and an empty argument list all return 2, print
// nothing on out, and write one error line that starts with the program name passed in.
TEST(HeadlessMainTest, BadArgumentsAndMissingLessonsExitWithTwoAndOneLine) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--bogus"}, {"/nonexistent/lesson.fgl"}, {}}) {
        std::ostringstream out, err;
        EXPECT_EQ(HeadlessMain("torvex-run", args, ".", out, err), 2);
        EXPECT_TRUE(out.str().empty());
        const std::string e = err.str();
        // rfind with position 0 can only match at the start, so this checks the prefix.
        EXPECT_EQ(e.rfind("torvex-run: ", 0), 0u) << e;
        EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 1) << e;
    }
    std::ostringstream out, err;
    EXPECT_EQ(HeadlessMain("torvex-run", {"--help"}, ".", out, err), 0);
    EXPECT_NE(out.str().find("--arrival-grid FILE"), std::string::npos);
    EXPECT_NE(out.str().find("--version"), std::string::npos);
    // --version alone answers, whatever else is given; nothing runs.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--version"}, {"a.fgl", "--version"}}) {
        std::ostringstream vout, verr;
        EXPECT_EQ(HeadlessMain("torvex-run", args, ".", vout, verr), 0);
        EXPECT_EQ(vout.str(), "torvex-run " TORVEX_VERSION "\n");
        EXPECT_TRUE(verr.str().empty());
    }
}

// The grid is written in the ESRI ASCII header form. A negative ArrivalTime marks a burned cell
// and is written as its magnitude (-3.25 gives 3.25); zero and the positive, only-claimed 7.5 both
// become -9999. Row 0 is written first.
TEST(ArrivalGrid, IgnitionTimesWithNoDataElsewhere) {
    FireEngine f;
    f.GridWidth = 3;
    f.GridHeight = 2;
    f.CellSize = 12.5f;
    f.FuelGrid.assign(6, MapCell{});
    f.Cell(0, 0).ArrivalTime = -1.0f;   // lit by an event at the first step
    f.Cell(2, 0).ArrivalTime = -3.25f;
    f.Cell(1, 1).ArrivalTime = 7.5f;    // only claimed: never burned
    std::ostringstream out;
    WriteArrivalGrid(f, out);
    EXPECT_EQ(out.str(),
              "ncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 12.5\nNODATA_value -9999\n"
              "1 -9999 3.25\n"
              "-9999 -9999 -9999\n");
}

// A lesson installed in memory behind a HeadlessUi, as the runner uses it.
struct HeadlessFixture {
    // ui and clock are declared before sim, so they are built before sim, which is given both of
    // them at construction.
    HeadlessUi ui;
    FakeClock clock;
    Sim sim{ui, clock};

    explicit HeadlessFixture(std::vector<ScenarioEvent> events) {
        // Unpaced, so the run never waits on the fake clock.
        sim.unpaced = true;
        LoadInMemory(sim, PlainConditions(), std::move(events), UniformMapBitmap(1));
    }
};

TEST(RunHeadless, RunsTheScriptToItsEndAndPrintsEveryShownMinute) {
    // The ignition comes at the lesson's starting minute 780 (13:00) and the end at 790, so the
    // last line is minute 10 at 13:10.
    const std::vector<ScenarioEvent> script = {MakeEvent(780, "IGNITE", 128, 128), MakeEvent(790, "END OF SIMULATION")};
    HeadlessFixture a(script);
    std::vector<int32_t> hookTimes;
    // The hook receives each minute as the panel shows it, and the check confirms the elapsed
    // label has already been written when the hook runs.
    HeadlessResult r = RunHeadless(a.sim, a.ui, 0, [&](Sim&, int32_t minute) {
        hookTimes.push_back(minute);
        EXPECT_EQ(a.ui.Text(Control::lblElapse), ElapsedText(minute));  // the minute the panel shows
    });
    EXPECT_EQ(r.stop, "end of simulation");
    ASSERT_FALSE(r.minutes.empty());
    EXPECT_EQ(r.minutes.front().minute, 0);
    EXPECT_EQ(r.minutes.front().time, "13:00");
    EXPECT_EQ(r.minutes.front().elapsed, "0 hr 0");
    EXPECT_EQ(r.minutes.front().windKph, "16");
    EXPECT_EQ(r.minutes.front().windDirection, "270");
    EXPECT_EQ(r.minutes.back().minute, 10);
    EXPECT_EQ(r.minutes.back().time, "13:10");
    // Strictly rising minutes mean no shown minute is reported twice.
    for (size_t i = 1; i < r.minutes.size(); ++i) EXPECT_GT(r.minutes[i].minute, r.minutes[i - 1].minute);
    EXPECT_GT(r.burnedCells, 0);
    EXPECT_GT(r.hectares, 0);
    EXPECT_NE(r.minutes.back().hectares, "0");
    EXPECT_TRUE(std::is_sorted(hookTimes.begin(), hookTimes.end()));
    EXPECT_EQ(hookTimes.front(), 0);

    // The same lesson runs the same way again.
    HeadlessFixture b(script);
    HeadlessResult again = RunHeadless(b.sim, b.ui, 0);
    ASSERT_EQ(again.minutes.size(), r.minutes.size());
    for (size_t i = 0; i < r.minutes.size(); ++i) {
        EXPECT_EQ(again.minutes[i].minute, r.minutes[i].minute);
        EXPECT_EQ(again.minutes[i].hectares, r.minutes[i].hectares);
    }
    EXPECT_EQ(again.simTime, r.simTime);
    // Identical pixels as well as identical lines show that two runs of the same script are fully
    // repeatable.
    EXPECT_EQ(b.sim.picture.pixels, a.sim.picture.pixels);
}

TEST(RunHeadless, StopsAtTheMinuteLimitOrWhenTheFireStops) {
    HeadlessFixture limited({MakeEvent(780, "IGNITE", 128, 128)});
    // With the default limit kind, the run stops once SimTime reaches 5, and no line goes past
    // minute 5.
    HeadlessResult r = RunHeadless(limited.sim, limited.ui, 5);
    EXPECT_EQ(r.stop, "minutes");
    EXPECT_GE(r.simTime, 5.0f);
    EXPECT_LE(r.minutes.back().minute, 5);

    HeadlessFixture nothing({MakeEvent(780, "ARRIVAL")});  // no ignition: the first step finds no front
    HeadlessResult n = RunHeadless(nothing.sim, nothing.ui, 0);
    EXPECT_EQ(n.stop, "fire stopped");
    ASSERT_EQ(n.minutes.size(), 1u);
    EXPECT_EQ(n.burnedCells, 0);

    // Clearing LessonLoaded makes RunHeadless refuse to start.
    HeadlessFixture unloaded({});
    unloaded.sim.run.LessonLoaded = kFalse;
    EXPECT_EQ(RunHeadless(unloaded.sim, unloaded.ui, 0).stop, "not started");
}

// --minutes N: the panel's last minute is N, whatever the step sizes around it, and the run's
// figures of its end are that panel's.
TEST(RunHeadless, AShownMinuteLimitEndsOnThatMinute) {
    for (int32_t limit : {4, 7, 12}) {
        HeadlessFixture f({MakeEvent(780, "IGNITE", 128, 128)});
        std::vector<int32_t> told;
        // The line callback records each MinuteLine as it is told; the empty braces leave the
        // other hooks unset.
        HeadlessResult r = RunHeadless(f.sim, f.ui, limit, {}, [&](const MinuteLine& l) { told.push_back(l.minute); },
                                       {}, MinuteLimit::Shown);
        EXPECT_EQ(r.stop, "minutes") << limit;
        ASSERT_FALSE(r.minutes.empty());
        EXPECT_EQ(r.minutes.back().minute, limit);
        EXPECT_EQ(r.shownMinute, limit);
        EXPECT_GE(r.simTime, static_cast<float>(limit));
        EXPECT_EQ(r.minutes.back().elapsed, f.ui.Text(Control::lblElapse));
        // Each line told once, in order, the last one too.
        ASSERT_EQ(told.size(), r.minutes.size());
        EXPECT_EQ(told.back(), limit);
    }
}

// A run stopped by a later pass of a minute than its first (the trainee's Stop, a seat behind its
// pace) ends on the panel as that pass left it: the last line, the summary and the seat agree.
TEST(RunHeadless, TheLastLineIsThePanelAsTheRunLeftIt) {
    // The pass hook remembers the hectares on the first pass of each new elapsed minute. On a
    // later pass of that same minute, once the hectares differ and SimTime is past 3, it presses
    // Stop.
    HeadlessFixture f({MakeEvent(780, "IGNITE", 128, 128)});
    std::string firstAcres;
    std::string elapsed;
    bool stopped = false;
    std::vector<MinuteLine> told;
    HeadlessPlay play(
        f.sim, f.ui, 0, {}, [&](const MinuteLine& l) { told.push_back(l); },
        [&] {
            if (f.ui.Text(Control::lblElapse) != elapsed) {
                elapsed = f.ui.Text(Control::lblElapse);
                firstAcres = f.ui.Text(Control::lblAcres);
            } else if (!stopped && f.ui.Text(Control::lblAcres) != firstAcres && f.sim.run.SimTime > 3) {
                StopClicked(f.sim, true);
                stopped = true;
            }
        });
    // Pass is driven by hand until it reports that the run is over.
    while (play.Pass()) {
    }
    ASSERT_TRUE(stopped) << "no minute whose panel changed after its first pass";
    const HeadlessResult& r = play.Result();
    const MinuteLine& last = r.minutes.back();
    // The last line must come from the panel as the final pass left it, not from that minute's
    // first pass, and the clock's Shown figures and the summary must agree with it.
    EXPECT_EQ(last.hectares, f.ui.Text(Control::lblAcres));
    EXPECT_NE(last.hectares, firstAcres);
    EXPECT_EQ(last.cost, f.ui.Text(Control::lblCost));
    EXPECT_EQ(last.elapsed, f.ui.Text(Control::lblElapse));
    EXPECT_EQ(r.shownMinute, f.sim.clock.ShownElapsed);
    EXPECT_EQ(r.shownHectares, f.sim.clock.ShownArea);
    EXPECT_EQ(HectaresText(r.shownHectares), last.hectares);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().hectares, last.hectares);
    const std::string summary = SummaryLine(r);
    EXPECT_NE(summary.find("minute " + std::to_string(last.minute) + "  hectares " + last.hectares + "  cost " +
                           last.cost),
              std::string::npos)
        << summary;
}

// Short grass at 12 % is at its moisture of extinction: the lit cell never spreads and the fire stops.
TEST(RunHeadless, GrassAtItsExtinctionMoistureStops) {
    // 12 % is the boundary: 11 % still spreads beyond the lit cell within 60 minutes, while 12 %
    // and 13 % end with "Fire Stopped".
    for (int16_t percent : {11, 12, 13}) {
        HeadlessFixture f({MakeEvent(780, "IGNITE", 128, 128)});
        InitialConditions& ic = f.sim.lesson.Conditions;
        ic.Moisture1Hour = ic.Moisture10Hour = ic.Moisture100Hour = percent;
        HeadlessResult r = RunHeadless(f.sim, f.ui, 60);
        if (percent < 12) {
            EXPECT_EQ(r.stop, "minutes");
            EXPECT_GT(r.burnedCells + r.burningCells, 1);
        } else {
            EXPECT_EQ(r.stop, "fire stopped") << percent << " %";
            EXPECT_EQ(f.ui.messages.back(), "Fire Stopped") << percent << " %";
        }
    }
}

TEST(RunHeadless, ReplayOfARealRunUndoesToTheMapAndRedoesToTheEnd) {
    // Two ignitions at the start and an end 20 minutes later give a run whose final picture
    // differs from the map.
    HeadlessFixture f(
        {MakeEvent(780, "IGNITE", 100, 100), MakeEvent(780, "IGNITE", 102, 100), MakeEvent(800, "END OF SIMULATION")});
    // Filling the picture first gives a known map, so undoing every minute can be compared to it
    // pixel for pixel.
    f.sim.picture.Fill(Rgb(0, 40, 100));
    const std::vector<uint32_t> map = f.sim.picture.pixels;
    RunHeadless(f.sim, f.ui, 0);
    const std::vector<uint32_t> end = f.sim.picture.pixels;
    ASSERT_NE(end, map);
    StartReplay(f.sim);
    while (f.sim.paint.ReplayMinute > 0) ReplayBack(f.sim);
    EXPECT_EQ(f.sim.picture.pixels, map);
    // Minute 0 shows the run's starting figures: no area, no cost, the lesson's starting wind.
    EXPECT_EQ(f.ui.Text(Control::lblElapse), "0 hr 0");
    EXPECT_EQ(f.ui.Text(Control::lblAcres), "0");
    EXPECT_EQ(f.ui.Text(Control::lblCost), "$0");
    EXPECT_EQ(f.ui.Text(Control::lblWS), "16");
    EXPECT_EQ(f.ui.Text(Control::lblWD), "270");
    while (f.sim.paint.ReplayMinute < f.sim.paint.ReplayLastMinute) ReplayForward(f.sim);
    EXPECT_EQ(f.sim.picture.pixels, end);
}

// Each process works in its own temporary folder, named by its pid. The program folder has an
// empty lessons folder, and a separate work folder becomes the current one.
TEST(HeadlessDemo, RunsTheFirstLessonAndWritesThePictureInTheCurrentFolder) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("torvex-demo-test-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "prog" / "lessons");
    fs::create_directories(root / "work");
    ::setenv("TORVEX_MAP_DIR", (root / "map").c_str(), 1);
    // The original folder is restored at the end, because the demo writes its picture into
    // whatever folder is current.
    const fs::path before = fs::current_path();
    fs::current_path(root / "work");

    std::ostringstream none, noneErr;
    // With no lesson in the folder the demo returns 1 and says so.
    EXPECT_EQ(HeadlessDemoMain((root / "prog").string(), "", none, noneErr), 1);
    EXPECT_NE(noneErr.str().find("no demo lesson"), std::string::npos) << noneErr.str();

    LessonFile l;
    l.Conditions.StartWindSpeed = 5;
    l.Conditions.Moisture1Hour = l.Conditions.Moisture10Hour = l.Conditions.Moisture100Hour = 8;
    l.Conditions.MoistureHerbaceous = l.Conditions.MoistureWoody = 100;
    l.Events = {MakeEvent(600, "IGNITE", 20, 20), MakeEvent(606, "END OF SIMULATION")};
    l.MapBitmap = UniformMapBitmap(1);
    const std::vector<uint8_t> bytes = SerialiseLesson(l);
    // b-second is written before a-first, so finding a-first in the output shows the demo picks by
    // name and not by the order the files were written.
    for (const char* name : {"b-second.fgl", "a-first.fgl"})
        std::ofstream(root / "prog" / "lessons" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    std::ostringstream out, err;
    EXPECT_EQ(HeadlessDemoMain((root / "prog").string(), "", out, err), 0);
    const std::string text = out.str();
    EXPECT_NE(text.find("a-first.fgl"), std::string::npos) << text;
    EXPECT_NE(text.find("stop: end of simulation"), std::string::npos) << text;
    // The picture lands in the current work folder, not the program folder, and its path is
    // printed.
    const fs::path png = root / "work" / "torvex-demo.png";
    EXPECT_NE(text.find(png.string()), std::string::npos) << text;
    EXPECT_GT(fs::file_size(png), 0u);

    // A lesson named on the command line runs instead of the demo; one that is not there is refused.
    const std::string second = (root / "prog" / "lessons" / "b-second.fgl").string();
    std::ostringstream named, namedErr;
    EXPECT_EQ(HeadlessDemoMain((root / "prog").string(), second, named, namedErr), 0);
    EXPECT_NE(named.str().find("running the lesson " + second), std::string::npos) << named.str();
    EXPECT_NE(named.str().find("stop: end of simulation"), std::string::npos) << named.str();
    std::ostringstream missing, missingErr;
    // A named lesson that is not there returns 2 rather than falling back to the demo.
    EXPECT_EQ(HeadlessDemoMain((root / "prog").string(), (root / "none.fgl").string(), missing, missingErr), 2);
    EXPECT_NE(missingErr.str().find("cannot open lesson"), std::string::npos) << missingErr.str();

    fs::current_path(before);
    fs::remove_all(root);
}

}  // namespace
}  // namespace torvex::test
