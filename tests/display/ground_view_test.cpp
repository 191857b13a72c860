// The relief laid over the map picture, and the words a click gives for a cell's ground.
#include <gtest/gtest.h>

#include <numeric>

#include "display/ground_view.h"

namespace torvex {
namespace {

constexpr int kSide = 256;

// An inclined plane rising `east` metres per cell eastwards and `south` per cell southwards.
Terrain Plane(double east, double south, float base = 1000) {
    std::vector<float> z(size_t(kSide) * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) z[size_t(y) * kSide + x] = float(base + east * x + south * y);
    return MakeTerrain(std::move(z), kSide, kSide, 30);
}

// A picture of one colour per column, standing for the textured map.
MapPicture GroundPicture() {
    MapPicture p;
    for (int y = 0; y < MapPicture::kSize; ++y)
        for (int x = 0; x < MapPicture::kSize; ++x) p.pixels[size_t(y) * MapPicture::kSize + x] = Rgb(x / 2, 150, 90);
    return p;
}

TEST(GroundView, SlopesFacingTheSunLightenAndTurnedAwayDarken) {
    struct Case {
        const char* ground;
        double east, south;
        int sign;  // of the shade: the sun stands in the north-west
    };
    const Case cases[] = {
        {"level", 0, 0, 0},
        {"facing north-west", 6, 6, +1},
        {"facing west", 8, 0, +1},
        {"facing north", 0, 8, +1},
        {"facing south-east", -6, -6, -1},
        {"facing east", -8, 0, -1},
        {"facing north-east, across the sun", -6, 6, -1},  // only the tilt away from overhead counts
    };
    for (const Case& c : cases) {
        const std::vector<int16_t> shade = HillshadeAmounts(Plane(c.east, c.south));
        ASSERT_EQ(shade.size(), size_t(kSide) * kSide) << c.ground;
        const int16_t mid = shade[size_t(128) * kSide + 128];
        EXPECT_EQ((mid > 0) - (mid < 0), c.sign) << c.ground << ": " << mid;
    }
    // Steeper towards the sun is lighter, steeper away darker, within the limits that keep the fuel visible.
    const int16_t gentle = HillshadeAmounts(Plane(3, 3))[100], steep = HillshadeAmounts(Plane(9, 9))[100];
    EXPECT_LT(gentle, steep);
    EXPECT_GT(HillshadeAmounts(Plane(-3, -3))[100], HillshadeAmounts(Plane(-9, -9))[100]);
    EXPECT_GE(HillshadeAmounts(Plane(-200, -200))[100], -kShadeOne * 2 / 3);
    EXPECT_LT(HillshadeAmounts(Plane(200, 200))[100], kShadeOne / 2);
    EXPECT_TRUE(HillshadeAmounts(Terrain{}).empty());
}

TEST(GroundView, ShadeScalesTowardsBlackOrWhite) {
    const struct {
        uint32_t colour;
        int amount;
        uint32_t shown;
    } cases[] = {
        {Rgb(200, 100, 0), 0, Rgb(200, 100, 0)},
        {Rgb(200, 100, 0) | 0x5A000000u, 0, Rgb(200, 100, 0) | 0x5A000000u},  // a palette marker stays
        {Rgb(200, 100, 0), -128, Rgb(100, 50, 0)},
        {Rgb(55, 155, 255), 128, Rgb(155, 205, 255)},
        {Rgb(10, 20, 30), -kShadeOne, Rgb(0, 0, 0)},
    };
    for (const auto& c : cases) EXPECT_EQ(ShadeColour(c.colour, c.amount), c.shown) << c.amount;
}

TEST(GroundView, OnlyTheGroundTakesTheRelief) {
    const MapPicture ground = GroundPicture();
    MapPicture picture = ground;
    picture.Set(300, 200, kBurningRed);  // the fire and a line painted over the ground
    picture.Set(301, 200, kYellow);
    const Terrain slope = Plane(-6, -6);
    const GroundView view = MakeGroundView(slope, true, false);
    ASSERT_TRUE(view.Shows());
    EXPECT_EQ(ShownColour(view, ground.pixels, picture, 300, 200), kBurningRed);
    EXPECT_EQ(ShownColour(view, ground.pixels, picture, 301, 200), kYellow);
    const uint32_t plain = picture.Get(302, 200);
    EXPECT_EQ(ShownColour(view, ground.pixels, picture, 302, 200), ShadeColour(plain, view.shade[size_t(100) * kSide + 151]));
    EXPECT_NE(ShownColour(view, ground.pixels, picture, 302, 200), plain);
    EXPECT_EQ(ShownColour(view, ground.pixels, picture, 600, 2), kOutsidePicture);

    // Turned off, without terrain, or on level ground, the picture shows exactly as it is.
    const GroundView off = MakeGroundView(slope, false, false);
    const GroundView flatLesson = MakeGroundView(Terrain{}, true, true);
    const GroundView level = MakeGroundView(Plane(0, 0), true, true);
    EXPECT_FALSE(off.Shows());
    EXPECT_FALSE(flatLesson.Shows());
    for (const GroundView* v : {&off, &flatLesson, &level})
        EXPECT_EQ(ShownPicture(*v, ground.pixels, picture).pixels, picture.pixels);
    // A picture from before the map was composed has no ground to shade.
    EXPECT_EQ(ShownPicture(view, {}, picture).pixels, picture.pixels);
}

TEST(GroundView, ContourIntervalIsARoundNumberForTheRelief) {
    const struct {
        double eastPerCell;  // over 255 cells
        float interval;
    } cases[] = {{0, 0}, {300.0 / 255, 50}, {100.0 / 255, 10}, {11.0 / 255, 1}, {1500.0 / 255, 200}, {0.5 / 255, 1}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(ContourInterval(Plane(c.eastPerCell, 0, 0)), c.interval) << c.eastPerCell;
    EXPECT_EQ(ContourInterval(Terrain{}), 0);
}

TEST(GroundView, ContoursAreOnePixelLinesAtEachInterval) {
    // Rising 1 m per cell eastwards from 0: lines at 50, 100, 150, 200 and 250 m run north to south.
    const std::vector<uint8_t> lines = ContourPixels(Plane(1, 0, 0), 50);
    ASSERT_EQ(lines.size(), size_t(MapPicture::kSize) * MapPicture::kSize);
    std::vector<int> columns;
    for (int x = 0; x < MapPicture::kSize; ++x)
        if (lines[x]) columns.push_back(x);
    ASSERT_EQ(columns.size(), 5u);
    for (size_t i = 1; i < columns.size(); ++i) EXPECT_EQ(columns[i] - columns[i - 1], 100);  // 50 cells, 2 pixels each
    for (int y = 0; y < MapPicture::kSize; ++y)
        for (int x : columns) ASSERT_TRUE(lines[size_t(y) * MapPicture::kSize + x]) << x << "," << y;
    EXPECT_EQ(std::accumulate(lines.begin(), lines.end(), 0), 5 * MapPicture::kSize);
    EXPECT_TRUE(ContourPixels(Plane(1, 0), 0).empty());
    EXPECT_TRUE(ContourPixels(Terrain{}, 50).empty());

    // Drawn darker over the ground only.
    const MapPicture ground = GroundPicture();
    const GroundView view = MakeGroundView(Plane(1, 0, 0), false, true);
    ASSERT_EQ(view.contourIntervalM, 50);
    const int x = columns[0];
    EXPECT_LT(ShownColour(view, ground.pixels, ground, x, 7) & 0xFF00, ground.Get(x, 7) & 0xFF00);
    EXPECT_EQ(ShownColour(view, ground.pixels, ground, x + 1, 7), ground.Get(x + 1, 7));
}

TEST(GroundView, ClickTextNamesHeightSlopeAndFacing) {
    Terrain t;
    t.Width = 4;
    t.Height = 1;
    t.CellSize = 30;
    const struct {
        float elevation, slope, aspect;
        const char* text;
    } cases[] = {
        {1240.4f, 18.2f, 225, " - 1240 m, slope 18\u00b0, facing SW"},
        {1240.5f, 18.5f, 247.5f, " - 1240 m, slope 18\u00b0, facing W"},  // halves to even
        {86, 0.4f, 90, " - 86 m, flat"},
        {86, 0.6f, 90, " - 86 m, slope 1\u00b0, facing E"},
        {-3, 30, 22.4f, " - -3 m, slope 30\u00b0, facing N"},
        {5, 30, 22.6f, " - 5 m, slope 30\u00b0, facing NE"},
        {5, 30, 337.6f, " - 5 m, slope 30\u00b0, facing N"},
        {5, 30, 315, " - 5 m, slope 30\u00b0, facing NW"},
        {5, 45, 180, " - 5 m, slope 45\u00b0, facing S"},
    };
    for (const auto& c : cases) {
        t.Elevation.assign(4, c.elevation);
        t.Slope.assign(4, c.slope);
        t.Aspect.assign(4, c.aspect);
        EXPECT_EQ(GroundText(t, 2, 0), c.text);
    }
    EXPECT_EQ(GroundText(t, 4, 0), "");
    EXPECT_EQ(GroundText(t, 0, 1), "");
    EXPECT_EQ(GroundText(t, -1, 0), "");
    EXPECT_EQ(GroundText(Terrain{}, 2, 0), "");
}

}  // namespace
}  // namespace torvex
