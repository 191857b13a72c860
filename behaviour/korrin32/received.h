// What the fire-behaviour library last received, for checks from outside its C interface.
#pragma once

#include <array>

#include "behaviour/korrin32/korrin32.h"

namespace korrin32 {

struct Received {
    std::array<float, 5> moistures{};  // 1-hour, 10-hour, 100-hour, herbaceous, woody fractions
    int cellCalls = 0;                 // since the last Korrin32_Create
    int fuelModel = 0;
    float wind = 0;                    // ft/min
    float windDirection = 0;
    float slope = 0;                   // degrees
    float aspect = 0;                  // compass degrees the slope faces
    int burnRateCalls = 0;
    float burnRateDirection = 0;
};

const Received& LastReceived(const Korrin32_Instance& instance);

}  // namespace korrin32
