// The console's network side against raw seats on the loopback address: what a fresh program under a
// name the console knows gets, and what the instructor's log says about it.
#include "exercise/qt/console_server.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTcpSocket>
#include <QThread>
#include <functional>
#include <memory>

#include "exercise/protocol.h"

namespace torvex {
namespace {

using namespace exercise;

const QString kLesson = QString(TORVEX_PROGRAM_DIR) + "/lessons/01-grass-fire.fgl";
// A record whose run the trainee stopped at `minute`.
std::string RecordAt(int32_t minute, const std::string& trainee = "S") {
    return R"({"version":1,"lesson":"01-grass-fire.fgl","trainee":")" + trainee + R"(","actions":[{"minute":)" +
           std::to_string(minute) + R"(,"do":"stop"}]})";
}

std::string Sha(const std::string& s) {
    return QCryptographicHash::hash(QByteArray::fromStdString(s), QCryptographicHash::Sha256).toHex().toStdString();
}

// A seat written by hand: says what it is told to, and reads the console's lines.
struct RawSeat {
    QTcpSocket socket;
    LineFramer framer;

    explicit RawSeat(quint16 port) {
        socket.connectToHost(QHostAddress::LocalHost, port);
        EXPECT_TRUE(socket.waitForConnected(5000));
    }
    void Say(const SeatMessage& m) { SayLine(Line(m)); }
    void SayLine(const std::string& line) { socket.write(line.data(), static_cast<qint64>(line.size())); }
    void Hello(const std::string& name, std::optional<std::string> digest = std::nullopt) {
        Say(exercise::Hello{"STOP22", name, std::move(digest), 0, std::nullopt});
    }
    QString Address() const { return "127.0.0.1:" + QString::number(socket.localPort()); }
    // The console's next message, or nothing once the connection closed or the wait ran out.
    std::optional<ConsoleMessage> Next(int ms = 5000) {
        QElapsedTimer t;
        t.start();
        std::string line;
        while (!framer.Next(line)) {
            if (t.elapsed() > ms) return std::nullopt;
            QCoreApplication::processEvents();
            const QByteArray bytes = socket.readAll();
            if (!bytes.isEmpty()) {
                framer.Feed(bytes.constData(), static_cast<size_t>(bytes.size()));
                continue;
            }
            if (socket.state() == QAbstractSocket::UnconnectedState) return std::nullopt;
            QThread::msleep(5);
        }
        return ParseConsoleMessage(line, nullptr);
    }
};

class ConsoleServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int argc = 1;
        static char arg0[] = "test", *argv[] = {arg0, nullptr};
        if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
        QFile f(kLesson);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        server = std::make_unique<ConsoleServer>("STOP22", "01-grass-fire.fgl", f.readAll(), picture, std::nullopt);
        QObject::connect(server.get(), &ConsoleServer::Logged, [this](const QString& l) { log += l + "\n"; });
        ASSERT_TRUE(server->Listen(QHostAddress::LocalHost, 0, nullptr));
        server->SetRecordFolder(records.path());
    }
    // Turns the event loop until `done` or until `ms` have passed; done's last answer.
    bool Until(const std::function<bool()>& done, int ms = 5000) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
        return done();
    }
    const exercise::ConsoleSeat* SeatNamed(const std::string& name) const {
        for (const exercise::ConsoleSeat& s : server->Book().Seats())
            if (s.name == name) return &s;
        return nullptr;
    }
    // The console has seen the seat's connection close.
    bool Dropped(const std::string& name) {
        return Until([&] { return SeatNamed(name) && SeatNamed(name)->connection == 0; });
    }
    // A seat joins fresh, runs to `minute` and is welcomed.
    std::unique_ptr<RawSeat> Joined(const std::string& name, int32_t minute) {
        auto seat = std::make_unique<RawSeat>(server->Port());
        seat->Hello(name);
        auto w = seat->Next();
        EXPECT_TRUE(w && std::holds_alternative<Welcome>(*w));
        Status st;
        st.state = minute > 0 ? SeatState::Running : SeatState::Waiting;
        st.minute = minute;
        seat->Say(st);
        EXPECT_TRUE(Until([&] {
            const exercise::ConsoleSeat* s = SeatNamed(name);
            return s && s->reported && s->figures.minute == minute;
        })) << name << "'s status did not reach the console";
        return seat;
    }

    // The seat's status says its run stopped at `minute`, and its record follows.
    static std::string HandIn(RawSeat& seat, int32_t minute, const std::string& trainee = "S") {
        Status st;
        st.state = SeatState::Stopped;
        st.minute = minute;
        seat.Say(st);
        const std::string record = RecordAt(minute, trainee);
        seat.Say(RecordMessage{Sha(record), record, {}});
        return record;
    }

    std::unique_ptr<QCoreApplication> app;
    QTemporaryDir records;
    MapPicture picture;
    std::unique_ptr<ConsoleServer> server;
    QString log;
};

