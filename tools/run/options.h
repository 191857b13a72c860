// torvex-run's command line: the options and their reading through CLI11.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "review/plan_run.h"
#include "tools/run/ensemble.h"

namespace torvex {

struct HeadlessOptions : PlanOptions {
    std::string pngPath;
    std::string arrivalGridPath;
    std::string actionsPath;  // scripted trainee actions (driver/actions.h)
    bool baseline = false;    // score against the lesson run without actions
    bool why = false;         // weigh each action: the run retold without it (always with a report)
    std::string reportPath;   // the after-action review as HTML
    std::string animationPath;
    int32_t frameMinutes = 1;
    std::string comparePath;  // a second plan run beside the first
    std::vector<std::string> classPaths;  // seats' records, retold and ranked (the report is the class's)
    bool json = false;
    bool help = false;
    bool version = false;
    // A trainee without a window (torvex-seat, which checks them): the exercise at HOST:PORT, the
    // code, the name, how long to wait for the console.
    std::string join, code, name;
    int32_t waitSeconds = 0;
    EnsembleArgs ensemble;    // --ensemble, --merge and theirs (tools/run/ensemble.h)
};

// Parses the runner's arguments (without the program name). False with a one-line error.
bool ParseHeadlessArgs(const std::vector<std::string>& args, HeadlessOptions& options, std::string* error);
std::string HeadlessUsage(std::string_view program);

}  // namespace torvex
