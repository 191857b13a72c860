// Record and replay: a trainee's run in the real window, recorded, then retold without a window,
// must give the same fire cell for cell and the same panel minute for minute.
#include <gtest/gtest.h>

#include <QAction>
#include <QDate>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QTableWidget>
#include <QTabWidget>
#include <QScreen>
#include <QChartView>
#include <QChart>
#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>

#include "app/actions.h"
#include "app/headless.h"
#include "app/recorder.h"
#include "file_dialogs.h"
#include "fire/engine_fixture.h"
#include "main_window_fixture.h"
#include "support/headless_run.h"
#include "support/lesson_builder.h"
#include "ui/qt/debrief_window.h"

namespace torvex::test {
namespace {

namespace fs = std::filesystem;

// The Qt window system, with a way to act as the trainee at a chosen place of the loop: in the
// pacing wait or in the middle of a fire step, where the real loop lets handlers run.
class HookedUi : public QtUi {
public:
    void ProcessEvents() override {
        QtUi::ProcessEvents();
        if (hook && sim && sim->yield.place == place) {
            auto h = std::move(hook);
            hook = nullptr;
            h();
        }
    }
    const Sim* sim = nullptr;
    RunPlace place = RunPlace::BetweenPasses;
    std::function<void()> hook;
};

class RecordReplayTest : public MainWindowTest<HookedUi> {
protected:
    void SetUp() override {
        ui.sim = &sim;
        MainWindowTest::SetUp();
    }

    // The brush-and-timber lesson with a dozer added and an end at 15:30.
    std::string WriteLesson() {
        LessonFile lesson = BrushAndTimber();
        const ResourceClass dozer = ClassBuilder().Name("Dozer (D7)").Ground("Equipment", 60, "chains/hr");
        lesson.Classes.push_back(dozer);
        lesson.Resources.push_back(ResourceBuilder().Name("Dozer 9").Of(dozer).HourlyCost(300));
        return WriteWithEnd(lesson, 930, "granite-ridge-dozer.fgl");
    }

    // The recorder is told after each pass; the panel of each newly shown minute is kept as the
    // headless runner keeps it.
    void Pass() override {
        const float t = sim.run.SimTime;
        const bool running = LoopPass();
        window.AfterPass();
        if (!running) return;
        const int32_t minute = Round32(t);
        if (!lines.empty() && lines.back().minute == minute) return;
        MinuteLine l;
        l.minute = minute;
        l.day = Text(Control::lblDay).toStdString();
        l.time = Text(Control::lblTime).toStdString();
        l.elapsed = Text(Control::lblElapse).toStdString();
        l.hectares = Text(Control::lblAcres).toStdString();
        l.cost = Text(Control::lblCost).toStdString();
        l.windKph = Text(Control::lblWS).toStdString();
        l.windDirection = Text(Control::lblWD).toStdString();
        lines.push_back(l);
    }

    // Presses Accept at the given place of the next pass.
    void AcceptDuring(RunPlace place) {
        ui.place = place;
        ui.hook = [this] { Click(Control::cmdOK); };
        // The first yield of the next step delivers events whatever the time slice says.
        if (place == RunPlace::FireStep) StopAtYield(sim, sim.yield.steps + 1, 1);
        Pass();
        EXPECT_FALSE(ui.hook) << "the place never came";
    }

