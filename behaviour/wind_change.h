// Re-aiming the running front after a change of wind direction.
#pragma once

namespace torvex {

struct BehaviourState;

void ApplyWindChange(BehaviourState& sim);

}  // namespace torvex
