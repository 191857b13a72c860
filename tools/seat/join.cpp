// torvex-seat: a trainee without a window in an exercise. The network is serviced where the loop
// gives the window system its turn, so a paced run waits in the event loop, never spinning.

#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "display/output_files.h"
#include "app/actions.h"
#include "app/headless.h"
#include "app/recorder.h"
#include "app/run_control.h"
#include "app/sim.h"
#include "display/png.h"
#include "exercise/protocol.h"
#include "exercise/qt/seat_link.h"
#include "exercise/seat.h"
#include "tools/seat/seat_main.h"
#include "ui/clock.h"

namespace torvex {

namespace {

namespace fs = std::filesystem;
using exercise::Seat;
using exercise::SeatEvent;
using exercise::SeatLink;

// A headless window whose waits block in Qt's event loop: the connection is serviced there.
class NetUi : public HeadlessUi {
public:
    NetUi() { wake_.setSingleShot(true); }
    void WaitForEvents(int maxMs) override {
        // Returns at the first event or when the time is up, whichever comes first.
        wake_.start(std::max(1, maxMs));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (afterWait) afterWait();
    }
    // After every wait: a pacing wait can last a simulated minute, too long to leave the console's
    // word for the next pass.
    std::function<void()> afterWait;

private:
    QTimer wake_;
};

struct JoinSession {
    explicit JoinSession(const std::string& programDir) { sim.programDir = programDir; }
    NetUi ui;
    SystemClock wall;
    Sim sim{ui, wall};
};

using Clock = std::chrono::steady_clock;

// A wait on the console, bounded by --wait when given.
struct Deadline {
    int32_t seconds = 0;
    Clock::time_point start = Clock::now();
    void Restart() { start = Clock::now(); }
    bool Passed() const { return seconds > 0 && Clock::now() - start >= std::chrono::seconds(seconds); }
};

std::string FileSafe(const std::string& name) {
    std::string out;
    for (char c : name) out += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
    return out;
}

}  // namespace

int JoinExercise(const std::string& program, const SeatOptions& o, const std::string& programDir, std::ostream& out,
                 std::ostream& err) {
    const std::string& name = program;
    auto bad = [&](const std::string& why) {
        err << name << ": " << why << " (try --help)\n";
        return 2;
    };
    if (o.code.empty()) return bad("--join needs --code");
    if (o.name.empty()) return bad("--join needs --name");
    // Read out by the instructor and typed by a person: the case is not part of the code.
    std::string code = o.code;
    for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!exercise::ValidCode(code)) return bad("the code '" + o.code + "' is not 4 to 12 of A-Z and 2-9");
    std::string error;
    const std::string trainee = exercise::CleanName(o.name, &error);
    if (trainee.empty()) return bad(error);

