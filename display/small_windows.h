// Contents of the fuel legend and the active-fuel window, built from the state when they open.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace torvex {

struct DisplayState;

// The 13 fuel models, then the ground that does not burn: water, and road or bare rock (which real
// maps hold plenty of: towns, fields, barren ground and cells without data).
constexpr int kLegendRows = 15;
constexpr int kLegendSwatchWidth = 17, kLegendSwatchHeight = 241;  // picLegend

// Captions of lblF1 .. lblF13, lblWater and lblRock, top to bottom (index 0 is row 1).
const std::array<const char*, kLegendRows>& LegendCaptions();

// Colour table entries 1..15 of the map bitmap file as 0x00BBGGRR (index 0 unused). Read errors are
// ignored: what the file does not hold stays black.
std::array<uint32_t, kLegendRows + 1> LegendSwatchColours(const std::string& mapFilePath);

// picLegend's pixels, row by row: swatch i fills rows 16(i-1) .. 16(i-1)+10, the gap below it the background.
// A swatch too close to the background to be seen (road and rock are near white) gets a grey outline.
std::vector<uint32_t> LegendSwatchPixels(const std::array<uint32_t, kLegendRows + 1>& colours, uint32_t background);
// The same for any number of rows, colour per row top to bottom: 17 pixels wide, 16 rows + 1 high.
std::vector<uint32_t> LegendSwatchPixels(const std::vector<uint32_t>& rowColours, uint32_t background);

// One row of the legend: the map code, its name and its colour in the map's own table.
struct LegendRow {
    int code = 0;
    std::string caption;
    uint32_t colour = 0;  // 0x00BBGGRR
};

// The legend of a map: a map of the 13 models has the 15 rows it always had (codes 1-15 with
// LegendCaptions, whichever of them it holds); a map holding any of the 40 Scott and Burgan models
// lists the codes it holds, in code order, the 40 by their names. Colours as LegendSwatchColours
// reads them; a map that cannot be read gives the 15 rows.
std::vector<LegendRow> LegendRows(const std::string& mapFilePath);

// The map bitmap at one pixel per cell in its own colours (row 0 at the top), or nullopt when the file
// is not an 8-bit bitmap the legend can show.
struct CellImage {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00BBGGRR
};
std::optional<CellImage> ReadMapBitmapImage(const std::string& mapFilePath);

// The active-fuel window for the fuel the panel shows: nothing while none is, else its caption and photograph.
struct ActiveFuelView {
    std::string caption;
    std::string photoPath;  // resolved against the program folder
};
std::optional<ActiveFuelView> ActiveFuelContent(const DisplayState& sim, int16_t shownFuel);

// A path from the program's data files: relative ones are taken from the program folder.
std::string ProgramPath(const std::string& programDir, const std::string& path);

}  // namespace torvex
