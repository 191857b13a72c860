// The fuel code schemes a fuel raster may be in, and what each code becomes in a lesson: the 13
// fuel models and the 40 Scott and Burgan models as they are, or the 40 crosswalked to the 13 when
// asked (an approximation: the nearest fuel bed of the 13 burns differently).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace torvex::lessontool {

// Lesson codes beyond the 13 fuel models.
constexpr uint8_t kWaterCode = 14;
constexpr uint8_t kRockCode = 15;  // road or bare rock

// One source code and the lesson code it becomes.
struct SourceCode {
    int code;
    const char* label;  // the scheme's own name of the code
    uint8_t lessonCode;
};

// The non-burnable classes both national schemes share.
const std::array<SourceCode, 5>& NonBurnableCodes();

// The 40 Scott and Burgan models, each to the one of the 13 nearest its fuel bed (lessonCode); only
// a build asked to crosswalk uses that, the rest keep the code itself.
const std::array<SourceCode, 40>& ScottBurganCrosswalk();

// What a build asked to crosswalk says of it.
constexpr const char* kCrosswalkApproximate =
    "crosswalked to the 13 (approximate: each of the 40 becomes the one of the 13 nearest its fuel bed, "
    "which burns differently)";

// A lesson code with the 40 models' codes crosswalked to the nearest of the 13; any other as it is.
uint8_t CrosswalkCode(uint8_t code);

enum class FuelScheme { ThirteenModels, ScottBurgan40 };

const char* SchemeName(FuelScheme s);

// The scheme's entry for a value: a non-burnable class, or in the 40 models' scheme one of them.
const SourceCode* FindCode(int value, FuelScheme scheme);

// The lesson code of a value in the scheme, the 40 models' codes kept unless crosswalk asks for
// the nearest of the 13; nullopt for a value the scheme does not hold.
std::optional<uint8_t> SchemeCode(double value, FuelScheme scheme, bool crosswalk = false);

// The values a window of a fuel raster holds, as read from it before recoding.
// Orders values with NaN after all others and equal to itself: under plain < a NaN key would
// be equal to every value and gather their counts.
struct ValueOrder {
    bool operator()(double a, double b) const { return a < b || (a == a && b != b); }
};

struct ValueCounts {
    std::map<double, long, ValueOrder> cells;  // value -> raster cells holding it
    long noData = 0;               // cells marked as holding no data
    void Add(double v) { ++cells[v]; }
};

// Which scheme the values are in: the 40 models where their codes outnumber the 13's, else the
// 13. Refuses (with the reason, for the caller to name the file) values with fractions and
// values the scheme does not hold, saying which and in how many cells.
std::optional<FuelScheme> ChooseScheme(const ValueCounts& v, std::string* why);

// What a fuel raster's window became: the source codes under it and the lesson's cells.
struct Recoding {
    FuelScheme scheme = FuelScheme::ThirteenModels;
    bool crosswalked = false;         // the 40 models' codes became the nearest of the 13
    std::map<int, long> sourceCells;  // raster cells under the window per source code
    long sourceNoData = 0;            // raster cells under the window without data
    double sourceCellM = 0;           // the raster's cell, metres (0: as the lesson's)
    std::array<long, 256> cells{};    // lesson cells per lesson code
    long noDataCells = 0;             // of cells[kRockCode], those that came from cells without data
    bool grid = false;                // a grid of lesson codes, only its 91-99 and no-data recoded (and
                                      // its 40 models' codes when crosswalked)
};

}  // namespace torvex::lessontool
