// The after-action record of one run: the trainee's handlers as they ran, and the scenario's events.
#include "app/recorder.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

#include "app/sim.h"
#include "base/common.h"
#include "driver/clock.h"
#include "lesson/code_page.h"
#include "resources/drops.h"
#include "resources/lines.h"

namespace torvex {

namespace {

bool GroundMode(const std::string& mode) { return mode == "Bull" || mode == "Crew"; }

const char* ActionFor(const std::string& mode) {
    if (mode == "Bull") return "equipment";
    if (mode == "Crew") return "crew";
    if (mode == "AT") return "tanker";
    return "helicopter";
}

int Count(const Sim& sim) {
    return std::min<int>(sim.roster.ResourceCount, static_cast<int>(sim.roster.Roster.size()) - 1);
}

int Named(const Sim& sim, const std::string& name) {
    for (int i = 1; i <= Count(sim); ++i)
        if (Trim(sim.roster.Roster[i].Name) == name) return i;
    return 0;
}

int32_t ShownMinute(const Sim& sim) { return Round32(sim.run.SimTime); }

// The minute on the panel when the trainee acted: between passes (paused, or waiting for the wall
// clock) the fire step has moved the clock past it unseen.
int32_t PanelMinute(const Sim& sim) { return sim.clock.ShownElapsed; }

std::string Metres(const Sim& sim, double pixels) {
    return NumberText(Round32(pixels * sim.fire.CellSize / 2.0)) + " m";
}

std::string EventText(const Sim& sim, const ScenarioEvent& e) {
    std::string word = e.EventType;
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::toupper(c); });
    if (word == "IGNITE") return "Ignition at cell (" + NumberText(e.IgniteX) + ", " + NumberText(e.IgniteY) + ")";
    if (word == "ARRIVAL") return "Arrive On Site";
    if (word == "WIND CHANGE")
        return "Wind change: " + WindSpeedText(e.NewWindSpeed) + " km/h from " + WindDirectionText(e.NewWindDirection);
    if (word == "INJURY/FAILURE")
        return Trim(e.ResourceName) + (e.Permanent ? " disabled forever" : " temporarily disabled");
    if (word == "END OF SIMULATION") return "Simulation Terminated";
    return e.EventType;
}

}  // namespace

std::string ActionText(const Sim& sim, const ScriptedAction& a) {
    const int i = Named(sim, Trim(a.resource));
    const Resource* r = i ? &sim.roster.Roster[i] : nullptr;
    const std::string name = Trim(a.resource);
    if (a.what == "stop") return "Simulation Stopped";
    if (a.what == "callup")
        return name + ": called up" +
               (r ? ", available " + TimeText(sim.run.StartTime + r->BusyUntil) : std::string());
    if (a.what == "release") return name + ": released";
    if (a.what == "abort") return name + ": line aborted";
    if (a.what == "marker")
        return name + ": moved to (" + NumberText(a.points[1][0]) + ", " + NumberText(a.points[1][1]) + ")";
    if (a.what == "crew" || a.what == "equipment") {
        std::string t = name + ": line " + (r ? Metres(sim, r->LineLength) : std::string("drawn"));
        if (!a.burnout.empty()) t += ", burn-out " + a.burnout;
        return t;
    }
    // The band as laid: the drawn line is cut at the class's drop length.
    if (a.what == "tanker" && a.points.size() == 2)
        return name + ": drop line " +
               Metres(sim, LaidDropPixels(a.points[0][0], a.points[0][1], a.points[1][0], a.points[1][1],
                                          r ? MaxDropPixels(r->DropLength, sim.fire.CellSize) : 1e9f));
    return name + ": drop";
}

std::string ActionWithIntentText(const Sim& sim, const ScriptedAction& a) {
    return ActionText(sim, a) + (a.intent.empty() ? "" : " \u2014 " + a.intent);
}

// The record is JSON, which holds UTF-8 only.
void Recorder::SetTrainee(const std::string& name) { trainee_ = ShownText(name); }

void Recorder::Start(const Sim& sim) {
    started_ = running_ = true;
    lesson_ = std::filesystem::path(sim.lesson.LessonPath).filename().string();
    entries_.clear();
    drafts_.clear();
    draftFrom_ = 0;
    eventsSeen_.assign(sim.lesson.ScenarioEvents.size(), false);
    fatal_.assign(static_cast<size_t>(Count(sim)) + 1, false);
    banked_.assign(fatal_.size(), 0.0);
    built_.assign(fatal_.size(), 0.0);
    pending_ = {};
    markerResource_ = 0;
    deployOpen_ = false;
    actions_ = 0;
    injectsSeen_ = 0;
    passStart_ = 0;
    branchFrom_ = -1;
    branchOf_.clear();
}