TEST_F(ConsoleServerTest, AFreshProgramUnderANameWhoseRecordIsInIsRefusedAndTheRecordKept) {
    {
        auto first = Joined("S", 25);
        HandIn(*first, 25);
        auto ack = first->Next();
        ASSERT_TRUE(ack && std::holds_alternative<RecordAck>(*ack));
    }
    ASSERT_TRUE(Dropped("S"));
    // Before, such a program was welcomed and sent an ack for a record it never sent, closed its
    // connection over it and came back for ever.
    RawSeat again(server->Port());
    again.Hello("S");
    auto answer = again.Next();
    ASSERT_TRUE(answer && std::holds_alternative<Refuse>(*answer));
    EXPECT_EQ(std::get<Refuse>(*answer).reason, kRefuseRecorded);
    EXPECT_FALSE(again.Next(1000));
    EXPECT_NE(log.indexOf("seat 1's run ended and its record is kept"), -1) << log.toStdString();
    ASSERT_EQ(server->Book().Seats().size(), 1u);
    EXPECT_EQ(server->Book().Seats()[0].record, RecordAt(25));

    // The program that sent it still comes back (its ack lost): welcomed, and acked only when it
    // sends its record again.
    RawSeat back(server->Port());
    back.Hello("S", server->LessonDigest().toStdString());
    answer = back.Next();
    ASSERT_TRUE(answer && std::holds_alternative<Welcome>(*answer));
    EXPECT_FALSE(back.Next(500)) << "nothing unasked after the welcome";
    back.Say(RecordMessage{Sha(RecordAt(25)), RecordAt(25), {}});
    answer = back.Next();
    ASSERT_TRUE(answer && std::holds_alternative<RecordAck>(*answer));

    // Its run has stopped: no end is sent to it, nor kept for it.
    server->EndExercise();
    EXPECT_EQ(log.indexOf("end of the exercise"), -1) << log.toStdString();
    EXPECT_TRUE(server->Book().Seats()[0].injects.empty());
    RawSeat late(server->Port());
    late.Hello("S");
    answer = late.Next();
    ASSERT_TRUE(answer && std::holds_alternative<Refuse>(*answer));
    EXPECT_EQ(std::get<Refuse>(*answer).reason, "Exercise ended");
}

