// torvex-run: the run of a lesson and what it prints and writes (HeadlessMain), over its options
// (options.h), outputs (outputs.h), comparison (compare.h), why (why.h), class mode (class_mode.h)
// and ensembles (ensemble.h).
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
#include "tools/run/options.h"
#include "tools/run/outputs.h"
#include "ui/clock.h"

namespace torvex {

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
