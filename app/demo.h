// The window program started without a display: a demo lesson run headless, printed and pictured.
#pragma once

#include <ostream>
#include <string>

namespace torvex {

// Runs lessonPath, or without one the first demo lesson of programDir/lessons, for at most a
// simulated day, prints the last minute and a summary to out and writes a picture of the final map
// to torvex-demo.png in the current folder; what goes wrong goes to err. Returns the exit status.
int HeadlessDemoMain(const std::string& programDir, const std::string& lessonPath, std::ostream& out,
                     std::ostream& err);

}  // namespace torvex
