// A trainee without a window (torvex-seat, in this process) against a tiny console written with
// the protocol code on a loopback TCP server: a wrong code, a malformed line, a cut connection, injects
// taken once, pause and resume, the record confirmed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

#include "exercise/protocol.h"
#include "base/formats.h"
#include "exercise/qt/seat_link.h"
#include "support/run_tool.h"
#include "tools/run/runner.h"
#include "tools/seat/seat_main.h"

namespace torvex::exercise {
namespace {

const std::string kLesson = std::string(TORVEX_PROGRAM_DIR) + "/lessons/01-grass-fire.fgl";

// One console on 127.0.0.1 that answers each seat message through `script`.
class TinyConsole {
public:
    TinyConsole() {
        QFile f(QString::fromStdString(kLesson));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        lesson = f.readAll();
        digest = Sha256Hex(lesson);
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) Accept(s);
        });
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(server.serverPort()); }

    void Send(const ConsoleMessage& m) {
        if (auto* i = std::get_if<InjectMessage>(&m)) {
            order.SentInject(i->id);
            lastSent = std::max(lastSent, i->id);
        }
        const std::string line = Line(m);
        if (socket) socket->write(line.data(), static_cast<qint64>(line.size()));
    }
    void SendRaw(const std::string& bytes) {
        if (socket) socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    // Cuts the seat's connection without a word.
    void Cut() {
        if (socket) socket->abort();
    }
    Welcome MakeWelcome(const Hello& h) const {
        Welcome w;
        w.seat = 1;
        w.lessonName = "01-grass-fire.fgl";
        if (!h.lessonDigest) w.lessonBase64 = lesson.toBase64().toStdString();
        w.lessonDigest = digest;
        w.timeRatio = ratio;
        w.state = state;
        return w;
    }

    QTcpServer server;
    QByteArray lesson;
    std::string digest;
    QTcpSocket* socket = nullptr;
    LineFramer framer;
    ConsoleOrder order;  // one seat: kept over its connections, as the console keeps a seat
    ExerciseState state = ExerciseState::Waiting;
    double ratio = 3000;  // 50 simulated minutes a second once the resources are on site
    std::function<void(const SeatMessage&)> script;
    std::vector<std::string> faults;  // the seat's messages refused
    int connections = 0;

private:
    void Accept(QTcpSocket* s) {
        ++connections;
        if (socket) socket->deleteLater();
        socket = s;
        framer.Reset();
        // A new connection is judged afresh; the paint held stays with the seat.
        held = order.PaintHeld();
        const uint32_t sent = lastSent;
        order = ConsoleOrder{};
        order.SentInject(sent);
        QObject::connect(s, &QTcpSocket::readyRead, [this, s] {
            if (s != socket) return;
            const QByteArray b = s->readAll();
            if (!framer.Feed(b.constData(), static_cast<size_t>(b.size()))) faults.push_back(framer.Fault());
            std::string line, why;
            while (s == socket && framer.Next(line)) {
                auto m = ParseSeatMessage(line, &why);
                if (!m || !order.Judge(*m, &why)) {
                    faults.push_back(why);
                    continue;
                }
                if (script) script(*m);
            }
        });
    }

public:
    int64_t held = 0;  // paint records held when the connection came
    uint32_t lastSent = 0;
    void Welcome_(const Hello& h) {
        Welcome w = MakeWelcome(h);
        w.paintFrom = held;
        order.Welcomed(w);
        Send(w);
    }
};

struct Joined {
    int status = -1;
    std::string out, err;
    // The summary line of the run ("stop: ...").
    std::string Summary() const {
        const size_t at = out.find("stop: ");
        return at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
    }
    // The record the seat kept in a file, read and removed.
    std::string TakeKeptRecord() const {
        const std::string marker = "it is kept in ";
        const size_t at = err.find(marker);
        if (at == std::string::npos) return "";
        std::string path = err.substr(at + marker.size());
        QFile f(QString::fromStdString(path.substr(0, path.find('\n'))));
        if (!f.open(QIODevice::ReadOnly)) return "";
        const std::string text = f.readAll().toStdString();
        f.remove();
        return text;
    }
};

