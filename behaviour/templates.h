// Spread-direction templates and the per-fuel-model behaviour tables for the engine wind.
#pragma once

#include <cstdint>

#include "fire/spread_data.h"

namespace torvex {

struct BehaviourState;

// Rebuilds the templates for the engine wind: the 13 models', then those of the 40 the map holds; sets
// MaxRate (model 13's largest rate). Yields 26 times. For a lesson with terrain, it also readies the
// ground once a run (fire/ground_map.h) and marks the templates of its classes to be made again.
void BuildSpreadTemplates(BehaviourState& sim);
// Ground template g for the engine wind: the library's fire for its fuel model, slope and aspect,
// its rays turned so the head points along the direction of maximum spread.
void BuildGroundTemplate(BehaviourState& sim, uint32_t g);
// Ellipse rays into CurrentDirections (rates relative to the head ray).
void EllipseDirections(BehaviourState& sim, float L, float R, float B);

}  // namespace torvex
