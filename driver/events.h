// The lesson's timed script: ignitions, arrival, wind changes, injuries, the end.
#pragma once

namespace torvex {

struct DriverState;

void ProcessEvents(DriverState& sim);
// The controls of a stopped run: run buttons hidden, Replay offered; then the message.
void ShowStoppedControls(DriverState& sim, const char* message);

}  // namespace torvex
