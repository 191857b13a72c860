// Widget tests of the instructor's console on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTableWidget>
#include <QTcpSocket>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <set>
#include <memory>

#include "exercise/protocol.h"
#include "instructor/class_view.h"
#include "instructor/console_script.h"
#include "exercise/qt/console_server.h"
#include "instructor/console_window.h"
#include "torvex_version.h"

namespace torvex::test {
namespace {

// A console listening on 127.0.0.1 with lesson 01, and one seat joined over a bare socket.
class ConsoleWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ConsoleOptions o;
        o.programDir = TORVEX_PROGRAM_DIR;
        o.port = 0;
        o.listen = "127.0.0.1";
        o.code = "K7P2QX";
        o.recordsDir = kept.path();
        console = std::make_unique<ConsoleWindow>(o);
        ASSERT_TRUE(console->OpenLesson(QString(TORVEX_PROGRAM_DIR) + "/lessons/01-grass-fire.fgl"));
        ASSERT_TRUE(console->StartExercise());
    }
    void JoinSeat() {
        seat.connectToHost(QHostAddress::LocalHost, console->Server()->Port());
        ASSERT_TRUE(seat.waitForConnected(5000));
        exercise::Hello h;
        h.code = "K7P2QX";
        h.name = "Ana";
        seat.write(QByteArray::fromStdString(exercise::Line(h)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return console->Server()->Book().Seats().size() == 1; }, 5000));
    }
    template <class T>
    T* Find(const char* name) {
        T* w = console->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString Log() { return Find<QPlainTextEdit>("txtLog")->toPlainText(); }
    QString LastLog() { return Log().section('\n', -1); }
    void Send(int kind) {
        Find<QComboBox>("cmbInjectKind")->setCurrentIndex(kind);
        Find<QRadioButton>("optAll")->setChecked(true);
        Find<QPushButton>("cmdSend")->click();
    }

    // The seat says its run stopped at `minute` and hands in its record.
    void HandIn(QTcpSocket& from, const std::string& name, int32_t minute) {
        exercise::Status st;
        st.state = exercise::SeatState::Stopped;
        st.minute = minute;
        exercise::RecordMessage r;
        r.recordText = R"({"version":1,"lesson":"01-grass-fire.fgl","trainee":")" + name + R"(","actions":[{"minute":)" + std::to_string(minute) +
                       R"(,"do":"stop"}]})";
        r.digest = std::string(64, 'a');
        from.write(QByteArray::fromStdString(exercise::Line(exercise::SeatMessage(st)) +
                                             exercise::Line(exercise::SeatMessage(r))));
    }

    QTemporaryDir kept;  // where the console saves records as they come
    std::unique_ptr<ConsoleWindow> console;
    QTcpSocket seat;
};

// Help > About names the console and the release, and leaves the exercise going.
TEST_F(ConsoleWindowTest, TheAboutBoxGivesTheVersion) {
    QAction* about = nullptr;
    for (QAction* a : console->findChildren<QAction*>())
        if (a->text() == "&About the Console") about = a;
    ASSERT_NE(about, nullptr);
    about->trigger();
    auto* box = console->findChild<QMessageBox*>("frmAbout");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains("Torvex Instructor's Console " TORVEX_VERSION)) << box->text().toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    box->close();
}

// The limit is the seat's: bytes of UTF-8. A longer text is refused whole, saying so; none is cut.
TEST_F(ConsoleWindowTest, AMessageOverItsByteLimitIsRefusedAndNotCut) {
    JoinSeat();
    auto* box = Find<QLineEdit>("txtMessage");
    struct Case {
        QString text;
        bool sent;
    } cases[] = {{QString(600, 'a'), false}, {QString(300, QChar(0xE9)), false}, {QString(250, QChar(0xE9)), true}};
    for (const Case& c : cases) {
        box->clear();
        box->insert(c.text);  // as a paste: the way a long text most often comes
        ASSERT_EQ(box->text(), c.text);
        EXPECT_EQ(Find<QLabel>("lblMessageBytes")->text(), QString("%1/500 bytes").arg(c.text.toUtf8().size()));
        Send(4);
        if (c.sent) {
            EXPECT_TRUE(LastLog().contains("inject 1 sent: message")) << LastLog().toStdString();
        } else {
            EXPECT_TRUE(LastLog().contains(QString("Message not sent: it takes %1 bytes").arg(c.text.toUtf8().size())))
                << LastLog().toStdString();
            EXPECT_TRUE(LastLog().contains("at most 500"));
        }
    }
}

