// The debrief window itself: where it opens beside the main window, and its charts over elapsed hours
// with the timeline's entries numbered on them and points that name their day, clock and event.
#include <gtest/gtest.h>

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>
#include <vector>

#include "review/story.h"
#include "ui/qt/debrief_window.h"

namespace torvex::test {
namespace {

TEST(DebriefPlace, OpensBesideTheMainWindowWhereThereIsRoomAndNeverOffScreen) {
    const QSize want(1016, 760), least(576, 460);
    const struct {
        const char* name;
        QRect avail, main;
        QRect at;  // empty: no room beside, checked below
    } cases[] = {
        {"room on the right", {0, 0, 1920, 1080}, {0, 0, 900, 700}, {900, 0, 1016, 760}},
        {"a narrower strip on the right: shrunk into it", {0, 0, 1366, 768}, {0, 0, 700, 600}, {700, 0, 666, 760}},
        {"the main window on the right: on its left", {0, 0, 1366, 768}, {666, 30, 700, 600}, {0, 8, 666, 760}},
        {"room only below", {0, 0, 1366, 1400}, {200, 0, 1000, 560}, {200, 560, 1016, 760}},
        {"a panel at the top of the screen", {0, 32, 1920, 1048}, {0, 32, 900, 700}, {900, 32, 1016, 760}},
        {"the main window in the middle of a small screen", {0, 0, 1366, 768}, {300, 100, 766, 568}, {}},
        {"the main window maximised", {0, 0, 1366, 768}, {0, 0, 1366, 768}, {}},
        {"the main window partly off the screen", {0, 0, 1366, 768}, {1100, -50, 700, 600}, {84, 0, 1016, 760}},
    };
    for (const auto& c : cases) {
        const QRect at = PlaceBeside(c.avail, c.main, want, least);
        EXPECT_TRUE(c.avail.contains(at)) << c.name;
        EXPECT_GE(at.width(), least.width()) << c.name;
        EXPECT_GE(at.height(), least.height()) << c.name;
        if (!c.at.isEmpty()) {
            EXPECT_EQ(at, c.at) << c.name;
            EXPECT_FALSE(at.intersects(c.main)) << c.name;
        }
    }
    // No room beside on a small screen: the main window's top (its menu, the run and replay controls)
    // stays clear where the debrief still fits under it.
    const QRect main(300, 100, 766, 568);
    const QRect at = PlaceBeside({0, 0, 1366, 768}, main, want, least);
    EXPECT_GE(at.top(), main.top() + 90);
    // A window larger than the screen is cut to it.
    EXPECT_EQ(PlaceBeside({0, 0, 800, 600}, {}, {2000, 2000}, least), QRect(0, 0, 800, 600));
}

RecordEntry Entry(RecordEntry::Kind kind, int32_t minute, const std::string& text) {
    RecordEntry e;
    e.kind = kind;
    e.minute = minute;
    e.text = text;
    return e;
}

// A five-hour run from 12:39 with a drop at 0 hr 41 and a line a minute later, too close to mark apart.
struct DebriefCharts : ::testing::Test {
    DebriefCharts() {
        story.startTime = 12 * 60 + 39;
        for (int m = 0; m <= 300; ++m) story.minutes.push_back({m * 0.1f, m * 20.0f, 5, 90});
        unfought.minutes = story.minutes;
        story.timeline = {Entry(RecordEntry::Event, 0, "Ignition"), Entry(RecordEntry::Action, 41, "Tanker 12: drop"),
                          Entry(RecordEntry::Action, 42, "Dozer 9: line 820 m"),
                          Entry(RecordEntry::Stop, 300, "Simulation Stopped")};
    }
    RunStory story;
    Baseline unfought;
    std::vector<int> asked;  // the minutes replay was asked for
};

QScatterSeries* Mark(QChart* chart, const QString& number) {
    for (QAbstractSeries* s : chart->series())
        if (auto* m = qobject_cast<QScatterSeries*>(s); m && m->pointLabelsFormat() == number) return m;
    return nullptr;
}

TEST_F(DebriefCharts, ChartsRunInElapsedHoursWithNumberedMarksThatNameTheirDayClockAndEvent) {
    DebriefWindow debrief(story, unfought, [&](int m) {
        asked.push_back(m);
        return m;
    });
    for (QChartView* view : {debrief.AreaChart(), debrief.CostChart()}) {
        QChart* chart = view->chart();
        auto* x = qobject_cast<QValueAxis*>(chart->axes(Qt::Horizontal).value(0));
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(x->titleText(), "elapsed hours");
        EXPECT_EQ(x->max(), 5);
        EXPECT_EQ(x->tickInterval(), 1);
        // Each entry numbered as in the timeline, at its hour; the two a minute apart share a mark.
        QScatterSeries* both = Mark(chart, "2-3");
        ASSERT_TRUE(both && Mark(chart, "1") && Mark(chart, "4")) << "marks";
        EXPECT_TRUE(both->pointLabelsVisible());
        EXPECT_DOUBLE_EQ(both->at(0).x(), 41 / 60.0);
        EXPECT_DOUBLE_EQ(Mark(chart, "4")->at(0).x(), 5);
        emit both->hovered(both->at(0), true);
        EXPECT_EQ(view->toolTip(), "2: day 1, 13:20 (0 hr 41) Tanker 12: drop\n3: day 1, 13:21 (0 hr 42) Dozer 9: line 820 m");
    }
    // A point of the curve: its day and clock, its figure and what happened in that minute.
    auto* area = qobject_cast<QLineSeries*>(debrief.AreaChart()->chart()->series().value(0));
    ASSERT_NE(area, nullptr);
    EXPECT_DOUBLE_EQ(area->at(40).x(), 41 / 60.0);
    emit area->hovered(area->at(40), true);
    EXPECT_EQ(debrief.AreaChart()->toolTip(), "day 1, 13:20 (0 hr 41): 4.1 ha\n2: Tanker 12: drop");
    auto* cost = qobject_cast<QLineSeries*>(debrief.CostChart()->chart()->series().value(0));
    emit cost->hovered(cost->at(99), true);
    EXPECT_EQ(debrief.CostChart()->toolTip(), "day 1, 14:19 (1 hr 40): $2000");
    // A click takes replay to the minute after the point's.
    emit area->clicked(area->at(40));
    EXPECT_EQ(asked, std::vector<int>{42});
}

}  // namespace
}  // namespace torvex::test
