// The fuel models of a map under a lesson's conditions, each through the fire behaviour library.
#include "authoring/fuel_behaviour_table.h"

#include <array>

#include "base/fuel_names.h"
#include "behaviour/adapter.h"

namespace torvex::lessontool {

int IntensityClass(float flameLengthM) {
    if (flameLengthM < 1.2f) return 1;
    if (flameLengthM < 2.4f) return 2;
    if (flameLengthM < 3.4f) return 3;
    return 4;
}

const char* IntensityMeaning(int intensityClass) {
    switch (intensityClass) {
    case 1: return "hand crews at the head";
    case 2: return "equipment at the head";
    case 3: return "serious control problems";
    default: return "major runs, no head attack";
    }
}

std::vector<FuelBehaviourRow> FuelBehaviourOnMap(const FuelMap& map, const InitialConditions& c) {
    std::array<long, 256> count{};
    for (uint8_t code : map.codes) ++count[code];
    std::vector<FuelBehaviourRow> rows;
    FireBehaviourLibrary library;
    StartFireBehaviourPercent(library, c.Moisture1Hour, c.Moisture10Hour, c.Moisture100Hour, c.MoistureHerbaceous,
                              c.MoistureWoody);
    std::vector<int> models = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    for (const StandardFuelModel& m : ScottBurganModels()) models.push_back(m.code);
    for (const int model : models) {
        if (count[static_cast<size_t>(model)] == 0) continue;
        float direction = 0;
        const FireBehaviour b =
            GetFireBehaviour(library, static_cast<int16_t>(model), c.StartWindSpeed, c.StartWindDirection, direction);
        rows.push_back({model, count[static_cast<size_t>(model)], b.HeadRate, b.FlameLength, IntensityClass(b.FlameLength)});
    }
    return rows;
}

}  // namespace torvex::lessontool
