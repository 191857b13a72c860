// The lesson's timed script: ignitions, arrival, wind changes, injuries, the end.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace torvex {

struct DriverState;
struct Resource;

void ProcessEvents(DriverState& sim);

// The effects of the event words, which an instructor's injects share.
// WIND CHANGE: the new wind; the next fire step rebuilds its spread data.
void WindChange(DriverState& sim, int16_t direction, int16_t speed);
// INJURY/FAILURE: every roster entry of that Name is disabled, each with its message (and, paced,
// five seconds to read it).
void InjuryFailure(DriverState& sim, const std::string& name, bool permanent, int16_t duration);
// END OF SIMULATION: the run stops with "Simulation Terminated".
void EndOfSimulation(DriverState& sim);
// Every roster entry whose Name is exactly `name` (case and blanks count), in roster order.
void ForEachNamed(DriverState& sim, const std::string& name, const std::function<void(Resource&)>& fn);
// A resource as the message line names it: its Kind as held (with its trailing blanks), a blank, its Name.
std::string MessageName(const Resource& r);
// The controls of a stopped run: run buttons hidden, Replay offered; then the message.
void ShowStoppedControls(DriverState& sim, const char* message);

}  // namespace torvex
