// A seeded monkey for the real main window: random but well-formed trainee input for a set time.
//
// Usage: torvex-monkey [--seed N] [--seconds S] [--max-delay-ms MS]
//   (or TORVEX_MONKEY_SEED, TORVEX_MONKEY_SECONDS, TORVEX_MONKEY_MAX_DELAY_MS). The seed is printed
//   first, so a failure can be replayed; the same seed gives the same choices, though the timing of
//   the run they meet differs from one run to the next.
// It drives the window the program shows (the program's own loop, menus, buttons, the modal
// resource list, mouse on the map) and fails, exiting 1, when the window stops answering events for
// longer than the limit outside the five-second injury hold, or when a lesson the loader refused
// changed the loaded one. A crash or a sanitizer report ends the process by itself; a window that
// stops answering altogether is ended by a watchdog.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/run_control.h"
#include "app/sim.h"
#include "display/bmp.h"
#include "fuzz/checks.h"
#include "lesson/lesson.h"
#include "ui/clock.h"
#include "ui/qt/main_window.h"
#include "ui/qt/map_widget.h"
#include "ui/qt/qt_ui.h"

#ifndef TORVEX_PROGRAM_DIR
#define TORVEX_PROGRAM_DIR "."
#endif

namespace torvex {
namespace {

namespace fs = std::filesystem;

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The real clock, remembering how long the program slept without serving the window: only the
// injury hold does, and that time is not held against the window.
class HoldClock : public SystemClock {
public:
    void SleepMs(int ms) override {
        const int64_t start = NowMs();
        SystemClock::SleepMs(ms);
        std::lock_guard<std::mutex> lock(mutex_);
        holds_.push_back({start, NowMs()});
        if (holds_.size() > 1000) holds_.erase(holds_.begin(), holds_.begin() + 500);
    }
    // Milliseconds of [from, to] spent in holds.
    int64_t HeldWithin(int64_t from, int64_t to) {
        std::lock_guard<std::mutex> lock(mutex_);
        int64_t held = 0;
        for (const auto& [a, b] : holds_) held += std::max<int64_t>(0, std::min(b, to) - std::max(a, from));
        return held;
    }

private:
    std::mutex mutex_;
    std::vector<std::pair<int64_t, int64_t>> holds_;
};

[[noreturn]] void Fail(uint64_t seed, const std::string& what) {
    std::fprintf(stderr, "monkey: FAILED (seed %llu): %s\n", static_cast<unsigned long long>(seed), what.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

class Monkey {
public:
    Monkey(uint64_t seed, double seconds, int maxDelayMs, Sim& sim, QtUi& ui, MainWindow& main, HoldClock& clock,
           const fs::path& work)
        : seed_(seed), rng_(seed), sim_(sim), ui_(ui), main_(main), clock_(clock), work_(work),
          maxDelayMs_(maxDelayMs), limitMs_(static_cast<int64_t>(seconds * 1000)) {
        for (const auto& e : fs::directory_iterator(fs::path(TORVEX_PROGRAM_DIR) / "lessons"))
            if (e.path().extension() == ".fgl") lessons_.push_back(e.path().string());
        std::sort(lessons_.begin(), lessons_.end());
        if (lessons_.empty()) Fail(seed_, "no demo lessons in " TORVEX_PROGRAM_DIR "/lessons");
        started_ = NowMs();
        heartbeat_ = started_;
        QObject::connect(&tick_, &QTimer::timeout, [this] { Tick(); });
        tick_.start(25);
        QObject::connect(&probe_, &QTimer::timeout, [this] { Probe(); });
        probe_.start(50);
        watchdog_ = std::thread([this] { Watch(); });
    }

    ~Monkey() {
        done_ = true;
        watchdog_.join();
    }

    void Report() const {
        std::printf("monkey: seed %llu, %.1f s, %ld actions (%ld with resources on site), %d lessons opened, %d refused and unchanged, "
                    "%d lists, worst event delay %lld ms (%lld ms of it in holds)\n",
                    static_cast<unsigned long long>(seed_), (NowMs() - started_) / 1000.0, actions_, onSite_, opened_,
                    refused_, lists_, static_cast<long long>(worstDelay_), static_cast<long long>(worstHeld_));
    }

private:
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    QPointF MapPoint() { return QPointF(Pick(512) + 0.5, Pick(512) + 0.5); }

    // How long a posted event waits for the window: the delay a click would see.
    void Probe() {
        const int64_t posted = NowMs();
        heartbeat_ = posted;
        QTimer::singleShot(0, [this, posted] {
            const int64_t now = NowMs();
            heartbeat_ = now;
            const int64_t held = clock_.HeldWithin(posted, now);
            const int64_t delay = now - posted - held;
            if (delay > worstDelay_) {
                worstDelay_ = delay;
                worstHeld_ = held;
            }
            if (delay > maxDelayMs_)
                Fail(seed_, "the window did not answer for " + std::to_string(delay) + " ms (last action: " + last_.load() + ")");
        });
    }

    // A window that stops answering altogether never runs the probe's answer.
    void Watch() {
        while (!done_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const int64_t now = NowMs();
            const int64_t silent = now - heartbeat_ - clock_.HeldWithin(heartbeat_, now);
            if (silent > std::max<int64_t>(10 * maxDelayMs_, 10000))
                Fail(seed_, "the window stopped answering (" + std::to_string(silent) + " ms; last action: " + last_.load() + ")");
        }
    }

    // Ticks also come while an action is under way: from the loop of a modal window it opened, and
    // from the yields of a load or a fire step, where a trainee's clicks are served too.
    // Each action runs from an event of its own: one that opens a modal window must not hold up
    // this timer, whose later ticks answer that window.
    void Tick() {
        if (finishing_) return;
        if (NowMs() - started_ >= limitMs_) {
            finishing_ = true;
            Finish();
            return;
        }
        if (NowMs() - lastActed_ > kStuckMs)
            Fail(seed_, std::string("no action could be made for ") + std::to_string(kStuckMs / 1000) +
                            " s (last action: " + last_.load() + ")");
        if (pending_) return;
        pending_ = true;
        QTimer::singleShot(0, [this] {
            pending_ = false;
            if (finishing_) return;
            if (QWidget* modal = QApplication::activeModalWidget()) {
                Acted();
                AnswerModal(modal);
            } else if (depth_ < 2) {
                Acted();
                ++depth_;
                Act();
                --depth_;
            }
        });
    }

    void Acted() {
        ++actions_;
        if (sim_.run.OnSite) ++onSite_;
        lastActed_ = NowMs();
    }

    void Finish() {
        tick_.stop();
        last_ = "close the main window";
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
            // The list's own loop returns first; the close comes on the next turn.
            QTimer::singleShot(50, [this] { Finish(); });
            return;
        }
        main_.close();
    }

    bool Usable(QWidget* w) const { return w && w->isVisible() && w->isEnabled(); }

    void Click(Control c, const char* what) {
        auto* b = qobject_cast<QAbstractButton*>(main_.Widget(c));
        if (!Usable(b)) return;
        last_ = what;
        b->click();
    }

    void SendMouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
        QWidget* map = main_.Map();
        QMouseEvent e(type, at, map->mapToGlobal(at), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(map, &e);
    }

    // Press, a few moves, release: a line, a drop line or a marker drag, depending on what is open.
    void Drag(QPointF a, QPointF b) {
        SendMouse(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
        const int steps = 1 + Pick(8);
        for (int k = 1; k <= steps; ++k)
            SendMouse(QEvent::MouseMove, a + (b - a) * (double(k) / steps), Qt::NoButton, Qt::LeftButton);
        SendMouse(QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
    }

    void AnswerModal(QWidget* modal) {
        auto* list = modal->findChild<QTreeWidget*>();
        if (modal->objectName() != "frmResource" || !list) {
            last_ = "close a modal window";
            modal->close();
            return;
        }
        const int choice = Pick(10);
        if (choice < 4 && list->topLevelItemCount() > 0) {
            last_ = "pick a row of the resource list";
            QTreeWidgetItem* item = list->topLevelItem(Pick(list->topLevelItemCount()));
            list->setCurrentItem(item);
            emit list->itemClicked(item, 0);
        } else if (choice < 9) {
            std::vector<QPushButton*> usable;
            for (QPushButton* b : modal->findChildren<QPushButton*>())
                if (Usable(b)) usable.push_back(b);
            if (usable.empty()) return;
            QPushButton* b = usable[size_t(Pick(int(usable.size())))];
            last_ = "a button of the resource list";
            b->click();
        } else {
            last_ = "close the resource list";
            modal->close();
        }
    }

    void OpenLesson(const std::string& path) {
        ui_.presetFileAnswers.push_back(path);
        FileAction("mnuOpen")->trigger();
        ui_.presetFileAnswers.clear();
        ++opened_;
    }

    QAction* FileAction(const char* name) {
        for (QAction* a : main_.FileMenu()->actions())
            if (a->objectName() == name) return a;
        Fail(seed_, std::string("no menu command ") + name);
    }

    // A demo lesson with damage of one kind: cut short, bytes changed, or a count made large.
    std::string DamagedCopy() {
        std::vector<uint8_t> b;
        ReadFileBytes(lessons_[size_t(Pick(int(lessons_.size())))], b);
        switch (Pick(4)) {
            case 0: b.resize(size_t(Pick(int(b.size())))); break;
            case 1:
                for (int n = 1 + Pick(8); n > 0; --n) b[size_t(Pick(int(b.size())))] = uint8_t(Pick(256));
                break;
            case 2:
                for (int n = 1 + Pick(8); n > 0; --n) b[size_t(Pick(std::min<int>(int(b.size()), 1200)))] ^= uint8_t(1 << Pick(8));
                break;
            default: {
                const size_t at = 26 + 2 * size_t(Pick(3));  // near the class count
                b[at] = uint8_t(Pick(256));
                b[at + 1] = uint8_t(Pick(256));
            }
        }
        const std::string path = (work_ / ("damaged-" + std::to_string(damaged_++ % 4) + ".fgl")).string();
        WriteFileBytes(path, b);
        return path;
    }

    // A refused lesson must leave the loaded one exactly as it was; checked only when the load
    // is not put off until a running fire step returns.
    void OpenDamaged() {
        const std::string path = DamagedCopy();
        last_ = "open a damaged lesson";
        if (sim_.fire.Stepping) {
            OpenLesson(path);
            return;
        }
        const std::string before = fuzz::LessonStateText(sim_);
        const size_t boxes = ui_.messageBoxes.size();
        const std::string caption = main_.windowTitle().toStdString();
        OpenLesson(path);
        if (ui_.messageBoxes.size() == boxes) return;  // taken: the damage left a lesson that reads
        ++refused_;
        if (fuzz::LessonStateText(sim_) != before || main_.windowTitle().toStdString() != caption)
            Fail(seed_, "a refused lesson changed the loaded one (" + ui_.messageBoxes.back() + ")");
    }

    enum class Move {
        OpenDemo, OpenDamaged, Reset, Play, Pause, Stop, ResourceButton, Draw, DragMarker, DeployFrame, Replay,
        Resize, Scroll, SmallWindow, ClickMap, Hover
    };

    // How often each move is made: loads and stops are rare enough for runs to reach their resources.
    Move NextMove() {
        static const std::vector<std::pair<Move, double>> weights{
            {Move::OpenDemo, 0.5},   {Move::OpenDamaged, 1},   {Move::Reset, 0.3},      {Move::Play, 8},
            {Move::Pause, 2},        {Move::Stop, 0.8},        {Move::ResourceButton, 10}, {Move::Draw, 15},
            {Move::DragMarker, 6},   {Move::DeployFrame, 10},  {Move::Replay, 6},       {Move::Resize, 3},
            {Move::Scroll, 3},       {Move::SmallWindow, 5},   {Move::ClickMap, 10},    {Move::Hover, 5}};
        std::vector<double> w;
        for (const auto& [move, weight] : weights) w.push_back(weight);
        return weights[size_t(std::discrete_distribution<int>(w.begin(), w.end())(rng_))].first;
    }

    void Act() {
        switch (NextMove()) {
            case Move::OpenDemo:
                last_ = "open a demo lesson";
                OpenLesson(lessons_[size_t(Pick(int(lessons_.size())))]);
                break;
            case Move::OpenDamaged: OpenDamaged(); break;
            case Move::Reset:
                last_ = "File - Reset";
                FileAction("mnuReset")->trigger();
                break;
            case Move::Play: Click(Control::btnPlay, "Play"); break;
            case Move::Pause: Click(Control::btnPause, "Pause"); break;
            case Move::Stop: Click(Control::btnStop, "Stop"); break;
            case Move::ResourceButton: {
                const Control c[] = {Control::btnHel, Control::btnAT, Control::btnBull, Control::btnCrew};
                ++lists_;
                Click(c[Pick(4)], "a resource button");
                break;
            }
            case Move::Draw: {
                last_ = "draw on the map";
                const QPointF a = MapPoint();
                Drag(a, a + QPointF(Pick(121) - 60, Pick(121) - 60));
                break;
            }
            case Move::DragMarker: {
                last_ = "drag a marker";
                std::vector<const GroundMarker*> shown;
                for (const GroundMarker& m : sim_.roster.GrndRes)
                    if (m.visible) shown.push_back(&m);
                if (shown.empty()) break;
                const GroundMarker& m = *shown[size_t(Pick(int(shown.size())))];
                const QPointF from(m.left + 8.5, m.top + 4.5);
                Drag(from, from + QPointF(Pick(81) - 40, Pick(81) - 40));
                break;
            }
            case Move::DeployFrame: {
                const Control c[] = {Control::cmdOK, Control::cmdOK, Control::cmdCancel, Control::chkBurn,
                                     Control::optBurnLeft, Control::optBurnRight};
                Click(c[Pick(6)], "the deployment frame");
                break;
            }
            case Move::Replay:
                Click(Control::cmdReplay, "Replay");
                for (int n = Pick(6); n > 0; --n) {
                    QToolButton* arrow = Chance(0.5) ? main_.ReplayBackArrow() : main_.ReplayForwardArrow();
                    if (!Usable(arrow)) break;
                    last_ = "replay step";
                    arrow->click();
                }
                break;
            case Move::Resize:
                last_ = "resize";
                main_.resize(200 + Pick(900), 150 + Pick(700));
                break;
            case Move::Scroll:
                last_ = "scroll";
                for (QScrollBar* bar : {main_.HScroll(), main_.VScroll()})
                    if (bar->maximum() > bar->minimum()) bar->setValue(bar->minimum() + Pick(bar->maximum() - bar->minimum() + 1));
                break;
            case Move::SmallWindow: SmallWindow(); break;
            case Move::ClickMap: {
                last_ = "click the map";
                const QPointF a = MapPoint();
                Drag(a, a);
                break;
            }
            case Move::Hover:
                last_ = "move over the map";
                SendMouse(QEvent::MouseMove, MapPoint(), Qt::NoButton, Qt::NoButton);
                break;
        }
    }

    void SmallWindow() {
        last_ = "a small window";
        switch (Pick(4)) {
            case 0: main_.OpenLegend(); break;
            case 1: main_.OpenInitialConditions(); break;
            case 2:
                if (QWidget* fuel = main_.Widget(Control::picFuel); Usable(fuel)) {
                    QMouseEvent e(QEvent::MouseButtonPress, QPointF(5, 5), fuel->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                                  Qt::LeftButton, Qt::NoModifier);
                    QCoreApplication::sendEvent(fuel, &e);
                }
                break;
            default:
                for (QWidget* small : {static_cast<QWidget*>(main_.Legend()), static_cast<QWidget*>(main_.InitCond()),
                                       static_cast<QWidget*>(main_.ActiveFuel())})
                    if (small) small->close();
        }
    }

    const uint64_t seed_;
    std::mt19937_64 rng_;
    Sim& sim_;
    QtUi& ui_;
    MainWindow& main_;
    HoldClock& clock_;
    fs::path work_;
    const int maxDelayMs_;
    const int64_t limitMs_;
    std::vector<std::string> lessons_;
    QTimer tick_, probe_;
    std::thread watchdog_;
    std::atomic<bool> done_{false};
    std::atomic<int64_t> heartbeat_{0};
    int64_t started_ = 0;
    int64_t worstDelay_ = 0, worstHeld_ = 0;
    long actions_ = 0, onSite_ = 0;
    int opened_ = 0, refused_ = 0, lists_ = 0, damaged_ = 0;
    static constexpr int64_t kStuckMs = 60000;
    int64_t lastActed_ = NowMs();
    int depth_ = 0;
    bool finishing_ = false, pending_ = false;
    std::atomic<const char*> last_{"start"};  // the watchdog thread reads it
};

// The offscreen platform says it cannot raise windows or pass size hints, once per window.
void QuietPlatformNotes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.startsWith("This plugin does not support")) return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

double Setting(int argc, char** argv, const char* flag, const char* env, double fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == flag) return std::atof(argv[i + 1]);
    if (const char* v = std::getenv(env); v && *v) return std::atof(v);
    return fallback;
}

}  // namespace
}  // namespace torvex

int main(int argc, char** argv) {
    using namespace torvex;
    uint64_t seed = std::random_device{}();
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--seed") seed = std::strtoull(argv[i + 1], nullptr, 10);
    if (const char* v = std::getenv("TORVEX_MONKEY_SEED"); v && *v) seed = std::strtoull(v, nullptr, 10);
    const double seconds = Setting(argc, argv, "--seconds", "TORVEX_MONKEY_SECONDS", 20);
    const int maxDelayMs = static_cast<int>(Setting(argc, argv, "--max-delay-ms", "TORVEX_MONKEY_MAX_DELAY_MS", 1000));
    std::printf("monkey: seed %llu, %.0f s (replay with --seed %llu)\n", static_cast<unsigned long long>(seed), seconds,
                static_cast<unsigned long long>(seed));
    std::fflush(stdout);

    // The map copy and the damaged lessons go to a folder of the monkey's own.
    const fs::path work = fs::temp_directory_path() / ("torvex-monkey-" + std::to_string(::getpid()));
    fs::create_directories(work);
    ::setenv("TORVEX_MAP_DIR", work.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "offscreen", 1);

    {
        qInstallMessageHandler(QuietPlatformNotes);
        QApplication app(argc, argv);
        QtUi ui;
        ui.recordMessageBoxes = true;
        HoldClock wall;
        Sim sim(ui, wall);
        sim.programDir = TORVEX_PROGRAM_DIR;
        MainWindow main(sim);
        ui.Attach(&main, sim.programDir);
        main.Load();
        main.show();
        Monkey monkey(seed, seconds, maxDelayMs, sim, ui, main, wall, work);
        RunLoop(sim);
        monkey.Report();
    }
    std::error_code ec;
    fs::remove_all(work, ec);
    return 0;
}
