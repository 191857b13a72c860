// Templates on sloping ground: which cells get one, what the library gives them, and the rebuild
// after a wind change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/run_control.h"
#include "base/terrain.h"
#include "behaviour/adapter.h"
#include "behaviour/ignition.h"
#include "fire/continue_front.h"
#include "fire/fire_step.h"
#include "fire/memo.h"
#include "support/sim_fixture.h"

namespace torvex::test {
namespace {

constexpr int kSide = 256;
constexpr float kCellM = 30.0f;

// Elevations of a plane rising northwards at slopeDeg (facing south), from baseM at the south edge.
std::vector<float> NorthwardIncline(double slopeDeg, float baseM = 500.0f) {
    std::vector<float> z(static_cast<size_t>(kSide) * kSide);
    const double rise = std::tan(slopeDeg * 3.14159265358979 / 180.0) * kCellM;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) z[static_cast<size_t>(y) * kSide + x] = static_cast<float>(baseM + (kSide - 1 - y) * rise);
    return z;
}

// Puts ground under the loaded lesson as a lesson with these elevations has it, and starts a fresh run.
void SetGround(Sim& sim, std::vector<float> elevation) {
    sim.lesson.Elevation = elevation;
    sim.terrain = MakeTerrain(std::move(elevation), kSide, kSide, kCellM);
    InitialiseRun(sim);
}

constexpr double kDeg = 3.14159265358979 / 180.0;

// The share of a distance along the template's ground that a map direction (degrees) covers on the map.
double MapShare(const GroundTemplate& g, double mapAngle) {
    const double upslope = 90.0 - (g.Aspect + 180.0);  // the compass bearing it faces, turned half round
    const double s = std::sin(g.Slope * kDeg), c = std::cos((mapAngle - upslope) * kDeg);
    return std::sqrt(1.0 - s * s * c * c);
}

class GroundTemplatesTest : public ::testing::Test, public SimFixture {
protected:
    Sim& s() { return *sim; }
    void Load(int16_t windMph, int16_t windFrom, std::vector<uint8_t> map = UniformMapBitmap(1, kCellM)) {
        LoadInMemory(GrassConditions(windMph, windFrom), {}, std::move(map));
    }
    // The template cell (x, y) spreads with, made if no fire has needed it yet; the reference lasts
    // until another cell is first mapped.
    const GroundTemplate& GroundAt(int x, int y) {
        const size_t cell = static_cast<size_t>(y) * kSide + x;
        const uint32_t g = GroundOf(s(), cell);
        EXPECT_NE(g, 0u) << "cell " << x << ", " << y << " has no ground template";
        OwnFire(s(), cell, s().fire.FuelGrid[cell].FuelModel, 0.0f);
        return s().spread.GroundTemplates[g];
    }
    // What the template of this ground must hold: the library's fire for its class and the engine wind.
    void ExpectLibrarysFire(const GroundTemplate& g) {
        float maxSpreadDirection = 0;
        const FireBehaviour b = GetFireBehaviour(s().behaviourLibrary, g.FuelModel, s().fire.EngineWindSpeed,
                                                 s().fire.EngineWindDirection, g.Slope, g.Aspect, maxSpreadDirection);
        EXPECT_EQ(g.HeadRate, b.HeadRate);
        EXPECT_EQ(g.BackRate, b.BackRate);
        EXPECT_EQ(g.FlameLength, b.FlameLength);
        EXPECT_EQ(g.LengthToBreadth, b.LengthToBreadth);
        // A compass heading turned into a map angle, counter-clockwise from east, to the nearest of the
        // ground's angles.
        EXPECT_NEAR(std::remainder(g.HeadAngle - (90.0 - maxSpreadDirection), 360.0), 0.0, kGroundAngleStep / 2 + 1e-3);
        // The head ray points along the direction of maximum spread at the head rate, the back ray
        // opposite at the back rate, each as the map sees it.
        EXPECT_EQ(g.Directions[1].Angle, g.HeadAngle);
        EXPECT_FLOAT_EQ(g.Directions[1].Rate, g.HeadRate * MapShare(g, g.HeadAngle));
        EXPECT_NEAR(std::remainder(g.Directions[9].Angle - g.HeadAngle - 180.0, 360.0), 0.0, 1e-3);
        EXPECT_NEAR(g.Directions[9].Rate, g.BackRate * MapShare(g, g.HeadAngle + 180.0), 1e-4 * g.HeadRate);
        // Every ray keeps to the ground's shared angles, so rays from neighbouring classes meet the
        // run's table of crossings.
        for (int d = 1; d <= 16; ++d) EXPECT_GE(GroundAngleTable::IndexOf(g.Directions[d].Angle), 0) << d;
        EXPECT_LT(g.Directions[1].Angle, 360.0f);
    }
};

TEST_F(GroundTemplatesTest, LevelGroundKeepsTheFuelModelsTemplates) {
    Load(10, 225);
    const SpreadData flat = s().spread;
    struct Case {
        const char* what;
        std::vector<float> elevation;
    };
    const Case cases[] = {
        {"every elevation equal", std::vector<float>(kSide * kSide, 1240.0f)},
        {"a slope of 0.4 degrees, rounding to 0", NorthwardIncline(0.4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetGround(s(), c.elevation);
        for (size_t cell = 0; cell < s().fire.FuelGrid.size(); ++cell) ASSERT_EQ(GroundOf(s(), cell), 0u) << cell;
        EXPECT_LE(s().spread.GroundTemplates.size(), 1u);  // none beside the unused entry 0
        for (int f = 1; f <= kFuelModels; ++f)
            for (int d = 1; d <= 16; ++d) {
                EXPECT_EQ(s().spread.DirectionTemplates[f][d].Angle, flat.DirectionTemplates[f][d].Angle);
                EXPECT_EQ(s().spread.DirectionTemplates[f][d].Rate, flat.DirectionTemplates[f][d].Rate);
            }
    }
}

TEST_F(GroundTemplatesTest, EachClassOfSlopeAndFuelGetsTheLibrarysFire) {
    std::vector<uint8_t> map = UniformMapBitmap(1, kCellM);
    for (int x = 0; x < kSide; ++x) {
        SetMapCell(map, x, 100, 0);  // a road across the slope
        SetMapCell(map, x, 120, 4);  // a band of chaparral
    }
    for (const auto& [speed, from] : {std::pair<int16_t, int16_t>{10, 270}, {0, 270}, {15, 0}}) {
        SCOPED_TRACE(::testing::Message() << speed << " mi/h from " << from);
        Load(speed, from, map);
        SetGround(s(), NorthwardIncline(15.0));
        const GroundTemplate& grass = GroundAt(128, 128);
        EXPECT_EQ(grass.FuelModel, 1);
        EXPECT_EQ(grass.Slope, 15.0f);
        EXPECT_EQ(grass.Aspect, 180.0f);
        ExpectLibrarysFire(grass);
        const GroundTemplate& chaparral = GroundAt(7, 120);
        EXPECT_EQ(chaparral.FuelModel, 4);
        ExpectLibrarysFire(chaparral);
        // One template per class: the interior grass shares it, the road has none.
        EXPECT_EQ(GroundOf(s(), 200 * kSide + 3), GroundOf(s(), 128 * kSide + 128));
        EXPECT_EQ(GroundOf(s(), 100 * kSide + 3), 0u);
    }
}

TEST_F(GroundTemplatesTest, WindChangeRebuildsTheGroundsTemplates) {
    Load(10, 270);
    SetGround(s(), NorthwardIncline(20.0));
    IgniteCell(s(), 128, 128);
    while (s().fire.FireTime < 30.0f) FireStep(s());
    const float headBefore = GroundAt(128, 128).HeadAngle;
    const std::vector<uint32_t> classes = s().spread.CellGround;  // of the cells the fire has reached

    s().run.WindSpeed = 15;
    s().run.WindDirection = 0;
    s().fire.WeatherChanged = kTrue;
    const int32_t burnedBefore = s().fire.BurnedOutCount + s().fire.BurningCount;
    FireStep(s());
    // The ground is what it was: a cell mapped before keeps its class.
    for (size_t cell = 0; cell < classes.size(); ++cell) {
        if (classes[cell] != kGroundUnmapped) {
            ASSERT_EQ(s().spread.CellGround[cell], classes[cell]) << cell;
        }
    }
    ExpectLibrarysFire(GroundAt(128, 128));
    ExpectLibrarysFire(GroundAt(40, 250));
    EXPECT_NE(GroundAt(128, 128).HeadAngle, headBefore);
    // The front was re-aimed from where it stood and goes on burning.
    while (s().fire.FireTime < 60.0f && !s().run.FireStopped) FireStep(s());
    EXPECT_GT(s().fire.BurnedOutCount + s().fire.BurningCount, burnedBefore);
}

// Spread is worked out along the ground and drawn on its horizontal projection: on a 20 degree plane
// the fire climbs the map at the library's upslope rate times cos 20, and runs across the slope at its
// rate along the ground.
TEST_F(GroundTemplatesTest, TheMapShowsTheGroundsSpreadProjected) {
    Load(0, 270);
    SetGround(s(), NorthwardIncline(20.0));
    const GroundTemplate& g = GroundAt(128, 128);
    ASSERT_EQ(g.Slope, 20.0f);
    ASSERT_EQ(g.HeadAngle, 90.0f);  // calm: straight up the slope, north
    const double upslope = g.HeadRate * std::cos(20.0 * kDeg);

    // The whole fire: cells up column 128, reached one after the other by the head ray.
    IgniteCell(s(), 128, 128);
    while (s().fire.FireTime < 900.0f && !s().run.FireStopped && s().fire.Cell(128, 38).ArrivalTime == 0.0f)
        FireStep(s());
    const float near = std::abs(s().fire.Cell(128, 118).ArrivalTime), far = std::abs(s().fire.Cell(128, 38).ArrivalTime);
    ASSERT_GT(near, 0.0f);
    ASSERT_GT(far, near);
    EXPECT_NEAR(80 * kCellM / (far - near), upslope, 0.01 * upslope);

    // A ray at any angle through the cell: up the slope and down it projected, across it not.
    const double H = 2.0 * g.LengthToBreadth * g.HeadRate / (g.HeadRate + g.BackRate), c = H - g.LengthToBreadth;
    const double across = g.HeadRate / H * std::sqrt(1.0 - c * c / (g.LengthToBreadth * g.LengthToBreadth));
    struct Case {
        float angle;
        double mapRate;
    };
    for (const Case& k : {Case{90.0f, upslope}, Case{270.0f, g.BackRate * std::cos(20.0 * kDeg)}, Case{0.0f, across},
                          Case{180.0f, across}}) {
        SCOPED_TRACE(k.angle);
        FrontElement e;
        e.X = 128.0f;
        e.Y = 128.5f;
        e.CellX = 128;
        e.CellY = 128;
        e.Angle = k.angle;
        EXPECT_NEAR(DirectionalRate(s(), e), k.mapRate, 0.01 * k.mapRate);
    }
}

// How far the fire reached from its ignition at (128, 128) up and down column 128, in cells.
struct Reach {
    int north = 0, south = 0;
};
Reach ReachAlongColumn(const FireEngine& fire) {
    Reach r;
    for (int y = 0; y < kSide; ++y)
        if (fire.Cell(128, y).ArrivalTime < 0.0f) {
            if (y < 128) r.north = std::max(r.north, 128 - y);
            if (y > 128) r.south = std::max(r.south, y - 128);
        }
    return r;
}

TEST_F(GroundTemplatesTest, CalmFireRunsFartherUpslopeThanDown) {
    struct Case {
        const char* what;
        double slopeDeg;  // the ground rises northwards; 0: no elevations
    };
    for (const Case& c : {Case{"flat", 0.0}, Case{"a 20 degree incline", 20.0}}) {
        SCOPED_TRACE(c.what);
        Load(0, 270);
        if (c.slopeDeg > 0) SetGround(s(), NorthwardIncline(c.slopeDeg));
        IgniteCell(s(), 128, 128);
        while (s().fire.FireTime < 90.0f && !s().run.FireStopped) FireStep(s());
        const Reach r = ReachAlongColumn(s().fire);
        ASSERT_GT(r.south, 0);
        if (c.slopeDeg > 0) {
            EXPECT_GT(r.north, 2 * r.south);
        } else {
            EXPECT_NEAR(r.north, r.south, 1);
        }
    }
}

}  // namespace
}  // namespace torvex::test