void Recorder::Add(const Sim& sim, ScriptedAction a, const ExactPoint& point) {
    a.number = ++actions_;
    a.minute = PanelMinute(sim);
    a.point = point;
    // A marker dragged or the Stop button are not what the intent was typed for.
    if (a.what != "marker" && a.what != "stop") a.intent = std::exchange(intent_, std::string());
    RecordEntry e;
    e.kind = RecordEntry::Action;
    e.minute = PanelMinute(sim);
    e.text = ActionWithIntentText(sim, a);
    e.action = std::move(a);
    entries_.push_back(std::move(e));
}

double Recorder::LineBuiltPixels(int i) const {
    if (i < 0 || i >= static_cast<int>(banked_.size())) return 0;
    return banked_[i] + built_[i];
}

// A resource given a new line keeps what it built of the old one.
void Recorder::NewLine(const Sim& sim, const std::string& name) {
    const int i = Named(sim, name);
    if (i <= 0 || i >= static_cast<int>(banked_.size())) return;
    banked_[i] += built_[i];
    built_[i] = 0;
}

void Recorder::NoteAction(const Sim& sim, const ScriptedAction& a) {
    // A plan's inject is only queued; the pass that carries it out puts it in the record.
    if (!running_ || a.what == "inject") return;
    if (a.what == "crew" || a.what == "equipment") NewLine(sim, Trim(a.resource));
    RecordEntry e;
    e.kind = RecordEntry::Action;
    e.minute = a.appliedMinute;
    e.text = ActionWithIntentText(sim, a);
    e.action = a;
    entries_.push_back(std::move(e));
}

void Recorder::Snapshot(const Sim& sim) {
    held_.resize(static_cast<size_t>(Count(sim)) + 1);
    for (int i = 1; i <= Count(sim); ++i) {
        const Resource& r = sim.roster.Roster[i];
        held_[i] = {r.Status, r.Activity, r.BusyUntil, r.Cost};
    }
}

// The list window is modal: whatever it changed happened at the point of the button that opened it.
void Recorder::ListChanges(const Sim& sim, const ExactPoint& point) {
    for (int i = 1; i <= Count(sim) && i < static_cast<int>(held_.size()); ++i) {
        const Resource& r = sim.roster.Roster[i];
        const Held& was = held_[i];
        ScriptedAction a;
        a.resource = Trim(r.Name);
        if (Trim(was.status) == "Callup" && r.Status == "Active")
            a.what = "callup";
        else if (was.status != "Released" && r.Status == "Released")
            a.what = "release";
        else if (Trim(was.activity) == "Deployed" && r.Activity == "Available")
            a.what = "abort";
        else
            continue;
        Add(sim, std::move(a), point);
    }
}

