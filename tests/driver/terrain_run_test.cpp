// Whole runs on ground with elevations: level ground burns exactly as a lesson without them.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "base/terrain.h"
#include "fire/engine_fixture.h"
#include "support/headless_run.h"
#include "tools/run/runner.h"

namespace torvex::test {
namespace {

struct Outcome {
    uint64_t grid = 0;
    std::string arrivals;
    int32_t burned = 0, burning = 0;
    uint32_t hectaresBits = 0, simTimeBits = 0;
    bool operator==(const Outcome&) const = default;
};

// Lesson 02 (its wind swings and freshens an hour in) played for four hours in `run`, on the ground given.
Outcome PlayLesson02(HeadlessRun& run, const std::vector<float>* elevation) {
    if (run.sim.lesson.MapBitmap.empty()) {
        std::string error;
        EXPECT_TRUE(run.Load(std::string(TORVEX_PROGRAM_DIR) + "/lessons/02-brush-and-timber.fgl", &error)) << error;
    }
    run.sim.lesson.Elevation = elevation ? *elevation : std::vector<float>{};
    run.sim.terrain = MakeTerrain(run.sim.lesson.Elevation, 256, 256, run.sim.fire.CellSize);
    run.Play(240);
    EXPECT_EQ(run.sim.terrain.Present(), elevation != nullptr);
    Outcome o;
    o.grid = GridChecksum(run.sim.fire);
    std::ostringstream arrivals;
    WriteArrivalGrid(run.sim.fire, arrivals);
    o.arrivals = arrivals.str();
    o.burned = run.sim.fire.BurnedOutCount;
    o.burning = run.sim.fire.BurningCount;
    o.hectaresBits = std::bit_cast<uint32_t>(run.sim.fire.BurnedArea);
    o.simTimeBits = std::bit_cast<uint32_t>(run.sim.run.SimTime);
    return o;
}

Outcome PlayLesson02(const std::vector<float>* elevation) {
    HeadlessRun run(TORVEX_PROGRAM_DIR);
    return PlayLesson02(run, elevation);
}

// Ridges and valleys about 2.4 km apart with rolling hills over them: slopes of 0 to about 25 degrees,
// every aspect.
std::vector<float> RidgesAndValleys() {
    std::vector<float> z(256 * 256);
    constexpr double kTurn = 2 * 3.14159265358979;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            z[static_cast<size_t>(y) * 256 + x] = static_cast<float>(900.0 + 125.0 * std::sin(kTurn * (x + 0.35 * y) / 80.0) +
                                                                     25.0 * std::sin(kTurn * (x - y) / 31.0));
    return z;
}

TEST(TerrainRun, LevelGroundBurnsBitForBitAsWithoutElevations) {
    const Outcome flat = PlayLesson02(nullptr);
    ASSERT_GT(flat.burned, 1000);  // the fire ran through the wind change
    const std::vector<float> level(256 * 256, 1240.0f);
    const Outcome onLevelGround = PlayLesson02(&level);
    EXPECT_TRUE(onLevelGround == flat);
    EXPECT_EQ(onLevelGround.grid, flat.grid);
    EXPECT_EQ(onLevelGround.burned, flat.burned);
    EXPECT_EQ(onLevelGround.hectaresBits, flat.hectaresBits);
}

// A run remembers its ground's classes, templates and rates only for itself: runs one after the other
// in one program, on the same ground or on ground that changed between them, burn bit for bit as each
// would alone.
TEST(TerrainRun, RunsOneAfterAnotherBurnAsEachAlone) {
    const std::vector<float> hills = RidgesAndValleys(), level(256 * 256, 1240.0f);
    const Outcome onHills = PlayLesson02(&hills), flat = PlayLesson02(nullptr);
    ASSERT_GT(onHills.burned, 1000);
    ASSERT_FALSE(onHills == flat);

    HeadlessRun run(TORVEX_PROGRAM_DIR);
    struct Case {
        const char* what;
        const std::vector<float>* ground;
        const Outcome& alone;
    };
    const Case cases[] = {
        {"hills", &hills, onHills},
        {"the same hills again", &hills, onHills},
        {"level ground after the hills", &level, flat},
        {"no elevations", nullptr, flat},
        {"hills after both", &hills, onHills},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(PlayLesson02(run, c.ground) == c.alone);
    }
}

}  // namespace
}  // namespace torvex::test
