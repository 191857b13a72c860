// A recorded plan run without a window, with a terminal's progress indicator.
#include "review/plan_run.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "base/formats.h"

namespace torvex {

namespace fs = std::filesystem;

namespace {

// A progress indicator on a terminal, shown only once a run has taken more than a second.
class Progress {
public:
    // last_ starts at the clock's epoch, so the first pass after the opening second is always far
    // enough from it to be shown.
    Progress(std::ostream& err, bool enabled) : err_(err), enabled_(enabled), start_(Clock::now()) {}
    ~Progress() { Clear(); }
    // Makes room for a line of other output; the indicator comes back at a later pass.
    void Clear() {
        // Blanks as many characters as the longest text shown so far, then returns the cursor to
        // the start of the terminal line.
        if (shown_) err_ << "\r" << std::string(width_, ' ') << "\r" << std::flush;
        shown_ = false;
    }
    void Pass(const Sim& sim, int32_t minute) {
        if (!enabled_) return;
        auto now = Clock::now();
        // Skips passes in the first second and within 200 ms of the last text, so a short run
        // prints nothing and a long one redraws at most five times a second.
        if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(200)) return;
        last_ = now;
        std::string text = "torvex-run: minute " + std::to_string(minute) + ", " +
                           HectaresText(sim.fire.BurnedArea) + " ha ...";
        width_ = std::max(width_, text.size());
        err_ << "\r" << text << std::flush;
        shown_ = true;
    }

private:
    using Clock = std::chrono::steady_clock;
    std::ostream& err_;
    bool enabled_;
    Clock::time_point start_, last_{};
    bool shown_ = false;
    size_t width_ = 0;
};

}  // namespace

int RunPlan(const std::string& name, const PlanOptions& o, const std::string& actionsPath,
            const std::string& programDir, std::ostream& err, bool progress, const MinuteHook& print, PlanRun& run,
            const std::string* actionsText) {
    // Each call builds a fresh session, replacing any session run held before.
    run.session = std::make_unique<Session>(programDir);
    run.planName = actionsPath.empty() ? "no actions" : fs::path(actionsPath).filename().string();
    Sim& sim = run.session->sim;
    sim.unpaced = !o.paced;
    std::string error;
    if (!LoadHeadlessLesson(sim, run.session->ui, o.lessonPath, &error)) {
        err << name << ": " << error << "\n";
        return 2;
    }
    ActionScript& actions = run.actions;
    auto read = [&] { return actionsText ? ParseActions(*actionsText, actions, &error) : ReadActions(actionsPath, actions, &error); };
    // Actions are read and checked against the loaded lesson only when a path is given; a non-null
    // actionsText is parsed instead of reading the file.
    if (!actionsPath.empty() && (!read() || !CheckActions(sim, actions, &error))) {
        // An error that already starts with actionsPath is not given the path a second time.
        err << name << ": " << (error.rfind(actionsPath, 0) == 0 ? "" : actionsPath + ": ") << error << "\n";
        return 2;
    }
    // Recorded actions come at the exact points where the window delivered them.
    run.session->ui.onEvents = [&] { ApplyActionsAtPoint(sim, actions, err, name); };
    run.record.Start(sim);
    // One flag per action, set the first time the action is seen applied, so the record notes each
    // action once.
    std::vector<bool> noted(actions.actions.size(), false);
    Progress meter(err, progress);
    MinuteHook shown;
    if (print)
        shown = [&](const MinuteLine& l) {
            meter.Clear();
            print(l);
        };
    run.result = RunHeadless(
        sim, run.session->ui, o.minutes,
        [&](Sim& s, int32_t minute) {
            // Each minute the indicator may update before the actions due at that minute are
            // applied.
            meter.Pass(s, minute);
            ApplyDueActions(s, actions, minute, err, name);
        },
        shown,
        [&] {
            // Actions applied during the pass are noted before the record takes the pass's state.
            for (size_t i = 0; i < actions.actions.size(); ++i)
                if (actions.actions[i].applied && !noted[i]) {
                    noted[i] = true;
                    run.record.NoteAction(sim, actions.actions[i]);
                }
            run.record.AfterPass(sim);
        },
        MinuteLimit::Shown);
    meter.Clear();
    // Unfinished actions only produce warnings on err; the status stays 0.
    WarnUnfinishedActions(actions, err, name);
    return 0;
}

std::vector<std::string> UnreachedActions(const PlanRun& run) {
    std::vector<std::string> out;
    const Sim& sim = run.session->sim;
    // The run's end as a whole minute, used in the message for actions that have no exact point.
    const int32_t end = Round32(sim.run.SimTime);
    for (const ScriptedAction& a : run.actions.actions) {
        if (a.done) continue;
        // An action with an exact point is checked alone, in a one-action script, so
        // AllPointsReached gives the reason for this action only.
        if (a.point.Set()) {
            ActionScript one;
            one.actions.push_back(a);
            std::string why;
            if (!AllPointsReached(sim, one, &why)) out.push_back(why);
        } else {
            out.push_back("action " + DescribeAction(a) + " was never done: the run ended at minute " +
                          std::to_string(end));
        }
    }
    return out;
}

}  // namespace torvex
