// The fuel code schemes' tables, and telling which scheme a raster's values are in.
#include "authoring/fuel_codes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace torvex::lessontool {

// The non-burnable classes both national schemes share.
const std::array<SourceCode, 5>& NonBurnableCodes() {
    static const std::array<SourceCode, 5> codes = {{
        {91, "NB1 urban", kRockCode},
        {92, "NB2 snow and ice", kRockCode},
        {93, "NB3 agriculture", kRockCode},
        {98, "NB8 open water", kWaterCode},
        {99, "NB9 bare ground", kRockCode},
    }};
    return codes;
}

// The 40 Scott and Burgan models, each to the one of the 13 of its fuel type whose fuel bed it
// comes nearest: grass to short or tall grass by depth and load, grass-shrub to open timber with
// grass, shrub to brush, chaparral or southern rough by load and climate, timber understory to
// open timber or timber with understory, litter to compact conifer or hardwood and long-needle
// litter, slash and blowdown to light, medium and heavy slash by load.
const std::array<SourceCode, 40>& ScottBurganCrosswalk() {
    static const std::array<SourceCode, 40> codes = {{
        {101, "GR1 short, sparse dry climate grass", 1},
        {102, "GR2 low load, dry climate grass", 1},
        {103, "GR3 low load, very coarse, humid climate grass", 3},
        {104, "GR4 moderate load, dry climate grass", 3},
        {105, "GR5 low load, humid climate grass", 3},
        {106, "GR6 moderate load, humid climate grass", 3},
        {107, "GR7 high load, dry climate grass", 3},
        {108, "GR8 high load, very coarse, humid climate grass", 3},
        {109, "GR9 very high load, humid climate grass", 3},
        {121, "GS1 low load, dry climate grass-shrub", 2},
        {122, "GS2 moderate load, dry climate grass-shrub", 2},
        {123, "GS3 moderate load, humid climate grass-shrub", 2},
        {124, "GS4 high load, humid climate grass-shrub", 2},
        {141, "SH1 low load, dry climate shrub", 5},
        {142, "SH2 moderate load, dry climate shrub", 6},
        {143, "SH3 moderate load, humid climate shrub", 7},
        {144, "SH4 low load, humid climate timber-shrub", 6},
        {145, "SH5 high load, dry climate shrub", 4},
        {146, "SH6 low load, humid climate shrub", 5},
        {147, "SH7 very high load, dry climate shrub", 4},
        {148, "SH8 high load, humid climate shrub", 4},
        {149, "SH9 very high load, humid climate shrub", 4},
        {161, "TU1 low load, dry climate timber-grass-shrub", 2},
        {162, "TU2 moderate load, humid climate timber-shrub", 10},
        {163, "TU3 moderate load, humid climate timber-grass-shrub", 2},
        {164, "TU4 dwarf conifer with understory", 10},
        {165, "TU5 very high load, dry climate timber-shrub", 10},
        {181, "TL1 low load, compact conifer litter", 8},
        {182, "TL2 low load broadleaf litter", 9},
        {183, "TL3 moderate load conifer litter", 8},
        {184, "TL4 small downed logs", 10},
        {185, "TL5 high load conifer litter", 8},
        {186, "TL6 moderate load broadleaf litter", 9},
        {187, "TL7 large downed logs", 10},
        {188, "TL8 long-needle litter", 9},
        {189, "TL9 very high load broadleaf litter", 9},
        {201, "SB1 low load activity fuel", 11},
        {202, "SB2 moderate load activity fuel or low load blowdown", 12},
        {203, "SB3 high load activity fuel or moderate load blowdown", 13},
        {204, "SB4 high load blowdown", 13},
    }};
    return codes;
}

const char* SchemeName(FuelScheme s) {
    return s == FuelScheme::ScottBurgan40 ? "the 40 Scott and Burgan fuel models" : "the 13 fuel models";
}

const SourceCode* FindCode(int value, FuelScheme scheme) {
    for (const SourceCode& c : NonBurnableCodes())
        if (c.code == value) return &c;
    if (scheme == FuelScheme::ScottBurgan40) {
        for (const SourceCode& c : ScottBurganCrosswalk())
            if (c.code == value) return &c;
    }
    return nullptr;
}

// The lesson code of a value in the scheme; nullopt for a value the scheme does not hold.
std::optional<uint8_t> SchemeCode(double value, FuelScheme scheme) {
    if (!(value == std::floor(value)) || std::fabs(value) > 1e9) return std::nullopt;
    const int v = static_cast<int>(value);
    if (scheme == FuelScheme::ThirteenModels && v >= 1 && v <= 13) return static_cast<uint8_t>(v);
    if (const SourceCode* c = FindCode(v, scheme)) return c->lessonCode;
    return std::nullopt;
}

std::optional<FuelScheme> ChooseScheme(const ValueCounts& v, std::string* why) {
    long fractional = 0, thirteen = 0, forty = 0;
    std::vector<std::pair<double, long>> fractions;
    for (const auto& [value, n] : v.cells) {
        if (!(value == std::floor(value))) {
            fractional += n;
            fractions.emplace_back(value, n);
        } else if (value >= 1 && value <= 13) {
            thirteen += n;
        } else if (value >= 101 && value <= 204 && SchemeCode(value, FuelScheme::ScottBurgan40)) {
            forty += n;
        }
    }
    auto number = [](double d) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.10g", d);
        return std::string(buf);
    };
    auto listed = [&](const std::vector<std::pair<double, long>>& values) {
        // The most frequent first, a few of them.
        std::vector<std::pair<double, long>> sorted = values;
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        std::string s;
        const size_t shown = std::min<size_t>(sorted.size(), 6);
        for (size_t i = 0; i < shown; ++i)
            s += (i ? ", " : "") + number(sorted[i].first) + " (" + std::to_string(sorted[i].second) +
                 (sorted[i].second == 1 ? " cell)" : " cells)");
        if (sorted.size() > shown) s += " and " + std::to_string(sorted.size() - shown) + " other values";
        return s;
    };
    if (fractional > 0) {
        *why = "not a grid of fuel codes: " + std::to_string(fractional) + " of its cells hold values with fractions, " +
               listed(fractions) + "; a fuel raster holds whole-number codes";
        return std::nullopt;
    }
    const FuelScheme scheme = forty > thirteen ? FuelScheme::ScottBurgan40 : FuelScheme::ThirteenModels;
    std::vector<std::pair<double, long>> outside;
    long outsideCells = 0;
    for (const auto& [value, n] : v.cells)
        if (!SchemeCode(value, scheme)) {
            outside.emplace_back(value, n);
            outsideCells += n;
        }
    if (!outside.empty()) {
        const bool mixed = scheme == FuelScheme::ScottBurgan40 ? thirteen > 0 : forty > 0;
        *why = std::string(mixed ? "mixes fuel code schemes: " : "not a grid of fuel codes: ") + "its codes are " +
               SchemeName(scheme) +
               (scheme == FuelScheme::ScottBurgan40 ? " (101-204" : " (1-13") + ", and 91-99 for non-burnable ground), but " +
               std::to_string(outsideCells) + (outsideCells == 1 ? " of its cells holds " : " of its cells hold ") +
               std::to_string(outside.size()) +
               (outside.size() == 1 ? " value" : " values") + " outside them: " + listed(outside) +
               "; cells without data should be marked as its no-data value";
        return std::nullopt;
    }
    return scheme;
}

}  // namespace torvex::lessontool
