// A plan run on a lesson without a window, recorded: what torvex-run --actions, the class
// retelling and the ensemble's runs share.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/actions.h"
#include "app/headless.h"
#include "app/recorder.h"
#include "app/session.h"

namespace torvex {

// What a plan run takes of a runner's options.
struct PlanOptions {
    std::string lessonPath;
    int32_t minutes = 0;  // 0: until the run stops
    bool paced = false;
};

// One plan run on the lesson: its session, its actions and the record of what happened.
struct PlanRun {
    std::unique_ptr<Session> session;
    ActionScript actions;
    Recorder record;
    HeadlessResult result;
    std::string planName;
};

// Loads o.lessonPath and the plan at actionsPath (none when empty) and runs it as `torvex-run
// --actions` does; a recorded plan is retold exactly. actionsText: the plan's bytes, when they are
// not to be read from actionsPath (which then only names them). progress: a terminal's indicator on
// err once the run takes longer than a second. 0, or 2 with the reason written on err as
// "name: actionsPath: reason".
int RunPlan(const std::string& name, const PlanOptions& o, const std::string& actionsPath,
            const std::string& programDir, std::ostream& err, bool progress, const MinuteHook& print, PlanRun& run,
            const std::string* actionsText = nullptr);

// One line for each of the plan's actions the run ended before: its exact point lies past the end,
// or the panel's minute never reached its minute.
std::vector<std::string> UnreachedActions(const PlanRun& run);

}  // namespace torvex