    int argc = 1;
    char arg0[] = "torvex-seat";
    char* argv[] = {arg0, nullptr};
    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);

    QString host, qerror;
    quint16 port = 0;
    if (!exercise::ParseAddress(QString::fromStdString(o.join), &host, &port, &qerror)) return bad(qerror.toStdString());

    // The plan is read now, and checked once the lesson is there.
    ActionScript actions;
    if (!o.actionsPath.empty() && !ReadActions(o.actionsPath, actions, &error)) {
        err << name << ": " << (error.rfind(o.actionsPath, 0) == 0 ? "" : o.actionsPath + ": ") << error << "\n";
        return 2;
    }

    // Before joining, as torvex-run before its run: an output that cannot be written is known now, not
    // once the whole exercise is over.
    OutputFiles outputs;
    if (!o.actionsPath.empty()) outputs.Input(o.actionsPath, "the plan");
    if (!o.pngPath.empty() && !outputs.Check(o.pngPath, &error)) {
        err << name << ": " << error << "\n";
        return 2;
    }

    auto session = std::make_unique<JoinSession>(programDir);
    Sim& sim = session->sim;
    NetUi& ui = session->ui;
    Seat seat(trainee, code);
    SeatLink link(seat, sim);
    QObject::connect(&link, &SeatLink::problem, [&](const QString& why) {
        err << name << ": the connection was closed: " << why.toStdString() << "\n" << std::flush;
    });
    QObject::connect(&link, &SeatLink::unanswered,
                     [&](const QString& text) { err << name << ": " << text.toStdString() << "\n" << std::flush; });

    bool lessonLoaded = false, started = false, startWanted = false, pauseWanted = false, resumeWanted = false;
    bool byeSeen = false;
    std::string refusal, loadError;
    link.onEvent = [&](const SeatEvent& e, const QByteArray& lesson) -> bool {
        switch (e.kind) {
            case SeatEvent::Welcomed:
                if (!lesson.isEmpty()) {
                    const std::vector<uint8_t> bytes(lesson.begin(), lesson.end());
                    if (!LoadHeadlessLessonBytes(sim, ui, bytes, e.welcome.lessonName, &loadError)) return false;
                    if (!CheckActions(sim, actions, &loadError)) {
                        loadError = o.actionsPath + ": " + loadError;
                        return false;
                    }
                    lessonLoaded = true;
                    // The exercise's pacing; the fire is the lesson's whatever the pace.
                    sim.unpaced = false;
                    sim.timeRatio = e.welcome.timeRatio.value_or(0);
                    out << "Joined " << o.join << " as seat " << e.welcome.seat << " (" << trainee << "), lesson "
                        << e.welcome.lessonName << "\n"
                        << std::flush;
                }
                // Where the exercise stands: a late seat starts at once, a returning one follows.
                if (e.welcome.state == exercise::ExerciseState::Running) {
                    if (!started) startWanted = true;
                    else if (sim.run.RunState == "PAUSE") resumeWanted = true;
                } else if (e.welcome.state == exercise::ExerciseState::Paused && started &&
                           sim.run.RunState == "RUN") {
                    pauseWanted = true;
                }
                return true;
            case SeatEvent::Refused:
                refusal = e.reason;
                err << name << ": the console refused the seat: " << refusal << "\n" << std::flush;
                return true;
            case SeatEvent::Start: startWanted = true; return true;
            case SeatEvent::Pause:
                pauseWanted = true;
                resumeWanted = false;
                return true;
            case SeatEvent::Resume:
                resumeWanted = true;
                pauseWanted = false;
                return true;
            case SeatEvent::Bye:
                byeSeen = true;
                err << name << ": the console said goodbye: " << e.reason << "\n";
                return true;
            default: return true;
        }
    };
    const std::string& messageLine = ui.Text(Control::lblMsg);
    ui.onEvents = [&] {
        QCoreApplication::processEvents();
        if (started) ApplyActionsAtPoint(sim, actions, err, name);
    };

    Deadline deadline{o.waitSeconds};
    link.Join(host, port);
    while (!lessonLoaded) {
        if (!refusal.empty()) return 2;
        if (!loadError.empty()) {
            err << name << ": " << loadError << "\n";
            return 2;
        }
        if (deadline.Passed() || link.State() == SeatLink::Link::Closed) {
            err << name << ": no welcome from " << o.join << (deadline.Passed() ? " within the wait" : "") << "\n";
            return 1;
        }
        ui.WaitForEvents(100);
    }

    // Waiting for the console's start: the seat reports itself waiting.
    deadline.Restart();
    while (!startWanted) {
        seat.Tick(sim, messageLine);
        if (!refusal.empty()) return 2;
        if (deadline.Passed() || link.State() == SeatLink::Link::Closed) {
            err << name << ": the exercise did not start" << (deadline.Passed() ? " within the wait" : "") << "\n";
            return 1;
        }
        ui.WaitForEvents(100);
    }

    Recorder record;
    record.Start(sim);
    // The console is away once the seat has no welcomed connection; --wait bounds how long.
    bool away = false, toldPaused = false;
    Clock::time_point awaySince;
    auto consoleGone = [&] {
        if (seat.Welcomed()) {
            away = toldPaused = false;
            return false;
        }
        if (!away) awaySince = Clock::now();
        away = true;
        return o.waitSeconds > 0 && Clock::now() - awaySince >= std::chrono::seconds(o.waitSeconds);
    };
    // Why the seat stops its run without the console's end: a refusal, or --wait passed.
    std::string givenUp;
    auto giveUpNow = [&] {
        if (givenUp.empty() && !refusal.empty()) givenUp = "refused";
        if (givenUp.empty() && consoleGone()) {
            givenUp = "wait";
            err << name << ": no console for " << o.waitSeconds << " s; the seat stops its run\n" << std::flush;
        }
        return !givenUp.empty();
    };
    // The trainee's Stop, in the record at its exact point like a click on the window's button.
    auto stopRun = [&] {
        if (sim.run.RunState == "RUN" || sim.run.RunState == "PAUSE")
            record.Handle(sim, TraineeInput::Stop, [&] { StopClicked(sim, true); });
        seat.NoteState(sim, messageLine);
    };
    ui.afterWait = [&] {
        if (sim.yield.place != RunPlace::Pacing || sim.run.RunState != "RUN") return;
        if (giveUpNow()) {
            stopRun();
        } else if (pauseWanted) {
            pauseWanted = false;
            PauseClicked(sim);
            seat.NoteState(sim, messageLine);
        }
    };
    std::vector<bool> noted(actions.actions.size(), false);
    HeadlessPlay play(
        sim, ui, 0, [&](Sim& s, int32_t minute) { ApplyDueActions(s, actions, minute, err, name); }, {},
        [&] {
            for (size_t i = 0; i < actions.actions.size(); ++i)
                if (actions.actions[i].applied && !noted[i]) {
                    noted[i] = true;
                    record.NoteAction(sim, actions.actions[i]);
                }
            record.AfterPass(sim);
            seat.Tick(sim, messageLine);
        });
    started = true;
    out << "The exercise started\n" << std::flush;
    seat.Tick(sim, messageLine);
    for (;;) {
        if (giveUpNow()) stopRun();
        // The console's pause and resume take effect between passes, as a click does at the loop's next
        // check (or in the pacing wait, as a click there ends it).
        if (pauseWanted && sim.run.RunState == "RUN" && !Seat::EndQueued(sim)) PauseClicked(sim);
        // A pause with the console's end behind it ends the pacing wait, and the next pass ends the run.
        if ((resumeWanted || Seat::EndQueued(sim)) && sim.run.RunState == "PAUSE") PauseClicked(sim);
        pauseWanted = resumeWanted = false;
        seat.NoteState(sim, messageLine);
        if (sim.run.RunState == "PAUSE") {
            seat.Tick(sim, messageLine);
            if (away && !toldPaused) {
                toldPaused = true;
                err << name << ": the run is paused and the console is gone; it stays paused until the console "
                    << "takes the seat back" << (o.waitSeconds > 0 ? " or the wait is over" : "") << "\n"
                    << std::flush;
            }
            ui.WaitForEvents(100);
            continue;
        }
        if (!play.Pass()) break;
    }
    WarnUnfinishedActions(actions, err, name);
    record.AfterPass(sim);
    seat.Tick(sim, messageLine);
    const HeadlessResult& result = play.Result();

    const std::string text = seat.RecordText(record.Json());
    seat.KeepRecord(text, exercise::Sha256Hex(QByteArray::fromStdString(text)));
    deadline.Restart();
    while (givenUp.empty() && !seat.RecordAcked() && !byeSeen && !deadline.Passed() &&
           link.State() != SeatLink::Link::Closed) {
        seat.Tick(sim, messageLine);
        ui.WaitForEvents(100);
    }
    out << SummaryLine(result) << "\n";
    int status = 0;
    if (seat.RecordAcked()) {
        out << "The console confirmed the record\n";
    } else {
        const fs::path file = fs::absolute("torvex-record-" + FileSafe(trainee) + "-" + std::to_string(::getpid()) + ".json");
        if (WriteWholeFile(file.string(), text + "\n", nullptr))
            err << name << ": the console did not confirm the record; it is kept in " << file.string() << "\n";
        else
            err << name << ": the console did not confirm the record, and " << file.string() << " cannot be written\n";
        status = givenUp == "refused" ? 2 : 1;
    }
    if (!o.pngPath.empty() && !WritePng(sim.picture, o.pngPath, &error)) {
        err << name << ": " << error << "\n";
        status = status ? status : 1;
    }
    link.Close();
    return status;
}

}  // namespace torvex
