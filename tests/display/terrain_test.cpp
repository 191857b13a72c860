#include <gtest/gtest.h>

#include <cmath>

#include "base/terrain.h"

namespace torvex {
namespace {

// Planes rising a given number of metres per cell eastwards and southwards: every cell, the edges
// included, has the plane's slope, facing down it.
TEST(Terrain, HornSlopeAndAspectOfPlanes) {
    struct Case {
        const char* name;
        double eastRise, southRise;  // metres per cell
        double slope, aspect;        // degrees
    } cases[] = {
        {"flat", 0, 0, 0, 0},
        {"rises east, faces west", 10, 0, std::atan(10.0 / 30) * 180 / M_PI, 270},
        {"rises south, faces north", 0, 10, std::atan(10.0 / 30) * 180 / M_PI, 0},
        {"rises north, faces south", 0, -30, 45, 180},
        {"rises north-east, faces south-west", 10, -10, std::atan(std::sqrt(200.0) / 30) * 180 / M_PI, 225},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int w = 5, h = 4;
        std::vector<float> z;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) z.push_back(static_cast<float>(1000 + c.eastRise * x + c.southRise * y));
        const Terrain t = MakeTerrain(z, w, h, 30.0f);
        ASSERT_TRUE(t.Present());
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                EXPECT_NEAR(t.Slope[t.Index(x, y)], c.slope, 1e-4) << x << "," << y;
                EXPECT_NEAR(t.Aspect[t.Index(x, y)], c.aspect, 1e-4) << x << "," << y;
            }
        }
    }
}

TEST(Terrain, NoElevationsOrAMismatchedGridIsFlat) {
    EXPECT_FALSE(MakeTerrain({}, 256, 256, 30).Present());
    EXPECT_FALSE(MakeTerrain(std::vector<float>(10, 1.0f), 256, 256, 30).Present());
    EXPECT_FALSE(MakeTerrain(std::vector<float>(4, 1.0f), 2, 2, 0).Present());
}

}  // namespace
}  // namespace torvex
