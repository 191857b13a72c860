// The engine burning the 40 Scott and Burgan codes as themselves: the grid keeps them, their templates
// carry the library's figures, and a fire runs through them at those rates.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "behaviour/adapter.h"
#include "behaviour/ignition.h"
#include "behaviour/korrin32/fuel_models.h"
#include "fire/engine_fixture.h"
#include "fire/fire_step.h"
#include "fire/fuel_slots.h"
#include "fire/grid.h"
#include "support/map_bitmap.h"
#include "support/sim_fixture.h"

namespace torvex::test {
namespace {

TEST(FuelCodes, TheGridKeepsTheCodesThatBurnAndNoOthers) {
    // The engine's codes are the library's, in the same order.
    const auto library = korrin32::StandardModelNumbers();
    ASSERT_EQ(library.size(), size_t(kFuelCodes));
    for (int s = 1; s <= kFuelCodes; ++s) EXPECT_EQ(kFuelCodeOfSlot[size_t(s)], library[size_t(s - 1)]) << s;

    const struct {
        uint8_t code;
        bool burns;
    } cases[] = {{0, false},   {1, true},    {13, true},   {14, false},  {15, false}, {100, false},
                 {101, true},  {109, true},  {110, false}, {121, true},  {125, false}, {149, true},
                 {161, true},  {165, true},  {181, true},  {189, true},  {200, false}, {201, true},
                 {204, true},  {205, false}, {255, false}};
    std::vector<uint8_t> map = UniformMapBitmap(0);
    for (size_t i = 0; i < std::size(cases); ++i) SetMapCell(map, int(i), 7, cases[i].code);
    FireEngine fire;
    ASSERT_TRUE(BuildGrid(fire, map));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const MapCell& c = fire.Cell(int(i), 7);
        EXPECT_EQ(c.FuelModel, cases[i].burns ? cases[i].code : 0) << int(cases[i].code);
        EXPECT_EQ(c.FuelLeft, cases[i].burns ? 100 : 0) << int(cases[i].code);
        if (cases[i].burns) {
            EXPECT_TRUE(fire.FuelOnMap[size_t(FuelSlot(cases[i].code))]) << int(cases[i].code);
        }
    }
    EXPECT_FALSE(fire.FuelOnMap[size_t(FuelSlot(102))]);  // not on this map
}

// How far east of (x, y) the fire has burned.
int EastReach(const FireEngine& fire, int x, int y) {
    int reach = 0;
    for (int cx = x; cx < fire.GridWidth; ++cx)
        if (fire.Cell(cx, y).ArrivalTime < 0.0f) reach = cx - x;
    return reach;
}

TEST(FuelCodes, ALessonOfTheFortyBurnsThemAtTheLibrarysRates) {
    // Grass, grass-shrub, shrub, timber understory, timber litter and slash; 60 % herbaceous moisture
    // cures two thirds of a dynamic model's grass.
    for (const int16_t code : {102, 124, 145, 163, 188, 203}) {
        SCOPED_TRACE(code);
        SimFixture f;
        const InitialConditions ic = GrassConditions(10, 270);
        f.LoadInMemory(ic, {}, UniformMapBitmap(uint8_t(code), 30.0f));
        Sim& sim = *f.sim;

        // What the library gives for this code under the lesson's conditions, asked afresh.
        FireBehaviourLibrary library;
        StartFireBehaviourPercent(library, ic.Moisture1Hour, ic.Moisture10Hour, ic.Moisture100Hour,
                                  ic.MoistureHerbaceous, ic.MoistureWoody);
        float direction = 0;
        const FireBehaviour b = GetFireBehaviour(library, code, 10, 270, direction);
        ASSERT_GT(b.HeadRate, 0.0f);
        EXPECT_EQ(sim.spread.FuelHeadRate[code], b.HeadRate);
        EXPECT_EQ(sim.spread.FuelBackRate[code], b.BackRate);
        EXPECT_EQ(sim.spread.FuelFlameLength[code], b.FlameLength);
        EXPECT_EQ(sim.spread.FuelLengthToBreadth[code], b.LengthToBreadth);
        // The head ray of the template runs east (wind from the west) at the head rate.
        EXPECT_EQ(sim.spread.DirectionTemplates[code][1].Rate, b.HeadRate);
        EXPECT_EQ(sim.spread.DirectionTemplates[code][1].Angle, 0.0f);

        // And the fire crosses the cells at that rate: 120 cells' worth of the head rate's time.
        const float minutes = 120.0f * 30.0f / b.HeadRate;
        IgniteCell(sim, 20, 128);
        const float start = sim.fire.FireTime;
        while (!sim.run.FireStopped && sim.fire.FireTime - start < minutes) FireStep(sim);
        EXPECT_NEAR(EastReach(sim.fire, 20, 128), 120, 12);
        EXPECT_GT(sim.fire.Cell(20, 128).FlameLength + sim.fire.Cell(60, 128).FlameLength, 0.0f);
    }
}

TEST(FuelCodes, AFireRunsFromOneOfTheThirteenIntoOneOfTheFortyAndStopsAtACodeThatDoesNotBurn) {
    // Short grass (1) west of x = 100, timber litter TL8 (188) to x = 130, then 150, no model's code.
    std::vector<uint8_t> map = UniformMapBitmap(1, 30.0f);
    for (int y = 0; y < 256; ++y)
        for (int x = 100; x < 256; ++x) SetMapCell(map, x, y, x < 130 ? 188 : 150);
    SimFixture f;
    f.LoadInMemory(GrassConditions(15, 270), {}, map);
    Sim& sim = *f.sim;
    IgniteCell(sim, 90, 128);
    while (!sim.run.FireStopped && sim.fire.FireTime < 2000.0f) FireStep(sim);
    EXPECT_EQ(EastReach(sim.fire, 90, 128), 129 - 90);  // through the litter to its last column
    for (int y = 0; y < 256; ++y) EXPECT_FALSE(sim.fire.Cell(130, y).ArrivalTime < 0.0f) << y;
}

}  // namespace
}  // namespace torvex::test
