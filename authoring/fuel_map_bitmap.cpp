// A lesson's fuel map and its stored 8-bit bitmap, both ways, and bitmaps from other editors.
#include "authoring/fuel_map_bitmap.h"

#include <algorithm>
#include <bit>

#include "authoring/input_error.h"

namespace torvex::lessontool {

void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
uint16_t Get16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | b[at + i];
    return v;
}

// Straw and greens for grass, browns for brush and timber, greys for slash, blue for water,
// near-white for road and rock.
const std::array<Colour, 16>& FuelColours() {
    static const std::array<Colour, 16> colours = {{
        {0, 0, 0},        // 0 nothing
        {226, 214, 124},  // 1 short grass
        {158, 170, 84},   // 2 open timber, grass
        {206, 184, 64},   // 3 tall grass
        {144, 102, 40},   // 4 chaparral
        {180, 132, 76},   // 5 brush
        {200, 168, 124},  // 6 dormant brush, hardwood slash
        {134, 140, 70},   // 7 southern rough
        {46, 94, 46},     // 8 closed timber litter
        {150, 92, 48},    // 9 hardwood litter
        {80, 68, 36},     // 10 timber, litter and understory
        {178, 176, 168},  // 11 light logging slash
        {134, 132, 126},  // 12 medium logging slash
        {92, 92, 90},     // 13 heavy logging slash
        {44, 96, 200},    // 14 water
        {246, 244, 236},  // 15 road, bare rock
    }};
    return colours;
}

Bitmap8 MapImage(const FuelMap& map) {
    Bitmap8 image;
    image.width = image.height = kMapSide;
    image.SetCellSize(map.cellSizeM);
    const auto& colours = FuelColours();
    for (size_t i = 0; i < colours.size(); ++i) image.SetColour(int(i), colours[i].r, colours[i].g, colours[i].b);
    image.pixels.resize(size_t{kMapSide} * kMapSide);
    for (int y = 0; y < kMapSide; ++y)
        std::copy_n(map.codes.begin() + static_cast<ptrdiff_t>(y) * kMapSide, kMapSide, &image.At(0, kMapSide - 1 - y));
    return image;
}

std::vector<uint8_t> MakeMapBitmap(const FuelMap& map) { return EncodeBitmap8(MapImage(map)); }

float BitmapCellSize(const std::vector<uint8_t>& bitmap) { return std::bit_cast<float>(Get32(bitmap, 6)); }

bool UsableCellSize(float c) { return c > 0.0f && c < 1.0e6f; }

namespace {

// The codes of a 256 x 256 bitmap, row 0 the north edge, whichever way the file stores its rows.
std::vector<uint8_t> CodesFromTop(const Bmp8View& bitmap) {
    std::vector<uint8_t> codes(size_t{kMapSide} * kMapSide);
    for (int y = 0; y < kMapSide; ++y)
        std::copy_n(bitmap.RowFromTop(y), kMapSide, codes.begin() + static_cast<ptrdiff_t>(y) * kMapSide);
    return codes;
}

}  // namespace

FuelMap MapFromBitmap(const std::vector<uint8_t>& b) {
    if (b.size() != kMapBitmapSize)
        throw InputError("map bitmap: " + std::to_string(b.size()) + " bytes, expected " +
                         std::to_string(kMapBitmapSize));
    std::string why;
    const std::optional<Bmp8View> view = ReadBmp8(b, &why, Bmp8Size{kMapSide, kMapSide});
    if (!view) throw InputError("map bitmap " + why);
    FuelMap map;
    map.cellSizeM = view->CellSize();
    if (!UsableCellSize(map.cellSizeM))
        throw InputError("map bitmap: cell size " + std::to_string(map.cellSizeM) + " is not a positive length");
    map.codes = CodesFromTop(*view);
    return map;
}

bool IsStandardBitmap(const std::vector<uint8_t>& b) {
    if (b.size() != kMapBitmapSize) return false;
    FuelMap map;
    map.cellSizeM = BitmapCellSize(b);
    return std::equal(b.begin(), b.begin() + kPixelOffset, MakeMapBitmap(map).begin());
}

std::optional<std::string> FirstUnknownCode(const FuelMap& map) {
    for (int y = 0; y < kMapSide; ++y)
        for (int x = 0; x < kMapSide; ++x)
            if (map.At(x, y) > kHighestCode)
                return "code " + std::to_string(map.At(x, y)) + " at column " + std::to_string(x) + ", row " +
                       std::to_string(y);
    return std::nullopt;
}

std::vector<uint8_t> ImportBmp(const std::vector<uint8_t>& f, std::optional<float> cellSizeM) {
    auto fail = [](const std::string& what) { throw InputError("bitmap: " + what); };
    std::string why;
    const std::optional<Bmp8View> view = ReadBmp8(f, &why, Bmp8Size{kMapSide, kMapSide});
    if (!view) fail("the file " + why);

    FuelMap map;
    map.cellSizeM = cellSizeM ? *cellSizeM : view->CellSize();
    if (!UsableCellSize(map.cellSizeM))
        fail("holds no cell size; give \"cellsize\" (metres) in the lesson");
    map.codes = CodesFromTop(*view);
    if (auto bad = FirstUnknownCode(map)) fail(*bad + " is not a fuel code 0-15");
    Bitmap8 image = MapImage(map);
    image.colourTable = {};
    std::copy_n(view->colourTable, 4 * size_t(view->colourCount), image.colourTable.begin());
    return EncodeBitmap8(image);
}

}  // namespace torvex::lessontool