    // The record retold without a window is the window's run: the same map, the same panel every minute.
    void ExpectRetoldExactly(const std::string& lessonPath, const nlohmann::ordered_json& file) {
        HeadlessRun retold(TORVEX_PROGRAM_DIR);
        Sim& replay = retold.sim;
        std::string error;
        ASSERT_TRUE(retold.Load(lessonPath, &error)) << error;
        ASSERT_TRUE(ParseActions(file.dump(), retold.script, &error)) << error;
        ASSERT_TRUE(CheckActions(replay, retold.script, &error)) << error;
        retold.ui.onEvents = [&] { ApplyActionsAtPoint(replay, retold.script, retold.warn, "test"); };
        HeadlessResult r = RunHeadless(replay, retold.ui, 0);
        EXPECT_EQ(retold.warn.str(), "");
        EXPECT_TRUE(AllPointsReached(replay, retold.script, &error)) << error;
        EXPECT_EQ(r.stop, "end of simulation");

        EXPECT_EQ(GridChecksum(replay.fire), GridChecksum(sim.fire));
        EXPECT_EQ(replay.fire.BurnedArea, sim.fire.BurnedArea);
        ASSERT_EQ(r.minutes.size(), lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            const MinuteLine &a = lines[i], &b = r.minutes[i];
            EXPECT_EQ(std::tie(a.minute, a.day, a.time, a.elapsed, a.hectares, a.cost, a.windKph, a.windDirection),
                      std::tie(b.minute, b.day, b.time, b.elapsed, b.hectares, b.cost, b.windKph, b.windDirection))
                << "minute line " << i;
        }
    }

    std::vector<MinuteLine> lines;
};

TEST_F(RecordReplayTest, AWindowRunRetoldHeadlessIsTheSameRun) {
    const std::string lessonPath = WriteLesson();
    ui.presetFileAnswers.push_back(lessonPath);
    window.findChild<QAction*>("mnuOpen")->trigger();
    ASSERT_EQ(sim.run.LessonLoaded, kTrue);
    Click(Control::btnPlay);
    ASSERT_TRUE(window.Record().Running());
    RunUntil([&] { return sim.run.OnSite != kFalse; }, "arrival");

    // An air tanker line, accepted between passes.
    WithResourceList(Control::btnAT, {"cmdSelect"});
    Drag({218, 392}, {250, 392});
    Click(Control::cmdOK);
    EXPECT_EQ(Named("Tanker 12").Activity, "Reload");

    // A helicopter drop, accepted in the middle of a fire step.
    WithResourceList(Control::btnHel, {"cmdSelect"});
    QTest::mouseClick(window.Map(), Qt::LeftButton, {}, QPoint(214, 402));
    AcceptDuring(RunPlace::FireStep);
    EXPECT_EQ(Named("Helicopter 7H").Activity, "Reload");

    // A dozer line of two segments with burn-out on the fire's side, accepted in the pacing wait.
    RunUntil([&] { return Round32(sim.run.SimTime) >= 19; }, "minute 19");
    WithResourceList(Control::btnBull, {"cmdSelect"});
    Drag({232, 424}, {232, 404});
    Drag({232, 404}, {236, 384});
    Click(Control::chkBurn);
    Click(Control::optBurnLeft);
    AcceptDuring(RunPlace::Pacing);
    EXPECT_EQ(Named("Dozer 9").Activity, "Deployed");
    EXPECT_EQ(Named("Dozer 9").BurnLeft, kTrue);

    // The crew is called up, then deployed once it is free.
    WithResourceList(Control::btnCrew, {"cmdCallup", "cmdCancel"});
    const int16_t free = Named("Crew 5 - Granite").BusyUntil;
    RunUntil([&] { return Round32(sim.run.SimTime) >= free; }, "the crew's call-up time");
    WithResourceList(Control::btnCrew, {"cmdSelect"});
    Drag({200, 376}, {208, 376});
    Drag({208, 376}, {208, 368});
    Click(Control::cmdOK);
    EXPECT_EQ(Named("Crew 5 - Granite").Activity, "Deployed");

    for (int n = 0; n < 200000 && sim.run.RunState == "RUN"; ++n) Pass();
    ASSERT_EQ(sim.run.RunState, "STOP");
    EXPECT_FALSE(window.Record().Running());

    // The record: five actions with their exact points, the events as notes.
    const nlohmann::ordered_json file = window.Record().Json();
    if (getenv("TORVEX_SHOW_RECORD")) std::cout << file.dump(1) << "\n";
    EXPECT_EQ(file["version"], kPointVersion);
    const nlohmann::ordered_json& record = file["actions"];
    std::vector<std::string> dos;
    for (const auto& e : record)
        if (e.contains("do")) dos.push_back(e["do"]);
    EXPECT_EQ(dos, (std::vector<std::string>{"tanker", "helicopter", "equipment", "callup", "crew"}));
    int inStep = 0, pacing = 0;
    for (const auto& e : record) {
        if (!e.contains("do")) continue;
        ASSERT_TRUE(e.contains("point")) << e.dump();
        inStep += e["point"].contains("yield");
        pacing += e["point"].value("pacing", false);
    }
    EXPECT_EQ(inStep, 1);
    EXPECT_EQ(pacing, 1);
    std::vector<std::string> texts;
    for (const RecordEntry& e : window.Record().Entries()) texts.push_back(e.text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Arrive On Site"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Simulation Terminated"), texts.end());