TEST_F(ConsoleServerTest, TheLogSaysWhenASeatsRunIsLostOrItsNameTakenOver) {
    // A trainee's program is killed at minute 38 after an inject, and started again.
    {
        auto cy = Joined("Cy", 38);
        Inject message;
        message.kind = Inject::Message;
        message.text = "Radio check";
        ASSERT_TRUE(server->SendInject(0, message, nullptr));
        auto got = cy->Next();
        ASSERT_TRUE(got && std::holds_alternative<InjectMessage>(*got));
        cy->socket.abort();
    }
    ASSERT_TRUE(Dropped("Cy"));
    RawSeat restarted(server->Port());
    restarted.Hello("Cy");
    auto w = restarted.Next();
    ASSERT_TRUE(w && std::holds_alternative<Welcome>(*w));
    EXPECT_TRUE(std::get<Welcome>(*w).lessonBase64);
    EXPECT_FALSE(restarted.Next(500)) << "the lost run's inject is not sent to the new one";
    EXPECT_NE(log.indexOf("Cy joined seat 1 again from " + restarted.Address() + " with a new program"), -1)
        << log.toStdString();
    EXPECT_NE(log.indexOf("Cy: the earlier run on seat 1, to minute 38 with 1 inject, was lost with its program"), -1)
        << log.toStdString();

    // Two trainees under one name: the second takes the seat over, and the log names both addresses.
    auto ana = Joined("Ana", 12);
    const QString first = ana->Address();
    RawSeat twin(server->Port());
    twin.Hello("Ana");
    ASSERT_TRUE(twin.Next());
    auto bye = ana->Next();
    ASSERT_TRUE(bye && std::holds_alternative<Bye>(*bye));
    EXPECT_EQ(std::get<Bye>(*bye).reason, "Seat taken over by another program joining as Ana");
    EXPECT_NE(log.indexOf("Seat 2 (Ana) taken over: a new program joining as Ana from " + twin.Address() +
                          "; the connection from " + first + " was closed"),
              -1)
        << log.toStdString();
    // The first program may still be running: its run is not said to be lost, only no longer followed.
    EXPECT_NE(log.indexOf("Ana: the earlier run on seat 2, to minute 12 with no injects, is no longer followed; "
                          "a new run begins at minute 0\n"),
              -1)
        << log.toStdString();
}

// A record is saved before the seat is told it may let go of it; one the console cannot save, or
// one that does not stop where the seat's last status stopped, is not confirmed.
TEST_F(ConsoleServerTest, ARecordIsConfirmedOnlyOnceSavedAndOnlyWhenItAgreesWithTheStatus) {
    const QString file = records.filePath("seat-01-S.json");
    {
        auto seat = Joined("S", 25);
        // No stop: the class would retell it to the lesson's end.
        // Another trainee's run: saved under this seat, it would be ranked under that name.
        const std::string other = RecordAt(25, "Somebody Else");
        seat->Say(RecordMessage{Sha(other), other, {}});
        EXPECT_FALSE(seat->Next(500));
        EXPECT_NE(log.indexOf("S: record refused: it names the trainee \"Somebody Else\", not this seat's \"S\""), -1)
            << log.toStdString();
        const std::string noStop = R"({"version":1,"lesson":"01-grass-fire.fgl","trainee":"S","actions":[]})";
        seat->Say(RecordMessage{Sha(noStop), noStop, {}});
        EXPECT_FALSE(seat->Next(500));
        EXPECT_NE(log.indexOf("S: record refused: it does not end with its run's stop"), -1) << log.toStdString();
        // A record sent while the seat still reports its run going is held for its stopped status.
        const std::string record = RecordAt(25);
        seat->Say(RecordMessage{Sha(record), record, {}});
        EXPECT_FALSE(seat->Next(500));
        EXPECT_NE(log.indexOf("S: record held until the seat's status says its run stopped (its last status says "
                              "running at minute 25)"),
                  -1)
            << log.toStdString();
        Status stopped;
        stopped.state = SeatState::Stopped;
        stopped.minute = 25;
        seat->Say(stopped);
        auto ack = seat->Next();
        ASSERT_TRUE(ack && std::holds_alternative<RecordAck>(*ack)) << log.toStdString();
        // On disk before the ack went out.
        QFile saved(file);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.readAll().trimmed().toStdString(), record);
        EXPECT_NE(log.indexOf("S: record received (" + QString::fromStdString(SizeText(record.size())) + "), saved as " +
                              file),
                  -1)
            << log.toStdString();
    }
    // Another seat's record where no folder can be made: not confirmed, and the seat keeps it.
    QFile blocker(records.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    server->SetRecordFolder(records.filePath("blocked/records"));
    auto ben = Joined("Ben", 40);
    HandIn(*ben, 40, "Ben");
    EXPECT_FALSE(ben->Next(1000));
    EXPECT_NE(log.indexOf("Ben: record received but not saved (cannot make the folder"), -1) << log.toStdString();
    EXPECT_TRUE(SeatNamed("Ben")->record.empty());
}