// A message that would read otherwise than it is (a direction override) is not sent: no seat takes it.
TEST_F(ConsoleWindowTest, AMessageWithADirectionOverrideIsNotSent) {
    JoinSeat();
    Find<QLineEdit>("txtMessage")->setText(QString::fromUtf8("Radio: \u202eevif ta pots"));
    Send(4);
    EXPECT_TRUE(LastLog().endsWith(
        "Inject not sent: \"text\" must be a text of 1 to 500 bytes of UTF-8 without control characters"))
        << LastLog().toStdString();
    EXPECT_TRUE(console->Server()->Book().Seats()[0].injects.empty());
}

// A 0 typed into a minutes box stays there, and Send says why it is refused.
TEST_F(ConsoleWindowTest, ZeroMinutesStaysInTheBoxAndIsRefusedWithTheRange) {
    JoinSeat();
    struct Case {
        int kind;
        const char* box;
        const char* said;
    } cases[] = {{2, "spnFailMinutes", "Failure not sent: give 1 to 32766 minutes"},
                 {3, "spnDelayMinutes", "Delay not sent: a delay is 1 to 32766 minutes"}};
    for (const Case& c : cases) {
        Find<QComboBox>("cmbInjectKind")->setCurrentIndex(c.kind);
        auto* spin = Find<QSpinBox>(c.box);
        spin->setFocus();
        spin->selectAll();
        QTest::keyClicks(spin, "0");
        QTest::keyClick(spin, Qt::Key_Return);
        EXPECT_EQ(spin->value(), 0) << c.box;
        Send(c.kind);
        EXPECT_TRUE(LastLog().contains(c.said)) << LastLog().toStdString();
    }
    EXPECT_FALSE(Log().contains("inject 1 sent"));
}

// To all seats with none joined: said, not a silent nothing.
TEST_F(ConsoleWindowTest, AnInjectToAllWithNoSeatSaysSo) {
    Send(1);
    EXPECT_TRUE(LastLog().contains("Inject not sent: no seat has joined yet")) << LastLog().toStdString();
}

// The desktop's opener says whether a browser took the page; the log tells the instructor either way,
// with the page's place.
TEST_F(ConsoleWindowTest, ADebriefPageNoBrowserOpenedSaysWhereItIsAndWhatToDo) {
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QByteArray path = qgetenv("PATH");
    struct Case {
        const char* opener;
        const char* said;
    } cases[] = {{"echo 'xdg-open: no method available for opening it'; exit 3", "No browser opened it (xdg-open: no method"},
                 {"exit 0", "opened in the browser"}};
    for (const Case& c : cases) {
        QFile script(bin.filePath("xdg-open"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(QByteArray("#!/bin/sh\n") + c.opener + "\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", bin.path().toLocal8Bit() + ":" + path);
        console->Classes()->ShowPage("Ana Ruiz", "/tmp/seat-3.html");
        EXPECT_TRUE(QTest::qWaitFor([&] { return LastLog().contains(c.said); }, 5000)) << LastLog().toStdString();
        EXPECT_TRUE(LastLog().contains("Debrief of Ana Ruiz: /tmp/seat-3.html"));
        EXPECT_TRUE(LastLog().contains("removed when the console closes"));
    }
    qputenv("PATH", path);
}

// A script's numbers are whole and taken as they are: 65736 mi/h wrapped to 200, "abc" degrees was 0.
TEST_F(ConsoleWindowTest, AScriptsInjectNumbersNeverWrapIntoRange) {
    JoinSeat();
    ConsoleScript script("inject all wind 65736 270; inject all wind 20 abc; inject all spot 3 70000; "
                         "inject all wind 200 360",
                         *console);
    const auto& injects = console->Server()->Book().Seats()[0].injects;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !injects.empty(); }, 5000));
    ASSERT_EQ(injects.size(), 1u);
    EXPECT_EQ(injects[0].inject.windSpeed, 200);
    EXPECT_EQ(injects[0].inject.windDirection, 360);
    EXPECT_TRUE(script.Failed());
}