    // ---- retold without a window ----
    ExpectRetoldExactly(lessonPath, file);
    // Without the record the run differs: the test would see a plan that did nothing.
    EXPECT_NE(lines.back().cost, "$0");

    // ---- the debrief of the window's run ----
    ASSERT_TRUE(window.DebriefAvailable());
    EXPECT_TRUE(window.findChild<QPushButton*>("cmdDebrief")->isVisible());
    window.findChild<QPushButton*>("cmdDebrief")->click();
    DebriefWindow* debrief = window.Debrief();
    ASSERT_NE(debrief, nullptr);
    EXPECT_EQ(debrief->windowTitle(), "Debrief");
    const QString headline = debrief->Headline()->text();
    for (const char* part : {"Hectares burned", "Total cost", "Simulation Terminated", "Dozer 9", "Crew 5 - Granite",
                             "Tanker 12: 1 drop", "Helicopter 7H: 1 drop"})
        EXPECT_TRUE(headline.contains(part)) << part << " in " << headline.toStdString();
    EXPECT_TRUE(debrief->Score()->text().contains("Hectares saved"));
    // This run, the unfought fire and the numbered marks of the timeline's entries (close ones share one).
    const int entries = static_cast<int>(window.Record().Entries().size());
    const int marks = static_cast<int>(debrief->AreaChart()->chart()->series().size()) - 2;
    EXPECT_GE(marks, 1);
    EXPECT_LE(marks, entries);
    EXPECT_EQ(debrief->CostChart()->chart()->series().size(), 1 + marks);
    QTableWidget* timeline = debrief->Timeline();
    ASSERT_EQ(timeline->rowCount(), static_cast<int>(window.Record().Entries().size()));
    int crewRow = -1;
    for (int row = 0; row < timeline->rowCount(); ++row)
        if (timeline->item(row, 2)->text().startsWith("Crew 5 - Granite: line")) crewRow = row;
    ASSERT_GE(crewRow, 0);
    // A click on the row takes the replay to the minute after it, the first that shows what was done,
    // and the debrief says which minute that is.
    QTest::mouseClick(timeline->viewport(), Qt::LeftButton, {}, timeline->visualItemRect(timeline->item(crewRow, 0)).center());
    const int32_t crewMinute = window.Record().Entries()[crewRow].minute;
    EXPECT_EQ(sim.paint.ReplayMinute, crewMinute + 1);
    EXPECT_EQ(Msg(), "Replay Mode");
    const QString after = QString::fromStdString(ClockText(sim.run.StartTime, crewMinute + 1));
    EXPECT_EQ(Text(Control::lblTime), after);
    EXPECT_EQ(debrief->ReplayStatus()->text(), "Replay shows " + after + ", the minute after " +
                                                   timeline->item(crewRow, 0)->text() + " " +
                                                   timeline->item(crewRow, 2)->text() + ".");

