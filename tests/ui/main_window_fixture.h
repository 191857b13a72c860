// The real main window over the real program folder (textures, fuel photographs), driven as a
// trainee drives it; the wall clock is a fake and pacing is off, so the loop passes a test runs are
// the whole of the program's time.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/run_control.h"
#include "app/sim.h"
#include "lesson/lesson.h"
#include "support/fake_ui.h"
#include "support/lesson_bytes.h"
#include "authoring/lesson_description.h"
#include "ui/qt/main_window.h"
#include "ui/qt/map_widget.h"
#include "ui/qt/qt_ui.h"

namespace torvex::test {

// WindowUi: QtUi or a test's own kind of it.
template <class WindowUi>
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(TORVEX_PROGRAM_DIR) / "FuelMap.cfg"))
            << "the program folder " << TORVEX_PROGRAM_DIR << " has no data files: build the torvex_assets target";
        sim.programDir = TORVEX_PROGRAM_DIR;
        sim.unpaced = true;
        ui.recordMessageBoxes = true;
        ui.Attach(&window, sim.programDir);
        window.Load();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // The brush-and-timber demo lesson as its source gives it.
    static LessonFile BrushAndTimber() {
        return lessontool::LessonFromJsonFile(std::filesystem::path(TORVEX_SOURCE_DIR) / "lessons" /
                                              "02-brush-and-timber.json");
    }

    // The lesson with an end of the exercise at clockMinute, written into the test's folder.
    std::string WriteWithEnd(LessonFile lesson, int32_t clockMinute, const std::string& fileName) {
        lesson.Events.push_back(MakeEvent(clockMinute, "END OF SIMULATION"));
        const std::string path = tmp.File(fileName);
        WriteFileBytes(path, SerialiseLesson(lesson));
        return path;
    }

    QAbstractButton* Button(Control c) { return static_cast<QAbstractButton*>(window.Widget(c)); }
    void Click(Control c) { QTest::mouseClick(Button(c), Qt::LeftButton); }
    QString Text(Control c) { return static_cast<QLabel*>(window.Widget(c))->text(); }
    QString Msg() { return window.Message()->text(); }

    Resource& Named(const std::string& name) {
        for (int i = 1; i <= sim.roster.ResourceCount; ++i)
            if (sim.roster.Roster[i].Name == name) return sim.roster.Roster[i];
        ADD_FAILURE() << "no resource " << name;
        return sim.roster.Roster[0];
    }

    // One pass of the program's loop, as the real loop makes it. True when the run was running as
    // the pass began.
    bool LoopPass() {
        const bool running = sim.run.RunState == "RUN";
        if (running)
            ui.ProcessEvents();
        else
            ui.WaitForEvents(0);
        RunPass(sim);
        return running;
    }
    // A test that keeps what each pass showed makes its passes here.
    virtual void Pass() { LoopPass(); }

    // Runs passes until done holds; the run must not stop or take an unbounded number of passes first.
    void RunUntil(const std::function<bool()>& done, const char* what) {
        for (int n = 0; n < 200000; ++n) {
            if (done()) return;
            if (sim.run.RunState != "RUN") {
                ADD_FAILURE() << "the run stopped (" << Msg().toStdString() << ") before " << what;
                return;
            }
            Pass();
        }
        ADD_FAILURE() << "never reached: " << what;
    }

    // Clicks a deployment button and answers the modal resource list it opens with `answer`.
    void WithResourceList(Control button, const std::function<void(QDialog&, QTreeWidget&)>& answer) {
        bool answered = false;
        // Timers owned here: should no list open, they die with this call instead of firing later.
        QTimer answerer;
        answerer.setSingleShot(true);
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr) << "no modal resource list";
            EXPECT_EQ(dialog->windowTitle(), "Resource List");
            auto* list = dialog->findChild<QTreeWidget*>("lvwResource");
            ASSERT_NE(list, nullptr);
            answer(*dialog, *list);
            answered = true;
        });
        answerer.start(0);
        // Should the answer stop half way, the list must still close.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            if (QWidget* m = QApplication::activeModalWidget()) m->close();
        });
        guard.start(10000);
        Click(button);
        EXPECT_TRUE(answered);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    // The same, answered by choosing the first row and pressing the named buttons in turn.
    void WithResourceList(Control button, const std::vector<const char*>& presses) {
        WithResourceList(button, [&](QDialog& d, QTreeWidget& list) {
            ClickRow(list, 0);
            for (const char* name : presses) QTest::mouseClick(ListButton(d, name), Qt::LeftButton);
        });
    }

    static void ClickRow(QTreeWidget& list, int row) {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.topLevelItem(row)).center());
    }
    static QPushButton* ListButton(QDialog& d, const char* name) { return d.findChild<QPushButton*>(name); }

    // Press, drag and release on the map picture.
    void Drag(QPoint from, QPoint to) {
        QWidget* map = window.Map();
        QTest::mousePress(map, Qt::LeftButton, {}, from);
        for (int k = 1; k <= 4; ++k) QTest::mouseMove(map, from + (to - from) * k / 4);
        QTest::mouseRelease(map, Qt::LeftButton, {}, to);
    }

    TempDir tmp;
    ScopedEnv mapDir{"TORVEX_MAP_DIR", tmp.path()};
    WindowUi ui;
    FakeClock clock;
    Sim sim{ui, clock};
    MainWindow window{sim};
};

}  // namespace torvex::test
