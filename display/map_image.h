// Palette, off-screen map image, fuel table and the composition of the map picture.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace torvex {

struct DisplayState;

struct PaletteEntry {
    uint8_t red = 0, green = 0, blue = 0, flags = 0;
};

struct FuelEntry {
    std::string FuelName;
    std::string PhotoPath;
    std::string TexturePath;
};

// Fuel indexes are map codes, and the 40 Scott and Burgan models' codes run to 204.
constexpr int kMaxFuelEntries = 255;

struct TextureHeader {
    std::array<uint8_t, 14> fileHeader{};
    std::array<uint8_t, 1064> infoBlock{};  // 40-byte info header + 256 colour entries (b, g, r, 0)
    bool loaded = false;
};

struct MapDisplay {
    std::array<PaletteEntry, 256> Palette{};
    std::array<FuelEntry, kMaxFuelEntries + 1> FuelTable{};  // entries 1..255; 0 empty
    int16_t FuelCount = 0;
    std::string FuelTablePath;
    std::vector<uint8_t> MapImage;  // 2w x 2h colour indices, row 0 at the bottom
    int MapImageWidth = 0, MapImageHeight = 0;
    std::vector<TextureHeader> Textures = std::vector<TextureHeader>(kMaxFuelEntries + 1);  // on the heap: 1 KB each
    // The picture as the last composition left it, before the run painted anything over it: where the
    // picture still holds these colours it shows the ground (the window lays the relief over those).
    std::vector<uint32_t> Ground;
    // What the last composition could not draw (also shown in a message box); empty when all was drawn.
    std::string ComposeProblem;
};

// One run of consecutive map cells of a row with the same fuel index.
struct MapRun {
    int32_t first = 0, length = 0;
    uint8_t fuel = 0;
    bool operator==(const MapRun&) const = default;
};
// Cuts a map row of w cells into its runs, left to right.
std::vector<MapRun> CutRuns(const uint8_t* cells, int32_t w);

void Init_Palet(DisplayState& sim);
void Init_Graphics(DisplayState& sim);
void VBwrite(DisplayState& sim, int16_t f, int32_t tx, int32_t ty, int32_t n);
void LoadMapFile(DisplayState& sim);
// The picture of the map file at path; from bytes instead when the caller holds the file's
// contents (the lesson loader: another run in the process may replace the file before it is read).
void MakeAir(DisplayState& sim, const std::string& path, const std::vector<uint8_t>* bytes = nullptr);

// A data file's path as the program opens it: relative paths are taken from the program folder.
// The fuel table keeps its photograph and texture paths already resolved this way.
std::string ProgramFilePath(const DisplayState& sim, const std::string& path);

}  // namespace torvex
