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

// The fire's classes: the slope to the whole degree (halves to even) and the aspect to 5 degrees,
// north on either side of 0 one class; level ground and ground without a slope none.
TEST(Terrain, ClassOfSlopeAndAspect) {
    struct Case {
        float slope, aspect;
        int slopeClass, aspectClass;  // -1: no class (0)
    } cases[] = {
        {0.4f, 90.0f, -1, -1},     {0.5f, 90.0f, -1, -1},       {1.5f, 90.0f, 2, 18},
        {20.0f, 357.4f, 20, 71},   {20.0f, 357.5f, 20, 0},      {20.0f, 2.5f, 20, 0},
        {20.0f, 7.5f, 20, 2},      {95.0f, 180.0f, 90, 36},     {NAN, 180.0f, -1, -1},
        {20.0f, INFINITY, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.slope << " deg facing " << c.aspect);
        const int want = c.slopeClass < 0 ? 0 : 1 + c.slopeClass * kAspectClasses + c.aspectClass;
        EXPECT_EQ(GroundClassOf(c.slope, c.aspect), want);
    }
    // Made with the terrain, cell by cell.
    std::vector<float> z;
    for (int i = 0; i < 64; ++i) z.push_back(static_cast<float>(1000 + 7 * (i % 8) + 3 * (i / 8) + (i % 3)));
    const Terrain t = MakeTerrain(z, 8, 8, 30.0f);
    ASSERT_EQ(t.Class.size(), t.Slope.size());
    for (size_t i = 0; i < t.Class.size(); ++i) EXPECT_EQ(t.Class[i], GroundClassOf(t.Slope[i], t.Aspect[i])) << i;
}

TEST(Terrain, NoElevationsOrAMismatchedGridIsFlat) {
    EXPECT_FALSE(MakeTerrain({}, 256, 256, 30).Present());
    EXPECT_FALSE(MakeTerrain(std::vector<float>(10, 1.0f), 256, 256, 30).Present());
    EXPECT_FALSE(MakeTerrain(std::vector<float>(4, 1.0f), 2, 2, 0).Present());
}

}  // namespace
}  // namespace torvex