// A script with an unknown step is refused whole; one whose step fails goes on to its end, failed.
TEST_F(ConsoleWindowTest, AScriptRefusesUnknownStepsAndGoesOnPastAFailedOne) {
    EXPECT_EQ(ConsoleScript::UnknownStep("wait-seats 1 5; screenshot a.png; quit"), "screenshot a.png");
    EXPECT_EQ(ConsoleScript::UnknownStep(" wait-seats 1 5 ;; inject \"Ana Ruiz\" spot 3 4; quit "), "");
    QTemporaryDir dir;
    const QString records = dir.filePath("records");
    ConsoleScript script("wait-records 1 0.1; save-records " + records, *console);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QDir(records).exists(); }, 5000));
    EXPECT_TRUE(script.Failed());
}

// Closing asks first while the exercise runs. A record is confirmed only once saved, so none is lost
// by closing: it is in the records folder already.
TEST_F(ConsoleWindowTest, ClosingWarnsOfARunningExerciseAndRecordsAreSavedAsTheyCome) {
    EXPECT_EQ(console->CloseWarning(), "") << "no seat has joined: nothing is lost";
    JoinSeat();
    EXPECT_TRUE(console->CloseWarning().contains("Its 1 seat goes on without the console"))
        << console->CloseWarning().toStdString();
    console->Server()->EndExercise();
    EXPECT_EQ(console->CloseWarning(), "");

    HandIn(seat, "Ana", 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !console->Server()->Book().Seats()[0].record.empty(); }, 5000));
    EXPECT_EQ(console->CloseWarning(), "");
    EXPECT_TRUE(QFile::exists(kept.filePath("seat-01-Ana.json")));
    QTemporaryDir dir;
    ASSERT_TRUE(console->SaveRecords(dir.path()));
    EXPECT_TRUE(QFile::exists(dir.filePath("seat-01-Ana.json")));
}

// After the end, wait-records waits for the seats whose runs were going then: a record another seat
// handed in earlier does not end the wait.
TEST_F(ConsoleWindowTest, WaitRecordsWaitsForTheSeatsRunningAtTheEnd) {
    JoinSeat();
    exercise::Status running;
    running.state = exercise::SeatState::Running;
    running.minute = 20;
    seat.write(QByteArray::fromStdString(exercise::Line(exercise::SeatMessage(running))));
    QTcpSocket early;
    early.connectToHost(QHostAddress::LocalHost, console->Server()->Port());
    ASSERT_TRUE(early.waitForConnected(5000));
    exercise::Hello h;
    h.code = "K7P2QX";
    h.name = "Zed";
    early.write(QByteArray::fromStdString(exercise::Line(h)));
    HandIn(early, "Zed", 1);
    const auto& book = console->Server()->Book();
    ASSERT_TRUE(QTest::qWaitFor([&] { return book.RecordsIn() == 1 && book.Seats()[0].reported; }, 5000));
    ConsoleScript script("end; wait-records 1 30; save-records " + kept.filePath("after"), *console);
    QTest::qWait(1000);
    EXPECT_FALSE(QDir(kept.filePath("after")).exists()) << "still waiting for Ana's record";
    HandIn(seat, "Ana", 20);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QDir(kept.filePath("after")).exists(); }, 5000));
    EXPECT_TRUE(QFile::exists(kept.filePath("after/seat-01-Ana.json")));
    EXPECT_FALSE(script.Failed());
}

