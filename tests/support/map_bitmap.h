// Lesson maps and conditions written out by hand, header-only so the benchmarks can share them
// without the test libraries.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "fire/grid.h"
#include "lesson/lesson.h"

namespace torvex::test {

namespace map_bitmap_detail {
inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
inline void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
}  // namespace map_bitmap_detail

// A 256 x 256 8-bit map bitmap, every cell of one fuel code, with the given cell size (m).
inline std::vector<uint8_t> UniformMapBitmap(uint8_t fuel, float cellSizeM = 30.0f) {
    using map_bitmap_detail::Put16;
    using map_bitmap_detail::Put32;
    std::vector<uint8_t> b(kMapBitmapBytes, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, kMapBitmapBytes);
    std::memcpy(&b[6], &cellSizeM, 4);
    Put32(b, 10, kMapBitmapHeaderBytes);
    Put32(b, 14, 40);
    Put32(b, 18, 256);
    Put32(b, 22, 256);
    Put16(b, 26, 1);
    Put16(b, 28, 8);
    Put32(b, 34, 65536);
    for (int i = 0; i < 256; ++i) {  // a grey ramp colour table (b, g, r, 0)
        b[54 + 4 * i] = b[55 + 4 * i] = b[56 + 4 * i] = uint8_t(i);
    }
    std::memset(&b[kMapBitmapHeaderBytes], fuel, 65536);
    return b;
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
