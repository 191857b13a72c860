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

ConsoleScript::ConsoleScript(const QString& steps, ConsoleWindow& console) : console_(console) {
    for (const QString& s : steps.split(';')) {
        const QString step = s.trimmed();
        if (!step.isEmpty()) steps_ << step;
    }
    timer_.setInterval(50);
    connect(&timer_, &QTimer::timeout, this, &ConsoleScript::Tick);
    timer_.start();
}

QString ConsoleScript::UnknownStep(const QString& steps) {
    static const QStringList known = {"start", "pause", "resume", "end", "wait", "wait-seats", "wait-minute",
                                      "wait-records", "wait-dropped", "inject", "select", "shot", "shot-class",
                                      "save-report", "save-records", "save-maps", "latency", "figures", "quit"};
    for (const QString& s : steps.split(';')) {
        const QStringList words = QProcess::splitCommand(s.trimmed());
        if (!words.isEmpty() && !known.contains(words[0])) return s.trimmed();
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

bool ConsoleScript::RunStep(const QString& step) {
    const QStringList words = QProcess::splitCommand(step);
    if (words.isEmpty()) return true;
    const QString& word = words[0];
    const QString arg = words.size() > 1 ? words[1] : QString();
    auto number = [&](int i) { return i < words.size() ? words[i].toDouble() : 0.0; };
    auto timedOut = [&](double seconds) { return waiting_.elapsed() >= static_cast<qint64>(seconds * 1000); };
    ConsoleServer* server = console_.Server();
    const bool needsServer = word != "wait" && word != "quit" && word != "latency" && word != "shot";
    if (needsServer && !server) {
        Fail(step + ": the exercise has not started (give the lesson on the command line)");
        return true;
    }

    if (word == "wait") return timedOut(number(1));
    if (word == "start") {
        server->StartAll();
        return true;
    }
    if (word == "pause") {
        server->PauseAll();
        return true;
    }
    if (word == "resume") {
        server->ResumeAll();
        return true;
    }
    if (word == "end") {
        server->EndExercise();
        return true;
    }
    if (word == "wait-seats" || word == "wait-minute" || word == "wait-records") {
        const auto& seats = server->Book().Seats();
        const int want = static_cast<int>(number(1));
        int count = 0, reporting = 0;
        bool all = true;
        for (const exercise::ConsoleSeat& s : seats) {
            if (word == "wait-seats") count += s.connection != 0;
            if (word == "wait-records") count += !s.record.empty();
            // Seats that never reported (one closed for a fault at once) have no minute to wait for.
            if (s.reported) {
                ++reporting;
                if (s.figures.minute < want) all = false;
            }
        }
        const bool done = word == "wait-minute" ? all && reporting > 0 : count >= want;
        if (done) return true;
        if (timedOut(number(2))) {
            Fail(step + ": timed out");
            return true;
        }
        return false;
    }
    if (word == "wait-dropped") {
        const int seat = SeatArg(arg);
        if (seat < 0) {
            Fail(step + ": no seat " + arg);
            return true;
        }
        if (server->Book().Seats()[seat].connection == 0) return true;
        if (timedOut(number(2))) {
            Fail(step + ": timed out");
            return true;
        }
        return false;
    }
    if (word == "save-maps") {
        // Each seat's map as the console drew it from the seat's paint.
        QDir().mkpath(arg);
        for (const exercise::ConsoleSeat& s : server->Book().Seats()) {
            const QString path = QDir(arg).filePath(QString("seat-%1.png").arg(s.number, 2, 10, QChar('0')));
            if (!PictureImage(s.map).save(path)) Fail(step + ": could not save " + path);
        }
        return true;
    }
    if (word == "inject") {
        const int seat = SeatArg(arg);
        if (seat == -2) {
            Fail(step + ": no seat " + arg);
            return true;
        }
        const QString kind = words.value(2);
        Inject in;
        bool ok = true;
        // Every number whole and within 16 bits, so that nothing wraps into range (70000 mi/h is not 4464).
        QString tooBig;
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
        if (ok && !tooBig.isEmpty()) Fail(step + ": " + tooBig + " is out of range; nothing sent");
        else if (!ok) Fail(step + ": not an inject (spot X Y, wind MPH DEGREES, failure NAME MINUTES|permanent, "
                             "delay NAME MINUTES, message TEXT)");
        else if (!console_.Inject(seat, in)) Fail(step + ": not sent");
        return true;
    }
    if (word == "select") {
        const int seat = SeatArg(arg);
        if (seat < 0) Fail(step + ": no seat " + arg);
        else console_.SelectSeat(seat);
        return true;
    }
    if (word == "shot") {
        console_.Tabs()->setCurrentIndex(0);
        if (!Shot(arg)) Fail(step + ": could not save");
        return true;
    }
    if (word == "shot-class" || word == "save-report") {
        // The class is retold beside the window first; the step waits for it.
        if (!stepDone_ && !console_.Classes()->Current()) {
            if (word == "shot-class") console_.Tabs()->setCurrentIndex(1);
            if (!console_.Classes()->Busy()) console_.Classes()->Update([this] { stepDone_ = true; });
            if (!timedOut(600)) return false;
        }
        if (word == "shot-class") {
            console_.Tabs()->setCurrentIndex(1);
            // A real display paints the new results in a later turn of the loop: let it.
            if (QGuiApplication::platformName() != "offscreen") {
                if (!settling_.isValid()) settling_.start();
                if (settling_.elapsed() < 800) return false;
                settling_.invalidate();
            }
            if (!Shot(arg)) Fail(step + ": could not save");
        } else if (!console_.SaveClassReport(arg)) {
            Fail(step + ": not written");
        }
        return true;
    }
    if (word == "save-records") {
        if (!console_.SaveRecords(arg)) Fail(step + ": not written");
        return true;
    }
    if (word == "latency") {
        StartLatencyProbe(this, number(1), "torvex-instructor", stdout);
        return true;
    }
    if (word == "figures") {
        // What the load runs report: each seat's last minute drawn in its thumbnail beside its last
        // minute reported, and the bytes that went over the network.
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
    if (word == "quit") {
        // The seats' last answers (a record's acknowledgement) go out before the program ends.
        if (server) server->Close();
        QTimer::singleShot(300, [failed = failed_] { QApplication::exit(failed ? 1 : 0); });
        timer_.stop();
        return false;
    }
    Fail("unknown step: " + step);
    return true;
}

}  // namespace torvex