// The run a record retells, by torvex-run --actions: its summary line.
std::string Retold(const std::string& recordText) {
    const std::string path = ::testing::TempDir() + "seat-record.json";
    QFile f(QString::fromStdString(path));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(recordText));
    f.close();
    std::ostringstream out, err;
    Joined j;
    j.status = HeadlessMain("torvex-run", {kLesson, "--actions", path}, TORVEX_PROGRAM_DIR, out, err);
    j.out = out.str();
    EXPECT_EQ(j.status, 0) << err.str();
    f.remove();
    return j.Summary();
}

Joined Join(const std::string& address, const std::string& code, const std::string& name,
            std::vector<std::string> more = {}) {
    std::vector<std::string> args{"--join", address, "--code", code, "--name", name};
    args.insert(args.end(), more.begin(), more.end());
    std::ostringstream out, err;
    Joined j;
    j.status = SeatMain("torvex-seat", args, TORVEX_PROGRAM_DIR, out, err);
    j.out = out.str();
    j.err = err.str();
    return j;
}

class SeatLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
    }
    int argc = 1;
    char arg0[8] = "test";
    char* argv[2] = {arg0, nullptr};
    std::unique_ptr<QCoreApplication> app;
};

TEST_F(SeatLinkTest, BadArgumentsAndAWrongCodeExitWithTwo) {
    TinyConsole console;
    console.script = [&](const SeatMessage& m) {
        if (std::holds_alternative<Hello>(m)) console.Send(Refuse{"Wrong code"});
    };
    const Joined refused = Join(console.Address(), "ABCD", "Ana");
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("Wrong code"), std::string::npos) << refused.err;

    const std::vector<std::vector<std::string>> bad{
        {"--join", "127.0.0.1:1", "--code", "abc", "--name", "Ana"},
        {"--join", "127.0.0.1:1", "--code", "ABCD"},
        {"--join", "127.0.0.1:1", "--code", "ABCD", "--name", " "},
        {"--join", "127.0.0.1:1", "--code", "ABCD", "--name", "Ana\u202eZ"},
        {"--join", "127.0.0.1:1", "--code", "ABCD", "--name", "Ana\u200b"},
        {"--join", "127.0.0.1:1", "--code", "ABCD", "--name", "\u00a0\u3000"},
        // Outputs are checked before joining, not once the exercise is over (nobody listens at port 1).
        {"--join", "127.0.0.1:1", "--code", "ABCD", "--name", "Ana", "--png", ::testing::TempDir(), "--wait", "1"},
        {"--join", "127.0.0.1:1", "--code", "ABCD", "--name", "Ana", "--png", "/nonexistent/map.png", "--wait", "1"},
        {"--join", "127.0.0.1:99999", "--code", "ABCD", "--name", "Ana"},
        {"--join", "127.0.0.1", "--code", "ABCD", "--name", "Ana"},
        {"--join", "127.0.0.1:", "--code", "ABCD", "--name", "Ana"},
        {"--join", "::1", "--code", "ABCD", "--name", "Ana"},
        {"--join", "127.0.0.1:1", "--code", "ABCD", "--name", "Ana", kLesson},
        {"--join", "127.0.0.1:1", "--code", "ABCD", "--name", "Ana", "--json"},
        {"--join", "127.0.0.1:1", "--code", "ABCD", "--name", "Ana", "--wait", "0"},
        {"--code", "ABCD", "--name", "Ana"},
    };
    for (const auto& args : bad) {
        std::ostringstream out, err;
        EXPECT_EQ(SeatMain("torvex-seat", args, TORVEX_PROGRAM_DIR, out, err), 2) << ::testing::PrintToString(args);
        EXPECT_NE(err.str().find("torvex-seat: "), std::string::npos) << err.str();
    }
    std::ostringstream out, err;
    SeatMain("torvex-seat", {"--join", "127.0.0.1", "--code", "ABCD", "--name", "Ana"}, TORVEX_PROGRAM_DIR, out, err);
    EXPECT_NE(err.str().find("has no port: give the console's address as HOST:PORT"), std::string::npos) << err.str();
}

