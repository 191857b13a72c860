// The fuel grid built from a map bitmap: pixels at the offset its header gives, and refusals.
#include <gtest/gtest.h>

#include "display/bmp.h"
#include "fire/grid.h"
#include "support/map_bitmap.h"

namespace torvex::test {
namespace {

TEST(BuildGrid, TakesThePixelsAtTheHeadersOffsetAndRefusesABadOne) {
    // A 16-colour table leaves room to put the pixels 100 bytes later than usual in the 66,614 bytes.
    std::vector<uint8_t> map(kMapBitmapBytes, 0);
    const std::vector<uint8_t> usual = UniformMapBitmap(0, 25.0f);
    std::copy_n(usual.begin(), 54, map.begin());
    WriteLE32(&map[46], 16);
    const size_t at = 54 + 64 + 100;
    WriteLE32(&map[10], uint32_t(at));
    std::fill_n(map.begin() + at, 65536, 1);  // where the usual offset would find zeros
    map[at + 255 * 256 + 3] = 5;  // top row, column 3
    map[at + 7] = 9;              // bottom row, column 7
    map[at + 8] = 200;            // no fuel model: none

    FireEngine fire;
    std::string error;
    ASSERT_TRUE(BuildGrid(fire, map, &error)) << error;
    EXPECT_EQ(fire.GridWidth, 256);
    EXPECT_EQ(fire.CellSize, 25.0f);
    EXPECT_EQ(fire.Cell(3, 0).FuelModel, 5);
    EXPECT_EQ(fire.Cell(7, 255).FuelModel, 9);
    EXPECT_EQ(fire.Cell(8, 255).FuelModel, 0);
    EXPECT_EQ(fire.Cell(0, 0).FuelModel, 1);

    WriteLE32(&map[10], 100);
    FireEngine untouched;
    EXPECT_FALSE(BuildGrid(untouched, map, &error));
    EXPECT_EQ(error, "the map bitmap has its pixels at byte 100, inside its headers and colour table (118 bytes)");
    EXPECT_TRUE(untouched.FuelGrid.empty());
    WriteLE32(&map[10], uint32_t(kMapBitmapBytes - 65535));
    EXPECT_FALSE(ValidateMapBitmap(map, &error));
    EXPECT_EQ(error.rfind("the map bitmap is cut short: 256 rows of 256 pixels need 65536 bytes", 0), 0u) << error;
}

}  // namespace
}  // namespace torvex::test
