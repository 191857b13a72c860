// Try Again From Here: the record told again to a minute, the hand-over, and the comparison.
#include "review/attempts.h"

#include <algorithm>
#include <utility>

#include "app/recorder.h"
#include "app/run_control.h"
#include "app/sim.h"
#include "base/formats.h"
#include "lesson/lesson.h"

namespace torvex {

bool Retelling::Begin(Sim& sim, const nlohmann::ordered_json& record, int32_t minute, std::string* error) {
    ActionScript script;
    if (!ParseActions(record.dump(), script, error) || !CheckActions(sim, script, error)) return false;
    std::erase_if(script.actions, [](const ScriptedAction& a) { return a.what == "stop"; });
    // Read afresh, as File > Reset reads it: the roster too starts as the first attempt's did.
    ResetLesson(sim);
    if (sim.paint.count != 0 || sim.run.RunState != "STOP") {
        if (error) *error = "The lesson could not be read again.";
        return false;
    }
    script_ = std::move(script);
    noted_.assign(script_.actions.size(), false);
    minute_ = std::max(minute, 0);
    warn_.str({});
    unpacedBefore_ = sim.unpaced;
    // Unpaced as torvex-run tells it: pacing only decides when the window system gets its turns,
    // and the recorded actions come at their exact points whatever the turns.
    sim.unpaced = true;
    PlayClicked(sim, true);
    return true;
}

void Retelling::AtEvents(Sim& sim) {
    if (sim.run.RunState == "RUN") ApplyActionsAtPoint(sim, script_, warn_, "Try Again From Here");
}

void Retelling::NoteApplied(const Sim& sim, Recorder& record) {
    for (size_t i = 0; i < script_.actions.size(); ++i)
        if (script_.actions[i].applied && !noted_[i]) {
            noted_[i] = true;
            record.NoteAction(sim, script_.actions[i]);
        }
}

// Told to the minute the panel shows, as --minutes N ends on minute N.
bool Retelling::Reached(const Sim& sim) const {
    const float minute = static_cast<float>(minute_);
    return (sim.run.SimTime >= minute && sim.clock.ShownElapsed >= minute_) || Round32(sim.run.SimTime) > minute_;
}

void Retelling::HandOver(Sim& sim) {
    sim.unpaced = unpacedBefore_;
    RunVars& run = sim.run;
    const double ratio = sim.timeRatio > 0 ? sim.timeRatio : sim.lesson.Conditions.TimeRatio;
    run.PaceStart = sim.wall.NowWholeSeconds();
    run.PacedSeconds = run.OnSite && ratio > 0
                           ? static_cast<float>((run.SimTime - sim.clock.OnSiteTime) * 60.0 / ratio)
                           : 0.0f;
    if (run.RunState == "RUN") PauseClicked(sim);
    script_ = {};
    noted_.clear();
}

AttemptSummary SummariseAttempt(const RunStory& story, const Baseline* unfought, std::string label) {
    AttemptSummary s;
    s.label = std::move(label);
    s.headline = story.headline;
    s.minutes = story.minutes;
    if (unfought) {
        s.scored = true;
        s.savedHectares = HectaresSaved(story.headline, *unfought);
    }
    return s;
}

namespace {

std::vector<const RecordEntry*> TraineeActions(const RunStory& story) {
    std::vector<const RecordEntry*> out;
    for (const RecordEntry& e : story.timeline)
        if (e.kind == RecordEntry::Action) out.push_back(&e);
    return out;
}

bool SameAction(const ScriptedAction& a, const ScriptedAction& b) {
    return a.what == b.what && a.resource == b.resource && a.points == b.points && a.burnout == b.burnout &&
           a.point == b.point && a.point.place == b.point.place;
}

}  // namespace

std::string FirstDifferentAction(const RunStory& earlier, const std::string& earlierName, const RunStory& later,
                                 const std::string& laterName) {
    const auto a = TraineeActions(earlier), b = TraineeActions(later);
    for (size_t k = 0; k < std::max(a.size(), b.size()); ++k) {
        if (k < a.size() && k < b.size() && SameAction(a[k]->action, b[k]->action)) continue;
        const int32_t minute = std::min(k < a.size() ? a[k]->minute : INT32_MAX, k < b.size() ? b[k]->minute : INT32_MAX);
        auto what = [](const std::vector<const RecordEntry*>& list, size_t i) {
            return i < list.size() ? list[i]->text : std::string("nothing more");
        };
        return ElapsedText(minute) + ": " + earlierName + " " + what(a, k) + "; " + laterName + " " + what(b, k);
    }
    return "";
}

}  // namespace torvex