void Recorder::Handle(Sim& sim, TraineeInput input, const std::function<void()>& handler, float x, float y) {
    if (input == TraineeInput::Play) {
        handler();
        if (sim.run.RunState == "RUN") Start(sim);
        return;
    }
    if (!running_) {
        handler();
        return;
    }
    const ExactPoint point = PointNow(sim);
    const DeployState& d = sim.deploy;
    const std::string mode = d.DeployMode;
    const int32_t drawn = d.DrawCount;
    const bool drawing = d.Drawing, dragging = d.DraggingMarker;
    const LinePoint last = drawn > 0 ? d.DrawPoints[drawn - 1] : LinePoint{};
    const bool started = sim.run.RunStarted != kFalse;
    const int32_t paintedBefore = sim.paint.count;
    if (input == TraineeInput::DeployButton || input == TraineeInput::Accept) Snapshot(sim);

    handler();

    switch (input) {
        case TraineeInput::DeployButton:
            ListChanges(sim, point);
            if (mode.empty() && !d.DeployMode.empty()) {
                const int i = sim.roster.SelectedResource;
                pending_ = {};
                pending_.mode = d.DeployMode;
                draftFrom_ = paintedBefore + 1;
                if (i >= 1 && i <= Count(sim)) pending_.resource = Trim(sim.roster.Roster[i].Name);
            }
            break;
        case TraineeInput::MapDown:
            if (GroundMode(mode) && drawn == 0 && d.DrawCount == 1) {
                // The start as the line keeps it: a click there replays as no segment at all.
                pending_.points = {{static_cast<float>(d.DrawPoints[0].x), static_cast<float>(d.DrawPoints[0].y)}};
            } else if (mode == "AT") {
                pending_.points = {{static_cast<float>(d.DrawPoints[0].x), static_cast<float>(d.DrawPoints[0].y)}};
            } else if (mode == "Hel") {
                pending_.points = {{x, y}};
            } else if (mode.empty() && !dragging && d.DraggingMarker) {
                markerResource_ = sim.roster.SelectedResource;
                markerFrom_ = {x, y};
            }
            break;
        case TraineeInput::MapUp:
            if (drawing && (GroundMode(mode) || mode == "AT")) {
                // Where the segment ended: the pointer brought back onto the picture, as the line takes it.
                double cx = x, cy = y;
                ClipToPicture(last.x, last.y, cx, cy);
                if (mode == "AT") pending_.points.resize(std::min<size_t>(pending_.points.size(), 1));
                pending_.points.push_back({static_cast<float>(cx), static_cast<float>(cy)});
            } else if (dragging && !d.DraggingMarker && markerResource_ >= 1 && markerResource_ <= Count(sim)) {
                const Resource& r = sim.roster.Roster[markerResource_];
                ScriptedAction a;
                a.what = "marker";
                a.resource = Trim(r.Name);
                a.points = {markerFrom_, {static_cast<float>(r.PosX), static_cast<float>(r.PosY)}};
                Add(sim, std::move(a), point);
                markerResource_ = 0;
            }
            break;
        case TraineeInput::Accept: {
            // What the accept itself paints belongs to the action; what came before was a draft.
            if (!mode.empty() && d.DeployMode.empty() && draftFrom_ > 0)
                drafts_.push_back({draftFrom_, paintedBefore, PanelMinute(sim)});
            const int i = Named(sim, pending_.resource);
            if (mode.empty() || !i || i >= static_cast<int>(held_.size())) break;
            const Resource& r = sim.roster.Roster[i];
            const bool ground = GroundMode(mode);
            // An aircraft keeps "Reload" as its activity once reloaded, so a second drop shows only in
            // the new reload time and the drop's cost.
            const Held& was = held_[i];
            const bool dropped = r.Activity == "Reload" &&
                                 (was.activity != "Reload" || was.busyUntil != r.BusyUntil || was.cost != r.Cost);
            const bool took = ground ? r.Activity == "Deployed" && drawn > 0 : dropped;
            if (took) {
                ScriptedAction a;
                a.what = ActionFor(mode);
                a.resource = pending_.resource;
                a.points = pending_.points;
                if (ground) {
                    a.burnout = r.BurnLeft ? "left" : r.BurnRight ? "right" : "";
                    NewLine(sim, pending_.resource);
                }
                Add(sim, std::move(a), point);
            }
            pending_ = {};
            break;
        }
        case TraineeInput::Cancel:
            if (!mode.empty() && d.DeployMode.empty() && draftFrom_ > 0)
                drafts_.push_back({draftFrom_, sim.paint.count, PanelMinute(sim)});
            pending_ = {};
            break;
        case TraineeInput::Stop:
            if (!mode.empty() && d.DeployMode.empty()) CloseDraft(sim);
            if (started && !sim.run.RunStarted) {
                ScriptedAction a;
                a.what = "stop";
                Add(sim, std::move(a), point);
            }
            break;
        default:
            break;
    }
    deployOpen_ = !d.DeployMode.empty();
}

// The injects the last pass carried out, into `out`. True when one ended the run.
bool Recorder::NoteInjects(const Sim& sim, std::vector<RecordEntry>& out) {
    const auto& applied = sim.injects.applied;
    bool ended = false;
    for (injectsSeen_ = std::min(injectsSeen_, applied.size()); injectsSeen_ < applied.size(); ++injectsSeen_) {
        const AppliedInject& done = applied[injectsSeen_];
        RecordEntry e;
        e.kind = RecordEntry::Inject;
        e.minute = done.minute;
        e.text = DescribeInject(done.inject) + (done.effect == "done" ? "" : " (" + done.effect + ")");
        e.action.what = "inject";
        e.action.inject = done.inject;
        e.action.minute = done.minute;
        e.action.point.place = ExactPoint::BetweenPasses;
        e.action.point.step = done.afterStep;
        ended = ended || (done.inject.kind == torvex::Inject::End && done.effect == "done");
        out.push_back(std::move(e));
    }
    return ended;
}

