// Whole runs on ground with elevations: level ground burns exactly as a lesson without them.
#include <gtest/gtest.h>

#include <bit>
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

// Lesson 02 (its wind swings and freshens an hour in) played for four hours, on the ground given.
Outcome PlayLesson02(const std::vector<float>* elevation) {
    HeadlessRun run(TORVEX_PROGRAM_DIR);
    std::string error;
    EXPECT_TRUE(run.Load(std::string(TORVEX_PROGRAM_DIR) + "/lessons/02-brush-and-timber.fgl", &error)) << error;
    if (elevation) {
        run.sim.lesson.Elevation = *elevation;
        run.sim.terrain = MakeTerrain(*elevation, 256, 256, run.sim.fire.CellSize);
    }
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

}  // namespace
}  // namespace torvex::test
