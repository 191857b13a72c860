// torvex-run --join: a trainee without a window in an exercise.
#pragma once

#include <ostream>
#include <string>

namespace torvex {

struct HeadlessOptions;

// Joins the console at o.join as o.name with o.code, takes the lesson it sends, waits for its start
// and plays the run paced as the console says, with o.actionsPath's plan, pauses, resumes and
// injects; sends its status and, once the run stops, its record until the console confirms it.
// Returns the exit status: 0 once the record is confirmed; 2 for bad arguments, a refused join or a
// lesson that cannot be read; 1 when the console stayed silent past o.waitSeconds (an unconfirmed
// record is then written to a file named on err).
int JoinMain(const std::string& program, const HeadlessOptions& o, const std::string& programDir, std::ostream& out,
             std::ostream& err);

}  // namespace torvex