// torvex-run --join refuses what is torvex-run's alone and hands the rest to torvex-seat as it came.
TEST_F(SeatLinkTest, TorvexRunHandsJoinToTheSeat) {
    const std::vector<std::string> join{"--join", "127.0.0.1:1", "--code", "abcd", "--name", "Ana", "--wait", "5"};
    std::vector<std::string> handed;
    const SeatHandOff seat = [&](const std::vector<std::string>& args) {
        handed = args;
        return 7;
    };
    std::ostringstream out, err;
    EXPECT_EQ(HeadlessMain("torvex-run", join, TORVEX_PROGRAM_DIR, out, err, false, seat), 7);
    EXPECT_EQ(handed, join);
    const struct {
        std::vector<std::string> more;
        const char* said;
    } refused[] = {{{kLesson}, "--join takes the lesson from the console"},
                   {{"--json"}, "--join does not go with --json"},
                   {{"--ensemble", "5"}, "--join does not go with --ensemble"},
                   {{}, "--join is played by torvex-seat"}};
    for (const auto& r : refused) {
        std::vector<std::string> args = join;
        args.insert(args.end(), r.more.begin(), r.more.end());
        handed.clear();
        std::ostringstream o, e;
        const SeatHandOff given = r.more.empty() ? SeatHandOff{} : seat;
        EXPECT_EQ(HeadlessMain("torvex-run", args, TORVEX_PROGRAM_DIR, o, e, false, given), 2);
        EXPECT_NE(e.str().find(std::string("torvex-run: ") + r.said), std::string::npos) << e.str();
        EXPECT_TRUE(handed.empty());
    }
    // The program itself becomes the torvex-seat beside it, which reads the arguments and speaks as
    // the program the person typed.
    const std::pair<const char*, const char*> seatRefuses[] = {
        {"--join 127.0.0.1 --code ABCD --name Ana", "torvex-run: '127.0.0.1' has no port"},
        {"--join 127.0.0.1:9 --code ABCD --name 12345678901234567890123456789012345678901",
         "torvex-run: the name is longer than 40 characters (try --help)"},
        {"--join 127.0.0.1:9 --code AB --name Ana", "torvex-run: the code 'AB' is not 4 to 12"},
    };
    for (const auto& [args, said] : seatRefuses) {
        const std::string errFile = ::testing::TempDir() + "torvex-run-join.err";
        const test::Ran ran = test::RunTorvexRun(::testing::TempDir(), errFile, args);
        std::remove(errFile.c_str());
        EXPECT_EQ(ran.status, 2) << args;
        EXPECT_NE(ran.err.find(said), std::string::npos) << ran.err;
        EXPECT_EQ(ran.err.find("torvex-seat"), std::string::npos) << ran.err;
    }
}

TEST_F(SeatLinkTest, NobodyAnsweringIsSaidWhileTheSeatKeepsTrying) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const std::string address = "127.0.0.1:" + std::to_string(closed.serverPort());
    closed.close();
    const Joined j = Join(address, "GOOD2", "Ana", {"--wait", "3"});
    EXPECT_EQ(j.status, 1);
    EXPECT_NE(j.err.find("Nobody answers at " + address + "; trying again every 2 s"), std::string::npos) << j.err;
    EXPECT_NE(j.err.find("no welcome"), std::string::npos) << j.err;
}

// A running seat whose console comes back with another lesson (refusing it, or welcoming it with
// that lesson's digest) says so, stops its run at once, keeps its record and ends as a refused join.
TEST_F(SeatLinkTest, ARefusedReturnEndsTheSeat) {
    for (const bool welcomed : {false, true}) {
        SCOPED_TRACE(welcomed ? "a welcome of another lesson" : "a refusal");
        TinyConsole console;
        bool cut = false;
        console.script = [&](const SeatMessage& m) {
            if (auto* h = std::get_if<Hello>(&m)) {
                if (h->lessonDigest && !welcomed) {
                    console.Send(Refuse{"Different lesson"});
                    return;
                }
                if (h->lessonDigest) {
                    Welcome w = console.MakeWelcome(*h);
                    w.lessonDigest = std::string(64, 'f');
                    console.Send(w);
                    return;
                }
                console.Welcome_(*h);
                console.state = ExerciseState::Running;
                console.Send(Start{});
            } else if (auto* st = std::get_if<Status>(&m); st && st->minute >= 30 && !cut) {
                cut = true;
                console.Cut();
            }
        };
        QElapsedTimer took;
        took.start();
        const Joined j = Join(console.Address(), "DIFF22", "Zed", {"--wait", "30"});
        EXPECT_EQ(j.status, 2) << j.out << j.err;
        EXPECT_LT(took.elapsed(), 20000) << "at once, not after the wait";
        EXPECT_NE(j.err.find("the console refused the seat: Different lesson"), std::string::npos) << j.err;
        const std::string record = j.TakeKeptRecord();
        EXPECT_NE(record.find("\"trainee\":\"Zed\""), std::string::npos) << j.err;
        EXPECT_EQ(Retold(record), j.Summary());
    }
}

