// The adaptive fire time step and the engine reset.
#pragma once

#include <functional>

namespace torvex {

struct FireState;

// Empties the lists and counters and has the templates built for the current wind.
void ResetEngine(FireState& sim);
// Advances the fire by one step.
void FireStep(FireState& sim);
// Runs fn now, or after the running fire step returns when one is in progress.
void RunWhenNoStep(FireState& sim, std::function<void()> fn);

}  // namespace torvex
