// A lesson's fuel map: its 256 x 256 codes, and the 8-bit bitmap a lesson file stores them as.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "display/bmp.h"

namespace torvex::lessontool {

constexpr int kMapSide = 256;
constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;
constexpr size_t kPixelOffset = 1078;
constexpr size_t kMapBitmapSize = kPixelOffset + kMapSide * kMapSide;  // 66,614
constexpr int kHighestCode = 15;  // 0-13 fuel models, 14 water, 15 road or bare rock

// A code a lesson's map may hold: 0-15, or one of the 40 Scott and Burgan models (101-204).
bool IsLessonCode(int code);
constexpr const char* kLessonCodes = "0-15 or one of the 40 Scott and Burgan models' 101-204";

// Little-endian fields of a bitmap's headers.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v);
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v);
uint16_t Get16(const std::vector<uint8_t>& b, size_t at);
uint32_t Get32(const std::vector<uint8_t>& b, size_t at);

// Fuel codes of one map, row 0 the north edge, each row west to east.
struct FuelMap {
    float cellSizeM = 30.0f;
    std::vector<uint8_t> codes = std::vector<uint8_t>(kMapSide * kMapSide, 0);
    uint8_t At(int x, int y) const { return codes[static_cast<size_t>(y) * kMapSide + x]; }
    uint8_t& At(int x, int y) { return codes[static_cast<size_t>(y) * kMapSide + x]; }
};

struct Colour {
    uint8_t r, g, b;
};

// Colours of the fuel codes as the legend and the raw map show them, by code (black where no code is).
const std::array<Colour, 256>& FuelColours();

// The image a lesson stores, in the one layout the program reads: bottom-up 256 x 256, the cell
// size in the file header's reserved words, the fuel colours in its table: those of 0-15, and
// those of the 40 models only in a map that holds one of them, so that a map of the 13 keeps
// the bytes it always had.
Bitmap8 MapImage(const FuelMap& map);
std::vector<uint8_t> MakeMapBitmap(const FuelMap& map);

// The cell size a stored map bitmap holds in its file header's reserved words.
float BitmapCellSize(const std::vector<uint8_t>& bitmap);

// The same bounds the program's grid build accepts.
bool UsableCellSize(float c);

// Reads a stored map bitmap back into codes; refuses anything the program would misread.
FuelMap MapFromBitmap(const std::vector<uint8_t>& b);

// True when the bitmap's headers and colours are exactly what MakeMapBitmap gives for its codes,
// so that its grid alone rebuilds the same bytes.
bool IsStandardBitmap(const std::vector<uint8_t>& b);

// The first code the builder does not take and where, for maps holding such codes.
std::optional<std::string> FirstUnknownCode(const FuelMap& map);

// An 8-bit BMP from any editor, brought to the stored layout with its own colour table. The
// cell size comes from cellSizeM when given, else from the file's reserved words.
std::vector<uint8_t> ImportBmp(const std::vector<uint8_t>& f, std::optional<float> cellSizeM);

}  // namespace torvex::lessontool
