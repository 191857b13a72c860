// Sloping ground sorted into classes of slope and aspect, a template per fuel code and class, cell by
// cell as the fire first reaches it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace torvex {

struct FireState;

// Readies the run's ground: every cell unmapped when the terrain covers the map cell for cell, else
// none (the whole map reads its fuel models' templates); no class or template yet. Mapping cell by cell
// keeps a reset as cheap on sloping ground as on flat.
void PrepareGround(FireState& sim);
// The template index of unmapped cell `cell` from its fuel, slope and aspect, stored in CellGround: 0
// for a cell that cannot burn or whose slope rounds to 0. Its class's template entry is made (not
// built) the first time the class is met.
uint32_t MapGroundCell(FireState& sim, size_t cell);

}  // namespace torvex