    // Saved only when asked, through File > Save Debrief and Qt's dialog with a name typed without
    // its extension: the page and the record beside it, and nothing under the trainee's home folder.
    // The name and the date are asked first (today's date offered), shown on the debrief and the page.
    ScopedHome home(fs::path(tmp.path()) / "home");
    {
        CourseRecordAnswer course("Ana Ruiz", "");
        FileDialogAnswers answers({tmp.File("review")});
        auto* save = window.findChild<QAction*>("mnuSaveDebrief");
        ASSERT_NE(save, nullptr);
        save->trigger();
        answers.Stop();
        EXPECT_EQ(answers.dialogs, 1);
        EXPECT_EQ(course.asked, 1);
        EXPECT_EQ(course.offered.second, QDate::currentDate().toString(Qt::ISODate).toStdString());
    }
    EXPECT_TRUE(fs::exists(tmp.File("review.html")));
    EXPECT_TRUE(debrief->CourseRecord()->text().contains("Ana Ruiz"));
    EXPECT_TRUE(debrief->CourseRecord()->text().contains(QDate::currentDate().toString(Qt::ISODate)));
    // The debrief's own Save... button does the same, from the documents folder, offering what was given.
    fs::create_directories(fs::path(tmp.path()) / "home" / "Documents");
    {
        CourseRecordAnswer course("", "");
        FileDialogAnswers answers({tmp.File("again")});
        debrief->SaveButton()->click();
        answers.Stop();
        EXPECT_EQ(course.offered, (std::pair<std::string, std::string>{"Ana Ruiz", QDate::currentDate().toString(Qt::ISODate).toStdString()}));
        EXPECT_EQ(answers.folders, std::vector<std::string>{(fs::path(tmp.path()) / "home" / "Documents").string()});
    }
    EXPECT_TRUE(fs::exists(tmp.File("again.html")));
    std::string saveError;
    ActionScript saved;
    ASSERT_TRUE(ReadActions(tmp.File("review.actions.json"), saved, &saveError)) << saveError;
    EXPECT_EQ(saved.actions.size(), 5u);
    EXPECT_EQ(home.Written(), std::vector<std::string>{(fs::path(tmp.path()) / "home" / "Documents").string()});
}

// Every action the window carries out is in the record, also when the same resource does it again: a
// second drop of an aircraft that has reloaded, a second line of a crew, a dozer deployed anew after
// an abort, two releases. The record retells the window's run exactly.
TEST_F(RecordReplayTest, EveryActionDoneTwiceIsInTheRecordAndRetoldExactly) {
    const std::string lessonPath = WriteLesson();
    ui.presetFileAnswers.push_back(lessonPath);
    window.findChild<QAction*>("mnuOpen")->trigger();
    ASSERT_EQ(sim.run.LessonLoaded, kTrue);
    Click(Control::btnPlay);
    RunUntil([&] { return sim.run.OnSite != kFalse; }, "arrival");

    auto tankerDrop = [&](int y) {
        WithResourceList(Control::btnAT, {"cmdSelect"});
        Drag({218, y}, {250, y});
        Click(Control::cmdOK);
    };
    auto helicopterDrop = [&](int x) {
        WithResourceList(Control::btnHel, {"cmdSelect"});
        QTest::mouseClick(window.Map(), Qt::LeftButton, {}, QPoint(x, 402));
        Click(Control::cmdOK);
    };
    auto dozerLine = [&](int x) {
        WithResourceList(Control::btnBull, {"cmdSelect"});
        Drag({x, 424}, {x, 380});
        Click(Control::cmdOK);
        EXPECT_EQ(Named("Dozer 9").Activity, "Deployed");
    };
    auto crewLine = [&](int y) {
        WithResourceList(Control::btnCrew, {"cmdSelect"});
        Drag({200, y}, {206, y});
        Click(Control::cmdOK);
        EXPECT_EQ(Named("Crew 5 - Granite").Activity, "Deployed");
    };

    tankerDrop(392);
    helicopterDrop(214);
    dozerLine(232);
    WithResourceList(Control::btnBull, {"cmdAbort", "cmdCancel"});
    dozerLine(236);
    WithResourceList(Control::btnCrew, {"cmdCallup", "cmdCancel"});
    const int16_t free = Named("Crew 5 - Granite").BusyUntil;
    RunUntil([&] { return Round32(sim.run.SimTime) >= free; }, "the crew's call-up time");
    crewLine(376);
    RunUntil([&] { return Named("Crew 5 - Granite").Activity == "Available"; }, "the crew's first line built");
    crewLine(368);
    // Reloaded, each aircraft drops again.
    const int16_t reloaded = std::max(Named("Tanker 12").BusyUntil, Named("Helicopter 7H").BusyUntil);
    RunUntil([&] { return Round32(sim.run.SimTime) >= reloaded; }, "both aircraft reloaded");
    const float costBefore = Named("Tanker 12").Cost;
    tankerDrop(400);
    EXPECT_EQ(Named("Tanker 12").Cost, costBefore + Named("Tanker 12").DropCost);
    helicopterDrop(222);
    WithResourceList(Control::btnAT, {"cmdRelease", "cmdCancel"});
    WithResourceList(Control::btnHel, {"cmdRelease", "cmdCancel"});

    for (int n = 0; n < 200000 && sim.run.RunState == "RUN"; ++n) Pass();
    ASSERT_EQ(sim.run.RunState, "STOP");

    const nlohmann::ordered_json file = window.Record().Json();
    std::vector<std::string> dos;
    for (const auto& e : file["actions"])
        if (e.contains("do")) dos.push_back(e["do"].get<std::string>() + " " + e.value("resource", ""));
    EXPECT_EQ(dos, (std::vector<std::string>{
                       "tanker Tanker 12", "helicopter Helicopter 7H", "equipment Dozer 9", "abort Dozer 9",
                       "equipment Dozer 9", "callup Crew 5 - Granite", "crew Crew 5 - Granite",
                       "crew Crew 5 - Granite", "tanker Tanker 12", "helicopter Helicopter 7H",
                       "release Tanker 12", "release Helicopter 7H"}));
    ExpectRetoldExactly(lessonPath, file);

    window.findChild<QPushButton*>("cmdDebrief")->click();
    ASSERT_NE(window.Debrief(), nullptr);
    const QString headline = window.Debrief()->Headline()->text();
    for (const char* part : {"Tanker 12: 2 drops", "Helicopter 7H: 2 drops"})
        EXPECT_TRUE(headline.contains(part)) << part << " in " << headline.toStdString();
}

// Actions taken while paused (a call-up, a drop, a line, its abort and a new line, a release) are in
// the record, each dated by the minute the panel shows, not the minute the clock has moved on to
// unseen; the record retells the window's run exactly.
TEST_F(RecordReplayTest, ActionsWhilePausedAreRecordedAtThePanelsMinuteAndRetoldExactly) {
    const std::string lessonPath = WriteLesson();
    ui.presetFileAnswers.push_back(lessonPath);
    window.findChild<QAction*>("mnuOpen")->trigger();
    ASSERT_EQ(sim.run.LessonLoaded, kTrue);
    Click(Control::btnPlay);
    RunUntil([&] { return sim.run.OnSite != kFalse; }, "arrival");
    // Paused after a step that moved the clock on past the panel's minute.
    RunUntil([&] { return Round32(sim.run.SimTime) != sim.clock.ShownElapsed; }, "a pass that ends a minute unseen");
    Click(Control::btnPause);
    ASSERT_EQ(sim.run.RunState, "PAUSE");
    const int32_t panel = sim.clock.ShownElapsed;

    const std::function<void()> actions[] = {
        [&] { WithResourceList(Control::btnCrew, {"cmdCallup", "cmdCancel"}); },
        [&] {
            WithResourceList(Control::btnAT, {"cmdSelect"});
            Drag({218, 392}, {250, 392});
            Click(Control::cmdOK);
        },
        [&] {
            WithResourceList(Control::btnBull, {"cmdSelect"});
            Drag({232, 424}, {232, 380});
            Click(Control::cmdOK);
        },
        [&] { WithResourceList(Control::btnBull, {"cmdAbort", "cmdCancel"}); },
        [&] {
            WithResourceList(Control::btnBull, {"cmdSelect"});
            Drag({236, 424}, {236, 380});
            Click(Control::cmdOK);
        },
        [&] { WithResourceList(Control::btnHel, {"cmdRelease", "cmdCancel"}); },
    };
    for (const auto& act : actions) act();
    EXPECT_EQ(sim.run.RunState, "PAUSE");
    Click(Control::btnPause);
    for (int n = 0; n < 200000 && sim.run.RunState == "RUN"; ++n) Pass();
    ASSERT_EQ(sim.run.RunState, "STOP");

    const nlohmann::ordered_json file = window.Record().Json();
    std::vector<std::string> dos;
    for (const auto& e : file["actions"])
        if (e.contains("do")) {
            dos.push_back(e["do"].get<std::string>() + " " + e.value("resource", ""));
            EXPECT_EQ(e["minute"], panel) << e.dump();
        }
    EXPECT_EQ(dos, (std::vector<std::string>{"callup Crew 5 - Granite", "tanker Tanker 12", "equipment Dozer 9",
                                             "abort Dozer 9", "equipment Dozer 9", "release Helicopter 7H"}));
    for (const RecordEntry& e : window.Record().Entries())
        if (e.kind == RecordEntry::Action) {
            EXPECT_EQ(e.minute, panel) << e.text;
        }
    ExpectRetoldExactly(lessonPath, file);
}

// An instructor's injects reach the trainee's window as a seat queues them: the trainee's debrief lists
// them with their time, the record carries them, and the record retold without a window is the same run.
TEST_F(RecordReplayTest, InjectsAreInTheDebriefAndTheRecordRetellsThem) {
    const std::string lessonPath = WriteLesson();
    ui.presetFileAnswers.push_back(lessonPath);
    window.findChild<QAction*>("mnuOpen")->trigger();
    ASSERT_EQ(sim.run.LessonLoaded, kTrue);
    Click(Control::btnPlay);
    window.Record().SetTrainee("Ana Ruiz");
    const std::pair<int32_t, const char*> planned[] = {
        {5, R"({"kind":"spot","x":130,"y":190})"},
        {10, R"({"kind":"wind","speed":25,"direction":200})"},
        {16, R"({"kind":"message","text":"Radio: Tanker 12 reports a hydraulic warning"})"},
        {20, R"({"kind":"delay","resource":"Crew 5 - Granite","minutes":15})"},
        {25, R"({"kind":"failure","resource":"Tanker 12","minutes":20})"},
        {70, R"({"kind":"end"})"},
    };
    for (const auto& [minute, text] : planned) {
        const int32_t at = minute;
        RunUntil([&] { return Round32(sim.run.SimTime) >= at; }, "an inject's minute");
        Inject in;
        std::string error;
        ASSERT_TRUE(ParseInject(nlohmann::json::parse(text), in, &error)) << error;
        ASSERT_TRUE(CheckInject(sim, in, &error)) << error;
        QueueInject(sim, in);
    }
    for (int n = 0; n < 200000 && sim.run.RunState == "RUN"; ++n) Pass();
    ASSERT_EQ(sim.run.RunState, "STOP");
    EXPECT_EQ(Msg(), "Simulation Terminated");
    EXPECT_EQ(ui.messageBoxes, std::vector<std::string>{"Radio: Tanker 12 reports a hydraulic warning"});

    window.findChild<QPushButton*>("cmdDebrief")->click();
    DebriefWindow* debrief = window.Debrief();
    ASSERT_NE(debrief, nullptr);
    // A window of its own that fits the screen, with room for more pages after the first.
    EXPECT_TRUE(debrief->isWindow());
    EXPECT_EQ(debrief->parentWidget(), nullptr);
    EXPECT_TRUE(debrief->screen()->availableGeometry().contains(debrief->geometry()))
        << debrief->geometry().width() << "x" << debrief->geometry().height();
    // The first page, then the others (what each action did, how sure it is); more can hang on.
    EXPECT_EQ(debrief->Pages()->tabText(0), "What happened");
    const int pages = debrief->Pages()->count();
    ASSERT_GE(pages, 1);
    QStringList titles;
    for (int i = 0; i < pages; ++i) titles << debrief->Pages()->tabText(i);
    EXPECT_TRUE(titles.contains("How sure?")) << titles.join(", ").toStdString();
    EXPECT_TRUE(titles.contains("Why")) << titles.join(", ").toStdString();
    debrief->AddPage(new QLabel("another page"), "Another");
    EXPECT_EQ(debrief->Pages()->count(), pages + 1);
    EXPECT_EQ(debrief->Pages()->tabText(pages), "Another");
    QTableWidget* timeline = debrief->Timeline();
    std::vector<std::string> rows;
    for (int row = 0; row < timeline->rowCount(); ++row)
        rows.push_back(timeline->item(row, 0)->text().toStdString() + " " + timeline->item(row, 2)->text().toStdString());
    for (const char* row : {"14:05 Inject: spot fire at cell 130, 190", "14:10 Inject: wind 25 mi/h from 200\u00b0",
                            "14:16 Inject: message \"Radio: Tanker 12 reports a hydraulic warning\"",
                            "14:20 Inject: Crew 5 - Granite delayed 15 minutes",
                            "14:25 Inject: failure of Tanker 12 for 20 minutes", "15:10 Inject: end of the exercise",
                            "15:10 Simulation Terminated"})
        EXPECT_NE(std::find(rows.begin(), rows.end(), row), rows.end()) << row << " in " << ::testing::PrintToString(rows);
    EXPECT_TRUE(debrief->Headline()->text().contains("Simulation Terminated"));
    // The unfought fire had the injects too: without any action the trainee saved nothing, and lost nothing.
    EXPECT_TRUE(debrief->Score()->text().contains("<b>Hectares saved</b> 0.0 ha")) << debrief->Score()->text().toStdString();
    if (const char* shots = getenv("TORVEX_SHOT_DIR")) {
        debrief->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(debrief));
        debrief->grab().save(QString::fromUtf8(shots) + "/debrief-injects.png");
    }

