// Scripted console runs.
#include "instructor/console_script.h"

#include <algorithm>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QProcess>
#include <QTabWidget>
#include <cstdio>
#include <memory>

#include "driver/inject.h"
#include "instructor/class_view.h"
#include "exercise/qt/console_server.h"
#include "instructor/console_window.h"
#include "instructor/seat_map_view.h"
#include "ui/qt/latency_probe.h"

namespace torvex {

namespace {

// The inject the words of "inject SEAT KIND ARGS..." name; false when they name none. Every number is
// whole and within 16 bits, so that nothing wraps into range (70000 mi/h is not 4464): `tooBig` is the
// first that is not.
bool ReadInject(const QStringList& words, Inject& in, QString& tooBig) {
    const QString kind = words.value(2);
    bool ok = true;
    const auto whole = [&](int i) -> int16_t {
        bool read = false;
        const int n = words[i].toInt(&read);
        if (!read) ok = false;
        else if (n < INT16_MIN || n > INT16_MAX) tooBig = words[i];
        return static_cast<int16_t>(std::clamp(n, INT16_MIN + 0, INT16_MAX + 0));
    };
    if (kind == "spot" && words.size() == 5) {
        in.kind = Inject::Spot;
        in.x = whole(3);
        in.y = whole(4);
    } else if (kind == "wind" && words.size() == 5) {
        in.kind = Inject::Wind;
        in.windSpeed = whole(3);
        in.windDirection = whole(4);
    } else if (kind == "failure" && words.size() == 5) {
        in.kind = Inject::Failure;
        in.resource = words[3].toStdString();
        in.permanent = words[4] == "permanent";
        if (!in.permanent) in.minutes = whole(4);
    } else if (kind == "delay" && words.size() == 5) {
        in.kind = Inject::Delay;
        in.resource = words[3].toStdString();
        in.minutes = whole(4);
    } else if (kind == "message" && words.size() >= 4) {
        in.kind = Inject::Message;
        in.text = words.mid(3).join(' ').toStdString();
    } else {
        ok = false;
    }
    return ok;
}

}  // namespace

ConsoleScript::ConsoleScript(const QString& steps, ConsoleWindow& console) : console_(console) {
    for (const QString& s : steps.split(';')) {
        const QString step = s.trimmed();
        if (!step.isEmpty()) steps_ << step;
    }
    timer_.setInterval(50);
    connect(&timer_, &QTimer::timeout, this, &ConsoleScript::Tick);
    timer_.start();
}

const ConsoleScript::Kind* ConsoleScript::KindOf(const QString& word) {
    static constexpr Kind kKinds[] = {
        {"start", &ConsoleScript::StartAll, true},
        {"pause", &ConsoleScript::PauseAll, true},
        {"resume", &ConsoleScript::ResumeAll, true},
        {"end", &ConsoleScript::End, true},
        {"wait", &ConsoleScript::Wait, false},
        {"wait-seats", &ConsoleScript::WaitCount, true},
        {"wait-minute", &ConsoleScript::WaitCount, true},
        {"wait-records", &ConsoleScript::WaitCount, true},
        {"wait-dropped", &ConsoleScript::WaitDropped, true},
        {"inject", &ConsoleScript::SendInject, true},
        {"select", &ConsoleScript::Select, true},
        {"remove", &ConsoleScript::Remove, true},
        {"shot", &ConsoleScript::ShotSeats, false},
        {"shot-class", &ConsoleScript::ClassStep, true},
        {"save-report", &ConsoleScript::ClassStep, true},
        {"save-records", &ConsoleScript::SaveRecords, true},
        {"save-maps", &ConsoleScript::SaveMaps, true},
        {"latency", &ConsoleScript::Latency, false},
        {"figures", &ConsoleScript::Figures, true},
        {"quit", &ConsoleScript::Quit, false},
    };
    for (const Kind& k : kKinds)
        if (word == QLatin1String(k.word)) return &k;
    return nullptr;
}

QString ConsoleScript::UnknownStep(const QString& steps) {
    for (const QString& s : steps.split(';')) {
        const QStringList words = QProcess::splitCommand(s.trimmed());
        if (!words.isEmpty() && !KindOf(words[0])) return s.trimmed();
    }
    return {};
}

void ConsoleScript::Fail(const QString& why) {
    failed_ = true;
    std::fprintf(stderr, "torvex-instructor: script: %s\n", qPrintable(why));
}

void ConsoleScript::Tick() {
    while (next_ < steps_.size()) {
        if (!inStep_) {
            inStep_ = true;
            stepDone_ = false;
            waiting_.start();
        }
        if (!RunStep(steps_[next_])) return;
        inStep_ = false;
        ++next_;
    }
    timer_.stop();
}

// On a real display the window is taken from the screen, with its frame, as a person sees it.
bool ConsoleScript::Shot(const QString& path) {
    if (QGuiApplication::platformName() == "offscreen") return console_.grab().save(path);
    QApplication::processEvents();
    QScreen* screen = console_.screen();
    const QRect frame = console_.frameGeometry();
    return screen && screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).save(path);
}

