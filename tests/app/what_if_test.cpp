// What each action did: the run retold without each of the trainee's actions, on one and on two threads.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "app/actions.h"
#include "app/headless.h"
#include "app/recorder.h"
#include "review/story.h"
#include "review/what_if.h"
#include "support/headless_run.h"
#include "support/lesson_bytes.h"

namespace torvex::test {
namespace {

// The grass fire's sample plan, and a marker moved a step along the finished dozer line, which changes nothing.
constexpr const char* kPlan = R"([
    {"minute": 21, "do": "equipment", "resource": "Dozer 41", "points": [[400, 306], [400, 0]]},
    {"minute": 21, "do": "callup", "resource": "Crew 3 - Ridge"},
    {"minute": 70, "do": "crew", "resource": "Crew 3 - Ridge", "points": [[420, 304], [420, 200]]},
    {"minute": 400, "do": "marker", "resource": "Dozer 41", "points": [[400, 0], [400, 2]]}
])";

// A plan run and recorded as torvex-run records it.
struct Recorded {
    explicit Recorded(const std::string& dir) : run(dir) {}
    void Play(const std::string& lesson, const char* plan, int32_t minuteLimit = 0) {
        std::string error;
        ASSERT_TRUE(run.Load(lesson, &error)) << error;
        ASSERT_TRUE(ParseActions(plan, run.script, &error)) << error;
        record.Start(run.sim);
        std::vector<bool> noted(run.script.actions.size());
        RunHeadless(
            run.sim, run.ui, minuteLimit, [&](Sim& s, int32_t minute) { ApplyDueActions(s, run.script, minute, run.warn, "test"); },
            {},
            [&] {
                for (size_t i = 0; i < noted.size(); ++i)
                    if (run.script.actions[i].applied && !noted[i]) {
                        noted[i] = true;
                        record.NoteAction(run.sim, run.script.actions[i]);
                    }
                record.AfterPass(run.sim);
            });
        ASSERT_EQ(run.warn.str(), "");
    }
    HeadlessRun run;
    Recorder record;
};

class WhatIf : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::ifstream(lesson)) << "demo lesson not built: " << lesson;
        played.Play(lesson, kPlan);
    }
    const std::string lesson = std::string(TORVEX_PROGRAM_DIR) + "/lessons/01-grass-fire.fgl";
    TempDir maps;
    ScopedEnv mapDir{"TORVEX_MAP_DIR", maps.path()};
    Recorded played{TORVEX_PROGRAM_DIR};
};

const ActionEffect* Of(const std::vector<ActionEffect>& effects, const Recorder& r, const std::string& what) {
    for (const ActionEffect& e : effects)
        if (r.Entries()[e.entry].action.what == what) return &e;
    return nullptr;
}

