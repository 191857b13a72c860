// The minute fire reached each cell, as a run left it: the grid torvex-run writes and the editor's
// preview draws, its areas at each isochrone and the outlines that draw them.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace torvex {

struct FireEngine;

struct ArrivalGrid {
    static constexpr float kNone = -1.0f;  // never ignited (claimed-only cells too)

    int width = 0, height = 0;
    float cellSizeM = 0;
    std::vector<float> minutes;  // fire minutes of ignition, row-major from the north-west corner; kNone

    float At(int x, int y) const { return minutes[static_cast<size_t>(y) * width + x]; }
    // Lit at or before minute (a cell lit on the minute is inside its isochrone).
    bool LitBy(int x, int y, float minute) const {
        const float a = At(x, y);
        return a != kNone && a <= minute;
    }
};

// The engine's ignition times: it keeps them as minus the time in each ignited cell.
ArrivalGrid ArrivalGridOf(const FireEngine& fire);

// Where a written grid lies: its south-west corner and cell size in a map's coordinates. The default,
// a cell size of 0, is the grid's own: the corner at 0, 0 and the cells in metres.
struct GridPlace {
    double west = 0, south = 0;
    double cellSize = 0;
};

// As an ESRI ASCII grid, north row first, -9999 where no fire was lit; every float in the fewest
// digits that read back as it.
void WriteArrivalGrid(const ArrivalGrid& grid, std::ostream& out, const GridPlace& place = {});

// The fire as it stood at one minute: the cells lit by then and their true area.
struct Isochrone {
    int32_t minute = 0;
    int32_t cells = 0;
    double hectares = 0;  // cells times the cell's area, not the panel's half-count of burning cells
};

// One isochrone every stepMinutes from stepMinutes up to untilMinute (the last one at untilMinute
// even off the step). Empty for a step or limit below 1.
std::vector<Isochrone> Isochrones(const ArrivalGrid& grid, int32_t stepMinutes, int32_t untilMinute);

// A point on the grid's cell corners: (0, 0) is the north-west corner of cell (0, 0), y grows south.
struct GridCorner {
    int32_t x = 0, y = 0;
    bool operator==(const GridCorner&) const = default;
};

// The outlines of the cells lit by minute: closed rings of corners (the first corner repeated at the
// end), each walked with the lit cells on its right hand; holes are rings of their own. Where two
// lit cells touch only at a corner the rings are kept apart. Straight runs are one segment.
std::vector<std::vector<GridCorner>> IsochroneOutlines(const ArrivalGrid& grid, float minute);

}  // namespace torvex
