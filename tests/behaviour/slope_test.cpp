// Fire on sloping ground: the slope factor, wind and slope added as vectors, the effective wind, and
// flat ground exactly as before; through the surface fire model and through the adapter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "behaviour/adapter.h"
#include "behaviour/korrin32/fuel_models.h"
#include "behaviour/korrin32/korrin32.h"
#include "behaviour/korrin32/received.h"
#include "behaviour/korrin32/rothermel.h"

namespace torvex::test {
namespace {

using korrin32::ComputeSurfaceFire;
using korrin32::Incline;
using korrin32::StandardModel;
using korrin32::SurfaceFire;

constexpr double kPi = 3.14159265358979;
constexpr double kMetresPerFoot = 0.3048;
constexpr double kFtPerMinPerMph = 88.0;
// What StartFireBehaviourPercent(6, 7, 8, 100, 100) hands the library.
const korrin32::Moistures kDry{0.06f, 0.07f, 0.08f, 1.0f, 1.0f};

double Radians(double deg) { return deg * kPi / 180; }
double Compass(double deg) {
    double d = std::fmod(deg, 360.0);
    return d < 0 ? d + 360 : d;
}
// Signed turn from compass heading a to b, in (-180, 180].
double Turn(double a, double b) {
    double d = Compass(b - a);
    return d > 180 ? d - 360 : d;
}

// The slope factor worked from the fuel model table: packing ratio = total load / depth / particle density.
double SlopeFactor(int model, double slopeDeg) {
    const korrin32::FuelModel& f = *StandardModel(model);
    double beta = (f.load1h + f.load10h + f.load100h + f.loadLive) * 0.0459137 / f.depthFt / 32.0;
    double t = std::tan(Radians(slopeDeg));
    return 5.275 * std::pow(beta, -0.3) * t * t;
}

struct AdapterCall {
    FireBehaviour b;
    float maxDir = 0;
};
AdapterCall Ask(int16_t model, int16_t windMph, int16_t from, float slopeDeg, float aspectDeg) {
    FireBehaviourLibrary library;
    StartFireBehaviourPercent(library, 6, 7, 8, 100, 100);
    AdapterCall c;
    c.b = GetFireBehaviour(library, model, windMph, from, slopeDeg, aspectDeg, c.maxDir);
    return c;
}

TEST(Slope, UpslopeHeadWithoutWindIsTheFlatHeadTimesOnePlusTheSlopeFactor) {
    struct Case {
        int16_t model;
        float slope, aspect;
    };
    const Case cases[] = {{1, 5, 0},  {1, 30, 200}, {2, 15, 90}, {4, 45, 315},
                          {8, 20, 180}, {10, 35, 45}, {13, 10, 270}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "model " << c.model << " slope " << c.slope << " aspect " << c.aspect);
        const double phiS = SlopeFactor(c.model, c.slope);
        const SurfaceFire flat = ComputeSurfaceFire(*StandardModel(c.model), kDry, 0);
        const SurfaceFire up = ComputeSurfaceFire(*StandardModel(c.model), kDry, 0, Incline{c.slope, 0});
        EXPECT_NEAR(up.slopeFactor, phiS, 1e-9 * phiS);
        EXPECT_NEAR(up.rate, flat.rate * (1 + phiS), 1e-9 * up.rate);
        EXPECT_EQ(up.headFromUpslope, 0);

        const AdapterCall flatCall = Ask(c.model, 0, 0, 0, 0);
        const AdapterCall a = Ask(c.model, 0, 0, c.slope, c.aspect);
        EXPECT_NEAR(a.b.HeadRate, flatCall.b.HeadRate * (1 + phiS), 1e-5 * a.b.HeadRate);
        EXPECT_FLOAT_EQ(a.maxDir, static_cast<float>(Compass(c.aspect + 180)));  // the head runs upslope
        EXPECT_GT(a.b.LengthToBreadth, 1);
        EXPECT_GT(a.b.FlameLength, flatCall.b.FlameLength);
        EXPECT_LT(a.b.BackRate, a.b.HeadRate);  // downslope it backs
    }
}

TEST(Slope, WindStraightUpslopeAddsTheWindAndSlopeFactors) {
    struct Case {
        int16_t model, windMph;
        float slope, aspect;
    };
    const Case cases[] = {{1, 4, 20, 180}, {2, 10, 30, 90}, {4, 6, 15, 0}, {10, 10, 25, 225}, {13, 20, 35, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "model " << c.model << " wind " << c.windMph << " slope " << c.slope);
        const double u = LibraryWind(c.windMph);
        const SurfaceFire flat = ComputeSurfaceFire(*StandardModel(c.model), kDry, u);
        const double phiS = SlopeFactor(c.model, c.slope);
        const double unlimited = flat.noWindRate * (1 + flat.windFactor + phiS);
        const SurfaceFire up = ComputeSurfaceFire(*StandardModel(c.model), kDry, u, Incline{c.slope, 0});
        EXPECT_NEAR(up.effectiveFactor, flat.windFactor + phiS, 1e-9 * up.effectiveFactor);
        ASSERT_LT(unlimited, up.effectiveWind) << "a case for the rate before the wind limit";
        EXPECT_NEAR(up.rate, unlimited, 1e-9 * unlimited);

        // Wind from the way the slope faces blows straight upslope.
        const AdapterCall a = Ask(c.model, c.windMph, static_cast<int16_t>(c.aspect), c.slope, c.aspect);
        EXPECT_NEAR(a.b.HeadRate, unlimited * kMetresPerFoot, 1e-5 * a.b.HeadRate);
        EXPECT_NEAR(a.maxDir, Compass(c.aspect + 180), 1e-3);
        EXPECT_GT(a.b.LengthToBreadth, Ask(c.model, c.windMph, 0, 0, 0).b.LengthToBreadth);
    }
}

TEST(Slope, WindAcrossTheSlopeTurnsTheHeadBetweenWindAndUpslopeAsTheVectorSumSays) {
    struct Case {
        int16_t model, windMph, from;
        float slope, aspect;
    };
    const Case cases[] = {
        {1, 10, 270, 20, 180},  // wind blows east, upslope is north
        {2, 6, 0, 30, 90},      // blows south, upslope west
        {4, 10, 90, 15, 315},   // blows west, upslope south-east
        {8, 20, 135, 25, 0},    // blows north-west, upslope south
        {10, 4, 330, 40, 45},   // blows south-south-east, upslope south-west
        {3, 3, 200, 10, 290},   // a light wind across a gentle slope
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "model " << c.model << " wind " << c.windMph << " from " << c.from
                                          << " slope " << c.slope << " aspect " << c.aspect);
        const double u = LibraryWind(c.windMph);
        const SurfaceFire flat = ComputeSurfaceFire(*StandardModel(c.model), kDry, u);
        const double phiS = SlopeFactor(c.model, c.slope), phiW = flat.windFactor;
        const double upslope = Compass(c.aspect + 180), downwind = Compass(c.from + 180);
        // The two pushes as east and north components, summed.
        const double east = phiS * std::sin(Radians(upslope)) + phiW * std::sin(Radians(downwind));
        const double north = phiS * std::cos(Radians(upslope)) + phiW * std::cos(Radians(downwind));
        const double phiE = std::hypot(east, north);
        const double heading = Compass(std::atan2(east, north) * 180 / kPi);

        const SurfaceFire s = ComputeSurfaceFire(*StandardModel(c.model), kDry, u,
                                                 Incline{c.slope, Turn(upslope, downwind)});
        EXPECT_NEAR(s.effectiveFactor, phiE, 1e-9 * phiE);
        ASSERT_LT(flat.noWindRate * (1 + phiE), s.effectiveWind);
        EXPECT_NEAR(s.rate, flat.noWindRate * (1 + phiE), 1e-9 * s.rate);
        // The effective wind alone, on flat ground, makes the same fire: same push, head and flame.
        const SurfaceFire alone = ComputeSurfaceFire(*StandardModel(c.model), kDry, s.effectiveWind);
        EXPECT_NEAR(alone.windFactor, phiE, 1e-9 * phiE);
        EXPECT_NEAR(alone.rate, s.rate, 1e-9 * s.rate);
        EXPECT_NEAR(alone.flameLength, s.flameLength, 1e-9 * s.flameLength);

        const AdapterCall a = Ask(c.model, c.windMph, c.from, c.slope, c.aspect);
        EXPECT_NEAR(Turn(heading, a.maxDir), 0, 1e-3);
        // Strictly between upslope and the wind's heading, on the shorter arc.
        const double toWind = Turn(upslope, downwind), toHead = Turn(upslope, a.maxDir);
        EXPECT_GT(toHead * toWind, 0);
        EXPECT_LT(std::abs(toHead), std::abs(toWind));
        EXPECT_NEAR(a.b.HeadRate, s.rate * kMetresPerFoot, 1e-5 * a.b.HeadRate);
        EXPECT_FLOAT_EQ(a.b.LengthToBreadth, static_cast<float>(korrin32::LengthToBreadth(s.effectiveWind / kFtPerMinPerMph)));
        EXPECT_NEAR(a.b.FlameLength, s.flameLength * kMetresPerFoot, 1e-5 * a.b.FlameLength);
    }
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(Slope, FlatGroundIsTheFlatCallBitForBit) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Slope 0 with any aspect, or a slope or aspect that is not a number.
    const std::pair<float, float> flats[] = {{0, 0}, {0, 137}, {-0.0f, 300}, {nan, 90}, {inf, 90}, {25, nan}};
    FireBehaviourLibrary plain, ground;
    StartFireBehaviourPercent(plain, 6, 7, 8, 100, 100);
    StartFireBehaviourPercent(ground, 6, 7, 8, 100, 100);
    for (int16_t model = 1; model <= 13; ++model) {
        for (int16_t wind : {0, 1, 10, 40}) {
            for (int16_t from : {0, 93, 270}) {
                float dirPlain = 0;
                const FireBehaviour want = GetFireBehaviour(plain, model, wind, from, dirPlain);
                for (auto [slope, aspect] : flats) {
                    SCOPED_TRACE(::testing::Message() << "model " << model << " wind " << wind << " from " << from
                                                      << " slope " << slope << " aspect " << aspect);
                    float dir = 0;
                    const FireBehaviour got = GetFireBehaviour(ground, model, wind, from, slope, aspect, dir);
                    EXPECT_TRUE(SameBits(got.HeadRate, want.HeadRate));
                    EXPECT_TRUE(SameBits(got.BackRate, want.BackRate));
                    EXPECT_TRUE(SameBits(got.LengthToBreadth, want.LengthToBreadth));
                    EXPECT_TRUE(SameBits(got.FlameLength, want.FlameLength));
                    EXPECT_TRUE(SameBits(dir, dirPlain));
                }
            }
        }
        const SurfaceFire flat = ComputeSurfaceFire(*StandardModel(model), kDry, 440);
        const SurfaceFire zero = ComputeSurfaceFire(*StandardModel(model), kDry, 440, Incline{0, 75});
        EXPECT_EQ(std::memcmp(&flat, &zero, sizeof flat), 0) << model;
    }
}