TEST_F(WhatIf, EachActionIsWeighedAndTheResultsDoNotDependOnTheThreads) {
    const WhatIfInput in = WhatIfFrom(played.run.sim, played.record);
    ASSERT_EQ(in.effects.size(), 4u);  // the trainee's actions only: no events, no stop
    std::vector<ActionEffect> one, two;
    std::string error;
    ASSERT_TRUE(RunWhatIf(in, 1, one, &error)) << error;
    ASSERT_TRUE(RunWhatIf(in, 2, two, &error)) << error;
    ASSERT_EQ(one.size(), two.size());
    for (size_t i = 0; i < one.size(); ++i) {
        EXPECT_EQ(one[i].entry, two[i].entry);
        EXPECT_EQ(one[i].hectaresSaved, two[i].hectaresSaved);
        EXPECT_EQ(one[i].costSaved, two[i].costSaved);
        EXPECT_EQ(one[i].refused, two[i].refused);
        EXPECT_EQ(one[i].hectaresSavedAlone, two[i].hectaresSavedAlone);
        EXPECT_EQ(one[i].costSavedAlone, two[i].costSavedAlone);
    }
    const Recorder& r = played.record;
    const ActionEffect* dozer = Of(one, r, "equipment");
    ASSERT_TRUE(dozer);
    EXPECT_GT(dozer->hectaresSaved, 0);
    // Without the call-up the crew's line cannot be drawn: refused, and the crew costs nothing.
    const ActionEffect* callup = Of(one, r, "callup");
    ASSERT_TRUE(callup);
    EXPECT_EQ(callup->refused, 1);
    EXPECT_LT(callup->costSaved, 0) << "a crew called up costs by the hour";
    const ActionEffect* marker = Of(one, r, "marker");
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->hectaresSaved, 0);
    EXPECT_EQ(marker->costSaved, 0);
    EXPECT_EQ(marker->refused, 0);
    // The saved figure is the difference of two shown figures: tenths.
    for (const ActionEffect& e : one) EXPECT_DOUBLE_EQ(e.hectaresSaved * 10, std::round(e.hectaresSaved * 10));

    // Alone: the crew's line with its call-up saves hectares that the dozer's line saves anyway in
    // the whole plan, where it saves none; the two lines worked together. A call-up alone only costs,
    // the same both ways, and the marker does nothing either way.
    const ActionEffect* line = Of(one, r, "crew");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->hectaresSaved, 0);
    EXPECT_GT(line->hectaresSavedAlone, 0);
    EXPECT_EQ(line->costSavedAlone, callup->costSaved) << "its call-up's cost comes with it";
    EXPECT_TRUE(line->WorkedTogether());
    EXPECT_GE(dozer->hectaresSavedAlone, dozer->hectaresSaved);
    EXPECT_EQ(callup->hectaresSavedAlone, 0);
    EXPECT_EQ(callup->costSavedAlone, callup->costSaved);
    EXPECT_FALSE(callup->WorkedTogether());
    EXPECT_EQ(marker->hectaresSavedAlone, 0);
    EXPECT_FALSE(marker->WorkedTogether());
}

TEST_F(WhatIf, LinesAreMarkedWhereTheFireGotThroughAndOtherActionsAreNot) {
    const WhatIfInput in = WhatIfFrom(played.run.sim, played.record);
    for (const ActionEffect& e : in.effects) {
        const std::string& what = played.record.Entries()[e.entry].action.what;
        if (what == "equipment" || what == "crew") {
            EXPECT_GE(e.line.size(), 2u) << what;
        } else {
            EXPECT_TRUE(e.line.empty() && e.crossed.empty() && e.round.empty()) << what;
        }
        // Every mark is a burned cell, burned after the line was drawn.
        const int32_t drawn = played.record.Entries()[e.entry].minute;
        for (const auto* cells : {&e.crossed, &e.round})
            for (const auto& c : *cells) {
                const float a = played.run.sim.fire.Cell(c[0], c[1]).ArrivalTime;
                EXPECT_LT(a, 0);
                EXPECT_GE(-a, drawn - 0.5f);
            }
    }
}

// Taking out an entry that is no action (a note) retells this very run, to where it stopped by itself
// or where a minute limit cut it: nothing saved, nothing spent.
TEST(WhatIfStop, TheRunRetoldWithNothingTakenOutEndsAsThisRunEnded) {
    const std::string lesson = std::string(TORVEX_PROGRAM_DIR) + "/lessons/01-grass-fire.fgl";
    ASSERT_TRUE(std::ifstream(lesson)) << "demo lesson not built: " << lesson;
    TempDir maps;
    ScopedEnv mapDir{"TORVEX_MAP_DIR", maps.path()};
    for (const int32_t limit : {0, 300}) {
        Recorded played(TORVEX_PROGRAM_DIR);
        played.Play(lesson, kPlan, limit);
        WhatIfInput in = WhatIfFrom(played.run.sim, played.record);
        EXPECT_EQ(in.passAtStop, limit == 0);
        auto record = nlohmann::json::parse(in.record);
        record["actions"].push_back({{"minute", 1}, {"note", "nothing"}});
        in.record = record.dump();
        in.effects.resize(1);
        in.effects[0] = ActionEffect{};
        in.effects[0].entry = record["actions"].size() - 1;
        std::vector<ActionEffect> out;
        std::string error;
        ASSERT_TRUE(RunWhatIf(in, 1, out, &error)) << error;
        EXPECT_EQ(out[0].hectaresSaved, 0) << "limit " << limit;
        EXPECT_EQ(out[0].costSaved, 0) << "limit " << limit;
    }
}