// A seat that joined and went is removed from the table, by the script or the row's menu; a
// connected one is not.
TEST_F(ConsoleWindowTest, ASeatThatHasGoneIsRemovedFromTheTable) {
    JoinSeat();
    auto* table = Find<QTableWidget>("tblSeats");
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->rowCount() == 1; }, 5000));
    EXPECT_FALSE(console->RemoveSeat(0));
    EXPECT_TRUE(LastLog().endsWith("Not removed: seat 1 (Ana) is connected: only a seat that has gone can be removed"))
        << LastLog().toStdString();
    seat.abort();
    ASSERT_TRUE(QTest::qWaitFor([&] { return console->Server()->Book().Seats()[0].connection == 0; }, 5000));
    ConsoleScript script("remove Ana", *console);
    ASSERT_TRUE(QTest::qWaitFor([&] { return console->Server()->Book().Seats().empty(); }, 5000));
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_TRUE(LastLog().endsWith("Seat 1 (Ana) removed from the table")) << LastLog().toStdString();
    EXPECT_FALSE(script.Failed());
}

// A class of thirty at 1024 x 768: every column of the seat table shows without scrolling sideways,
// the window does not widen itself when the Class tab opens, and each seat has a colour of its own.
TEST_F(ConsoleWindowTest, AClassOfThirtyFitsTheSmallScreen) {
    console->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(console.get()));
    // The offscreen screen is smaller: shown on it the window shrinks to it, down to its least size,
    // which fits 1024 x 768 with a frame around it. (It fits itself again once framed: wait for that.)
    QTest::qWait(600);
    EXPECT_LE(console->width(), std::max(console->screen()->availableGeometry().width(), console->minimumSizeHint().width()));
    EXPECT_LE(console->minimumSizeHint().width(), 1000);
    EXPECT_LE(console->minimumSizeHint().height(), 720);
    console->resize(1024, 768);
    std::vector<std::unique_ptr<QTcpSocket>> seats;
    for (int i = 0; i < 30; ++i) {
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(QHostAddress::LocalHost, console->Server()->Port());
        ASSERT_TRUE(s->waitForConnected(5000));
        exercise::Hello h;
        h.code = "K7P2QX";
        h.name = "Trainee Number " + std::to_string(i + 1);
        exercise::Status st;
        st.state = exercise::SeatState::Running;
        st.minute = 126;
        st.day = "1";
        st.time = "15:06";
        st.elapsed = "2 hr 6";
        st.hectares = 12345.6;
        st.cost = 1234567;
        s->write(QByteArray::fromStdString(exercise::Line(h) + exercise::Line(exercise::SeatMessage(st))));
        seats.push_back(std::move(s));
    }
    auto* table = Find<QTableWidget>("tblSeats");
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->rowCount() == 30 && !table->item(29, 5)->text().isEmpty(); }, 10000));
    QTest::qWait(300);
    EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0)
        << "a column is hidden behind the scroll bar: " << table->horizontalHeader()->length() << " in "
        << table->viewport()->width() << ", seat column " << table->columnWidth(1);
    console->Tabs()->setCurrentIndex(1);
    QTest::qWait(300);
    EXPECT_LE(console->minimumSizeHint().width(), 1024) << "the Class tab would widen the window";
    console->Tabs()->setCurrentIndex(0);
    std::set<std::string> colours;
    for (size_t k = 0; k < 30; ++k) colours.insert(SeatColour(k));
    EXPECT_EQ(colours.size(), 30u);
}

// The row shows a seat's figures as the trainee's panel writes them.
TEST_F(ConsoleWindowTest, ASeatsRowWritesItsFiguresAsThePanelDoes) {
    JoinSeat();
    exercise::Status st;
    st.state = exercise::SeatState::Running;
    st.minute = 61;
    st.day = "Day 1";
    st.time = "14:01";
    st.elapsed = "1 hr 1";
    st.hectares = 1062.0;
    st.cost = 1050;
    seat.write(QByteArray::fromStdString(exercise::Line(exercise::SeatMessage(st))));
    auto* table = Find<QTableWidget>("tblSeats");
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->rowCount() == 1 && table->item(0, 6) && !table->item(0, 6)->text().isEmpty(); }, 5000));
    EXPECT_EQ(table->item(0, 5)->text(), "1062");
    EXPECT_EQ(table->item(0, 6)->text(), "$1050");
}

}  // namespace
}  // namespace torvex::test
