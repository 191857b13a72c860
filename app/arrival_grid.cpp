// The minute fire reached each cell: taken from the engine, written as an ASCII grid, its
// isochrones' areas and outlines.
#include "app/arrival_grid.h"

#include <algorithm>
#include <charconv>

#include "fire/grid.h"

namespace torvex {

namespace {

std::string Shortest(float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string Shortest(double v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Directions of travel along the cell edges, clockwise: a right turn is the next one.
enum Dir : uint8_t { East, South, West, North };
constexpr int kStepX[4] = {1, 0, -1, 0};
constexpr int kStepY[4] = {0, 1, 0, -1};

}  // namespace

ArrivalGrid ArrivalGridOf(const FireEngine& fire) {
    ArrivalGrid g;
    g.width = fire.GridWidth;
    g.height = fire.GridHeight;
    g.cellSizeM = fire.CellSize;
    g.minutes.resize(fire.FuelGrid.size());
    for (size_t i = 0; i < fire.FuelGrid.size(); ++i) {
        const float a = fire.FuelGrid[i].ArrivalTime;
        g.minutes[i] = a < 0 ? -a : ArrivalGrid::kNone;
    }
    return g;
}

void WriteArrivalGrid(const ArrivalGrid& grid, std::ostream& out, const GridPlace& place) {
    const bool placed = place.cellSize > 0;
    out << "ncols " << grid.width << "\n"
        << "nrows " << grid.height << "\n"
        << "xllcorner " << Shortest(place.west) << "\n"
        << "yllcorner " << Shortest(place.south) << "\n"
        << "cellsize " << (placed ? Shortest(place.cellSize) : Shortest(grid.cellSizeM)) << "\n"
        << "NODATA_value -9999\n";
    std::string row;
    for (int y = 0; y < grid.height; ++y) {
        row.clear();
        for (int x = 0; x < grid.width; ++x) {
            if (x) row += ' ';
            const float a = grid.At(x, y);
            row += a == ArrivalGrid::kNone ? "-9999" : Shortest(a);
        }
        out << row << "\n";
    }
}

std::vector<Isochrone> Isochrones(const ArrivalGrid& grid, int32_t stepMinutes, int32_t untilMinute) {
    std::vector<Isochrone> out;
    if (stepMinutes < 1 || untilMinute < 1) return out;
    std::vector<float> lit;
    for (float a : grid.minutes)
        if (a != ArrivalGrid::kNone) lit.push_back(a);
    std::sort(lit.begin(), lit.end());
    const double cellHa = double(grid.cellSizeM) * double(grid.cellSizeM) / 10000.0;
    auto at = [&](int32_t minute) {
        Isochrone i;
        i.minute = minute;
        i.cells = static_cast<int32_t>(std::upper_bound(lit.begin(), lit.end(), float(minute)) - lit.begin());
        i.hectares = i.cells * cellHa;
        out.push_back(i);
    };
    for (int64_t m = stepMinutes; m <= untilMinute; m += stepMinutes) at(static_cast<int32_t>(m));
    if (untilMinute % stepMinutes != 0) at(untilMinute);
    return out;
}

std::vector<std::vector<GridCorner>> IsochroneOutlines(const ArrivalGrid& grid, float minute) {
    const int w = grid.width, h = grid.height, cw = w + 1;
    // Each corner's outgoing boundary edges, one bit per direction.
    std::vector<uint8_t> out(static_cast<size_t>(cw) * (h + 1), 0);
    auto lit = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && grid.LitBy(x, y, minute); };
    auto add = [&](int cx, int cy, Dir d) { out[static_cast<size_t>(cy) * cw + cx] |= uint8_t(1u << d); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!lit(x, y)) continue;
            if (!lit(x, y - 1)) add(x, y, East);
            if (!lit(x + 1, y)) add(x + 1, y, South);
            if (!lit(x, y + 1)) add(x + 1, y + 1, West);
            if (!lit(x - 1, y)) add(x, y + 1, North);
        }

    std::vector<std::vector<GridCorner>> rings;
    for (int sy = 0; sy <= h; ++sy)
        for (int sx = 0; sx <= w; ++sx) {
            while (out[static_cast<size_t>(sy) * cw + sx]) {
                std::vector<GridCorner> ring{{sx, sy}};
                int x = sx, y = sy;
                int d = -1;
                do {
                    uint8_t& here = out[static_cast<size_t>(y) * cw + x];
                    int next = -1;
                    if (d < 0) {
                        for (int k = 0; k < 4 && next < 0; ++k)
                            if (here & (1u << k)) next = k;
                    } else {
                        // Right first: where two lit cells touch only at this corner, the ring stays
                        // with the cell it has been walking around.
                        for (int turn : {1, 0, 3})
                            if (next < 0 && (here & (1u << ((d + turn) % 4)))) next = (d + turn) % 4;
                    }
                    if (next < 0) break;  // cannot happen on a closed boundary; kept safe
                    here = uint8_t(here & ~(1u << next));
                    if (d >= 0 && next != d) ring.push_back({x, y});
                    d = next;
                    x += kStepX[d];
                    y += kStepY[d];
                } while (x != sx || y != sy);
                ring.push_back({sx, sy});
                rings.push_back(std::move(ring));
            }
        }
    return rings;
}

}  // namespace torvex
