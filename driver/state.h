// The driver's state over the resources': the simulation clock and status panel.
#pragma once

#include "driver/clock.h"
#include "driver/inject.h"
#include "resources/state.h"

namespace torvex {

struct DriverState : ResourcesState {
    using ResourcesState::ResourcesState;
    ClockState clock;
    InjectState injects;
    // Headless tools leave out the five-second wait of an injury and the pacing.
    bool unpaced = false;
    // An exercise's pacing in place of the lesson's TimeRatio (0: the lesson's); the fire is the same.
    double timeRatio = 0;
};

}  // namespace torvex
