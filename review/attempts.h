// Try Again From Here: a stopped run's record told again in the same run's state up to a minute,
// exactly and unpaced as torvex-run tells it, then the run handed to the trainee; and what the
// debrief compares of two attempts.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/actions.h"
#include "review/story.h"

namespace torvex {

struct Sim;
class Recorder;

class Retelling {
public:
    // Reads the loaded lesson again and plays it (File > Reset, then Play) to tell `record` again
    // until the simulation time reaches `minute`. The trainee's Stop is left out: the new attempt
    // goes on from there. False with the reason when the record does not fit the lesson (nothing
    // changed) or the lesson cannot be read again.
    bool Begin(Sim& sim, const nlohmann::ordered_json& record, int32_t minute, std::string* error);
    // The window system's turn: the record's actions whose exact point the run stands at.
    void AtEvents(Sim& sim);
    // The actions carried out since the last call, into the new attempt's record, in order.
    void NoteApplied(const Sim& sim, Recorder& record);
    // True once the run reached the minute (to be handed over before the next pass).
    bool Reached(const Sim& sim) const;
    // The trainee's from here: paced again as if the told minutes had been paced, and paused.
    void HandOver(Sim& sim);
    int32_t Minute() const { return minute_; }
    // What the telling warned about (an action that came late or was skipped), one line each.
    std::string Warnings() const { return warn_.str(); }

private:
    ActionScript script_;
    std::vector<bool> noted_;
    int32_t minute_ = 0;
    bool unpacedBefore_ = false;
    std::ostringstream warn_;
};

// The figures of an attempt for the comparison; unfought: the fire without actions to the attempt's
// stop, or null when it was not run.
AttemptSummary SummariseAttempt(const RunStory& story, const Baseline* unfought, std::string label);

// The first of the trainee's actions in which a later attempt differs from an earlier one (what,
// resource, points, burn-out or where in the run it came; an intent alone is no difference), in the
// timelines' words: "1 hr 12: first attempt Dozer 41: line 820 m; attempt 2 Crew 5: line 300 m".
// "" when both did the same.
std::string FirstDifferentAction(const RunStory& earlier, const std::string& earlierName, const RunStory& later,
                                 const std::string& laterName);

}  // namespace torvex
