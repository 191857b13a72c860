// The after-action record of one run: what the trainee did, with the exact point of the run where
// each handler ran, and what the scenario did. It only watches; the handlers run unchanged.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/actions.h"

namespace torvex {

struct Sim;

struct RecordEntry {
    enum Kind : uint8_t { Action, Event, Stop, Inject };
    Kind kind = Event;
    int32_t minute = 0;    // elapsed minutes shown when it happened
    std::string text;      // the timeline's words: "Dozer 41: line 820 m, burn-out right"
    ScriptedAction action; // Action; Inject: what "inject", with its point
};

// Paint-log records (from..to) of a deployment drawn on the map and accepted or cancelled at
// doneMinute: before that minute they were a line being drawn, not yet part of the run.
struct DraftSpan {
    int32_t from = 0, to = 0;
    int32_t doneMinute = 0;
};

// The handlers of the window the recorder is told about.
enum class TraineeInput { Play, Stop, DeployButton, Accept, Cancel, MapDown, MapMove, MapUp };

// The timeline's words for an action that has just been carried out.
std::string ActionText(const Sim& sim, const ScriptedAction& a);
// The same with the trainee's intent after it: "Dozer 41: line 820 m — hold the east flank".
std::string ActionWithIntentText(const Sim& sim, const ScriptedAction& a);

class Recorder {
public:
    // Runs a window handler and notes what it changed in the run. x, y: the map mouse position.
    void Handle(Sim& sim, TraineeInput input, const std::function<void()>& handler, float x = 0, float y = 0);
    // After every pass of the loop: the events that fired, the injects carried out, overruns, the stop.
    void AfterPass(const Sim& sim);
    // An action carried out by a plan rather than the window (a headless run's timeline).
    void NoteAction(const Sim& sim, const ScriptedAction& a);

    // What the trainee means by the next deployment, drop, call-up, release or abort the window
    // carries out (typed beside it); kept as one line. Cleared once an action took it.
    void SetIntent(std::string_view typed) { intent_ = OneLineIntent(typed); }
    const std::string& Intent() const { return intent_; }

    // The run is a branch of an earlier attempt, told again to fromMinute (Try Again From Here): the
    // record says so, naming that attempt by its record's digest. Kept until the next Start.
    void SetBranch(int32_t fromMinute, std::string of) {
        branchFrom_ = fromMinute;
        branchOf_ = std::move(of);
    }
    int32_t BranchFrom() const { return branchFrom_; }

    // A run began: forget the last one.
    void Start(const Sim& sim);
    // The run it recorded was replaced by a fresh one.
    void Forget() { started_ = running_ = false; }
    bool Running() const { return running_; }
    bool HasRun() const { return started_; }
    // The seat's name an exercise's record carries; "" for none. Kept from run to run.
    void SetTrainee(const std::string& name);
    const std::string& Trainee() const { return trainee_; }
    const std::vector<RecordEntry>& Entries() const { return entries_; }
    const std::vector<DraftSpan>& Drafts() const { return drafts_; }
    // Fireline built so far by roster entry i, in pixels, over every line it was given.
    double LineBuiltPixels(int i) const;
    // The record as an actions file of this point version: the actions and injects with their points,
    // events and the stop as notes, and the trainee when there is one.
    nlohmann::ordered_json Json() const;

private:
    struct Pending {
        std::string resource, mode;
        std::vector<std::array<float, 2>> points;
    };
    struct Held {
        std::string status, activity;
        int16_t busyUntil = 0;
        float cost = 0;
    };
    void Add(const Sim& sim, ScriptedAction a, const ExactPoint& point);
    void Snapshot(const Sim& sim);
    void ListChanges(const Sim& sim, const ExactPoint& point);
    void NewLine(const Sim& sim, const std::string& name);
    bool NoteInjects(const Sim& sim, std::vector<RecordEntry>& out);
    // The open deployment ended without Accept: what it drew was a draft.
    void CloseDraft(const Sim& sim);

    bool started_ = false, running_ = false;
    std::vector<RecordEntry> entries_;
    std::vector<bool> eventsSeen_;
    std::vector<Held> held_;     // the roster before a handler
    std::vector<bool> fatal_;
    std::vector<double> banked_, built_;  // finished lines' pixels, the current line's
    Pending pending_;            // the deployment open now
    int32_t draftFrom_ = 0;      // its first paint record
    bool deployOpen_ = false;    // a deployment was open after the last handler or pass
    std::vector<DraftSpan> drafts_;
    int markerResource_ = 0;
    std::array<float, 2> markerFrom_{};
    int actions_ = 0;
    size_t injectsSeen_ = 0;     // of the run's applied injects
    size_t passStart_ = 0;       // entries before the last pass's turn of the window system
    std::string trainee_;
    std::string intent_;
    int32_t branchFrom_ = -1;
    std::string branchOf_;
    std::string lesson_;  // the lesson file's name, so a record is not retold on another lesson
};

}  // namespace torvex
