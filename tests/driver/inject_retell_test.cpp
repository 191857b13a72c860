// A run with an instructor's injects of every kind, some arriving in the middle of a fire step as a
// network message would: recorded, written as the record file, read back and retold by the runner,
// it must give the same run cell for cell and minute for minute.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <iostream>
#include <sstream>
#include <tuple>

#include "app/actions.h"
#include "app/headless.h"
#include "app/recorder.h"
#include "app/run_control.h"
#include "review/story.h"
#include "fire/engine_fixture.h"
#include "support/headless_run.h"
#include "support/sim_fixture.h"
#include "tools/run/runner.h"

namespace torvex::test {
namespace {

struct Planned {
    int32_t minute;    // queued once the panel shows this minute
    const char* json;  // the inject
    bool inStep;       // delivered at a yield inside the next fire step, rather than between passes
    bool queued = false;
};

std::vector<std::tuple<int, int32_t, std::string>> Timeline(const Recorder& r) {
    std::vector<std::tuple<int, int32_t, std::string>> out;
    for (const RecordEntry& e : r.Entries()) out.emplace_back(e.kind, e.minute, e.text);
    return out;
}

float TotalCost(const Sim& sim) {
    float sum = 0;
    for (int i = 1; i <= sim.roster.ResourceCount; ++i) sum += sim.roster.Roster[i].Cost;
    return sum;
}

TEST(InjectRetell, ARunWithInjectsRetoldFromItsRecordIsTheSameRun) {
    const std::string dir = TORVEX_PROGRAM_DIR;
    const std::string lesson = dir + "/lessons/01-grass-fire.fgl";
    ASSERT_TRUE(std::ifstream(lesson)) << "demo lesson not built: " << lesson;
    TempDir tmp;
    ScopedEnv mapDir("TORVEX_MAP_DIR", tmp.path());

    // ---- the live run: the trainee's plan, and the instructor's injects ----
    HeadlessRun live(dir);
    Sim& sim = live.sim;
    std::string error;
    ASSERT_TRUE(live.Load(lesson, &error)) << error;
    ASSERT_TRUE(ParseActions(R"([
        {"minute": 21, "do": "equipment", "resource": "Dozer 41", "points": [[400, 306], [400, 0]]},
        {"minute": 21, "do": "callup", "resource": "Crew 3 - Ridge"},
        {"minute": 90, "do": "crew", "resource": "Crew 3 - Ridge", "points": [[420, 304], [420, 200]]}
    ])", live.script, &error)) << error;
    Planned injects[] = {
        {4, R"({"kind":"spot","x":150,"y":100})", false},
        {12, R"({"kind":"wind","speed":20,"direction":270})", true},
        {22, R"({"kind":"failure","resource":"Dozer 41","minutes":10})", true},
        {30, R"({"kind":"delay","resource":"Crew 3 - Ridge","minutes":15})", false},
        {40, R"({"kind":"message","text":"Radio: the road at Pine Flat is closed"})", true},
        {45, R"({"kind":"spot","x":90,"y":140})", true},
        {50, R"({"kind":"delay","resource":"Dozer 41","minutes":5})", false},  // already there: no effect
        {110, R"({"kind":"end"})", true},
    };
    Planned* armed = nullptr;  // waits for the fire step's yield
    int inStepQueued = 0;
    auto queue = [&](Planned& p) {
        Inject in;
        ASSERT_TRUE(ParseInject(nlohmann::json::parse(p.json), in, &error)) << error;
        ASSERT_TRUE(CheckInject(sim, in, &error)) << error;
        in.id = static_cast<uint32_t>(&p - injects + 1);
        QueueInject(sim, in);
        p.queued = true;
    };
    live.ui.onEvents = [&] {
        if (!armed || sim.yield.place != RunPlace::FireStep) return;
        queue(*armed);
        armed = nullptr;
        ++inStepQueued;
    };
    Recorder record;
    record.SetTrainee("Ana Ruiz");
    record.Start(sim);
    std::vector<bool> noted;
    const HeadlessResult ran = RunHeadless(
        sim, live.ui, 0,
        [&](Sim& s, int32_t minute) {
            ApplyDueActions(s, live.script, minute, live.warn, "test");
            for (Planned& p : injects) {
                if (p.queued || armed || p.minute > minute) continue;
                if (!p.inStep) {
                    queue(p);
                    continue;
                }
                armed = &p;
                StopAtYield(s, s.yield.steps + 1, 3);  // the third yield of the coming step
            }
        },
        {},
        [&] {
            noted.resize(live.script.actions.size());
            for (size_t i = 0; i < noted.size(); ++i)
                if (live.script.actions[i].applied && !noted[i]) {
                    noted[i] = true;
                    record.NoteAction(sim, live.script.actions[i]);
                }
            record.AfterPass(sim);
        });
    EXPECT_EQ(live.warn.str(), "");
    EXPECT_EQ(ran.stop, "end of simulation");
    EXPECT_EQ(inStepQueued, 5);
    ASSERT_EQ(sim.injects.applied.size(), 8u);
    EXPECT_EQ(sim.injects.applied[6].effect, "no effect: Dozer 41 is not on its way");
    EXPECT_EQ(live.ui.messageBoxes, std::vector<std::string>{"Radio: the road at Pine Flat is closed"});

    // The record: each inject at the turn before the pass that carried it out, in run order.
    const std::string file = record.Json().dump(1);
    if (getenv("TORVEX_SHOW_RECORD")) std::cout << file << "\n";
    const nlohmann::json j = nlohmann::json::parse(file);
    EXPECT_EQ(j["trainee"], "Ana Ruiz");
    std::vector<int64_t> steps;
    for (const auto& e : j["actions"])
        if (e.value("what", "") == "inject") {
            ASSERT_EQ(e["point"].size(), 1u) << e.dump();
            steps.push_back(e["point"]["after_step"]);
            EXPECT_EQ(e["id"], steps.size());
        }
    ASSERT_EQ(steps.size(), 8u);
    for (size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(steps[i], sim.injects.applied[i].afterStep);
    std::vector<std::string> texts;
    for (const RecordEntry& e : record.Entries())
        if (e.kind == RecordEntry::Inject) texts.push_back(e.text);
    EXPECT_EQ(texts[0], "Inject: spot fire at cell 150, 100");
    EXPECT_EQ(texts[6], "Inject: Dozer 41 delayed 5 minutes (no effect: Dozer 41 is not on its way)");
    EXPECT_EQ(record.Entries().back().text, "Simulation Terminated");
    EXPECT_EQ(TellRun(sim, record, "the window", false).headline.stop, "Simulation Terminated");
    const std::string recordPath = tmp.File("seat.actions.json");
    std::ofstream(recordPath) << file;

    // ---- retold by the runner from the file ----
    HeadlessOptions o;
    o.lessonPath = lesson;
    PlanRun retold;
    std::ostringstream err;
    ASSERT_EQ(RunPlan("test", o, recordPath, dir, err, false, {}, retold), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    const Sim& again = retold.session->sim;
    EXPECT_TRUE(AllPointsReached(again, retold.actions, &error)) << error;
    EXPECT_EQ(retold.result.stop, "end of simulation");
    EXPECT_EQ(GridChecksum(again.fire), GridChecksum(sim.fire));
    EXPECT_EQ(again.fire.BurnedArea, sim.fire.BurnedArea);
    EXPECT_EQ(again.run.SimTime, sim.run.SimTime);
    EXPECT_EQ(again.picture.pixels, sim.picture.pixels);
    EXPECT_EQ(TotalCost(again), TotalCost(sim));
    ASSERT_EQ(retold.result.minutes.size(), ran.minutes.size());
    for (size_t i = 0; i < ran.minutes.size(); ++i) {
        const MinuteLine &a = ran.minutes[i], &b = retold.result.minutes[i];
        EXPECT_EQ(std::tie(a.minute, a.day, a.time, a.elapsed, a.hectares, a.cost, a.windKph, a.windDirection),
                  std::tie(b.minute, b.day, b.time, b.elapsed, b.hectares, b.cost, b.windKph, b.windDirection))
            << "minute line " << i;
    }
    ASSERT_EQ(again.injects.applied.size(), sim.injects.applied.size());
    for (size_t i = 0; i < sim.injects.applied.size(); ++i) {
        EXPECT_EQ(again.injects.applied[i].afterStep, sim.injects.applied[i].afterStep) << i;
        EXPECT_EQ(again.injects.applied[i].effect, sim.injects.applied[i].effect) << i;
    }
    // The retold run's own record tells the same story.
    EXPECT_EQ(Timeline(retold.record), Timeline(record));

    // Without the injects it is another run: the test would not see them dropped.
    HeadlessRun plain(dir);
    ASSERT_TRUE(plain.Load(lesson, &error)) << error;
    plain.script = live.script;
    for (ScriptedAction& a : plain.script.actions) a.done = a.applied = a.waiting = false;
    const HeadlessResult unfought = plain.Play(110);
    EXPECT_NE(GridChecksum(plain.sim.fire), GridChecksum(sim.fire));
    EXPECT_NE(unfought.minutes.back().windKph, ran.minutes.back().windKph);

    // ---- torvex-run LESSON --actions RECORD.json --json ----
    std::ostringstream out, runErr;
    const std::string report = tmp.File("seat.html");
    ASSERT_EQ(HeadlessMain("torvex-run", {lesson, "--actions", recordPath, "--json", "--report", report}, dir, out,
                           runErr),
              0)
        << runErr.str();
    EXPECT_EQ(runErr.str(), "");
    const nlohmann::json printed = nlohmann::json::parse(out.str());
    EXPECT_EQ(printed["final"]["stop"], "end of simulation");
    EXPECT_EQ(printed["final"]["burned_cells"], sim.fire.BurnedOutCount);
    EXPECT_EQ(printed["final"]["burning_cells"], sim.fire.BurningCount);
    ASSERT_EQ(printed["minutes"].size(), ran.minutes.size());
    EXPECT_EQ(printed["minutes"].back()["hectares"], ran.minutes.back().hectares);
    EXPECT_EQ(printed["minutes"].back()["cost"], ran.minutes.back().cost);
    EXPECT_EQ(printed["minutes"].back()["wind_direction"], ran.minutes.back().windDirection);
    // The review page lists the injects in its timeline, as the trainee's debrief does.
    std::ifstream page(report);
    const std::string html((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
    for (const char* row : {"<td>0 hr 5</td><td>day 1, 13:05</td><td>Inject: spot fire at cell 150, 100",
                            "Inject: message &quot;Radio: the road at Pine Flat is closed&quot;",
                            "Inject: failure of Dozer 41 for 10 minutes"})
        EXPECT_NE(html.find(row), std::string::npos) << row;
    if (getenv("TORVEX_KEEP_REPORT")) std::filesystem::copy_file(report, getenv("TORVEX_KEEP_REPORT"),
                                                                std::filesystem::copy_options::overwrite_existing);
}

// A trainee who does nothing has the unfought fire's run: scored against it, nothing is saved, even
// when an inject came several passes into its minute and the end came after the minute's rounding.
TEST(InjectRetell, TheUnfoughtFireTakesTheInjectsWhereTheTraineeDid) {
    const std::string dir = TORVEX_PROGRAM_DIR;
    const std::string lesson = dir + "/lessons/01-grass-fire.fgl";
    ASSERT_TRUE(std::ifstream(lesson)) << "demo lesson not built: " << lesson;
    TempDir tmp;
    ScopedEnv mapDir("TORVEX_MAP_DIR", tmp.path());
    HeadlessRun live(dir);
    std::string error;
    ASSERT_TRUE(live.Load(lesson, &error)) << error;
    struct Late {
        float simTime;  // queued once the fire has gone this far (not at the first pass of its minute)
        const char* json;
        bool queued = false;
    } late[] = {{12.4f, R"({"kind":"wind","speed":25,"direction":270})"},
                {30.0f, R"({"kind":"spot","x":150,"y":60})"},
                {40.0f, R"({"kind":"end"})"}};
    RunHeadless(live.sim, live.ui, 0, [&](Sim& s, int32_t) {
        for (Late& l : late)
            if (!l.queued && s.run.SimTime >= l.simTime) {
                Inject in;
                ASSERT_TRUE(ParseInject(nlohmann::json::parse(l.json), in, &error)) << error;
                QueueInject(s, in);
                l.queued = true;
            }
    });
    ASSERT_EQ(live.sim.injects.applied.size(), 3u);
    // The end came in a pass that began past minute 40: a limit of the rounded minute stops short of it.
    ASSERT_GE(live.sim.injects.applied[2].simTime, 40.0f);
    Baseline unfought;
    ASSERT_TRUE(RunUnfought(live.sim, Round32(live.sim.run.SimTime), unfought, &error)) << error;
    EXPECT_EQ(unfought.burnedCells, live.sim.fire.BurnedOutCount);
    EXPECT_EQ(unfought.hectares, live.sim.fire.BurnedArea);
    EXPECT_EQ(unfought.picture.pixels, live.sim.picture.pixels);
}

// A handler that ran later in the pass that carried an inject out (here the Stop button in the fire
// step) was recorded first; the inject still comes before it in the file, which keeps the run's order.
TEST(InjectRetell, AnInjectGoesBeforeTheHandlersLaterInItsPass) {
    HeadlessUi ui;
    FakeClock clock;
    Sim sim{ui, clock};
    sim.unpaced = true;
    LoadInMemory(sim, PlainConditions(), {MakeEvent(600, "IGNITE", 128, 128)}, UniformMapBitmap(1));
    Recorder record;
    PlayClicked(sim, true);
    record.Start(sim);
    for (int i = 0; i < 3; ++i) RunPass(sim);
    Inject end;
    end.kind = Inject::Message;
    end.text = "Hold the line";
    QueueInject(sim, end);
    // The next pass: the inject is carried out after 3 steps, then Stop is pressed in step 4.
    bool pressed = false;
    ui.onEvents = [&] {
        if (pressed || sim.yield.place != RunPlace::FireStep) return;
        pressed = true;
        record.Handle(sim, TraineeInput::Stop, [&] { StopClicked(sim, true); });
    };
    StopAtYield(sim, 4, 1);
    RunPass(sim);
    record.AfterPass(sim);
    const nlohmann::ordered_json file = record.Json();
    const auto& list = file["actions"];
    ASSERT_EQ(list.size(), 3u) << file.dump();
    EXPECT_EQ(list[1].dump(), R"({"what":"inject","minute":3,"inject":{"kind":"message","text":"Hold the line"},)"
                              R"("point":{"after_step":3}})");
    EXPECT_EQ(list[2]["do"], "stop");
    ActionScript script;
    std::string error;
    EXPECT_TRUE(ParseActions(file.dump(), script, &error)) << error;
}

}  // namespace
}  // namespace torvex::test
