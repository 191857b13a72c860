// Air drops: the air tanker drop line, the helicopter disc, and taking fuel out of a cell.
#pragma once

namespace torvex {

struct ResourcesState;

// Air tanker ("AT"): one straight line from the press point, no longer than MaxDropPixels.
void TankerLineDown(ResourcesState& sim, float x, float y);
void TankerLineMove(ResourcesState& sim, float x, float y);
void TankerLineUp(ResourcesState& sim, float x, float y);

// Helicopter ("Hel"): places or moves the drop disc at the pointer.
void SetDrop(ResourcesState& sim, float x, float y);
// Puts back the colours under a placed disc (Cancel).
void RestoreDrop(ResourcesState& sim);

// Accept: the footprint painted yellow and its cells made unburnable.
void ApplyTankerLine(ResourcesState& sim);
void ApplyHelicopterDrop(ResourcesState& sim);

// Makes the cell under pixel (px, py) unburnable for the rest of the run; off the grid, nothing.
void ClearFuelAtPixel(ResourcesState& sim, double px, double py);

}  // namespace torvex
