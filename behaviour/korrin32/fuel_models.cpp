// The standard fuel models: the 13 (Anderson 1982 loads, Albini 1976 surface-area-to-volume ratios) and
// the 40 of Scott and Burgan (2005, RMRS-GTR-153), by their standard numbers.
#include "behaviour/korrin32/fuel_models.h"

#include <algorithm>
#include <array>

namespace korrin32 {

namespace {

// 1-h, 10-h, 100-h, live (tons/acre); live herbaceous?; 1-h SAV, live SAV; depth; dead extinction.
constexpr std::array<FuelModel, kModelCount> kModels = {{
    {0.74, 0.00, 0.00, 0.00, false, 3500, 1500, 1.0, 0.12},   // 1 short grass
    {2.00, 1.00, 0.50, 0.50, true, 3000, 1500, 1.0, 0.15},    // 2 timber, grass and understory
    {3.01, 0.00, 0.00, 0.00, false, 1500, 1500, 2.5, 0.25},   // 3 tall grass
    {5.01, 4.01, 2.00, 5.01, false, 2000, 1500, 6.0, 0.20},   // 4 chaparral
    {1.00, 0.50, 0.00, 2.00, false, 2000, 1500, 2.0, 0.20},   // 5 brush
    {1.50, 2.50, 2.00, 0.00, false, 1750, 1500, 2.5, 0.25},   // 6 dormant brush, hardwood slash
    {1.13, 1.87, 1.50, 0.37, false, 1750, 1550, 2.5, 0.40},   // 7 southern rough
    {1.50, 1.00, 2.50, 0.00, false, 2000, 1500, 0.2, 0.30},   // 8 closed timber litter
    {2.92, 0.41, 0.15, 0.00, false, 2500, 1500, 0.2, 0.25},   // 9 hardwood litter
    {3.01, 2.00, 5.01, 2.00, false, 2000, 1500, 1.0, 0.25},   // 10 timber, litter and understory
    {1.50, 4.51, 5.51, 0.00, false, 1500, 1500, 1.0, 0.15},   // 11 light logging slash
    {4.01, 14.03, 16.53, 0.00, false, 1500, 1500, 2.3, 0.20}, // 12 medium logging slash
    {7.01, 23.04, 28.05, 0.00, false, 1500, 1500, 3.0, 0.25}, // 13 heavy logging slash
}};

// One row of the publication's table: loads in tons/acre, ratios in 1/ft, depth in ft, the dead
// extinction moisture in percent. A class without load has no ratio there (9999); 0 here.
struct Row {
    int number;
    const char* code;
    bool dynamic;
    double l1, l10, l100, herb, woody;
    double s1, sHerb, sWoody;
    double depth;
    int mx;
};

constexpr std::array<Row, kDynamicModelCount> kRows = {{
    {101, "GR1", true, 0.10, 0.00, 0.00, 0.30, 0.00, 2200, 2000, 0, 0.4, 15},
    {102, "GR2", true, 0.10, 0.00, 0.00, 1.00, 0.00, 2000, 1800, 0, 1.0, 15},
    {103, "GR3", true, 0.10, 0.40, 0.00, 1.50, 0.00, 1500, 1300, 0, 2.0, 30},
    {104, "GR4", true, 0.25, 0.00, 0.00, 1.90, 0.00, 2000, 1800, 0, 2.0, 15},
    {105, "GR5", true, 0.40, 0.00, 0.00, 2.50, 0.00, 1800, 1600, 0, 1.5, 40},
    {106, "GR6", true, 0.10, 0.00, 0.00, 3.40, 0.00, 2200, 2000, 0, 1.5, 40},
    {107, "GR7", true, 1.00, 0.00, 0.00, 5.40, 0.00, 2000, 1800, 0, 3.0, 15},
    {108, "GR8", true, 0.50, 1.00, 0.00, 7.30, 0.00, 1500, 1300, 0, 4.0, 30},
    {109, "GR9", true, 1.00, 1.00, 0.00, 9.00, 0.00, 1800, 1600, 0, 5.0, 40},
    {121, "GS1", true, 0.20, 0.00, 0.00, 0.50, 0.65, 2000, 1800, 1800, 0.9, 15},
    {122, "GS2", true, 0.50, 0.50, 0.00, 0.60, 1.00, 2000, 1800, 1800, 1.5, 15},
    {123, "GS3", true, 0.30, 0.25, 0.00, 1.45, 1.25, 1800, 1600, 1600, 1.8, 40},
    {124, "GS4", true, 1.90, 0.30, 0.10, 3.40, 7.10, 1800, 1600, 1600, 2.1, 40},
    {141, "SH1", true, 0.25, 0.25, 0.00, 0.15, 1.30, 2000, 1800, 1600, 1.0, 15},
    {142, "SH2", false, 1.35, 2.40, 0.75, 0.00, 3.85, 2000, 0, 1600, 1.0, 15},
    {143, "SH3", false, 0.45, 3.00, 0.00, 0.00, 6.20, 1600, 0, 1400, 2.4, 40},
    {144, "SH4", false, 0.85, 1.15, 0.20, 0.00, 2.55, 2000, 0, 1600, 3.0, 30},
    {145, "SH5", false, 3.60, 2.10, 0.00, 0.00, 2.90, 750, 0, 1600, 6.0, 15},
    {146, "SH6", false, 2.90, 1.45, 0.00, 0.00, 1.40, 750, 0, 1600, 2.0, 30},
    {147, "SH7", false, 3.50, 5.30, 2.20, 0.00, 3.40, 750, 0, 1600, 6.0, 15},
    {148, "SH8", false, 2.05, 3.40, 0.85, 0.00, 4.35, 750, 0, 1600, 3.0, 40},
    {149, "SH9", true, 4.50, 2.45, 0.00, 1.55, 7.00, 750, 1800, 1500, 4.4, 40},
    {161, "TU1", true, 0.20, 0.90, 1.50, 0.20, 0.90, 2000, 1800, 1600, 0.6, 20},
    {162, "TU2", false, 0.95, 1.80, 1.25, 0.00, 0.20, 2000, 0, 1600, 1.0, 30},
    {163, "TU3", true, 1.10, 0.15, 0.25, 0.65, 1.10, 1800, 1600, 1400, 1.3, 30},
    {164, "TU4", false, 4.50, 0.00, 0.00, 0.00, 2.00, 2300, 0, 2000, 0.5, 12},
    {165, "TU5", false, 4.00, 4.00, 3.00, 0.00, 3.00, 1500, 0, 750, 1.0, 25},
    {181, "TL1", false, 1.00, 2.20, 3.60, 0.00, 0.00, 2000, 0, 0, 0.2, 30},
    {182, "TL2", false, 1.40, 2.30, 2.20, 0.00, 0.00, 2000, 0, 0, 0.2, 25},
    {183, "TL3", false, 0.50, 2.20, 2.80, 0.00, 0.00, 2000, 0, 0, 0.3, 20},
    {184, "TL4", false, 0.50, 1.50, 4.20, 0.00, 0.00, 2000, 0, 0, 0.4, 25},
    {185, "TL5", false, 1.15, 2.50, 4.40, 0.00, 0.00, 2000, 0, 0, 0.6, 25},
    {186, "TL6", false, 2.40, 1.20, 1.20, 0.00, 0.00, 2000, 0, 0, 0.3, 25},
    {187, "TL7", false, 0.30, 1.40, 8.10, 0.00, 0.00, 2000, 0, 0, 0.4, 25},
    {188, "TL8", false, 5.80, 1.40, 1.10, 0.00, 0.00, 1800, 0, 0, 0.3, 35},
    {189, "TL9", false, 6.65, 3.30, 4.15, 0.00, 0.00, 1800, 0, 0, 0.6, 35},
    {201, "SB1", false, 1.50, 3.00, 11.00, 0.00, 0.00, 2000, 0, 0, 1.0, 25},
    {202, "SB2", false, 4.50, 4.25, 4.00, 0.00, 0.00, 2000, 0, 0, 1.0, 25},
    {203, "SB3", false, 5.50, 2.75, 3.00, 0.00, 0.00, 2000, 0, 0, 1.2, 25},
    {204, "SB4", false, 5.25, 3.50, 5.25, 0.00, 0.00, 2000, 0, 0, 2.7, 25},
}};

constexpr FuelModel FromRow(const Row& r) {
    FuelModel m{r.l1, r.l10, r.l100, r.herb, true, r.s1, r.sHerb, r.depth, r.mx / 100.0};
    m.loadWoody = r.woody;
    m.savWoody = r.sWoody;
    m.dynamic = r.dynamic;
    m.code = r.code;
    return m;
}

constexpr std::array<FuelModel, kDynamicModelCount> MakeForty() {
    std::array<FuelModel, kDynamicModelCount> out{};
    for (size_t i = 0; i < kRows.size(); ++i) out[i] = FromRow(kRows[i]);
    return out;
}

constexpr std::array<FuelModel, kDynamicModelCount> kForty = MakeForty();

constexpr std::array<int, kModelCount + kDynamicModelCount> MakeNumbers() {
    std::array<int, kModelCount + kDynamicModelCount> out{};
    for (int i = 0; i < kModelCount; ++i) out[static_cast<size_t>(i)] = i + 1;
    for (size_t i = 0; i < kRows.size(); ++i) out[kModelCount + i] = kRows[i].number;
    return out;
}

constexpr std::array<int, kModelCount + kDynamicModelCount> kNumbers = MakeNumbers();

}  // namespace

const FuelModel* StandardModel(int number) {
    if (number >= 1 && number <= kModelCount) return &kModels[static_cast<size_t>(number - 1)];
    for (size_t i = 0; i < kRows.size(); ++i)
        if (kRows[i].number == number) return &kForty[i];
    return nullptr;
}

std::span<const int> StandardModelNumbers() { return kNumbers; }

double CuredShare(double herbMoisture) {
    // Moistures arrive as 32-bit fractions of whole percents: 30 % must cure fully and 120 % not at all.
    const float m = static_cast<float>(herbMoisture);
    if (!(m > 0.30f)) return 1.0;
    if (m >= 1.20f) return 0.0;
    return std::clamp((1.20 - herbMoisture) / 0.90, 0.0, 1.0);
}

}  // namespace korrin32