int ConsoleScript::SeatArg(const QString& arg) {
    if (arg == "all") return -1;
    const auto& seats = console_.Server()->Book().Seats();
    bool number = false;
    const int n = arg.toInt(&number);
    for (size_t i = 0; i < seats.size(); ++i)
        if ((number && seats[i].number == n) || QString::fromStdString(seats[i].name) == arg) return static_cast<int>(i);
    return -2;
}

bool ConsoleScript::RunStep(const QString& line) {
    const QStringList words = QProcess::splitCommand(line);
    if (words.isEmpty()) return true;
    const Kind* kind = KindOf(words[0]);
    if ((!kind || kind->needsServer) && !console_.Server()) {
        Fail(line + ": the exercise has not started (give the lesson on the command line)");
        return true;
    }
    if (!kind) {
        Fail("unknown step: " + line);
        return true;
    }
    return (this->*kind->run)(Step{line, words, words.size() > 1 ? words[1] : QString()});
}

bool ConsoleScript::TimedOut(double seconds) const {
    return waiting_.elapsed() >= static_cast<qint64>(seconds * 1000);
}

bool ConsoleScript::Wait(const Step& s) { return TimedOut(s.Number(1)); }

bool ConsoleScript::StartAll(const Step&) {
    console_.Server()->StartAll();
    return true;
}

bool ConsoleScript::PauseAll(const Step&) {
    console_.Server()->PauseAll();
    return true;
}

bool ConsoleScript::ResumeAll(const Step&) {
    console_.Server()->ResumeAll();
    return true;
}

bool ConsoleScript::End(const Step&) {
    console_.Server()->EndExercise();
    return true;
}

bool ConsoleScript::WaitCount(const Step& s) {
    const QString& word = s.words[0];
    const auto& seats = console_.Server()->Book().Seats();
    const int want = static_cast<int>(s.Number(1));
    int count = 0, reporting = 0;
    bool all = true;
    for (const exercise::ConsoleSeat& seat : seats) {
        if (word == "wait-seats") count += seat.connection != 0;
        if (word == "wait-records") count += !seat.record.empty();
        // Seats that never reported (one closed for a fault at once) have no minute to wait for.
        if (seat.reported) {
            ++reporting;
            if (seat.figures.minute < want) all = false;
        }
    }
    bool done = word == "wait-minute" ? all && reporting > 0 : count >= want;
    // After the end, the records awaited are those of the seats whose runs were going then: a record
    // handed in earlier by another seat does not stand in for one of theirs.
    if (word == "wait-records" && console_.Server()->Book().RecordsOwed() > 0) done = false;
    if (done) return true;
    if (TimedOut(s.Number(2))) {
        Fail(s.line + ": timed out");
        return true;
    }
    return false;
}

bool ConsoleScript::WaitDropped(const Step& s) {
    const int seat = SeatArg(s.arg);
    if (seat < 0) {
        Fail(s.line + ": no seat " + s.arg);
        return true;
    }
    if (console_.Server()->Book().Seats()[seat].connection == 0) return true;
    if (TimedOut(s.Number(2))) {
        Fail(s.line + ": timed out");
        return true;
    }
    return false;
}

// Each seat's map as the console drew it from the seat's paint.
bool ConsoleScript::SaveMaps(const Step& s) {
    QDir().mkpath(s.arg);
    for (const exercise::ConsoleSeat& seat : console_.Server()->Book().Seats()) {
        const QString path = QDir(s.arg).filePath(QString("seat-%1.png").arg(seat.number, 2, 10, QChar('0')));
        if (!PictureImage(seat.map).save(path)) Fail(s.line + ": could not save " + path);
    }
    return true;
}