// Closing the console lets go of the seats of an exercise still going without a goodbye, so that
// they come back to it started again; a seat whose record is in, and every seat once the exercise
// has ended, is told goodbye and stays away.
TEST_F(ConsoleServerTest, ClosingLetsSeatsComeBackUnlessTheirPartIsDone) {
    struct Case {
        const char* what;
        bool recordIn, ended, bye;
    } cases[] = {
        {"a seat still running", false, false, false},
        {"a seat whose record is in", true, false, true},
        {"a seat of an ended exercise", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        auto seat = Joined("S", 12);
        if (c.recordIn) {
            HandIn(*seat, 12);
            auto ack = seat->Next();
            ASSERT_TRUE(ack && std::holds_alternative<RecordAck>(*ack));
        }
        if (c.ended) server->EndExercise();
        server->Close();
        std::optional<ConsoleMessage> last;
        while (auto m = seat->Next(2000)) last = m;
        EXPECT_EQ(last && std::holds_alternative<Bye>(*last), c.bye);
        EXPECT_EQ(seat->socket.state(), QAbstractSocket::UnconnectedState);
    }
}

// A seat of a later version sends fields this console does not know: it is welcomed and its figures
// are taken all the same.
TEST_F(ConsoleServerTest, FieldsTheConsoleDoesNotKnowAreIgnored) {
    RawSeat seat(server->Port());
    seat.SayLine(R"({"v":1,"type":"hello","code":"STOP22","name":"Ana","lesson_digest":null,"last_inject":0,)"
                 R"("client":{"version":9}})" "\n");
    auto w = seat.Next();
    ASSERT_TRUE(w && std::holds_alternative<Welcome>(*w)) << log.toStdString();
    seat.SayLine(R"({"v":1,"type":"status","state":"running","day":"Day 1","time":"13:05","elapsed":"0:35",)"
                 R"("minute":35,"hectares":3.4,"cost":5327,"on_site":3,"overruns":0,"message":"","wind_speed":16,)"
                 R"("wind_direction":270,"gusts":40})" "\n");
    ASSERT_TRUE(Until([&] { return server->Book().Seats().size() == 1 && server->Book().Seats()[0].reported; }))
        << log.toStdString();
    EXPECT_EQ(server->Book().Seats()[0].figures.minute, 35);
    EXPECT_EQ(log.indexOf("Closed"), -1) << log.toStdString();
}

// A name or a message with a direction override could read otherwise than it is: the console refuses
// such a name at the join, and sends no such message.
TEST_F(ConsoleServerTest, ANameWithADirectionOverrideIsRefusedAtTheJoin) {
    // A hello the console cannot take is refused like any join: the program is told why before the close.
    const std::string hellos[] = {
        Line(SeatMessage(Hello{"STOP22", "Ana\u202eZ", std::nullopt, 0, std::nullopt})),
        R"({"v":1,"type":"hello","code":"stop22","name":"Ana","lesson_digest":null,"last_inject":0})" "\n",
        R"({"v":1,"type":"hello","code":"STOP22","name":")" + std::string(41, 'x') +
            R"(","lesson_digest":null,"last_inject":0})" "\n",
    };
    for (const std::string& hello : hellos) {
        RawSeat seat(server->Port());
        seat.SayLine(hello);
        auto answer = seat.Next(2000);
        ASSERT_TRUE(answer && std::holds_alternative<Refuse>(*answer)) << hello << log.toStdString();
        EXPECT_EQ(std::get<Refuse>(*answer).reason.rfind("hello: ", 0), 0u) << std::get<Refuse>(*answer).reason;
        EXPECT_FALSE(seat.Next(1000)) << "closed after the refusal";
    }
    EXPECT_NE(log.indexOf("hello: the name holds a bidirectional control character"), -1) << log.toStdString();
    EXPECT_TRUE(server->Book().Seats().empty());

    auto ana = Joined("Ana", 0);
    Inject message;
    message.kind = Inject::Message;
    message.text = "Radio: \u202eevif ta pots";
    QString why;
    EXPECT_FALSE(server->SendInject(-1, message, &why));
    EXPECT_EQ(why.toStdString(), "\"text\" must be a text of 1 to 500 bytes of UTF-8 without control characters");
    EXPECT_TRUE(server->Book().Seats()[0].injects.empty());
}

}  // namespace
}  // namespace torvex