TEST(Slope, NegativeAndOverSteepSlopesAndTheWindLimit) {
    const AdapterCall mirrored = Ask(4, 5, 30, -20, 90), facing = Ask(4, 5, 30, 20, 270);
    EXPECT_EQ(mirrored.b.HeadRate, facing.b.HeadRate);
    EXPECT_EQ(mirrored.maxDir, facing.maxDir);
    EXPECT_EQ(mirrored.b.BackRate, facing.b.BackRate);

    // Steeper than 80 degrees is a cliff taken as 80: finite, and the same whatever the figure.
    const AdapterCall cliff = Ask(2, 5, 0, 80, 180);
    ASSERT_TRUE(std::isfinite(cliff.b.HeadRate));
    for (float steeper : {80.5f, 90.0f, 135.0f, 1e9f}) {
        const AdapterCall a = Ask(2, 5, 0, steeper, 180);
        EXPECT_EQ(a.b.HeadRate, cliff.b.HeadRate) << steeper;
        EXPECT_EQ(a.b.FlameLength, cliff.b.FlameLength) << steeper;
        EXPECT_EQ(a.maxDir, cliff.maxDir) << steeper;
    }

    // Dry grass up a steep slope would outrun the effective wind: it is held to it.
    const SurfaceFire steep = ComputeSurfaceFire(*StandardModel(1), kDry, 0, Incline{80, 0});
    EXPECT_GT(steep.noWindRate * (1 + steep.effectiveFactor), steep.effectiveWind);
    EXPECT_DOUBLE_EQ(steep.rate, steep.effectiveWind);
}

TEST(Slope, TheLibraryReceivesSlopeAndAspect) {
    FireBehaviourLibrary library;
    StartFireBehaviourPercent(library, 6, 7, 8, 100, 100);
    float dir = 0;
    GetFireBehaviour(library, 5, 10, 270, 12.5f, 233.0f, dir);
    const korrin32::Received& r = korrin32::LastReceived(library.Instance());
    EXPECT_EQ(r.slope, 12.5f);
    EXPECT_EQ(r.aspect, 233.0f);
}

}  // namespace
}  // namespace torvex::test