// An inject the seat cannot take though the console may send it: a kind of a console newer than the
// seat, or a resource named longer than an inject carries (a lesson may hold such a name). The seat
// answers it refused, which the console logs, and goes on over the same connection (closing over it
// would bring the seat back to be sent it again for ever).
TEST_F(SeatLinkTest, AnInjectTheSeatCannotTakeIsAnsweredRefused) {
    struct Case {
        const char* inject;
        const char* effect;
    };
    const Case cases[] = {
        {R"({"kind":"flood","x":1})",
         "refused: this seat does not know the inject kind \"flood\" (an older program than the console's)"},
        {R"({"kind":"failure","resource":"Crew 1 - Hotshots of the Meadow Creek District","minutes":30})",
         "refused: the resource name \"Crew 1 - Hotshots of the Meadow Creek Di...\" is longer than the 40 bytes an "
         "inject may name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inject);
        TinyConsole console;
        std::vector<Applied> answers;
        console.script = [&](const SeatMessage& m) {
            if (auto* h = std::get_if<Hello>(&m)) {
                console.Welcome_(*h);
                console.state = ExerciseState::Running;
                console.Send(Start{});
            } else if (auto* st = std::get_if<Status>(&m); st && st->minute >= 20 && console.lastSent == 0) {
                console.order.SentInject(1);
                console.lastSent = 1;
                console.SendRaw(std::string(R"({"v":1,"type":"inject","id":1,"inject":)") + c.inject + "}\n");
            } else if (auto* a = std::get_if<Applied>(&m)) {
                answers.push_back(*a);
                if (a->id == 1) {
                    Inject end;
                    end.kind = Inject::End;
                    end.id = 2;
                    console.Send(InjectMessage{2, end});
                }
            } else if (auto* r = std::get_if<RecordMessage>(&m)) {
                console.Send(RecordAck{r->digest});
            }
        };
        const Joined j = Join(console.Address(), "FLOOD2", "Ana", {"--wait", "30"});
        EXPECT_EQ(j.status, 0) << j.err;
        ASSERT_EQ(answers.size(), 2u) << j.err;
        EXPECT_EQ(answers[0].id, 1u);
        EXPECT_EQ(answers[0].effect, c.effect);
        EXPECT_EQ(answers[1].effect, "done");
        EXPECT_EQ(console.connections, 1);
        EXPECT_TRUE(console.faults.empty());
    }
}

// A console cannot hold paint the seat never sent: a welcome saying it does is malformed (taken at its
// word, the seat would send no paint until its run had painted that much, and then the wrong paint).
// The seat closes over it and comes back; a sound welcome then gets the paint from where it stood.
TEST_F(SeatLinkTest, AWelcomeHoldingPaintNeverSentIsMalformed) {
    TinyConsole console;
    int hellos = 0;
    int64_t sent = 0;  // paint the seat had sent when the console cut it
    bool ended = false;
    console.script = [&](const SeatMessage& m) {
        if (auto* h = std::get_if<Hello>(&m)) {
            ++hellos;
            Welcome w = console.MakeWelcome(*h);
            w.paintFrom = console.held;
            console.order.Welcomed(w);  // the order keeps what is really held
            if (hellos == 2) w.paintFrom = console.held + 1000000;
            if (hellos == 3) w.paintFrom = INT32_MAX;
            console.Send(w);
            if (hellos == 1) {
                console.state = ExerciseState::Running;
                console.Send(Start{});
            }
        } else if (auto* st = std::get_if<Status>(&m)) {
            if (hellos == 1 && st->minute >= 20 && console.order.PaintHeld() > 0 && sent == 0) {
                sent = console.order.PaintHeld();
                console.Cut();
            } else if (hellos == 4 && !ended) {
                ended = true;
                Inject end;
                end.kind = Inject::End;
                console.Send(InjectMessage{1, end});
            }
        } else if (auto* r = std::get_if<RecordMessage>(&m)) {
            console.Send(RecordAck{r->digest});
        }
    };
    const Joined j = Join(console.Address(), "PAINT2", "Ana", {"--wait", "60"});
    EXPECT_EQ(j.status, 0) << j.err;
    EXPECT_EQ(hellos, 4) << j.err;
    // The paint in flight when the console cut the seat was sent too, though never held.
    for (const int64_t claimed : {sent + 1000000, int64_t{INT32_MAX}})
        EXPECT_NE(j.err.find("the connection was closed: welcome: paint_from " + std::to_string(claimed) +
                             ", but this seat has sent "),
                  std::string::npos)
            << j.err;
    EXPECT_TRUE(console.faults.empty()) << console.faults.front();
    EXPECT_GT(console.order.PaintHeld(), sent);
}

// The figures of each status are the panel's of one minute; "on site" counts a called-up crew only
// once it has arrived (lesson 01: two crews and a dozer at minute 20, crew 3 called up at 21 arrives
// 45 minutes later).
TEST_F(SeatLinkTest, AStatusIsThePanelOfOneMinute) {
    TinyConsole console;
    std::vector<Status> statuses;
    bool ended = false;
    console.script = [&](const SeatMessage& m) {
        if (auto* h = std::get_if<Hello>(&m)) {
            console.Welcome_(*h);
            console.state = ExerciseState::Running;
            console.Send(Start{});
        } else if (auto* st = std::get_if<Status>(&m)) {
            statuses.push_back(*st);
            if (st->minute >= 80 && !ended) {
                ended = true;
                Inject end;
                end.kind = Inject::End;
                console.Send(InjectMessage{1, end});
            }
        } else if (auto* r = std::get_if<RecordMessage>(&m)) {
            console.Send(RecordAck{r->digest});
        }
    };
    const Joined j = Join(console.Address(), "K7P2QX", "Ana", {"--wait", "30", "--actions",
                                                               std::string(TORVEX_SOURCE_DIR) +
                                                                   "/lessons/actions/01-grass-fire.actions.json"});
    EXPECT_EQ(j.status, 0) << j.out << j.err;
    int32_t last = -1;
    bool four = false;
    for (const Status& s : statuses) {
        // Before the first pass the panel shows no time yet.
        if (s.state == SeatState::Waiting || s.time.empty()) continue;
        char time[32];
        std::snprintf(time, sizeof time, "%02d:%02d", 13 + s.minute / 60, s.minute % 60);
        EXPECT_EQ(s.time, time) << "minute " << s.minute;
        EXPECT_EQ(s.elapsed, ElapsedText(s.minute));
        last = s.minute;
        if (s.minute >= 22 && s.minute <= 60) {
            EXPECT_EQ(s.onSite, 3) << "minute " << s.minute;
        }
        four = four || (s.minute >= 70 && s.onSite == 4);
    }
    EXPECT_TRUE(four);
    EXPECT_GE(last, 80);
}

// At one simulated minute per real minute: the console's pause and resume are reported at once, and
// an end ends a paused seat with a record that retells its run, whether it comes once the seat has
// paused or right behind the pause (as the console's End Exercise after Pause All sends it).
TEST_F(SeatLinkTest, PauseResumeAndEndWhilePausedTakeEffectAtOnce) {
    using Ms = std::chrono::milliseconds;
    for (const bool together : {false, true}) {
        SCOPED_TRACE(together ? "pause and end together" : "end to a paused seat");
        TinyConsole console;
        console.ratio = 1;
        std::optional<RecordMessage> record;
        std::vector<int64_t> delays;  // ms from each message sent to the status (or record) it brings
        auto sent = std::chrono::steady_clock::now();
        int phase = together ? 3 : 0;
        auto send = [&](const ConsoleMessage& m) {
            sent = std::chrono::steady_clock::now();
            console.Send(m);
            ++phase;
        };
        auto took = [&] {
            delays.push_back(std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - sent).count());
        };
        Inject end;
        end.kind = Inject::End;
        console.script = [&](const SeatMessage& m) {
            if (auto* h = std::get_if<Hello>(&m)) {
                console.Welcome_(*h);
                console.Send(Start{});
            } else if (auto* s = std::get_if<Status>(&m)) {
                // On site from minute 20: each pass from then on waits a minute for its pace.
                const bool onSite = s->state == SeatState::Running && s->minute >= 20;
                if (phase == 0 && onSite) {
                    send(Pause{});
                } else if (phase == 1 && s->state == SeatState::Paused) {
                    took();
                    send(Resume{});
                } else if (phase == 2 && s->state == SeatState::Running) {
                    took();
                    send(Pause{});
                } else if (phase == 3 && (together ? onSite : s->state == SeatState::Paused)) {
                    if (!together) took();
                    if (together) console.Send(Pause{});
                    send(InjectMessage{1, end});
                }
            } else if (auto* r = std::get_if<RecordMessage>(&m)) {
                took();
                record = *r;
                console.Send(RecordAck{r->digest});
            }
        };
        const Joined j = Join(console.Address(), "K7P2QX", "Ana", {"--wait", "20"});
        EXPECT_EQ(j.status, 0) << j.out << j.err;
        ASSERT_EQ(delays.size(), together ? 1u : 4u);
        for (int64_t ms : delays) EXPECT_LT(ms, 3000);
        ASSERT_TRUE(record);
        EXPECT_NE(j.Summary().find("stop: end of simulation"), std::string::npos) << j.out;
        EXPECT_EQ(Retold(record->recordText), j.Summary());
    }
}

