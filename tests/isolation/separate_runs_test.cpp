// Runs share nothing: two lessons played in one process, a pass of each in turn or on two threads at
// once, end exactly as each ends when played alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fire/engine_fixture.h"
#include "support/headless_run.h"
#include "support/lesson_bytes.h"

namespace torvex::test {
namespace {

struct Plan {
    const char* lesson;
    const char* actions;  // or null
};

// Lesson 02 changes the wind, and so asks the fire-behaviour library again, long after lesson 01 has
// given the library its own moistures; lesson 01's plan builds lines. Lesson 02 starts first.
const Plan kPlans[2] = {{"02-brush-and-timber", nullptr}, {"01-grass-fire", "01-grass-fire.actions.json"}};
// Well past the wind change (minute 60) and the plan's last action (minute 70), short enough for a
// ThreadSanitizer build.
constexpr int32_t kMinutes = 400;

struct Outcome {
    HeadlessResult result;
    uint64_t grid = 0;
    uint64_t picture = 0;  // the picture's pixels and the paint log
    std::vector<MinuteRecord> history;
    std::string warnings;
};

uint64_t Fnv(uint64_t h, const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) {
        h ^= b[i];
        h *= 1099511628211ull;
    }
    return h;
}

std::unique_ptr<HeadlessRun> Loaded(const Plan& plan) {
    auto run = std::make_unique<HeadlessRun>(TORVEX_PROGRAM_DIR);
    std::string error;
    const std::string lesson = std::string(TORVEX_PROGRAM_DIR) + "/lessons/" + plan.lesson + ".fgl";
    EXPECT_TRUE(run->Load(lesson, &error)) << error;
    if (plan.actions) {
        EXPECT_TRUE(ReadActions(std::string(TORVEX_SOURCE_DIR) + "/lessons/actions/" + plan.actions, run->script, &error))
            << error;
    }
    return run;
}

Outcome OutcomeOf(const HeadlessRun& run, const HeadlessResult& result) {
    Outcome o;
    o.result = result;
    o.grid = GridChecksum(run.sim.fire);
    const auto& pixels = run.sim.picture.pixels;
    o.picture = Fnv(1469598103934665603ull, pixels.data(), pixels.size() * sizeof(pixels[0]));
    for (int32_t k = 1; k <= run.sim.paint.count; ++k) o.picture = Fnv(o.picture, &run.sim.paint.PaintLog[k], sizeof(PaintRecord));
    o.history = run.sim.clock.MinuteHistory;
    o.warnings = run.warn.str();
    return o;
}

Outcome PlayedAlone(const Plan& plan) {
    std::unique_ptr<HeadlessRun> run = Loaded(plan);
    const HeadlessResult r = run->Play(kMinutes);
    return OutcomeOf(*run, r);
}

void ExpectSame(const Outcome& got, const Outcome& alone, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(got.grid, alone.grid);
    EXPECT_EQ(got.picture, alone.picture);
    EXPECT_EQ(got.warnings, alone.warnings);
    EXPECT_EQ(got.result.stop, alone.result.stop);
    EXPECT_EQ(got.result.simTime, alone.result.simTime);
    EXPECT_EQ(got.result.burnedCells, alone.result.burnedCells);
    ASSERT_EQ(got.history.size(), alone.history.size());
    for (size_t m = 0; m < got.history.size(); ++m) {
        const MinuteRecord &a = got.history[m], &b = alone.history[m];
        ASSERT_TRUE(a.area == b.area && a.cost == b.cost && a.windSpeed == b.windSpeed &&
                    a.windDirection == b.windDirection)
            << "history minute " << m << ": " << a.area << " ha $" << a.cost << " against " << b.area << " ha $" << b.cost;
    }
    ASSERT_EQ(got.result.minutes.size(), alone.result.minutes.size());
    for (size_t i = 0; i < got.result.minutes.size(); ++i) {
        const MinuteLine &a = got.result.minutes[i], &b = alone.result.minutes[i];
        ASSERT_TRUE(a.minute == b.minute && a.time == b.time && a.hectares == b.hectares && a.cost == b.cost &&
                    a.windKph == b.windKph && a.windDirection == b.windDirection)
            << "minute line " << a.minute << ": " << a.hectares << " ha " << a.cost << " against minute " << b.minute
            << ": " << b.hectares << " ha " << b.cost;
    }
}

class SeparateRuns : public ::testing::Test {
protected:
    // Each plan played alone, once for the suite.
    static void SetUpTestSuite() {
        TempDir maps;
        ScopedEnv mapDir("TORVEX_MAP_DIR", maps.path());
        for (int k = 0; k < 2; ++k) alone[k] = PlayedAlone(kPlans[k]);
    }
    void SetUp() override {
        for (const Plan& p : kPlans) {
            const std::string lesson = std::string(TORVEX_PROGRAM_DIR) + "/lessons/" + p.lesson + ".fgl";
            ASSERT_TRUE(std::ifstream(lesson).good()) << "demo lesson not built: " << lesson;
        }
        // The figures differ, so a run given the other's state would show.
        ASSERT_NE(alone[0].grid, alone[1].grid);
    }
    TempDir maps;
    ScopedEnv mapDir{"TORVEX_MAP_DIR", maps.path()};
    static inline Outcome alone[2];
};

TEST_F(SeparateRuns, PassesTakenInTurnOnOneThreadGiveWhatEachGivesAlone) {
    std::unique_ptr<HeadlessRun> runs[2] = {Loaded(kPlans[0]), Loaded(kPlans[1])};
    HeadlessPlay plays[2] = {runs[0]->Start(kMinutes), runs[1]->Start(kMinutes)};
    bool going[2] = {true, true};
    while (going[0] || going[1])
        for (int k = 0; k < 2; ++k)
            if (going[k]) going[k] = plays[k].Pass();
    for (int k = 0; k < 2; ++k) ExpectSame(OutcomeOf(*runs[k], plays[k].Result()), alone[k], kPlans[k].lesson);
}

TEST_F(SeparateRuns, RunsOnTwoThreadsAtOnceGiveWhatEachGivesAlone) {
    Outcome got[2];
    std::vector<std::thread> threads;
    for (int k = 0; k < 2; ++k)
        threads.emplace_back([k, &got] {
            std::unique_ptr<HeadlessRun> run = Loaded(kPlans[k]);
            const HeadlessResult r = run->Play(kMinutes);
            got[k] = OutcomeOf(*run, r);
        });
    for (std::thread& t : threads) t.join();
    for (int k = 0; k < 2; ++k) ExpectSame(got[k], alone[k], kPlans[k].lesson);
}

}  // namespace
}  // namespace torvex::test