// The slash fire's crew line leads its crew into the fire: overrun, it is billed no more, and the
// run without the line costs more. That difference is the overrun's, said apart, not the line's saving.
TEST(WhatIfOverrun, WhatAnOverrunCrewIsNotBilledIsNoSaving) {
    const std::string lesson = std::string(TORVEX_PROGRAM_DIR) + "/lessons/03-slash-fire.fgl";
    ASSERT_TRUE(std::ifstream(lesson)) << "demo lesson not built: " << lesson;
    TempDir maps;
    ScopedEnv mapDir{"TORVEX_MAP_DIR", maps.path()};
    Recorded played(TORVEX_PROGRAM_DIR), unfought(TORVEX_PROGRAM_DIR);
    played.Play(lesson, R"([{"minute": 16, "do": "crew", "resource": "Crew 7 - Timberline", "points": [[250, 200], [280, 200]]}])");
    unfought.Play(lesson, "[]");
    ASSERT_EQ(played.run.sim.run.SimTime, unfought.run.sim.run.SimTime) << "both end with the lesson";
    const WhatIfInput in = WhatIfFrom(played.run.sim, played.record);
    ASSERT_EQ(in.effects.size(), 1u);
    std::vector<ActionEffect> out;
    std::string error;
    ASSERT_TRUE(RunWhatIf(in, 1, out, &error)) << error;
    const ActionEffect& line = out[0];
    const int32_t difference = WhatIfFrom(unfought.run.sim, unfought.record).cost - in.cost;
    ASSERT_GT(difference, 0) << "the overrun crew stopped costing";
    // The whole difference is the overrun's: the crew costs by the hour whether it builds line or not.
    EXPECT_EQ(line.overrunCost, difference);
    EXPECT_EQ(line.costSaved, 0);
    EXPECT_EQ(line.overrunCostAlone, line.overrunCost);
    EXPECT_EQ(line.costSavedAlone, 0);
    EXPECT_FALSE(line.WorkedTogether());
    EXPECT_EQ(OverrunText(line), "$" + std::to_string(difference) + " not billed after the overrun (not counted as saved)");
    // Actions that overrun nobody say nothing of it.
    EXPECT_EQ(OverrunText(ActionEffect{}), "");
    EXPECT_EQ(OverrunCostText(-900), "$900 billed by a resource not overrun (not counted as cost)");
}

TEST(WhatIfLine, TheLineIsLaidAsTheGroundLineRasterisesIt) {
    using P = std::array<int16_t, 2>;
    const struct {
        std::vector<std::array<float, 2>> points;
        std::vector<P> pixels;
    } cases[] = {
        {{{10, 10}, {14, 12}}, {{10, 10}, {11, 10}, {12, 11}, {13, 12}, {14, 12}}},
        {{{10, 10}, {10, 7}}, {{10, 10}, {10, 9}, {10, 8}, {10, 7}}},
        {{{5, 5}, {5, 5}}, {{5, 5}}},
        {{{0, 0}, {2, 0}, {2, 2}}, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}}},
    };
    for (const auto& c : cases) EXPECT_EQ(LinePixels(c.points), c.pixels);
}

TEST(WhatIfInputTest, ARecordThatCannotBeReadIsRefused) {
    WhatIfInput in;
    in.record = "not json";
    in.effects.resize(1);
    std::vector<ActionEffect> out;
    std::string error;
    EXPECT_FALSE(RunWhatIf(in, 1, out, &error));
    EXPECT_EQ(error, "the run's record cannot be read");
    in.record = R"({"version":1,"actions":[]})";
    EXPECT_FALSE(RunWhatIf(in, 1, out, &error));
    EXPECT_EQ(error, "the run's record has no entry 0");
    EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace torvex::test
