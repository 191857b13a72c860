// The map display's state over the shared state.
#pragma once

#include "base/state.h"
#include "base/terrain.h"
#include "display/map_image.h"

namespace torvex {

struct DisplayState : BaseState {
    using BaseState::BaseState;
    MapDisplay display;
    // The loaded lesson's ground; absent for a lesson without elevations (set by the lesson load).
    Terrain terrain;
};

}  // namespace torvex
