// The fuel code schemes' tables, and telling which scheme a raster's values are in.
#include "authoring/fuel_codes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "base/fuel_names.h"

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
    static const std::array<SourceCode, 40> codes = [] {
        std::array<SourceCode, 40> table = {{
            {101, nullptr, 1}, {102, nullptr, 1}, {103, nullptr, 3}, {104, nullptr, 3}, {105, nullptr, 3},
            {106, nullptr, 3}, {107, nullptr, 3}, {108, nullptr, 3}, {109, nullptr, 3},
            {121, nullptr, 2}, {122, nullptr, 2}, {123, nullptr, 2}, {124, nullptr, 2},
            {141, nullptr, 5}, {142, nullptr, 6}, {143, nullptr, 7}, {144, nullptr, 6}, {145, nullptr, 4},
            {146, nullptr, 5}, {147, nullptr, 4}, {148, nullptr, 4}, {149, nullptr, 4},
            {161, nullptr, 2}, {162, nullptr, 10}, {163, nullptr, 2}, {164, nullptr, 10}, {165, nullptr, 10},
            {181, nullptr, 8}, {182, nullptr, 9}, {183, nullptr, 8}, {184, nullptr, 10}, {185, nullptr, 8},
            {186, nullptr, 9}, {187, nullptr, 10}, {188, nullptr, 9}, {189, nullptr, 9},
            {201, nullptr, 11}, {202, nullptr, 12}, {203, nullptr, 13}, {204, nullptr, 13},
        }};
        for (SourceCode& c : table) c.label = ScottBurganName(c.code);  // named as everywhere else
        return table;
    }();
    return codes;
}

uint8_t CrosswalkCode(uint8_t code) {
    for (const SourceCode& c : ScottBurganCrosswalk())
        if (c.code == code) return c.lessonCode;
    return code;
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
std::optional<uint8_t> SchemeCode(double value, FuelScheme scheme, bool crosswalk) {
    if (!(value == std::floor(value)) || std::fabs(value) > 1e9) return std::nullopt;
    const int v = static_cast<int>(value);
    if (scheme == FuelScheme::ThirteenModels && v >= 1 && v <= 13) return static_cast<uint8_t>(v);
    if (const SourceCode* c = FindCode(v, scheme))
        return !crosswalk && IsScottBurganCode(v) ? static_cast<uint8_t>(v) : c->lessonCode;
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
