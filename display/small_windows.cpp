// Contents of the fuel legend and the active-fuel window.
#include "display/small_windows.h"

#include <algorithm>
#include <cstdlib>

#include "base/fuel_names.h"
#include "base/picture.h"
#include "display/bmp.h"
#include "display/state.h"

namespace torvex {

const std::array<const char*, kLegendRows>& LegendCaptions() {
    static const std::array<const char*, kLegendRows> captions{
        "Short Grass",          "Open Timber/Grass",     "Tall Grass",
        "Chaparral",            "Brush (2 ft)",          "Dormant Brush/Slash",
        "Southern Rough",       "Closed Timber Litter",  "Hardwood Litter",
        "Timber (litter/under.)", "Logging Slash - Light", "Logging Slash - Medium",
        "Logging Slash - Heavy", "Water",                "Road/Rock"};
    return captions;
}

std::array<uint32_t, kLegendRows + 1> LegendSwatchColours(const std::string& mapFilePath) {
    // Enough for a long info header and the table entries the legend shows.
    std::vector<uint8_t> head;
    ReadFileBytes(mapFilePath, head, 4096);  // what could not be read stays black
    const std::array<uint32_t, 256> table = Bmp8ColoursAsFarAsRead(head.data(), head.size());
    std::array<uint32_t, kLegendRows + 1> colours{};
    for (int i = 1; i <= kLegendRows; ++i) colours[i] = table[size_t(i)];
    return colours;
}

std::vector<uint32_t> LegendSwatchPixels(const std::array<uint32_t, kLegendRows + 1>& colours, uint32_t background) {
    return LegendSwatchPixels(std::vector<uint32_t>(colours.begin() + 1, colours.end()), background);
}

std::vector<uint32_t> LegendSwatchPixels(const std::vector<uint32_t>& rowColours, uint32_t background) {
    const int rows = static_cast<int>(rowColours.size());
    const int height = 16 * rows + 1;
    std::vector<uint32_t> px(size_t(kLegendSwatchWidth) * size_t(height), background);
    auto box = [&](int y0, int y1, uint32_t c) {  // inclusive rows, the full width
        for (int y = y0; y <= y1 && y < height; ++y)
            std::fill_n(px.begin() + y * kLegendSwatchWidth, kLegendSwatchWidth, c);
    };
    auto faint = [background](uint32_t c) {
        int most = 0;
        for (int shift : {0, 8, 16}) most = std::max(most, std::abs(int((c >> shift) & 0xFF) - int((background >> shift) & 0xFF)));
        return most < 24;
    };
    for (int i = 1; i <= rows; ++i) {
        const uint32_t colour = rowColours[size_t(i - 1)];
        int y = 16 * (i - 1);
        box(y, y + 10, colour);
        box(y + 11, y + 16, background);
        if (!faint(colour)) continue;
        constexpr uint32_t kOutline = Rgb(128, 128, 128);
        for (int x = 0; x < kLegendSwatchWidth; ++x) px[size_t(y) * kLegendSwatchWidth + x] = px[size_t(y + 10) * kLegendSwatchWidth + x] = kOutline;
        for (int r = y; r <= y + 10; ++r) px[size_t(r) * kLegendSwatchWidth] = px[size_t(r) * kLegendSwatchWidth + kLegendSwatchWidth - 1] = kOutline;
    }
    return px;
}

std::vector<LegendRow> LegendRows(const std::string& mapFilePath) {
    std::vector<uint8_t> head;
    ReadFileBytes(mapFilePath, head, 64 * 1024 + 4096 * size_t(4096));
    const std::array<uint32_t, 256> table = Bmp8ColoursAsFarAsRead(head.data(), head.size());
    std::array<bool, 256> held{};
    bool forty = false;
    if (const std::optional<Bmp8View> map = ReadBmp8(head))
        for (int y = 0; y < map->height; ++y) {
            const uint8_t* row = map->RowFromTop(y);
            for (int x = 0; x < map->width; ++x) {
                held[row[x]] = true;
                forty = forty || IsScottBurganCode(row[x]);
            }
        }
    std::vector<LegendRow> rows;
    for (int code = 1; code < 256; ++code) {
        const bool thirteen = code <= kLegendRows;
        if (forty ? !held[size_t(code)] || !(thirteen || IsScottBurganCode(code)) : !thirteen) continue;
        rows.push_back({code, thirteen ? LegendCaptions()[size_t(code - 1)] : ScottBurganName(code), table[size_t(code)]});
    }
    return rows;
}

std::optional<CellImage> ReadMapBitmapImage(const std::string& mapFilePath) {
    constexpr int kLargest = 4096;
    std::vector<uint8_t> b;
    if (!ReadFileBytes(mapFilePath, b, 64 * 1024 + size_t(kLargest) * kLargest)) return std::nullopt;
    const std::optional<Bmp8View> map = ReadBmp8(b);
    if (!map || map->width > kLargest || map->height > kLargest) return std::nullopt;
    CellImage img;
    img.width = map->width;
    img.height = map->height;
    img.pixels.resize(static_cast<size_t>(img.width) * img.height);
    for (int y = 0; y < img.height; ++y) {
        const uint8_t* row = map->RowFromTop(y);
        for (int x = 0; x < img.width; ++x) img.pixels[static_cast<size_t>(y) * img.width + x] = map->Colour(row[x]);
    }
    return img;
}

std::string ProgramPath(const std::string& programDir, const std::string& path) {
    if (path.empty() || path[0] == '/' || programDir.empty()) return path;
    return programDir + "/" + path;
}

std::optional<ActiveFuelView> ActiveFuelContent(const DisplayState& sim, int16_t shownFuel) {
    int16_t f = shownFuel;
    if (f <= 0) return std::nullopt;
    ActiveFuelView v;
    if (f <= kMaxFuelEntries) {
        const FuelEntry& e = sim.display.FuelTable[f];
        v.caption = "Active Fuel - " + e.FuelName;
        v.photoPath = ProgramPath(sim.programDir, e.PhotoPath);
    } else {
        v.caption = "Active Fuel - ";
    }
    return v;
}

}  // namespace torvex
