// Minute-by-minute replay of the paint log.
#pragma once

#include "base/paint.h"

namespace torvex {

struct DriverState;

void StartReplay(DriverState& sim);              // click on cmdReplay
void ReplayBack(DriverState& sim);
void ReplayForward(DriverState& sim);

}  // namespace torvex
