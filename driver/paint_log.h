// Minute-by-minute replay of the paint log.
#pragma once

#include "base/paint.h"

namespace torvex {

struct Sim;

void StartReplay(Sim& sim);              // click on cmdReplay
void ReplayBack(Sim& sim);
void ReplayForward(Sim& sim);

}  // namespace torvex
