// torvex-run: the options, the outputs, the comparison of two plans.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/actions.h"
#include "app/headless.h"
#include "app/recorder.h"
#include "app/sim.h"
#include "review/plan_run.h"
#include "tools/run/ensemble.h"
#include "ui/clock.h"

namespace torvex {

struct FireEngine;

// Each cell's ignition time (fire minutes) as an ESRI ASCII grid, north row first; -9999 where no
// fire was lit.
void WriteArrivalGrid(const FireEngine& fire, std::ostream& out);
bool WriteArrivalGrid(const FireEngine& fire, const std::string& path, std::string* error);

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
    // A trainee without a window (torvex-seat, which checks them): the exercise at HOST:PORT, the
    // code, the name, how long to wait for the console.
    std::string join, code, name;
    int32_t waitSeconds = 0;
    EnsembleArgs ensemble;    // --ensemble, --merge and theirs (tools/run/ensemble.h)
};

// Parses the runner's arguments (without the program name). False with a one-line error.
bool ParseHeadlessArgs(const std::vector<std::string>& args, HeadlessOptions& options, std::string* error);
std::string HeadlessUsage(std::string_view program);

// What --join does with the whole command line once torvex-run has checked that nothing of its own
// goes with it: torvex-run becomes torvex-seat (tools/run/seat_hand_off.h). Returns the exit status.
using SeatHandOff = std::function<int(const std::vector<std::string>& args)>;

// `torvex-run`: parse, run, print. progress: stderr is a terminal, so a
// progress indicator may be shown there once the run takes longer than a second. Returns the exit
// status: 0 after a run, 1 when an output file cannot be written, 2 for bad arguments or lessons
// (--join without a hand-off among them).
int HeadlessMain(std::string_view program, const std::vector<std::string>& args, const std::string& programDir,
                 std::ostream& out, std::ostream& err, bool progress = false, const SeatHandOff& seat = {});

}  // namespace torvex
