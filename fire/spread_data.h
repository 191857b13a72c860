// Spread data: each fuel model's spread-direction template and behaviour for the engine wind, which
// the fire behaviour above the engine builds and the spread reads.
#pragma once

#include <array>
#include <cstdint>

namespace torvex {

constexpr int kFuelModels = 13;
constexpr int kMaxDirections = 16;

struct SpreadDirection {
    float Angle = 0;   // degrees counter-clockwise from map east
    float Rate = 0;    // m/min
    int16_t Life = 0;
};

using DirectionSet = std::array<SpreadDirection, kMaxDirections + 1>;  // indexed 1..DirectionCount

struct SpreadData {
    std::array<DirectionSet, kFuelModels + 1> DirectionTemplates{};  // [model 1..13][direction 1..N]
    DirectionSet CurrentDirections{};
    std::array<float, kFuelModels + 1> FuelHeadRate{}, FuelBackRate{}, FuelFlameLength{}, FuelLengthToBreadth{};
};

}  // namespace torvex