void Recorder::AfterPass(const Sim& sim) {
    if (!running_) return;
    // The pass's events and injects came before the handlers that ran in its pacing wait or fire step,
    // which are in the record already: they go before those, so the file keeps the run's order.
    size_t at = std::min(passStart_, entries_.size());
    while (at < entries_.size() && !(entries_[at].kind == RecordEntry::Action &&
                                     (entries_[at].action.point.place == ExactPoint::Pacing ||
                                      entries_[at].action.point.place == ExactPoint::FireStep)))
        ++at;
    std::vector<RecordEntry> fresh;
    const auto& events = sim.lesson.ScenarioEvents;
    bool terminated = false;
    for (size_t i = 0; i < events.size() && i < eventsSeen_.size(); ++i) {
        if (!events[i].Done || eventsSeen_[i]) continue;
        eventsSeen_[i] = true;
        RecordEntry e;
        e.minute = std::max(events[i].EventTime - sim.run.StartTime, 0);
        e.text = EventText(sim, events[i]);
        terminated = terminated || e.text == "Simulation Terminated";
        fresh.push_back(std::move(e));
    }
    const bool endInjected = NoteInjects(sim, fresh);
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(fresh.begin()),
                    std::make_move_iterator(fresh.end()));
    for (int i = 1; i <= Count(sim) && i < static_cast<int>(built_.size()); ++i) {
        const Resource& r = sim.roster.Roster[i];
        // Until its first minute a new line has built nothing; the old line's figure is still there.
        if (r.LineSlot >= 1) built_[i] = r.MinuteCount > 0 ? std::min(r.LineBuilt, r.LineLength) : 0.0;
    }
    for (int i = 1; i <= Count(sim) && i < static_cast<int>(fatal_.size()); ++i) {
        if (fatal_[i] || sim.roster.Roster[i].Status != "Fatality") continue;
        fatal_[i] = true;
        RecordEntry e;
        e.minute = ShownMinute(sim);
        e.text = Trim(sim.roster.Roster[i].Name) + " Overrun by Fire";
        entries_.push_back(std::move(e));
    }
    if (sim.run.RunState != "RUN" && sim.run.RunState != "PAUSE") {
        running_ = false;
        // The stop cancelled a deployment still open: what it drew was a draft, as after Cancel.
        if (deployOpen_ && sim.deploy.DeployMode.empty()) CloseDraft(sim);
        // A stop by the button is already in the record as the trainee's action.
        const bool byButton = !entries_.empty() && entries_.back().kind == RecordEntry::Action &&
                              entries_.back().action.what == "stop";
        // The end event's own entry already says "Simulation Terminated".
        if (!byButton && (!terminated || sim.run.FireStopped)) {
            RecordEntry e;
            e.kind = RecordEntry::Stop;
            // The panel's last minute: the step that stopped the fire moved the clock past it unseen.
            e.minute = sim.clock.ShownElapsed;
            e.text = sim.run.FireStopped ? "Fire Stopped" : endInjected ? "Simulation Terminated" : "Simulation Stopped";
            entries_.push_back(std::move(e));
        }
    }
    deployOpen_ = !sim.deploy.DeployMode.empty();
    passStart_ = entries_.size();
}

void Recorder::CloseDraft(const Sim& sim) {
    if (draftFrom_ > 0) drafts_.push_back({draftFrom_, sim.paint.count, PanelMinute(sim)});
    pending_ = {};
    deployOpen_ = false;
}

nlohmann::ordered_json Recorder::Json() const {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const RecordEntry& e : entries_) {
        if (e.kind == RecordEntry::Action || e.kind == RecordEntry::Inject) {
            list.push_back(ActionJson(e.action));
        } else {
            nlohmann::ordered_json note;
            note["minute"] = e.minute;
            note["note"] = e.text;
            list.push_back(std::move(note));
        }
    }
    nlohmann::ordered_json file;
    file["version"] = kPointVersion;
    if (!trainee_.empty()) file["trainee"] = trainee_;
    if (!lesson_.empty()) file["lesson"] = lesson_;
    if (branchFrom_ >= 0) file["branch"] = {{"from_minute", branchFrom_}, {"of", branchOf_}};
    file["actions"] = std::move(list);
    return file;
}

}  // namespace torvex
