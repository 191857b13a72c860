// Whole runs with fixed results: the demo lessons played to their end and a grass map burned out.
// The figures were taken from the engine as it stood before its speed work; any change to the
// order of the arithmetic shows here as a different checksum.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "app/actions.h"
#include "app/headless.h"
#include "app/run_control.h"
#include "behaviour/ignition.h"
#include "fire/engine_fixture.h"
#include "fire/fire_step.h"
#include "support/headless_run.h"
#include "support/lesson_bytes.h"
#include "support/sim_fixture.h"
#include "tools/run/runner.h"

namespace torvex::test {
namespace {

// FNV-1a, the same mixing GridChecksum uses.
struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    void Text(const std::string& s) { Bytes(s.data(), s.size() + 1); }
};

struct Figures {
    uint64_t grid = 0, arrivals = 0, picture = 0, panel = 0;
    int32_t burned = 0, burning = 0, painted = 0;
    uint32_t simTimeBits = 0;
};

bool operator==(const Figures& a, const Figures& b) {
    return a.grid == b.grid && a.arrivals == b.arrivals && a.picture == b.picture && a.panel == b.panel &&
           a.burned == b.burned && a.burning == b.burning && a.painted == b.painted && a.simTimeBits == b.simTimeBits;
}

// Printed on a mismatch in the form of the table below, so new figures can be read off a failure.
std::ostream& operator<<(std::ostream& o, const Figures& f) {
    return o << std::hex << "{0x" << f.grid << "ull, 0x" << f.arrivals << "ull, 0x" << f.picture << "ull, 0x"
             << f.panel << "ull, " << std::dec << f.burned << ", " << f.burning << ", " << f.painted << ", 0x"
             << std::hex << f.simTimeBits << "u}" << std::dec;
}

Figures Measure(const Sim& sim, const HeadlessResult* run) {
    Figures f;
    f.grid = GridChecksum(sim.fire);
    std::ostringstream arrivals;
    WriteArrivalGrid(sim.fire, arrivals);
    Fnv a;
    a.Text(arrivals.str());
    f.arrivals = a.h;
    Fnv p;
    p.Bytes(sim.picture.pixels.data(), sim.picture.pixels.size() * sizeof(uint32_t));
    for (int32_t k = 1; k <= sim.paint.count; ++k) p.Bytes(&sim.paint.PaintLog[k], sizeof(PaintRecord));
    f.picture = p.h;
    Fnv panel;
    if (run)
        for (const MinuteLine& l : run->minutes)
            for (const std::string* s : {&l.day, &l.time, &l.elapsed, &l.hectares, &l.cost, &l.windKph, &l.windDirection})
                panel.Text(*s);
    for (const MinuteRecord& m : sim.clock.MinuteHistory) panel.Bytes(&m, sizeof m);
    f.panel = panel.h;
    f.burned = sim.fire.BurnedOutCount;
    f.burning = sim.fire.BurningCount;
    f.painted = sim.paint.count;
    f.simTimeBits = std::bit_cast<uint32_t>(sim.run.SimTime);
    return f;
}

struct DemoRun {
    const char* lesson;
    const char* plan;  // trainee actions, or null
    Figures expected;
};

void PrintTo(const DemoRun& run, std::ostream* os) { *os << run.lesson << (run.plan ? " with its plan" : ""); }

class ReferenceRun : public ::testing::TestWithParam<DemoRun> {};

TEST_P(ReferenceRun, DemoLessonEndsWithTheKnownFigures) {
    const DemoRun& demo = GetParam();
    const std::string dir = TORVEX_PROGRAM_DIR;
    const std::string lesson = dir + "/lessons/" + demo.lesson + ".fgl";
    ASSERT_TRUE(std::ifstream(lesson)) << "demo lesson not built: " << lesson;
    TempDir maps;
    ScopedEnv mapDir("TORVEX_MAP_DIR", maps.path());

    HeadlessRun run(dir);
    std::string error;
    ASSERT_TRUE(run.Load(lesson, &error)) << error;
    if (demo.plan) {
        ASSERT_TRUE(ReadActions(std::string(TORVEX_SOURCE_DIR) + "/lessons/actions/" + demo.plan, run.script, &error))
            << error;
    }
    const HeadlessResult r = run.Play();
    EXPECT_EQ(run.warn.str(), "");
    EXPECT_EQ(Measure(run.sim, &r), demo.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Demo, ReferenceRun,
    ::testing::Values(
        DemoRun{"01-grass-fire", nullptr,
                {0xc9cf8aa78282a773ull, 0xc6eeaf3d049def67ull, 0xc52a5e492fa1a964ull, 0x5dd894e4cdf04692ull, 28287, 0,
                 226292, 0x45af169eu}},
        DemoRun{"01-grass-fire", "01-grass-fire.actions.json",
                {0x3b5b0c69150a3594ull, 0x1df9de134a62f259ull, 0x1c78fb175999c7e7ull, 0x1313d395625070c0ull, 19914, 0,
                 163434, 0x4591d2d2u}},
        DemoRun{"02-brush-and-timber", nullptr,
                {0xe2470774071ff72eull, 0x904d4f628fb15f98ull, 0x8d6144d0d113d633ull, 0x89e18c68c9b8a7c0ull, 42336, 0,
                 338668, 0x45d28debu}},
        DemoRun{"03-slash-fire", nullptr,
                {0xe96ebbe040df7206ull, 0x7a149d6f1f11f705ull, 0xd0053747f78f918aull, 0xa0999657f6680cfeull, 594, 68,
                 5020, 0x43530000u}}),
    [](const ::testing::TestParamInfo<DemoRun>& info) {
        std::string n = std::string("L") + info.param.lesson + (info.param.plan ? "_with_plan" : "");
        for (char& c : n)
            if (c == '-') c = '_';
        return n;
    });

// The benchmark's fire: 20 mi/h from the west over uniform 30 m grass, lit at the west edge, burned out.
TEST(ReferenceRun, WholeGrassMapBurnEndsWithTheKnownFigures) {
    SimFixture f;
    f.LoadInMemory(GrassConditions(20, 270), {}, UniformMapBitmap(1, 30.0f));
    Sim& sim = *f.sim;
    IgniteCell(sim, 0, 128);
    int steps = 0;
    while (!sim.run.FireStopped) {
        FireStep(sim);
        ++steps;
    }
    EXPECT_EQ(steps, 6632);
    EXPECT_EQ(Measure(sim, nullptr), (Figures{0x1e249c4d84599554ull, 0x8e43e376ac591f7dull, 0xa9d71ebf7bae7fe3ull,
                                              0x60062a81d3263c16ull, 65536, 0, 524280, 0x444a1b41u}));
}

}  // namespace
}  // namespace torvex::test
