// What the fire behaviour library gives for each fuel model on a map under a lesson's conditions,
// so that whoever makes the lesson sees whether the grass will run before running anything.
#pragma once

#include <string>
#include <vector>

#include "lesson/lesson.h"
#include "authoring/fuel_map_bitmap.h"

namespace torvex::lessontool {

struct FuelBehaviourRow {
    int model = 0;        // 1-13
    long cells = 0;       // of the map
    float headRate = 0;   // m/min, on flat ground with the starting wind
    float flameLength = 0;  // m
    int intensityClass = 0;  // 1-4 by flame length
};

// One row per fuel model present on the map, in model order.
std::vector<FuelBehaviourRow> FuelBehaviourOnMap(const FuelMap& map, const InitialConditions& c);

// Fire intensity class by flame length in metres, as suppression crews read it: 1 under 1.2 m
// (hand crews at the head), 2 under 2.4 m (equipment), 3 under 3.4 m (serious control problems),
// 4 beyond (major runs); with its short meaning.
int IntensityClass(float flameLengthM);
const char* IntensityMeaning(int intensityClass);

}  // namespace torvex::lessontool
