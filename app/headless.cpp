// Running a lesson without a window through the loop's own pass: the runner that the window's
// headless run, the tools and the tests share.
#include "app/headless.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <filesystem>
#include <thread>

#include "app/actions.h"
#include "app/recorder.h"
#include "app/run_control.h"
#include "app/sim.h"
#include "base/input_file.h"
#include "driver/clock.h"
#include "lesson/lesson.h"
#include "lesson/startup.h"

namespace torvex {

namespace fs = std::filesystem;

namespace {

// Passes in a row without the simulation clock moving before a run counts as stalled (every rate
// of spread 0 keeps the fire clock still while fronts wait forever).
constexpr int kStallPasses = 20000;

std::string Shortest(float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

MinuteLine PanelLine(const Sim& sim, const HeadlessUi& ui, int32_t minute) {
    MinuteLine l;
    // The clock update that wrote the labels wrote their figures last in the history.
    const MinuteRecord& shown = sim.clock.MinuteHistory.back();
    l.area = shown.area;
    l.dollars = static_cast<int32_t>(shown.cost);
    l.minute = minute;
    l.day = ui.Text(Control::lblDay);
    l.time = ui.Text(Control::lblTime);
    l.elapsed = ui.Text(Control::lblElapse);
    l.hectares = ui.Text(Control::lblAcres);
    l.cost = ui.Text(Control::lblCost);
    l.windKph = ui.Text(Control::lblWS);
    l.windDirection = ui.Text(Control::lblWD);
    return l;
}

}  // namespace

void HeadlessUi::SetText(Control c, std::string_view text) {
    texts_[static_cast<size_t>(c)] = std::string(text);
    if (c == Control::lblMsg) messages.emplace_back(text);
}

void HeadlessUi::MessageBox(std::string_view text) { messageBoxes.emplace_back(text); }

void HeadlessUi::WaitForEvents(int maxMs) {
    if (maxMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(maxMs));
}

HeadlessPlay::HeadlessPlay(Sim& sim, const HeadlessUi& ui, int32_t minuteLimit, PassHook afterEvents,
                           MinuteHook onMinute, std::function<void()> afterPass, MinuteLimit limitKind)
    : sim_(sim),
      ui_(ui),
      minuteLimit_(minuteLimit),
      limitKind_(limitKind),
      afterEvents_(std::move(afterEvents)),
      onMinute_(std::move(onMinute)),
      afterPass_(std::move(afterPass)),
      firstMessage_(ui.messages.size()) {
    PlayClicked(sim, true);
    if (sim.run.RunState != "RUN") {
        result_.stop = "not started";
        done_ = true;
        return;
    }
    lastTime_ = sim.run.SimTime;
}

bool HeadlessPlay::Pass() {
    if (done_) return false;
    Sim& sim = sim_;
    RunVars& run = sim.run;
    if (run.RunState != "RUN" || run.EndRequested) return Stop();
    const float t = run.SimTime;
    // A step may carry SimTime past N before the panel showed N: one more pass shows it. A step
    // that leaps the whole of minute N ends the run on the minute before.
    const bool limitReached =
        limitKind_ == MinuteLimit::SimTime
            ? t >= static_cast<float>(minuteLimit_)
            : (t >= static_cast<float>(minuteLimit_) && lastMinute_ >= minuteLimit_) || Round32(t) > minuteLimit_;
    if (minuteLimit_ > 0 && limitReached) {
        limited_ = true;
        return Stop();
    }
    // The loop's own turn of the window system, before the pass.
    sim.ui.ProcessEvents();
    if (run.RunState != "RUN") {
        if (afterPass_) afterPass_();
        return Stop();
    }
    if (afterEvents_)
        RunPass(sim, [&](Sim& s) { afterEvents_(s, Round32(s.run.SimTime)); });
    else
        RunPass(sim);
    if (afterPass_) afterPass_();
    // The panel this pass wrote shows the time the pass started from.
    const int32_t minute = Round32(t);
    if (minute != lastMinute_) {
        // The minute before is over: its line is told now (the last one waits for the run's end).
        if (onMinute_ && !result_.minutes.empty()) onMinute_(result_.minutes.back());
        result_.minutes.push_back(PanelLine(sim, ui_, minute));
        lastMinute_ = minute;
    }
    still_ = run.SimTime == lastTime_ ? still_ + 1 : 0;
    lastTime_ = run.SimTime;
    if (still_ >= kStallPasses && run.RunState == "RUN") {
        stalled_ = true;
        return Stop();
    }
    return true;
}

bool HeadlessPlay::Stop() {
    done_ = true;
    const Sim& sim = sim_;
    const RunVars& run = sim.run;
    const auto& messages = ui_.messages;
    const bool terminated = std::find(messages.begin() + static_cast<std::ptrdiff_t>(firstMessage_), messages.end(),
                                      "Simulation Terminated") != messages.end();
    if (limited_)
        result_.stop = "minutes";
    else if (stalled_)
        result_.stop = "stalled";
    else if (terminated)
        result_.stop = "end of simulation";
    else if (run.FireStopped)
        result_.stop = "fire stopped";
    else
        result_.stop = "stopped";
    // The last line is the panel as the run left it, which later passes of its minute may have
    // changed: one end, one set of figures.
    if (!result_.minutes.empty()) {
        result_.minutes.back() = PanelLine(sim, ui_, result_.minutes.back().minute);
        if (onMinute_) onMinute_(result_.minutes.back());
        result_.shownMinute = result_.minutes.back().minute;
        result_.shownCost = result_.minutes.back().dollars;
    }
    result_.shownHectares = sim.clock.ShownArea >= 0 ? sim.clock.ShownArea : 0;
    result_.simTime = run.SimTime;
    result_.burnedCells = sim.fire.BurnedOutCount;
    result_.burningCells = sim.fire.BurningCount;
    result_.hectares = sim.fire.BurnedArea;
    return false;
}

HeadlessResult RunHeadless(Sim& sim, const HeadlessUi& ui, int32_t minuteLimit, const PassHook& afterEvents,
                           const MinuteHook& onMinute, const std::function<void()>& afterPass, MinuteLimit limitKind) {
    HeadlessPlay play(sim, ui, minuteLimit, afterEvents, onMinute, afterPass, limitKind);
    while (play.Pass()) {
    }
    return play.Result();
}

namespace {

// The window's start-up share that drawing the map needs, then the read; what the menu command does after it.
bool LoadHeadless(Sim& sim, HeadlessUi& ui, const std::string& name, const std::function<bool()>& read,
                  std::string* error) {
    LoadFuelMapConfig(sim);
    const size_t boxes = ui.messageBoxes.size();
    if (!read()) {
        if (error) {
            // The loader's message box already names the lesson and what is wrong with it.
            *error = ui.messageBoxes.size() > boxes ? ui.messageBoxes.back() : "cannot read lesson " + name;
            std::replace(error->begin(), error->end(), '\n', ' ');
        }
        return false;
    }
    sim.lesson.LessonPath = name;
    sim.run.LessonLoaded = kTrue;
    sim.run.RunState = "STOP";
    return true;
}

}  // namespace

bool LoadHeadlessLesson(Sim& sim, HeadlessUi& ui, const std::string& lessonPath, std::string* error) {
    std::error_code ec;
    if (!fs::is_regular_file(lessonPath, ec)) {
        const std::string refused = InputRefusal(lessonPath, UINT64_MAX);
        if (error) *error = refused.empty() ? "cannot open lesson " + lessonPath : "lesson " + lessonPath + " " + refused;
        return false;
    }
    // A headless run is a tool's: its map copy need not survive a power cut.
    return LoadHeadless(sim, ui, lessonPath, [&] { return ReadLesson(sim, lessonPath, MapCopy::Scratch); }, error);
}

bool LoadHeadlessLessonBytes(Sim& sim, HeadlessUi& ui, const std::vector<uint8_t>& bytes, const std::string& name,
                             std::string* error, MapCopy copy) {
    return LoadHeadless(sim, ui, name, [&] { return ReadLessonBytes(sim, bytes, name, copy); }, error);
}

std::string ExecutableDir(const char* argv0) {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) exe = fs::absolute(argv0 ? argv0 : ".", ec);
    fs::path dir = exe.parent_path();
    return dir.empty() ? "." : dir.string();
}

std::string TextLine(const MinuteLine& l) {
    return "minute " + std::to_string(l.minute) + "  day " + l.day + "  " + l.time + "  elapsed " + l.elapsed +
           "  hectares " + l.hectares + "  cost " + l.cost + "  wind " + l.windKph + " km/h from " + l.windDirection;
}

std::string SummaryLine(const HeadlessResult& r) {
    // The panel's end first; then the engine's after the last step, under names of their own.
    return "stop: " + r.stop + "  minute " + std::to_string(r.shownMinute) + "  hectares " +
           HectaresText(r.shownHectares) + "  cost " + CostText(r.shownCost) + "  sim time " + Shortest(r.simTime) +
           " min  cells burned " + std::to_string(r.burnedCells) + ", burning " + std::to_string(r.burningCells) +
           "  engine hectares " + Shortest(r.hectares);
}

}  // namespace torvex
