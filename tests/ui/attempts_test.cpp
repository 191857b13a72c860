// The review's "planned" and "next time" in the window: an intent typed with an action reaches the
// record and the timeline; Try Again From Here retells the first attempt to the replay minute and
// hands the run over, recording a branch that the debrief compares with the first.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/actions.h"
#include "app/recorder.h"
#include "fire/engine_fixture.h"
#include "main_window_fixture.h"
#include "support/headless_run.h"
#include "ui/qt/debrief_attempts.h"
#include "ui/qt/debrief_window.h"

namespace torvex::test {
namespace {

class AttemptsTest : public MainWindowTest<QtUi> {
protected:
    void Pass() override {
        LoopPass();
        window.AfterPass();
    }

    void OpenBrushAndTimber() {
        const std::string path = WriteWithEnd(BrushAndTimber(), 930, "brush-and-timber.fgl");
        ui.presetFileAnswers.push_back(path);
        window.findChild<QAction*>("mnuOpen")->trigger();
        ASSERT_EQ(sim.run.LessonLoaded, kTrue);
    }

    std::vector<std::string> TimelineTexts() {
        std::vector<std::string> texts;
        for (const RecordEntry& e : window.Record().Entries()) texts.push_back(e.text);
        return texts;
    }
};

// Everything a told run must have as the first attempt had it: the grid, the clock, the panel's
// minutes, each resource's cost and state, the paint log.
void ExpectSameRun(const Sim& a, const Sim& b, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(GridChecksum(a.fire), GridChecksum(b.fire));
    EXPECT_EQ(a.run.SimTime, b.run.SimTime);
    EXPECT_EQ(a.fire.BurnedArea, b.fire.BurnedArea);
    EXPECT_EQ(a.yield.steps, b.yield.steps);
    ASSERT_EQ(a.clock.MinuteHistory.size(), b.clock.MinuteHistory.size());
    for (size_t m = 0; m < a.clock.MinuteHistory.size(); ++m) {
        const MinuteRecord &x = a.clock.MinuteHistory[m], &y = b.clock.MinuteHistory[m];
        EXPECT_EQ(std::tie(x.area, x.cost, x.windSpeed, x.windDirection), std::tie(y.area, y.cost, y.windSpeed, y.windDirection))
            << "minute " << m;
    }
    ASSERT_EQ(a.roster.ResourceCount, b.roster.ResourceCount);
    for (int i = 1; i <= a.roster.ResourceCount; ++i) {
        const Resource &x = a.roster.Roster[i], &y = b.roster.Roster[i];
        EXPECT_EQ(std::tie(x.Cost, x.Status, x.Activity, x.BusyUntil, x.LineBuilt),
                  std::tie(y.Cost, y.Status, y.Activity, y.BusyUntil, y.LineBuilt))
            << x.Name;
    }
    EXPECT_EQ(a.paint.count, b.paint.count);
}

bool Contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST_F(AttemptsTest, AnIntentTypedWithAnActionIsInTheRecordAndTheTimeline) {
    OpenBrushAndTimber();
    Click(Control::btnPlay);
    RunUntil([&] { return sim.run.OnSite != kFalse; }, "arrival");

    // Typed in the Resource frame, on two lines by a paste: kept as one.
    WithResourceList(Control::btnAT, {"cmdSelect"});
    ASSERT_TRUE(window.Intent()->isVisible());
    EXPECT_EQ(window.Intent()->text(), "");
    Drag({218, 392}, {250, 392});
    window.Intent()->setText("  hold the east flank\nbefore the wind shift ");
    Click(Control::cmdOK);
    ASSERT_EQ(Named("Tanker 12").Activity, "Reload");

    // Typed in the list for a call-up; a deployment accepted without one carries none.
    WithResourceList(Control::btnCrew, [&](QDialog& d, QTreeWidget& list) {
        ClickRow(list, 0);
        QTest::keyClicks(d.findChild<QLineEdit*>("txtListIntent"), "anchor at the road");
        QTest::mouseClick(ListButton(d, "cmdCallup"), Qt::LeftButton);
        QTest::mouseClick(ListButton(d, "cmdCancel"), Qt::LeftButton);
    });
    WithResourceList(Control::btnHel, {"cmdSelect"});
    EXPECT_EQ(window.Intent()->text(), "") << "the last deployment's intent is not offered again";
    QTest::mouseClick(window.Map(), Qt::LeftButton, {}, QPoint(214, 402));
    Click(Control::cmdOK);

    const nlohmann::ordered_json file = window.Record().Json();
    std::vector<std::pair<std::string, std::string>> intents;
    for (const auto& e : file["actions"])
        if (e.contains("do")) intents.emplace_back(e["do"], e.value("intent", std::string("-")));
    EXPECT_EQ(intents, (std::vector<std::pair<std::string, std::string>>{
                           {"tanker", "hold the east flank before the wind shift"},
                           {"callup", "anchor at the road"},
                           {"helicopter", "-"}}));
    const std::vector<std::string> texts = TimelineTexts();
    const auto tanker = std::find_if(texts.begin(), texts.end(), [](const std::string& t) {
        return t.rfind("Tanker 12: drop line", 0) == 0;
    });
    ASSERT_NE(tanker, texts.end());
    EXPECT_TRUE(tanker->ends_with(" m \u2014 hold the east flank before the wind shift")) << *tanker;
    EXPECT_TRUE(Contains(texts, "Helicopter 7H: drop"));

    // The saved record reads back with its intents; the debrief's timeline shows them.
    std::string error;
    ActionScript read;
    ASSERT_TRUE(ParseActions(file.dump(), read, &error)) << error;
    EXPECT_EQ(read.actions[0].intent, "hold the east flank before the wind shift");
    Click(Control::btnStop);
    Pass();
    ASSERT_TRUE(window.DebriefAvailable());
    window.OpenDebrief();
    ASSERT_NE(window.Debrief(), nullptr);
    QTableWidget* timeline = window.Debrief()->Timeline();
    bool shown = false;
    for (int row = 0; row < timeline->rowCount(); ++row)
        for (int col = 0; col < timeline->columnCount(); ++col)
            if (timeline->item(row, col) && timeline->item(row, col)->text().contains("anchor at the road")) shown = true;
    EXPECT_TRUE(shown);
}

TEST_F(AttemptsTest, TryAgainFromAMinuteTellsTheFirstAttemptExactlyThenRecordsABranch) {
    OpenBrushAndTimber();
    const std::string lessonPath = sim.lesson.LessonPath;
    Click(Control::btnPlay);
    RunUntil([&] { return sim.run.OnSite != kFalse; }, "arrival");
    WithResourceList(Control::btnAT, {"cmdSelect"});
    Drag({218, 392}, {250, 392});
    window.Intent()->setText("cut the head");
    Click(Control::cmdOK);
    WithResourceList(Control::btnCrew, {"cmdCallup", "cmdCancel"});
    const int32_t tryFrom = Round32(sim.run.SimTime) + 25;
    RunUntil([&] { return Round32(sim.run.SimTime) >= tryFrom + 10; }, "ten minutes past the minute to try from");
    WithResourceList(Control::btnHel, {"cmdSelect"});
    QTest::mouseClick(window.Map(), Qt::LeftButton, {}, QPoint(214, 402));
    Click(Control::cmdOK);
    for (int n = 0; n < 200000 && sim.run.RunState == "RUN"; ++n) Pass();
    ASSERT_EQ(sim.run.RunState, "STOP");
    const nlohmann::ordered_json first = window.Record().Json();
    const float firstHectares = sim.fire.BurnedArea;
    const uint64_t firstGrid = GridChecksum(sim.fire);

    // The first attempt told without a window to the same minute, as torvex-run --minutes tells it.
    HeadlessRun told(TORVEX_PROGRAM_DIR);
    std::string error;
    ASSERT_TRUE(told.Load(lessonPath, &error)) << error;
    ASSERT_TRUE(ParseActions(first.dump(), told.script, &error)) << error;
    told.ui.onEvents = [&] { ApplyActionsAtPoint(told.sim, told.script, told.warn, "test"); };
    RunHeadless(told.sim, told.ui, tryFrom, {}, {}, {}, MinuteLimit::Shown);
    EXPECT_EQ(told.warn.str(), "");
    EXPECT_EQ(told.sim.clock.ShownElapsed, tryFrom);

    // In replay at that minute the button is offered; the told part runs without a trainee's input.
    Click(Control::cmdReplay);
    Pass();
    window.ReplayTo(tryFrom);
    Pass();
    ASSERT_TRUE(window.TryAgainButton()->isVisible());
    QTest::mouseClick(window.TryAgainButton(), Qt::LeftButton);
    ASSERT_TRUE(window.TellingAgain());
    EXPECT_FALSE(window.centralWidget()->isEnabled());
    for (int n = 0; n < 200000 && window.TellingAgain(); ++n) Pass();
    ASSERT_FALSE(window.TellingAgain());
    EXPECT_TRUE(window.centralWidget()->isEnabled());
    EXPECT_EQ(sim.run.RunState, "PAUSE");
    EXPECT_EQ(Msg(), QString("Your attempt from %1 is paused: press Pause to go on")
                         .arg(QString::fromStdString(ElapsedText(tryFrom))));
    ExpectSameRun(sim, told.sim, "handed over at the minute");
    // The panel the trainee goes on from shows the minute the message names.
    EXPECT_EQ(sim.clock.ShownElapsed, tryFrom);
    EXPECT_EQ(sim.unpaced, true);  // as the fixture runs it: the telling gives back what it found

    // The trainee goes on: Pause again, a dozer-free crew line this time in place of the helicopter.
    Click(Control::btnPause);
    EXPECT_EQ(sim.run.RunState, "RUN");
    const int16_t free = Named("Crew 5 - Granite").BusyUntil;
    RunUntil([&] { return Round32(sim.run.SimTime) >= free; }, "the crew's call-up time");
    WithResourceList(Control::btnCrew, {"cmdSelect"});
    Drag({200, 376}, {208, 376});
    Click(Control::cmdOK);
    for (int n = 0; n < 200000 && sim.run.RunState == "RUN"; ++n) Pass();
    ASSERT_EQ(sim.run.RunState, "STOP");

    // The record is a branch of the first: what was told, with its points and intents, then what was done live.
    const nlohmann::ordered_json branch = window.Record().Json();
    ASSERT_TRUE(branch.contains("branch"));
    EXPECT_EQ(branch["branch"]["from_minute"], tryFrom);
    EXPECT_EQ(branch["branch"]["of"], window.EarlierAttempts().at(0).digest);
    EXPECT_EQ(window.EarlierAttempts().at(0).record, first);
    std::vector<std::string> dos;
    for (const auto& e : branch["actions"])
        if (e.contains("do")) dos.push_back(e["do"]);
    EXPECT_EQ(dos, (std::vector<std::string>{"tanker", "callup", "crew"}));
    for (const auto& e : branch["actions"])
        if (e.value("do", "") == "tanker") {
            EXPECT_EQ(e.value("intent", ""), "cut the head") << e.dump();
        }

    // Told again from its own record, the branch is the run the window had.
    HeadlessRun again(TORVEX_PROGRAM_DIR);
    ASSERT_TRUE(again.Load(lessonPath, &error)) << error;
    ASSERT_TRUE(ParseActions(branch.dump(), again.script, &error)) << error;
    again.ui.onEvents = [&] { ApplyActionsAtPoint(again.sim, again.script, again.warn, "test"); };
    RunHeadless(again.sim, again.ui, 0);
    EXPECT_EQ(again.warn.str(), "");
    EXPECT_EQ(GridChecksum(again.sim.fire), GridChecksum(sim.fire));
    EXPECT_NE(GridChecksum(sim.fire), firstGrid);  // a line in place of a drop

    // The debrief compares the two attempts.
    window.OpenDebrief();
    ASSERT_NE(window.Debrief(), nullptr);
    auto* page = window.Debrief()->findChild<DebriefAttempts*>();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->Table()->rowCount(), 2);
    EXPECT_EQ(page->Table()->item(0, 0)->text(), "First attempt");
    EXPECT_EQ(page->Table()->item(1, 1)->text(), QString::fromStdString(ElapsedText(tryFrom)));
    EXPECT_TRUE(page->Difference()->text().contains("first attempt Helicopter 7H: drop; attempt 2 Crew 5 - Granite: line"))
        << page->Difference()->text().toStdString();
    const RunStory& story = window.Debrief()->Story();
    ASSERT_EQ(story.attempts.size(), 2u);
    EXPECT_EQ(story.attempts[0].headline.hectares, firstHectares);
    EXPECT_TRUE(story.attempts[1].scored);

    // The saved review compares them too, and the first attempt's record is kept beside the branch's.
    ASSERT_TRUE(window.SaveDebrief(tmp.File("review.html"), &error, "", "")) << error;
    std::ifstream saved(tmp.File("review.html"));
    const std::string html((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_NE(html.find("<h2>Next time: the attempts compared</h2>"), std::string::npos);
    EXPECT_NE(html.find("cut the head"), std::string::npos);
    if (const char* keep = getenv("TORVEX_KEEP_REPORT")) std::filesystem::copy_file(tmp.File("review.html"), keep);
    ActionScript kept;
    ASSERT_TRUE(ReadActions(tmp.File("review.attempt-1.actions.json"), kept, &error)) << error;
    EXPECT_EQ(kept.actions.size(), 3u);  // the tanker, the call-up and the helicopter
}

}  // namespace
}  // namespace torvex::test
