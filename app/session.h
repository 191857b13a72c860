// Everything one window-less run owns: its interface, its wall clock and its Sim.
#pragma once

#include <string>

#include "app/headless.h"
#include "app/sim.h"
#include "ui/clock.h"

namespace torvex {

struct Session {
    explicit Session(const std::string& programDir) { sim.programDir = programDir; }
    HeadlessUi ui;
    SystemClock wall;
    Sim sim{ui, wall};
};

}  // namespace torvex
