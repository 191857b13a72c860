// The debrief's Why page: a window run of the grass fire with one dozer line; opening the debrief
// weighs the line on worker threads while the window goes on, then shows the bar chart, the map and
// the timeline's "Saved" column.
#include <QAction>
#include <QChart>
#include <QChartView>
#include <QTabWidget>
#include <QTableWidget>

#include "review/story.h"
#include "main_window_fixture.h"
#include "review/why_html.h"
#include "ui/qt/debrief_why.h"

namespace torvex::test {
namespace {

class DebriefWhyTest : public MainWindowTest<QtUi> {
protected:
    // The recorder is told after each pass, as the program's loop tells it.
    void Pass() override {
        LoopPass();
        window.AfterPass();
    }
};

DebriefWhy* WhyPage(DebriefWindow& debrief) {
    QTabWidget* pages = debrief.Pages();
    for (int i = 0; i < pages->count(); ++i)
        if (pages->tabText(i) == "Why") return pages->widget(i)->findChild<DebriefWhy*>();
    return nullptr;
}

TEST_F(DebriefWhyTest, ThePageWeighsEachActionWithoutHoldingTheWindowAndTheTimelineGetsASavedColumn) {
    ui.presetFileAnswers.push_back(std::string(TORVEX_PROGRAM_DIR) + "/lessons/01-grass-fire.fgl");
    window.findChild<QAction*>("mnuOpen")->trigger();
    ASSERT_EQ(sim.run.LessonLoaded, kTrue);
    Click(Control::btnPlay);
    RunUntil([&] { return sim.run.OnSite != kFalse; }, "arrival");
    // The sample plan's dozer line, across the head of the fire.
    WithResourceList(Control::btnBull, {"cmdSelect"});
    Drag({400, 306}, {400, 0});
    Click(Control::cmdOK);
    ASSERT_EQ(Named("Dozer 41").Activity, "Deployed");
    for (int n = 0; n < 400000 && sim.run.RunState == "RUN"; ++n) Pass();
    ASSERT_EQ(sim.run.RunState, "STOP");

    window.findChild<QPushButton*>("cmdDebrief")->click();
    DebriefWindow* debrief = window.Debrief();
    ASSERT_NE(debrief, nullptr);
    DebriefWhy* why = WhyPage(*debrief);
    ASSERT_NE(why, nullptr) << "no Why page";
    // Opening returned at once: the runs go on behind the window.
    EXPECT_FALSE(why->Done());
    EXPECT_TRUE(why->Status()->text().contains("Working"));
    EXPECT_EQ(debrief->Timeline()->columnCount(), 3);
    QTRY_VERIFY_WITH_TIMEOUT(why->Done(), 60000);

    ASSERT_EQ(why->Effects().size(), 1u) << why->Status()->text().toStdString();
    const ActionEffect& line = why->Effects()[0];
    EXPECT_GT(line.hectaresSaved, 0);
    EXPECT_EQ(line.refused, 0);
    // The chart: one bar, the line's hectares.
    QChart* chart = why->Chart()->chart();
    ASSERT_EQ(chart->series().size(), 1);
    EXPECT_FALSE(why->Map()->pixmap().isNull());
    EXPECT_EQ(why->Table()->item(0, 2)->text().toStdString(), "+" + HectaresText(line.hectaresSaved) + " ha");
    // Alone, as the report and torvex-run give it.
    EXPECT_EQ(why->Table()->horizontalHeaderItem(4)->text(), "Alone");
    EXPECT_EQ(why->Table()->item(0, 4)->text().toStdString(), AloneText(line));

    // The timeline's column, on the line's row, and the story the review is saved from.
    QTableWidget* timeline = debrief->Timeline();
    ASSERT_EQ(timeline->columnCount(), 4);
    EXPECT_EQ(timeline->horizontalHeaderItem(3)->text(), "Saved");
    ASSERT_NE(timeline->item(static_cast<int>(line.entry), 3), nullptr);
    EXPECT_TRUE(timeline->item(static_cast<int>(line.entry), 3)->text().startsWith("+"));
    EXPECT_EQ(debrief->Story().effects.size(), 1u);

    // Closed while it weighs, a debrief stops its runs and goes.
    window.findChild<QPushButton*>("cmdDebrief")->click();
    ASSERT_NE(window.Debrief(), nullptr);
    window.Debrief()->close();
    QTRY_COMPARE_WITH_TIMEOUT(window.Debrief(), static_cast<DebriefWindow*>(nullptr), 10000);
}

}  // namespace
}  // namespace torvex::test
