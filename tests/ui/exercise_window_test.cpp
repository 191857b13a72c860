// The trainee's window in an exercise: what its menus and buttons do to the run that is the exercise's.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QTcpServer>
#include <QTcpSocket>

#include "exercise/protocol.h"
#include "exercise/qt/seat_link.h"
#include "main_window_fixture.h"
#include "ui/qt/exercise_seat.h"

namespace torvex::test {
namespace {

using ExerciseWindowTest = MainWindowTest<QtUi>;

// Answers the leave question that the next call opens with the named button, keeping its text.
struct LeaveAnswer {
    explicit LeaveAnswer(const char* button) {
        QObject::connect(&timer, &QTimer::timeout, [this, button] {
            auto* box = QApplication::activeModalWidget();
            if (!box || box->objectName() != "dlgLeaveExercise") return;
            text = static_cast<QMessageBox*>(box)->text();
            box->findChild<QPushButton*>(button)->click();
        });
        timer.start(10);
    }
    QTimer timer;
    QString text;
};

// A console that welcomes the window's seat into a running exercise, and the window then takes it
// back from every menu that would end or replace its run, unless the trainee chooses to leave.
TEST_F(ExerciseWindowTest, TheExercisesRunIsKeptFromTheMenusUntilTheTraineeLeaves) {
    QFile f(QString(TORVEX_PROGRAM_DIR) + "/lessons/01-grass-fire.fgl");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray lesson = f.readAll();
    QTcpServer console;
    ASSERT_TRUE(console.listen(QHostAddress::LocalHost, 0));
    QString error;
    ASSERT_TRUE(window.Exercise().Join(QString("127.0.0.1:%1").arg(console.serverPort()), "K7P2QX", "Eve", &error))
        << error.toStdString();
    ASSERT_TRUE(console.waitForNewConnection(5000));
    QTcpSocket* seat = console.nextPendingConnection();
    QElapsedTimer wait;
    wait.start();
    while (!seat->canReadLine() && wait.elapsed() < 5000) QTest::qWait(10);
    ASSERT_TRUE(seat->readLine().contains("\"hello\""));
    exercise::Welcome w;
    w.seat = 1;
    w.lessonName = "01-grass-fire.fgl";
    w.lessonBase64 = lesson.toBase64().toStdString();
    w.lessonDigest = exercise::Sha256Hex(lesson);
    w.state = exercise::ExerciseState::Running;
    seat->write(QByteArray::fromStdString(exercise::Line(w)));
    while (sim.run.RunState != "RUN" && wait.elapsed() < 10000) QTest::qWait(10);
    ASSERT_EQ(sim.run.RunState, "RUN") << Msg().toStdString();
    for (int i = 0; i < 200; ++i) Pass();
    const double minute = sim.run.SimTime;
    ASSERT_GT(minute, 0);
    auto file = [&](const char* name) { return window.FileMenu()->findChild<QAction*>(name); };

    file("mnuReset")->trigger();
    EXPECT_EQ(sim.run.RunState, "RUN");
    EXPECT_EQ(sim.run.SimTime, minute);
    EXPECT_TRUE(Msg().contains("File > Leave Exercise...")) << Msg().toStdString();

    // Stay: nothing changes, and no file dialog comes.
    ui.presetFileAnswers.push_back("no-such-lesson.fgl");
    {
        LeaveAnswer stay("cmdStay");
        file("mnuOpen")->trigger();
        EXPECT_TRUE(stay.text.contains("will not get the record of your run")) << stay.text.toStdString();
    }
    EXPECT_EQ(ui.presetFileAnswers.size(), 1u);
    {
        LeaveAnswer stay("cmdStay");
        window.close();
        EXPECT_FALSE(stay.text.isEmpty());
    }
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.Exercise().Joined());
    EXPECT_EQ(sim.run.SimTime, minute);

    // Stopped, the run is still the exercise's: Reset (the way to another run) stays refused.
    Click(Control::btnStop);
    ASSERT_EQ(sim.run.RunState, "STOP");
    file("mnuReset")->trigger();
    EXPECT_TRUE(Button(Control::btnPlay)->isHidden());
    EXPECT_TRUE(Msg().contains("File > Leave Exercise...")) << Msg().toStdString();

    // The join item leaves now.
    emit window.FileMenu()->aboutToShow();
    EXPECT_EQ(file("mnuJoin")->text(), "&Leave Exercise...");
    {
        LeaveAnswer leave("cmdLeave");
        file("mnuJoin")->trigger();
    }
    EXPECT_FALSE(window.Exercise().Joined());
    EXPECT_EQ(Msg(), "You left the exercise");
    emit window.FileMenu()->aboutToShow();
    EXPECT_EQ(file("mnuJoin")->text(), "&Join Exercise...");
    file("mnuReset")->trigger();
    EXPECT_EQ(sim.run.SimTime, 0);
}

}  // namespace
}  // namespace torvex::test
