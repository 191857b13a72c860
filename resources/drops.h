// Air drops: the air tanker drop line, the helicopter disc, and taking fuel out of a cell.
#pragma once

#include <cstdint>

namespace torvex {

struct ResourcesState;

// Air tanker ("AT"): one straight line from the press point, no longer than MaxDropPixels.
void TankerLineDown(ResourcesState& sim, float x, float y);
void TankerLineMove(ResourcesState& sim, float x, float y);
void TankerLineUp(ResourcesState& sim, float x, float y);

// The longest drop line of a tanker whose class drops dropLengthM metres, in pixels.
float MaxDropPixels(int16_t dropLengthM, float cellSize);
// The length in pixels of the drop line a press at (pressX, pressY) and a release at (releaseX,
// releaseY) lay: from the press point to the last point within maxPixels of it.
double LaidDropPixels(float pressX, float pressY, float releaseX, float releaseY, float maxPixels);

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
