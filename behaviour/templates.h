// Spread-direction templates and the per-fuel-model behaviour tables for the engine wind.
#pragma once

#include "fire/spread_data.h"

namespace torvex {

struct BehaviourState;

// Rebuilds every fuel model's template for the engine wind; sets MaxRate. Yields 26 times.
void BuildSpreadTemplates(BehaviourState& sim);
// Ellipse rays into CurrentDirections (rates relative to the head ray).
void EllipseDirections(BehaviourState& sim, float L, float R, float B);

}  // namespace torvex