bool ConsoleScript::SendInject(const Step& s) {
    const int seat = SeatArg(s.arg);
    if (seat == -2) {
        Fail(s.line + ": no seat " + s.arg);
        return true;
    }
    Inject in;
    QString tooBig;
    const bool ok = ReadInject(s.words, in, tooBig);
    if (ok && !tooBig.isEmpty()) Fail(s.line + ": " + tooBig + " is out of range; nothing sent");
    else if (!ok) Fail(s.line + ": not an inject (spot X Y, wind MPH DEGREES, failure NAME MINUTES|permanent, "
                                "delay NAME MINUTES, message TEXT)");
    else if (!console_.Inject(seat, in)) Fail(s.line + ": not sent");
    return true;
}

bool ConsoleScript::Select(const Step& s) {
    const int seat = SeatArg(s.arg);
    if (seat < 0) Fail(s.line + ": no seat " + s.arg);
    else console_.SelectSeat(seat);
    return true;
}

bool ConsoleScript::Remove(const Step& s) {
    const int seat = SeatArg(s.arg);
    if (seat < 0) Fail(s.line + ": no seat " + s.arg);
    else if (!console_.RemoveSeat(seat)) Fail(s.line + ": not removed");
    return true;
}

bool ConsoleScript::ShotSeats(const Step& s) {
    console_.Tabs()->setCurrentIndex(0);
    if (!Shot(s.arg)) Fail(s.line + ": could not save");
    return true;
}

bool ConsoleScript::ClassStep(const Step& s) {
    const bool shot = s.words[0] == "shot-class";
    // The class is retold beside the window first; the step waits for it.
    if (!stepDone_ && !console_.Classes()->Current()) {
        if (shot) console_.Tabs()->setCurrentIndex(1);
        if (!console_.Classes()->Busy()) console_.Classes()->Update([this] { stepDone_ = true; });
        if (!TimedOut(600)) return false;
    }
    if (shot) {
        console_.Tabs()->setCurrentIndex(1);
        // A real display paints the new results in a later turn of the loop: let it.
        if (QGuiApplication::platformName() != "offscreen") {
            if (!settling_.isValid()) settling_.start();
            if (settling_.elapsed() < 800) return false;
            settling_.invalidate();
        }
        if (!Shot(s.arg)) Fail(s.line + ": could not save");
    } else if (!console_.SaveClassReport(s.arg)) {
        Fail(s.line + ": not written");
    }
    return true;
}

bool ConsoleScript::SaveRecords(const Step& s) {
    if (!console_.SaveRecords(s.arg)) Fail(s.line + ": not written");
    return true;
}

bool ConsoleScript::Latency(const Step& s) {
    StartLatencyProbe(this, s.Number(1), "torvex-instructor", stdout);
    return true;
}

// What the load runs report: each seat's last minute drawn in its thumbnail beside its last minute
// reported, and the bytes that went over the network.
bool ConsoleScript::Figures(const Step&) {
    const ConsoleServer* server = console_.Server();
    const auto& seats = server->Book().Seats();
    const auto& shown = console_.ThumbnailMinutes();
    for (size_t i = 0; i < seats.size(); ++i) {
        const exercise::Status& f = seats[i].figures;
        std::fprintf(stdout,
                     "torvex-instructor: seat %d %s: thumbnail minute %d, reported minute %d, paint %lld, "
                     "state %s, elapsed %s, hectares %.1f, cost %lld, overruns %d\n",
                     seats[i].number, seats[i].name.c_str(), i < shown.size() ? shown[i] : -1, f.minute,
                     static_cast<long long>(seats[i].paintHeld), exercise::StateWord(f.state), f.elapsed.c_str(),
                     f.hectares, static_cast<long long>(f.cost), f.overruns);
    }
    std::fprintf(stdout, "torvex-instructor: bytes in %lld, bytes out %lld\n",
                 static_cast<long long>(server->BytesIn()), static_cast<long long>(server->BytesOut()));
    std::fflush(stdout);
    return true;
}

// The seats' last answers (a record's acknowledgement) go out before the program ends.
bool ConsoleScript::Quit(const Step&) {
    if (ConsoleServer* server = console_.Server()) server->Close();
    QTimer::singleShot(300, [failed = failed_] { QApplication::exit(failed ? 1 : 0); });
    timer_.stop();
    return false;
}

}  // namespace torvex
