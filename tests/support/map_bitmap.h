// Lesson maps and conditions for tests, header-only so the benchmarks can share them
// without the test libraries.
#pragma once

#include <cstdint>
#include <vector>

#include "display/bmp.h"
#include "fire/grid.h"
#include "lesson/lesson.h"

namespace torvex::test {

// A 256 x 256 8-bit map bitmap, every cell of one fuel code, with the given cell size (m) and a
// grey ramp for colours.
inline std::vector<uint8_t> UniformMapBitmap(uint8_t fuel, float cellSizeM = 30.0f) {
    Bitmap8 map;
    map.width = map.height = 256;
    map.pixels.assign(65536, fuel);
    for (int i = 0; i < 256; ++i) map.SetColour(i, uint8_t(i), uint8_t(i), uint8_t(i));
    map.SetCellSize(cellSizeM);
    return EncodeBitmap8(map);
}

// Sets one cell (x, y from the north-west corner) of a map bitmap.
inline void SetMapCell(std::vector<uint8_t>& b, int x, int y, uint8_t fuel) {
    b[kMapBitmapHeaderBytes + static_cast<size_t>(255 - y) * 256 + x] = fuel;
}

// Cured short grass: 6/7/8 % dead fuel moisture, 60 % herbaceous, 90 % woody, the wind as given.
inline InitialConditions GrassConditions(int16_t windMph, int16_t windFrom) {
    InitialConditions ic;
    ic.StartWindSpeed = windMph;
    ic.StartWindDirection = windFrom;
    ic.Moisture1Hour = 6;
    ic.Moisture10Hour = 7;
    ic.Moisture100Hour = 8;
    ic.MoistureHerbaceous = 60;
    ic.MoistureWoody = 90;
    return ic;
}

}  // namespace torvex::test
