// The fuel codes a lesson's map may hold beyond the 13 fuel models, and their names: the 40
// Scott and Burgan models by their standard numbers, named as the publication names them.
#pragma once

#include <array>
#include <cstdint>

namespace torvex {

struct StandardFuelModel {
    uint8_t code;      // the map byte: GR 101-109, GS 121-124, SH 141-149, TU 161-165, TL 181-189, SB 201-204
    const char* name;  // "GR1 Short, sparse dry climate grass"
};

// The 40 in code order; the one table the legend, the click text, the builder and the editor name them from.
const std::array<StandardFuelModel, 40>& ScottBurganModels();

// The name of one of the 40, or nullptr for any other code.
const char* ScottBurganName(int code);

inline bool IsScottBurganCode(int code) { return ScottBurganName(code) != nullptr; }

}  // namespace torvex
