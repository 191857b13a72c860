// torvex-seat: a trainee without a window in an exercise, its command line and its run.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace torvex {

struct SeatOptions {
    std::string join;         // the console's HOST:PORT
    std::string code, name;   // the exercise's join code, the trainee's name
    std::string actionsPath;  // the trainee's plan (app/actions.h)
    std::string pngPath;      // the final map
    int32_t waitSeconds = 0;  // how long to wait for the console at each step (0: as long as it takes)
    bool help = false;
    bool version = false;
};

// Parses the seat's arguments (without the program name). False with a one-line error.
bool ParseSeatArgs(std::string_view program, const std::vector<std::string>& args, SeatOptions& options,
                   std::string* error);
std::string SeatUsage(std::string_view program);

// Joins the console at o.join as o.name with o.code, takes the lesson it sends, waits for its start
// and plays the run paced as the console says, with o.actionsPath's plan, pauses, resumes and
// injects; sends its status and, once the run stops, its record until the console confirms it.
// Returns the exit status: 0 once the record is confirmed; 2 for bad arguments, a refused join or a
// lesson that cannot be read; 1 when the console stayed silent past o.waitSeconds (an unconfirmed
// record is then written to a file named on err).
int JoinExercise(const std::string& program, const SeatOptions& o, const std::string& programDir, std::ostream& out,
                 std::ostream& err);

// `torvex-seat`: parse, join, play. Returns the exit status as JoinExercise does; 0 after --help.
int SeatMain(std::string_view program, const std::vector<std::string>& args, const std::string& programDir,
             std::ostream& out, std::ostream& err);

}  // namespace torvex
