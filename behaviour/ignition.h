// Fire put into the grid from outside the spread: scripted and burn-out ignitions, wind-change seeds.
#pragma once

#include <cstdint>

namespace torvex {

struct BehaviourState;

void IgniteCell(BehaviourState& sim, int16_t x, int16_t y);
void SeedFromPoint(BehaviourState& sim, double px, double py);

}  // namespace torvex
