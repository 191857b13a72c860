// The 40 Scott and Burgan fuel models' codes and names (Scott and Burgan 2005, RMRS-GTR-153).
#include "base/fuel_names.h"

namespace torvex {

const std::array<StandardFuelModel, 40>& ScottBurganModels() {
    static const std::array<StandardFuelModel, 40> models = {{
        {101, "GR1 Short, sparse dry climate grass"},
        {102, "GR2 Low load, dry climate grass"},
        {103, "GR3 Low load, very coarse, humid climate grass"},
        {104, "GR4 Moderate load, dry climate grass"},
        {105, "GR5 Low load, humid climate grass"},
        {106, "GR6 Moderate load, humid climate grass"},
        {107, "GR7 High load, dry climate grass"},
        {108, "GR8 High load, very coarse, humid climate grass"},
        {109, "GR9 Very high load, humid climate grass"},
        {121, "GS1 Low load, dry climate grass-shrub"},
        {122, "GS2 Moderate load, dry climate grass-shrub"},
        {123, "GS3 Moderate load, humid climate grass-shrub"},
        {124, "GS4 High load, humid climate grass-shrub"},
        {141, "SH1 Low load dry climate shrub"},
        {142, "SH2 Moderate load dry climate shrub"},
        {143, "SH3 Moderate load, humid climate shrub"},
        {144, "SH4 Low load, humid climate timber-shrub"},
        {145, "SH5 High load, dry climate shrub"},
        {146, "SH6 Low load, humid climate shrub"},
        {147, "SH7 Very high load, dry climate shrub"},
        {148, "SH8 High load, humid climate shrub"},
        {149, "SH9 Very high load, humid climate shrub"},
        {161, "TU1 Low load dry climate timber-grass-shrub"},
        {162, "TU2 Moderate load, humid climate timber-shrub"},
        {163, "TU3 Moderate load, humid climate timber-grass-shrub"},
        {164, "TU4 Dwarf conifer with understory"},
        {165, "TU5 Very high load, dry climate timber-shrub"},
        {181, "TL1 Low load compact conifer litter"},
        {182, "TL2 Low load broadleaf litter"},
        {183, "TL3 Moderate load conifer litter"},
        {184, "TL4 Small downed logs"},
        {185, "TL5 High load conifer litter"},
        {186, "TL6 Moderate load broadleaf litter"},
        {187, "TL7 Large downed logs"},
        {188, "TL8 Long-needle litter"},
        {189, "TL9 Very high load broadleaf litter"},
        {201, "SB1 Low load activity fuel"},
        {202, "SB2 Moderate load activity fuel or low load blowdown"},
        {203, "SB3 High load activity fuel or moderate load blowdown"},
        {204, "SB4 High load blowdown"},
    }};
    return models;
}

const char* ScottBurganName(int code) {
    if (code < 101 || code > 204) return nullptr;
    for (const StandardFuelModel& m : ScottBurganModels())
        if (m.code == code) return m.name;
    return nullptr;
}

}  // namespace torvex
