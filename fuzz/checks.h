// What every file reader promises, checked on arbitrary bytes: by the libFuzzer targets (clang) and
// by the corpus replay test (any compiler), which share these checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace torvex {
struct Sim;
}

namespace torvex::fuzz {

// A broken promise; the fuzzer turns it into a crash report, the replay test into a failure.
struct Fault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using CheckFn = void (*)(const uint8_t* data, size_t size);

struct Target {
    const char* name;  // also the folder of its corpus under fuzz/corpus
    CheckFn check;
};

// Everything a lesson load may set, as text: two states that print alike are alike for the trainee.
std::string LessonStateText(const Sim& sim);

// Every target, in a fixed order.
const std::vector<Target>& Targets();
const Target* FindTarget(const std::string& name);

}  // namespace torvex::fuzz
