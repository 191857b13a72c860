// The map display's state over the shared state.
#pragma once

#include "base/state.h"
#include "display/map_image.h"

namespace torvex {

struct DisplayState : BaseState {
    using BaseState::BaseState;
    MapDisplay display;
};

}  // namespace torvex