// A seat whose console is gone waits for it as long as --wait says, then stops its run (a paused one
// where it stands, a running one in its pacing wait) and keeps the record, which retells the run.
TEST_F(SeatLinkTest, ASeatWithoutItsConsoleGivesUpAfterTheWait) {
    for (const bool paused : {true, false}) {
        SCOPED_TRACE(paused ? "paused" : "running");
        TinyConsole console;
        console.ratio = 1;
        console.script = [&](const SeatMessage& m) {
            if (auto* h = std::get_if<Hello>(&m)) {
                console.Welcome_(*h);
                console.Send(Start{});
            } else if (auto* s = std::get_if<Status>(&m); s && console.server.isListening()) {
                if (paused && s->state == SeatState::Running && s->minute >= 20) {
                    console.Send(Pause{});
                } else if (s->state == (paused ? SeatState::Paused : SeatState::Running) && s->minute >= 20) {
                    console.server.close();
                    console.Cut();
                }
            }
        };
        const Joined j = Join(console.Address(), "K7P2QX", "Ana", {"--wait", "2"});
        EXPECT_EQ(j.status, 1) << j.out << j.err;
        EXPECT_EQ(j.err.find("the run is paused and the console is gone") != std::string::npos, paused) << j.err;
        EXPECT_NE(j.err.find("no console for 2 s; the seat stops its run"), std::string::npos) << j.err;
        const std::string record = j.TakeKeptRecord();
        ASSERT_FALSE(record.empty()) << j.err;
        EXPECT_EQ(Retold(record), j.Summary());
    }
}

