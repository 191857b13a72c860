// A lesson's fuel map and its stored 8-bit bitmap, both ways, and bitmaps from other editors.
#include "authoring/fuel_map_bitmap.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "authoring/input_error.h"
#include "base/fuel_names.h"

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

bool IsLessonCode(int code) { return (code >= 0 && code <= kHighestCode) || IsScottBurganCode(code); }

// Straw and greens for grass, browns for brush and timber, greys for slash, blue for water,
// near-white for road and rock. The 40 models: grass pale straw to deep gold (the humid ones
// greener), grass-shrub yellow-olive, shrub olive to dark brown, timber understory greens, litter
// greens (conifer) and browns (broadleaf, logs), slash and blowdown warm greys; any two of the 40
// differ by at least 12 in one channel.
const std::array<Colour, 256>& FuelColours() {
    static const std::array<Colour, 256> colours = [] {
        std::array<Colour, 256> c{};
        const std::pair<int, Colour> known[] = {
            {0, {0, 0, 0}},          // nothing
            {1, {226, 214, 124}},    // short grass
            {2, {158, 170, 84}},     // open timber, grass
            {3, {206, 184, 64}},     // tall grass
            {4, {144, 102, 40}},     // chaparral
            {5, {180, 132, 76}},     // brush
            {6, {200, 168, 124}},    // dormant brush, hardwood slash
            {7, {134, 140, 70}},     // southern rough
            {8, {46, 94, 46}},       // closed timber litter
            {9, {150, 92, 48}},      // hardwood litter
            {10, {80, 68, 36}},      // timber, litter and understory
            {11, {178, 176, 168}},   // light logging slash
            {12, {134, 132, 126}},   // medium logging slash
            {13, {92, 92, 90}},      // heavy logging slash
            {14, {44, 96, 200}},     // water
            {15, {246, 244, 236}},   // road, bare rock
            {101, {242, 230, 160}},
            {102, {234, 210, 112}},
            {103, {212, 204, 128}},
            {104, {228, 186, 78}},
            {105, {196, 200, 104}},
            {106, {178, 184, 70}},
            {107, {218, 160, 50}},
            {108, {170, 158, 56}},
            {109, {196, 132, 36}},
            {121, {204, 190, 136}},
            {122, {184, 168, 98}},
            {123, {154, 160, 100}},
            {124, {132, 134, 66}},
            {141, {176, 162, 116}},
            {142, {156, 128, 78}},
            {143, {118, 130, 74}},
            {144, {136, 116, 86}},
            {145, {128, 92, 50}},
            {146, {102, 122, 68}},
            {147, {112, 74, 38}},
            {148, {84, 106, 54}},
            {149, {72, 66, 30}},
            {161, {122, 156, 92}},
            {162, {82, 122, 72}},
            {163, {104, 144, 56}},
            {164, {58, 98, 84}},
            {165, {44, 72, 42}},
            {181, {112, 132, 96}},
            {182, {174, 122, 72}},
            {183, {70, 110, 46}},
            {184, {122, 98, 68}},
            {185, {60, 86, 50}},
            {186, {156, 98, 58}},
            {187, {98, 78, 60}},
            {188, {134, 146, 82}},
            {189, {126, 70, 36}},
            {201, {208, 200, 184}},
            {202, {170, 162, 146}},
            {203, {128, 120, 108}},
            {204, {100, 90, 82}},
        };
        for (const auto& [code, colour] : known) c[static_cast<size_t>(code)] = colour;
        return c;
    }();
    return colours;
}

Bitmap8 MapImage(const FuelMap& map) {
    Bitmap8 image;
    image.width = image.height = kMapSide;
    image.SetCellSize(map.cellSizeM);
    const auto& colours = FuelColours();
    const bool forty = std::any_of(map.codes.begin(), map.codes.end(), [](uint8_t v) { return v > kHighestCode; });
    for (int i = 0; i < 256; ++i)
        if (i <= kHighestCode || (forty && IsScottBurganCode(i)))
            image.SetColour(i, colours[size_t(i)].r, colours[size_t(i)].g, colours[size_t(i)].b);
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
    // The table depends on which codes the map holds, so on the pixels as the builder would lay them.
    if (const std::optional<Bmp8View> view = ReadBmp8(b, nullptr, Bmp8Size{kMapSide, kMapSide})) map.codes = CodesFromTop(*view);
    return std::equal(b.begin(), b.begin() + kPixelOffset, MakeMapBitmap(map).begin());
}

std::optional<std::string> FirstUnknownCode(const FuelMap& map) {
    for (int y = 0; y < kMapSide; ++y)
        for (int x = 0; x < kMapSide; ++x)
            if (!IsLessonCode(map.At(x, y)))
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
    if (auto bad = FirstUnknownCode(map)) fail(*bad + " is not a fuel code " + kLessonCodes);
    Bitmap8 image = MapImage(map);
    image.colourTable = {};
    std::copy_n(view->colourTable, 4 * size_t(view->colourCount), image.colourTable.begin());
    return EncodeBitmap8(image);
}

}  // namespace torvex::lessontool
