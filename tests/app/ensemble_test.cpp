// The ensemble's weather draws, how a draw changes a lesson, and the percentiles of its figures.
#include "review/ensemble.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <numeric>
#include <optional>
#include <string>

#include "lesson/lesson.h"
#include "support/lesson_builder.h"
#include "support/lesson_bytes.h"

namespace torvex::test {
namespace {

TEST(EnsembleWeather, ADrawDependsOnTheSeedAndIndexAloneAndHasTheStatedSpread) {
    const WeatherDraw a = DrawWeather(5, 17), b = DrawWeather(5, 17);
    EXPECT_EQ(a.speedFactor, b.speedFactor);
    EXPECT_EQ(a.directionOffset, b.directionOffset);
    EXPECT_EQ(a.moistureOffset, b.moistureOffset);
    EXPECT_NE(DrawWeather(6, 17).speedFactor, a.speedFactor);
    EXPECT_NE(DrawWeather(5, 18).speedFactor, a.speedFactor);

    // Over many draws: log speed factor N(0, 0.2), direction N(0, 15), moisture N(0, 1.5) (rounded).
    const WeatherSpread spread;
    const int n = 4000;
    double logSum = 0, logSq = 0, dirSum = 0, dirSq = 0, wetSq = 0;
    for (int i = 1; i <= n; ++i) {
        const WeatherDraw d = DrawWeather(1, i);
        const double l = std::log(d.speedFactor);
        logSum += l, logSq += l * l;
        dirSum += d.directionOffset, dirSq += d.directionOffset * d.directionOffset;
        wetSq += d.moistureOffset * d.moistureOffset;
    }
    EXPECT_NEAR(logSum / n, 0, 0.01);
    EXPECT_NEAR(std::sqrt(logSq / n), spread.speedSigma, 0.01);
    EXPECT_NEAR(dirSum / n, 0, 0.7);
    EXPECT_NEAR(std::sqrt(dirSq / n), spread.directionSdDeg, 0.6);
    // Rounding to whole points adds about 1/12 to the variance.
    EXPECT_NEAR(std::sqrt(wetSq / n), std::sqrt(1.5 * 1.5 + 1.0 / 12), 0.1);
}

// The start's weather and every wind change move by the same draw; the rest of the lesson stays.
TEST(EnsembleWeather, VaryLessonShiftsTheStartAndEveryWindChangeAlikeWithinTheValidRanges) {
    struct Case {
        const char* name;
        double factor;
        int direction, moisture;
        int16_t startMph, startDir, changeMph, changeDir, wet1, wet100;
    } cases[] = {
        {"as drawn", 1.5, 10, 2, 15, 280, 30, 310, 8, 11},
        {"no change", 1.0, 0, 0, 10, 270, 20, 300, 6, 9},
        {"wraps round north", 1.0, 95, 0, 10, 5, 20, 35, 6, 9},
        {"wraps below zero", 1.0, -275, 0, 10, 355, 20, 25, 6, 9},
        {"clamped", 20.0, 0, -10, 99, 270, 99, 300, 1, 1},
    };
    InitialConditions ic = SampleConditions();
    ic.StartWindSpeed = 10;
    ic.StartWindDirection = 270;
    ic.Moisture1Hour = 6;
    ic.Moisture10Hour = 7;
    ic.Moisture100Hour = 9;
    ScenarioEvent change = MakeEvent(800, "Wind Change");
    change.NewWindSpeed = 20;
    change.NewWindDirection = 300;
    const std::vector<uint8_t> bytes = LessonBuilder().Conditions(ic).Ignition(780, 10, 10).Event(change).End(900).Bytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WeatherDraw d;
        d.speedFactor = c.factor;
        d.directionOffset = c.direction;
        d.moistureOffset = c.moisture;
        std::vector<uint8_t> varied;
        std::string error;
        ASSERT_TRUE(VaryLesson(bytes, d, varied, &error)) << error;
        std::optional<LessonFile> l = ParseLesson(varied, &error);
        ASSERT_TRUE(l) << error;
        EXPECT_EQ(l->Conditions.StartWindSpeed, c.startMph);
        EXPECT_EQ(l->Conditions.StartWindDirection, c.startDir);
        EXPECT_EQ(l->Conditions.Moisture1Hour, c.wet1);
        EXPECT_EQ(l->Conditions.Moisture100Hour, c.wet100);
        EXPECT_EQ(l->Events[1].NewWindSpeed, c.changeMph);
        EXPECT_EQ(l->Events[1].NewWindDirection, c.changeDir);
        // Everything else as it was: put the weather back and the bytes are the lesson's.
        l->Conditions.StartWindSpeed = 10;
        l->Conditions.StartWindDirection = 270;
        l->Conditions.Moisture1Hour = 6;
        l->Conditions.Moisture10Hour = 7;
        l->Conditions.Moisture100Hour = 9;
        l->Events[1].NewWindSpeed = 20;
        l->Events[1].NewWindDirection = 300;
        EXPECT_EQ(SerialiseLesson(*l), bytes);
    }
}

TEST(EnsembleFigures, PercentilesAreNearestRankSoEachIsOneVariantsFigure) {
    std::vector<int32_t> ten(10), hundred(100);
    std::iota(ten.begin(), ten.end(), 1);
    std::iota(hundred.begin(), hundred.end(), 1);
    std::reverse(hundred.begin(), hundred.end());
    const struct {
        std::vector<int32_t> values;
        double percent;
        int32_t expected;
    } cases[] = {
        {ten, 10, 1},     {ten, 50, 5},      {ten, 90, 9},        {ten, 100, 10},
        {hundred, 10, 10}, {hundred, 50, 50}, {hundred, 90, 90},   {{42}, 10, 42},
        {{42}, 90, 42},    {{3, 1, 2}, 50, 2}, {{}, 50, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Percentile(c.values, c.percent), c.expected) << c.percent;
}

}  // namespace
}  // namespace torvex::test
