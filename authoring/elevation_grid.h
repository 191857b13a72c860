// A lesson's elevations as an ESRI ASCII grid of 256 x 256 metres, which the builder reads and
// show writes back: every value is written so that it reads back as the same float.
#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lesson/lesson.h"
#include "authoring/lesson_json.h"

namespace torvex::lessontool {

struct ElevationGrid {
    std::vector<float> metres;  // 256 x 256, row 0 north
    float cellSizeM = 0;
};

// The header's ncols and nrows, when the text starts as an ESRI ASCII grid; so that a grid of
// another size can go to GDAL, which places a real landscape's grid on the ground.
inline std::optional<std::pair<long, long>> AscGridSize(std::string_view text) {
    std::optional<long> cols, rows;
    size_t pos = 0;
    for (int line = 0; line < 8 && pos < text.size(); ++line) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view l = text.substr(pos, end - pos);
        pos = end + 1;
        const size_t key = l.find_first_not_of(" \t");
        if (key == std::string_view::npos) continue;
        l.remove_prefix(key);
        const size_t gap = l.find_first_of(" \t");
        if (gap == std::string_view::npos) break;
        std::string name(l.substr(0, gap));
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        std::string_view v = l.substr(l.find_first_not_of(" \t", gap));
        while (!v.empty() && (v.back() == '\r' || v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
        long n = 0;
        auto r = std::from_chars(v.data(), v.data() + v.size(), n);
        const bool whole = r.ec == std::errc() && r.ptr == v.data() + v.size();
        if (name == "ncols" && whole) cols = n;
        else if (name == "nrows" && whole) rows = n;
    }
    if (cols && rows) return std::make_pair(*cols, *rows);
    return std::nullopt;
}

// Reads a 256 x 256 grid of metres; a cell holding NODATA_value is refused, since the ground
// under every cell of the map must be known.
inline ElevationGrid ReadElevationAsc(std::string_view text) {
    ElevationGrid grid;
    grid.metres.assign(size_t(kMapSide) * kMapSide, 0.0f);
    std::optional<long> ncols, nrows;
    std::optional<double> nodata;
    std::optional<float> cellSize;
    int lineNo = 0, row = 0;
    long noDataCells = 0;
    int firstX = 0, firstY = 0;
    size_t pos = 0;
    auto lineError = [&](const std::string& what) { throw InputError("line " + std::to_string(lineNo) + ": " + what); };
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        const std::vector<std::string_view> words = GridLineWords(line);
        if (words.empty()) continue;
        const char first = words[0][0];
        if ((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z')) {
            if (row > 0) lineError("header line among the rows");
            if (words.size() != 2) lineError("expected a key and one value");
            std::string key(words[0]);
            std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
            const std::string_view v = words[1];
            double d = 0;
            auto r = std::from_chars(v.data(), v.data() + v.size(), d);
            if (r.ec != std::errc() || r.ptr != v.data() + v.size()) lineError(std::string(words[0]) + " must be a number");
            if (key == "ncols" || key == "nrows") {
                if (d != kMapSide)
                    lineError(key + " is " + std::string(v) + "; an elevation grid without a place on the ground must be 256 x 256");
                (key == "ncols" ? ncols : nrows) = static_cast<long>(d);
            } else if (key == "cellsize") {
                if (!UsableCellSize(static_cast<float>(d))) lineError("cellsize must be a positive number of metres");
                cellSize = static_cast<float>(d);
            } else if (key == "nodata_value") {
                nodata = d;
            } else if (key != "xllcorner" && key != "yllcorner" && key != "xllcenter" && key != "yllcenter") {
                lineError("unknown header key \"" + std::string(words[0]) + "\"");
            }
            continue;
        }
        if (!ncols || !nrows) lineError("the header needs ncols and nrows before the rows");
        if (row >= kMapSide) lineError("more than 256 rows");
        if (words.size() != static_cast<size_t>(kMapSide))
            lineError("expected 256 values, found " + std::to_string(words.size()));
        for (int x = 0; x < kMapSide; ++x) {
            const std::string_view v = words[static_cast<size_t>(x)];
            float m = 0;
            auto r = std::from_chars(v.data(), v.data() + v.size(), m);
            if (r.ec != std::errc() || r.ptr != v.data() + v.size())
                lineError("value \"" + std::string(v) + "\" in column " + std::to_string(x) + " is not a number");
            if (nodata && static_cast<double>(m) == static_cast<float>(*nodata)) {
                if (noDataCells++ == 0) firstX = x, firstY = row;
            }
            grid.metres[size_t(row) * kMapSide + size_t(x)] = m;
        }
        ++row;
    }
    if (!ncols || !nrows) throw InputError("the header needs ncols and nrows");
    if (row != kMapSide) throw InputError(std::to_string(row) + " rows, expected 256");
    if (noDataCells)
        throw InputError(std::to_string(noDataCells) + " cells hold no elevation (NODATA_value), the first at column " +
                         std::to_string(firstX) + ", row " + std::to_string(firstY) +
                         "; every cell of the map needs its ground");
    grid.cellSizeM = cellSize.value_or(0.0f);
    return grid;
}

inline std::string WriteElevationAsc(const std::vector<float>& metres, float cellSizeM) {
    std::string s = "ncols 256\nnrows 256\nxllcorner 0\nyllcorner 0\ncellsize " + FloatText(cellSizeM) + "\n";
    s.reserve(s.size() + metres.size() * 8);
    for (int y = 0; y < kMapSide; ++y) {
        for (int x = 0; x < kMapSide; ++x) {
            if (x) s += ' ';
            s += FloatText(metres[size_t(y) * kMapSide + size_t(x)]);
        }
        s += '\n';
    }
    return s;
}

// "812-1460 m": the lowest and highest ground, to the metre.
inline std::string ElevationRange(const std::vector<float>& metres) {
    const auto [lo, hi] = std::minmax_element(metres.begin(), metres.end());
    const long low = std::lround(*lo), high = std::lround(*hi);
    return std::to_string(low) + (low < 0 ? " to " : "-") + std::to_string(high) + " m";
}

}  // namespace torvex::lessontool
