// How long a resource's name may be for an exercise's inject to name it.
#pragma once

#include <cstddef>

namespace torvex {

// Bytes of UTF-8 of the name as shown. A lesson's file may hold longer names; no inject can carry
// them, so the lesson check warns of them.
constexpr size_t kInjectMaxName = 40;

}  // namespace torvex
