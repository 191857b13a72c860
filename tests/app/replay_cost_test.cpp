// Replay's panel: landing on the minute a drop's band first shows, the panel has its cost too.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/sim.h"
#include "base/picture.h"
#include "driver/paint_log.h"
#include "support/headless_run.h"
#include "support/lesson_bytes.h"

namespace torvex::test {
namespace {

int Dollars(const HeadlessUi& ui) { return std::stoi(ui.Text(Control::lblCost).substr(1)); }

// A tanker drop on the brush and timber fire at each of a dozen minutes: wherever in its minute's
// pass the drop falls, the minute that first shows its band shows its cost. A drop made after the
// clock update of its minute was paid for a minute after its band showed in the history of the panel;
// some of these minutes are such drops.
TEST(ReplayCost, TheMinuteADropsBandFirstShowsShowsItsCost) {
    const std::string lesson = std::string(TORVEX_PROGRAM_DIR) + "/lessons/02-brush-and-timber.fgl";
    ASSERT_TRUE(std::ifstream(lesson)) << "demo lesson not built: " << lesson;
    TempDir maps;
    ScopedEnv mapDir{"TORVEX_MAP_DIR", maps.path()};
    int lagged = 0;
    for (int minute = 25; minute < 37; ++minute) {
        HeadlessRun run(TORVEX_PROGRAM_DIR);
        std::string error;
        ASSERT_TRUE(run.Load(lesson, &error)) << error;
        const std::string plan = R"([{"minute": )" + std::to_string(minute) +
                                 R"(, "do": "tanker", "resource": "Tanker 12", "points": [[230, 250], [290, 250]]}])";
        ASSERT_TRUE(ParseActions(plan, run.script, &error)) << error;
        run.Play(minute + 10);
        ASSERT_TRUE(run.script.actions[0].applied) << minute;
        Sim& sim = run.sim;
        float dropCost = 0;
        for (const Resource& r : sim.roster.Roster)
            if (r.Name.rfind("Tanker 12", 0) == 0) dropCost = r.DropCost;
        ASSERT_GT(dropCost, 0);
        // The band: the only yellow painted in this run.
        int32_t painted = -1;
        int x = 0, y = 0;
        for (int32_t k = 1; k <= sim.paint.count && painted < 0; ++k)
            if (const PaintRecord& r = sim.paint.PaintLog[k]; r.colour == kYellow) painted = r.time, x = r.x, y = r.y;
        ASSERT_GE(painted, 0) << minute;
        const int32_t first = painted + 1;  // replay minute m shows what was painted before m
        const auto& history = sim.clock.MinuteHistory;
        ASSERT_LT(static_cast<size_t>(first), history.size());
        lagged += history[first].cost - history[first - 1].cost < dropCost;

        StartReplay(sim);
        while (sim.paint.ReplayMinute > first - 1) ReplayBack(sim);
        while (sim.paint.ReplayMinute < first - 1) ReplayForward(sim);
        ReplayForward(sim);
        ReplayBack(sim);
        ASSERT_EQ(sim.paint.ReplayMinute, first - 1);
        const int before = Dollars(run.ui);
        EXPECT_NE(sim.picture.Get(x, y), kYellow) << minute;
        ReplayForward(sim);
        ASSERT_EQ(sim.paint.ReplayMinute, first);
        EXPECT_EQ(sim.picture.Get(x, y), kYellow) << minute;
        EXPECT_GE(Dollars(run.ui) - before, dropCost) << "drop at minute " << minute << ", band from replay minute " << first;
    }
    EXPECT_GT(lagged, 0) << "no drop here fell after its minute's clock update: the test shows nothing";
}

}  // namespace
}  // namespace torvex::test