    // The record carries the seat's name and the injects at their points; retold, it is the same run.
    const nlohmann::ordered_json file = window.Record().Json();
    EXPECT_EQ(file["trainee"], "Ana Ruiz");
    HeadlessRun retold(TORVEX_PROGRAM_DIR);
    std::string error;
    ASSERT_TRUE(retold.Load(lessonPath, &error)) << error;
    ASSERT_TRUE(ParseActions(file.dump(), retold.script, &error)) << error;
    EXPECT_EQ(std::count_if(retold.script.actions.begin(), retold.script.actions.end(),
                            [](const ScriptedAction& a) { return a.what == "inject" && a.point.Set(); }),
              6);
    retold.ui.onEvents = [&] { ApplyActionsAtPoint(retold.sim, retold.script, retold.warn, "test"); };
    HeadlessResult r = RunHeadless(retold.sim, retold.ui, 0);
    EXPECT_EQ(retold.warn.str(), "");
    EXPECT_EQ(r.stop, "end of simulation");
    EXPECT_EQ(GridChecksum(retold.sim.fire), GridChecksum(sim.fire));
    EXPECT_EQ(retold.sim.run.SimTime, sim.run.SimTime);
    ASSERT_EQ(r.minutes.size(), lines.size());
    EXPECT_EQ(r.minutes.back().hectares, lines.back().hectares);
    EXPECT_EQ(r.minutes.back().windDirection, lines.back().windDirection);
}

}  // namespace
}  // namespace torvex::test