// The whole life of one seat: join, start, injects, a malformed line and a cut connection, each
// followed by a return; pause and resume; the end; the record confirmed.
TEST_F(SeatLinkTest, ASeatComesBackAfterFaultsAndTakesEachInjectOnce) {
    TinyConsole console;
    std::vector<Hello> hellos;
    std::map<uint32_t, std::vector<Applied>> applied;
    std::vector<Status> statuses;
    std::optional<RecordMessage> record;
    int phase = 0;
    Inject wind;
    wind.kind = Inject::Wind;
    wind.windSpeed = 30;
    wind.windDirection = 180;
    Inject message;
    message.kind = Inject::Message;
    message.text = "Radio: Division A, report";
    Inject spot;
    spot.kind = Inject::Spot;
    spot.x = 60;
    spot.y = 60;
    Inject end;
    end.kind = Inject::End;
    Inject unknown;
    unknown.kind = Inject::Failure;
    unknown.resource = "Nobody 9";
    unknown.minutes = 10;

    console.script = [&](const SeatMessage& m) {
        if (auto* h = std::get_if<Hello>(&m)) {
            hellos.push_back(*h);
            console.Welcome_(*h);
            if (phase == 3) {
                // After the malformed line: inject 2 again (taken before) and a new one.
                console.Send(InjectMessage{2, message});
                console.Send(InjectMessage{3, spot});
                console.Send(InjectMessage{4, unknown});
                console.state = ExerciseState::Paused;
                console.Send(Pause{});
                phase = 4;
            } else if (phase == 5) {
                console.state = ExerciseState::Running;
                console.Send(Resume{});
                phase = 6;
            }
            return;
        }
        if (auto* s = std::get_if<Status>(&m)) {
            statuses.push_back(*s);
            if (phase == 0 && s->state == SeatState::Waiting) {
                console.state = ExerciseState::Running;
                console.Send(Start{});
                phase = 1;
            } else if (phase == 1 && s->state == SeatState::Running && s->minute >= 5) {
                console.Send(InjectMessage{1, wind});
                console.Send(InjectMessage{2, message});
                phase = 2;
            } else if (phase == 2 && applied.count(2)) {
                console.SendRaw("{\"v\":1,\"type\":\"start\",\"oops\n");
                phase = 3;
            } else if (phase == 4 && s->state == SeatState::Paused && applied.count(4)) {
                console.Cut();  // paused, the seat comes back over the cut and is resumed
                phase = 5;
            } else if (phase == 6 && s->state == SeatState::Running && applied.count(3)) {
                console.Send(InjectMessage{5, end});
                phase = 7;
            }
            return;
        }
        if (auto* a = std::get_if<Applied>(&m)) {
            applied[a->id].push_back(*a);
            return;
        }
        if (auto* r = std::get_if<RecordMessage>(&m)) {
            record = *r;
            console.Send(RecordAck{r->digest});
        }
    };

    const Joined j = Join(console.Address(), "K7P2QX", "  Ana Ruiz ", {"--wait", "60"});
    EXPECT_EQ(j.status, 0) << j.out << j.err;
    EXPECT_NE(j.out.find("Joined 127.0.0.1:"), std::string::npos) << j.out;
    EXPECT_NE(j.out.find("The console confirmed the record"), std::string::npos) << j.out;
    EXPECT_NE(j.out.find("stop: end of simulation"), std::string::npos) << j.out;
    EXPECT_NE(j.err.find("the connection was closed: message is not valid JSON"), std::string::npos)
        << j.err;
    EXPECT_TRUE(console.faults.empty()) << console.faults.front();
    EXPECT_EQ(phase, 7);

    // Three connections: the first join, the return after the malformed line, the return after the cut.
    ASSERT_EQ(hellos.size(), 3u);
    EXPECT_EQ(hellos[0].name, "Ana Ruiz");
    EXPECT_FALSE(hellos[0].lessonDigest);
    EXPECT_EQ(hellos[1].lessonDigest, console.digest);
    EXPECT_EQ(hellos[1].lastInject, 2u);
    // A return names the number it was given, for a console that restarted; a first join has none.
    EXPECT_FALSE(hellos[0].seat);
    EXPECT_EQ(hellos[1].seat, 1);
    EXPECT_EQ(hellos[2].lastInject, 4u);

    // Every inject answered; one sent twice was carried out once (its answers name one point).
    for (uint32_t id = 1; id <= 5; ++id) ASSERT_TRUE(applied.count(id)) << id;
    for (const auto& [id, answers] : applied)
        for (const Applied& a : answers) {
            EXPECT_EQ(a.point, answers.front().point) << id;
            EXPECT_EQ(a.effect, answers.front().effect) << id;
        }
    EXPECT_GE(applied[2].size(), 2u);
    EXPECT_EQ(applied[1].front().effect, "done");
    EXPECT_EQ(applied[3].front().effect, "done");
    EXPECT_EQ(applied[4].front().effect.rfind("refused: ", 0), 0u) << applied[4].front().effect;
    EXPECT_TRUE(PointBefore(applied[1].front().point, applied[3].front().point));

    // The wind inject shows in the status, the paint came in order (the console's order judged it), and
    // the last status is the stopped run's.
    EXPECT_TRUE(std::any_of(statuses.begin(), statuses.end(),
                            [](const Status& s) { return s.windDirection == 180 && s.windSpeed == MphToKph(30); }));
    EXPECT_GT(console.order.PaintHeld(), 0);
    EXPECT_EQ(statuses.back().state, SeatState::Stopped);
    EXPECT_EQ(statuses.back().message, "Simulation Terminated");

    ASSERT_TRUE(record);
    EXPECT_EQ(record->record.value("trainee", ""), "Ana Ruiz");
    EXPECT_EQ(Sha256Hex(QByteArray::fromStdString(record->recordText)), record->digest);
}

