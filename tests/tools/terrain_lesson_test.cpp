// The ridge-and-valley demo lesson run headless: lit low on the ridge's west face, the fire runs up
// the face far faster than it backs down it, and once over the crest backs down the east face.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_tool.h"

namespace torvex::test {
namespace {

namespace fs = std::filesystem;
constexpr int kSide = 256;

// The 256 x 256 values of an ESRI ASCII grid with its six header lines, row 0 north.
std::vector<float> ReadGrid(const fs::path& path) {
    std::ifstream in(path);
    std::string key, value;
    for (int i = 0; i < 6; ++i) in >> key >> value;
    std::vector<float> v(kSide * kSide);
    for (float& f : v) in >> f;
    EXPECT_TRUE(in) << path;
    return v;
}

class TerrainLesson : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("torvex-terrain-lesson-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "map");
        elevation = ReadGrid(fs::path(TORVEX_SOURCE_DIR) / "lessons/04-ridge-and-valley.elevation.asc");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Each cell's arrival minute after the given minutes; below 0 where the fire never came.
    std::vector<float> Burn(int minutes) {
        const fs::path lesson = fs::path(TORVEX_PROGRAM_DIR) / "lessons/04-ridge-and-valley.fgl";
        const fs::path grid = dir / "arrival.asc";
        const Ran r = RunTorvexRun((dir / "map").string(), (dir / "err.txt").string(),
                                   "'" + lesson.string() + "' --minutes " + std::to_string(minutes) +
                                       " --arrival-grid '" + grid.string() + "'");
        EXPECT_EQ(r.status, 0) << r.err;
        return ReadGrid(grid);
    }
    float Height(int x, int y) const { return elevation[static_cast<size_t>(y) * kSide + x]; }

    fs::path dir;
    std::vector<float> elevation;
};

TEST_F(TerrainLesson, TheFireRunsUpTheRidgeFartherThanItBacksDownAndCrossesTheCrest) {
    const std::vector<float> early = Burn(90);
    // The ignition is the first cell lit.
    int ignition = -1;
    for (int i = 0; i < kSide * kSide; ++i)
        if (early[i] >= 0 && (ignition < 0 || early[i] < early[ignition])) ignition = i;
    ASSERT_GE(ignition, 0) << "nothing burned";
    const int ix = ignition % kSide, iy = ignition / kSide;
    // Uphill is east there: the ridge's crest is the highest ground of the ignition's row.
    const int crest = static_cast<int>(std::max_element(elevation.begin() + iy * kSide,
                                                        elevation.begin() + (iy + 1) * kSide) -
                                       (elevation.begin() + iy * kSide));
    ASSERT_GT(crest, ix + 20);
    ASSERT_GT(Height(ix + 5, iy), Height(ix, iy));
    ASSERT_LT(Height(ix - 5, iy), Height(ix, iy));

    int east = 0, west = 0;
    float climb = 0, descent = 0;
    for (int i = 0; i < kSide * kSide; ++i) {
        if (early[i] < 0) continue;
        const int x = i % kSide;
        east = std::max(east, x - ix);
        west = std::max(west, ix - x);
        climb = std::max(climb, elevation[i] - elevation[ignition]);
        descent = std::max(descent, elevation[ignition] - elevation[i]);
    }
    EXPECT_GT(east, 3 * west) << "cells east (upslope) " << east << ", west (downslope) " << west;
    EXPECT_GT(climb, 3 * descent) << "metres climbed " << climb << ", descended " << descent;

    // Hours later it has gone over the crest and backs down the east face: in many rows it burns
    // well below the row's own crest, beyond it.
    const std::vector<float> late = Burn(600);
    int rowsBeyond = 0;
    for (int y = 0; y < kSide; ++y) {
        const auto row = elevation.begin() + y * kSide;
        const int top = static_cast<int>(std::max_element(row + ix, row + kSide) - row);
        for (int x = top + 1; x < kSide; ++x)
            if (late[static_cast<size_t>(y) * kSide + x] >= 0 && Height(x, y) < Height(top, y) - 30) {
                ++rowsBeyond;
                break;
            }
    }
    EXPECT_GE(rowsBeyond, 20) << "rows in which the fire backed down the east face";
}

}  // namespace
}  // namespace torvex::test
