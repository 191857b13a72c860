// The fire engine's state over the display's.
#pragma once

#include <functional>
#include <vector>

#include "display/state.h"
#include "fire/grid.h"
#include "fire/ground_map.h"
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
    // Ground template g (of sim.spread) for the engine's wind, built when a cell first needs it.
    std::function<void(uint32_t)> buildGroundTemplate;
};

// The index of a cell's ground template (SpreadData::CellGround), the cell mapped first when the fire
// has not needed it yet; 0 on flat ground.
inline uint32_t GroundOf(FireState& sim, size_t cell) {
    const std::vector<uint32_t>& ground = sim.spread.CellGround;
    if (ground.empty()) return 0;
    const uint32_t g = ground[cell];
    return g != kGroundUnmapped ? g : MapGroundCell(sim, cell);
}

// What a cell's fire reads (SpreadData::FireOf), its ground's template built first when it is not yet.
inline CellFire OwnFire(FireState& sim, size_t cell, int model, float flatHeadAngle) {
    const uint32_t g = GroundOf(sim, cell);
    if (g != 0 && !sim.spread.GroundTemplates[g].Built && sim.buildGroundTemplate) [[unlikely]]
        sim.buildGroundTemplate(g);
    return sim.spread.FireOf(g, model, flatHeadAngle);
}

}  // namespace torvex