// A seat that lags its pace (a time ratio no machine keeps, so it is always behind and steps as fast as
// it can) is ended wherever the end catches it: its record, retold, ends on the seat's last status.
TEST_F(SeatLinkTest, ALaggingSeatsRecordRetellsToItsLastStatus) {
    for (const int32_t endAt : {23, 57, 96}) {
        TinyConsole console;
        console.ratio = 100000;
        std::vector<Status> statuses;
        std::string record;
        bool ended = false;
        console.script = [&](const SeatMessage& m) {
            if (auto* h = std::get_if<Hello>(&m)) {
                console.Welcome_(*h);
                console.state = ExerciseState::Running;
                console.Send(Start{});
            } else if (auto* st = std::get_if<Status>(&m)) {
                statuses.push_back(*st);
                if (st->minute >= endAt && !ended) {
                    ended = true;
                    Inject end;
                    end.kind = Inject::End;
                    console.Send(InjectMessage{1, end});
                }
            } else if (auto* r = std::get_if<RecordMessage>(&m)) {
                record = r->recordText;
                console.Send(RecordAck{r->digest});
            }
        };
        const Joined j = Join(console.Address(), "K7P2QX", "Ana", {"--wait", "30", "--actions",
                                                                   std::string(TORVEX_SOURCE_DIR) +
                                                                       "/lessons/actions/01-grass-fire.actions.json"});
        ASSERT_EQ(j.status, 0) << j.out << j.err;
        ASSERT_FALSE(record.empty()) << "end at " << endAt;
        ASSERT_FALSE(statuses.empty());
        const Status& last = statuses.back();
        EXPECT_EQ(last.state, SeatState::Stopped) << "end at " << endAt;

        const std::string path = ::testing::TempDir() + "lagging-seat.json";
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromStdString(record));
        f.close();
        std::ostringstream out, err;
        ASSERT_EQ(HeadlessMain("torvex-run", {kLesson, "--actions", path}, TORVEX_PROGRAM_DIR, out, err), 0) << err.str();
        f.remove();
        std::string line;
        std::istringstream lines(out.str());
        for (std::string l; std::getline(lines, l);)
            if (l.rfind("minute ", 0) == 0) line = l;
        char expected[256];
        std::snprintf(expected, sizeof expected, "minute %d  day %s  %s  elapsed %s  hectares %s  cost $%lld", last.minute,
                      last.day.c_str(), last.time.c_str(), last.elapsed.c_str(), HectaresText(last.hectares).c_str(),
                      static_cast<long long>(last.cost));
        EXPECT_EQ(line.substr(0, line.find("  wind")), expected) << "end at " << endAt;
    }
}

TEST_F(SeatLinkTest, ASilentConsoleLeavesTheRecordInAFile) {
    TinyConsole console;
    console.script = [&](const SeatMessage& m) {
        if (auto* h = std::get_if<Hello>(&m)) {
            console.Welcome_(*h);
            Inject end;
            end.kind = Inject::End;
            console.state = ExerciseState::Running;
            console.Send(Start{});
            console.Send(InjectMessage{1, end});
        }
        // The record is never confirmed.
    };
    const Joined j = Join(console.Address(), "K7P2QX", "Ben", {"--wait", "1"});
    EXPECT_EQ(j.status, 1) << j.out << j.err;
    const std::string marker = "it is kept in ";
    const size_t at = j.err.find(marker);
    ASSERT_NE(at, std::string::npos) << j.err;
    std::string path = j.err.substr(at + marker.size());
    path = path.substr(0, path.find('\n'));
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path;
    EXPECT_TRUE(f.readAll().contains("\"trainee\":\"Ben\""));
    f.remove();
}

}  // namespace
}  // namespace torvex::exercise
