// The main window's layout rule and the small-display test.
#include <gtest/gtest.h>

#include "display/layout.h"

namespace torvex {
namespace {

TEST(LayoutTest, WholeMapFitsOnlyFromTheDesignSize) {
    struct Case {
        int w, h;
        bool bars;
    };
    for (Case c : {Case{650, 531, false}, Case{658, 577, false}, Case{649, 531, true}, Case{650, 530, true},
                   Case{550, 450, true}}) {
        MainLayout l = LayoutMainWindow(c.w, c.h, {});
        EXPECT_EQ(l.barsVisible, c.bars) << c.w << "x" << c.h;
    }
}

TEST(LayoutTest, SizeLimitsAreTheDesignClientSizesPlusTheRealFrame) {
    // The design's own frame gives the designed outer limits.
    EXPECT_EQ(WindowSizeLimits(8, 46), (SizeLimits{550, 450, 658, 577}));
    // A window manager with thick borders and a tall title bar: the client sizes stay.
    struct Case {
        int frameW, frameH;
    };
    for (Case c : {Case{8, 46}, Case{2, 70}, Case{12, 96}, Case{0, 0}}) {
        const SizeLimits l = WindowSizeLimits(c.frameW, c.frameH);
        EXPECT_EQ(l.maxWidth - c.frameW, 650) << c.frameH;
        EXPECT_EQ(l.maxHeight - c.frameH, 531) << c.frameH;
        EXPECT_EQ(l.minWidth - c.frameW, 542) << c.frameH;
        EXPECT_EQ(l.minHeight - c.frameH, 404) << c.frameH;
        // At the largest size the whole map shows, without bars.
        EXPECT_FALSE(LayoutMainWindow(l.maxWidth - c.frameW, l.maxHeight - c.frameH, {}).barsVisible);
    }
    EXPECT_EQ(WindowSizeLimits(12, 96), (SizeLimits{554, 500, 662, 627}));
}

TEST(LayoutTest, FittingMapFillsTheClientWithoutBars) {
    MainLayout l = LayoutMainWindow(650, 531, {});
    EXPECT_EQ(l.viewport, (Box{136, 0, 514, 514}));
    EXPECT_EQ(l.message, (Box{136, 515, 498, 17}));
    EXPECT_EQ(l.frame1Top, 531 - 155 - 6);
    EXPECT_EQ(l.hValue, 0);
    EXPECT_EQ(l.vValue, 0);
}

// The Debrief button never covers the wind panel or the resource buttons (16 pixels into Frame1).
TEST(LayoutTest, DebriefButtonFitsBetweenTheWindPanelAndTheResourceButtons) {
    const struct {
        int height;
        Box debrief;
    } cases[] = {
        {531, {8, 346, 121, 22}},  // room above the "Resources" caption
        {426, {8, 241, 121, 22}},  // the last height with room
        {425, {8, 261, 121, 19}},  // over the caption
        {404, {8, 240, 121, 19}},  // the smallest window
    };
    for (const auto& c : cases) {
        const MainLayout l = LayoutMainWindow(650, c.height, {});
        EXPECT_EQ(l.debrief, c.debrief) << c.height;
        EXPECT_GT(l.debrief.top, kWindPanelBottom) << c.height;
        EXPECT_LE(l.debrief.top + l.debrief.height, l.frame1Top + 16) << c.height;
    }
}

TEST(LayoutTest, ShortClientShowsBothBarsAroundASmallerViewport) {
    // Only the width is one short, yet both bars appear.
    MainLayout l = LayoutMainWindow(649, 531, {});
    EXPECT_EQ(l.viewport, (Box{136, 0, 496, 498}));
    EXPECT_EQ(l.hBar, (Box{136, 499, 497, 17}));
    EXPECT_EQ(l.vBar, (Box{633, 0, 17, 499}));
    EXPECT_EQ(l.hMax, 18);
    EXPECT_EQ(l.vMax, 16);
    EXPECT_EQ(l.message, (Box{136, 515, 497, 17}));
}

TEST(LayoutTest, FourHundredPixelViewportScrollsTo114) {
    MainLayout l = LayoutMainWindow(400 + 136 + 17, 450, {});
    ASSERT_EQ(l.viewport.width, 400);
    EXPECT_EQ(l.hMax, 114);
    // At the end of the bar the map's right edge lies 2 pixels inside the viewport.
    EXPECT_EQ(MapOffset(l.hMax) + kMapPixels, l.viewport.width - 2);
}

TEST(LayoutTest, BarsKeepTheirValuesWhileShownAndRestartWhenTheyAppear) {
    MainLayout first = LayoutMainWindow(600, 500, {});
    ScrollState shown{true, 40, 30};
    MainLayout shrunk = LayoutMainWindow(560, 460, shown);
    EXPECT_EQ(shrunk.hValue, 40);
    EXPECT_EQ(shrunk.vValue, 30);
    // A larger window lowers the maximum; the value cannot stay beyond it.
    MainLayout grown = LayoutMainWindow(640, 520, ScrollState{true, first.hMax, first.vMax});
    EXPECT_EQ(grown.hValue, grown.hMax);
    EXPECT_EQ(grown.vValue, grown.vMax);
    // Hidden bars that come back start at 0 whatever they held.
    MainLayout back = LayoutMainWindow(560, 460, ScrollState{false, 40, 30});
    EXPECT_EQ(back.hValue, 0);
    EXPECT_EQ(back.vValue, 0);
}

TEST(LayoutTest, DisplaySizeCheck) {
    EXPECT_FALSE(CheckDisplaySize(800, 600));
    EXPECT_FALSE(CheckDisplaySize(1920, 1080));
    EXPECT_TRUE(CheckDisplaySize(640, 480));
    EXPECT_TRUE(CheckDisplaySize(799, 600));
    EXPECT_TRUE(CheckDisplaySize(800, 599));
    EXPECT_TRUE(CheckDisplaySize(std::nullopt, std::nullopt));
}

}  // namespace
}  // namespace torvex
