// The hourglass over long work, and the blocking wait.
#pragma once

#include <string_view>

namespace torvex {

struct BaseState;

// "On": the hourglass, and the seconds until "Off" are not paced; "Off": the arrow again. Either
// way (and for any other mode) the message goes to the message line.
void SetBusy(BaseState& s, std::string_view mode, std::string_view message);
// Sleeps out the seconds without servicing the window system.
void WaitSeconds(BaseState& s, double seconds);

}  // namespace torvex
