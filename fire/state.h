// The fire engine's state over the display's.
#pragma once

#include <functional>
#include <vector>

#include "display/state.h"
#include "fire/grid.h"
#include "fire/memo.h"
#include "fire/spread_data.h"

namespace torvex {

struct FireState : DisplayState {
    using DisplayState::DisplayState;
    FireEngine fire;
    FireMemo fireMemo;
    SpreadData spread;
    // Work that must wait until the running fire step has returned (a lesson opened mid-step).
    std::vector<std::function<void()>> afterStep;

    // What the engine asks of the fire behaviour above it (that layer's state sets them): the
    // templates for the engine's wind, and the running front re-aimed after its direction changed.
    std::function<void()> buildTemplates;
    std::function<void()> reaimFront;
};

}  // namespace torvex
