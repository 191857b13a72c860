// A cell on sloping ground spreads, ignites, seeds and lets rays through with its own template and
// ellipse, not its fuel model's.
#include <gtest/gtest.h>

#include "behaviour/ignition.h"
#include "fire/continue_front.h"
#include "fire/engine_fixture.h"
#include "fire/spread.h"

namespace torvex::test {
namespace {

// Grass whose fuel-model template is calm at 10 m/min; cell (5, 5) lies on ground whose template
// sends a single ray, north at 4 m/min, from an ellipse of head 4, back 1 and length-to-breadth 2
// whose head points north.
struct GroundFixture : EngineFixture {
    static constexpr int kX = 5, kY = 5;
    GroundFixture() {
        CalmTemplate(1, 10.0f);
        sim.spread.CellGround.assign(fire.FuelGrid.size(), 0);
        sim.spread.GroundTemplates.resize(2);
        GroundTemplate& g = sim.spread.GroundTemplates[1];
        g.Built = true;
        g.FuelModel = 1;
        for (int i = 1; i <= 16; ++i) g.Directions[i] = {static_cast<float>((i - 1) * 22.5), 0.0f, 7};
        g.Directions[5].Rate = 4.0f;  // the ray at 90
        g.HeadRate = 4.0f;
        g.BackRate = 1.0f;
        g.FlameLength = 3.0f;
        g.LengthToBreadth = 2.0f;
        g.HeadAngle = 90.0f;
        FinishGroundTemplate(g);
        sim.spread.CellGround[static_cast<size_t>(kY) * fire.GridWidth + kX] = 1;
    }
};

TEST(GroundSpread, IgnitionSeedingAndSpreadSendTheCellsOwnRays) {
    struct Case {
        const char* what;
        void (*act)(GroundFixture&);
        bool active;  // the elements go to ActiveFronts, else to NextFronts
        int count;
        float rate;
    };
    const Case cases[] = {
        {"ignite the sloping cell", [](GroundFixture& t) { IgniteCell(t.sim, 5, 5); }, true, 1, 4.0f},
        {"ignite a flat cell", [](GroundFixture& t) { IgniteCell(t.sim, 2, 2); }, true, 16, 10.0f},
        {"seed in the sloping cell", [](GroundFixture& t) { SeedFromPoint(t.sim, 5.5, 5.5); }, false, 1, 4.0f},
        {"seed in a flat cell", [](GroundFixture& t) { SeedFromPoint(t.sim, 2.5, 2.5); }, false, 4, 10.0f},  // the first ray to each side claims
        {"spread into the sloping cell from its south edge",
         [](GroundFixture& t) {
             t.AddActive(t.Ray(5.5f, 6.0f, 5, 5, 90.0f, 10.0f, 1.0f));
             SpreadFromFront(t.sim, 1);
         },
         false, 1, 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GroundFixture t;
        c.act(t);
        const std::vector<FrontElement>& made = c.active ? t.fire.ActiveFronts : t.fire.NextFronts;
        ASSERT_EQ(c.active ? t.fire.ActiveCount : t.fire.NextCount, c.count);
        for (int k = 1; k <= c.count; ++k) EXPECT_EQ(made[k].Rate, c.rate);
        if (c.count == 1) {
            EXPECT_EQ(made[1].Angle, 90.0f);
            EXPECT_EQ(made[1].CellY, 4);
        }
    }
}

TEST(GroundSpread, IgnitionCarriesTheGroundsFlame) {
    GroundFixture t;
    IgniteCell(t.sim, 5, 5);
    ASSERT_EQ(t.fire.ActiveCount, 1);
    EXPECT_EQ(t.fire.ActiveFronts[1].FlameLength, 3.0f);  // the ground's head flame at the head rate
}

// The ground's ellipse turned so its head points north gives in any direction what the same ellipse
// with its head east gives 90 degrees clockwise of it (there found to the nearest degree, here exactly).
TEST(GroundSpread, DirectionalRateTurnsTheCellsOwnEllipse) {
    GroundFixture t;
    t.SetBehaviour(2, 4.0f, 1.0f, 2.0f, 3.0f);  // the same ellipse on flat ground; the wind from 270 heads it east
    t.fire.Cell(2, 2).FuelModel = 2;
    t.fire.EngineWindDirection = 270;
    for (float rel : {0.0f, 20.0f, 75.0f, 90.0f, 130.0f, 180.0f, 250.0f}) {
        SCOPED_TRACE(rel);
        float onGround = 90.0f + rel;
        if (onGround >= 360.0f) onGround -= 360.0f;
        const float ground = DirectionalRate(t.sim, t.Ray(5.0f, 5.5f, 5, 5, onGround, 1.0f, 1.0f, 7, false));
        const float flat = DirectionalRate(t.sim, t.Ray(2.0f, 2.5f, 2, 2, rel, 1.0f, 1.0f, 7, false));
        EXPECT_NEAR(ground, flat, 0.01f * flat);
        if (rel == 0.0f || rel == 180.0f) {
            EXPECT_EQ(ground, flat);
        }
        // The other side of the head, mirrored.
        float mirrored = 90.0f - rel;
        if (mirrored < 0.0f) mirrored += 360.0f;
        EXPECT_FLOAT_EQ(DirectionalRate(t.sim, t.Ray(5.0f, 5.5f, 5, 5, mirrored, 1.0f, 1.0f, 7, false)), ground);
    }
    t.fire.Cell(5, 5).FuelLeft = 50;
    EXPECT_EQ(DirectionalRate(t.sim, t.Ray(5.0f, 5.5f, 5, 5, 90.0f, 1.0f, 1.0f, 7, false)), 2.0f);
    EXPECT_EQ(DirectionalRate(t.sim, t.Ray(5.0f, 5.5f, 5, 5, 270.0f, 1.0f, 1.0f, 7, false)), 0.5f);
}

TEST(GroundSpread, ContinuingRayTakesTheGroundsRate) {
    struct Case {
        float angle;
        float rate;  // what the ray travels on at; 0: it dies
    };
    GroundFixture probe;
    const Case cases[] = {
        {90.0f, 4.0f},  // the ground's own ray
        {22.5f, 0.0f},  // the ground's ray at this angle carries no rate
        {100.0f, DirectionalRate(probe.sim, probe.Ray(5.0f, 5.5f, 5, 5, 100.0f, 1.0f, 1.0f, 7, false))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        GroundFixture t;
        t.AddActive(t.Ray(5.5f, 6.0f, 5, 5, c.angle, 10.0f, 1.0f, 3, /*claim=*/false));
        ContinueFront(t.sim, 1);
        if (c.rate == 0.0f) {
            EXPECT_EQ(t.fire.NextCount, 0);
            continue;
        }
        ASSERT_EQ(t.fire.NextCount, 1);
        EXPECT_EQ(t.fire.NextFronts[1].Rate, c.rate);
        EXPECT_NE(c.rate, 10.0f);  // not the fuel model's calm rate
    }
}

}  // namespace
}  // namespace torvex::test
