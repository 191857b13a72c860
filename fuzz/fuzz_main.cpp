// libFuzzer entry for one target of fuzz/checks.h, named by TORVEX_FUZZ_TARGET at compile time.
#include <cstdio>
#include <cstdlib>

#include "fuzz/checks.h"

namespace {
const torvex::fuzz::Target* target = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    target = torvex::fuzz::FindTarget(TORVEX_FUZZ_TARGET);
    if (!target) {
        std::fprintf(stderr, "no fuzz target %s\n", TORVEX_FUZZ_TARGET);
        std::exit(2);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        target->check(data, size);
    } catch (const torvex::fuzz::Fault& f) {
        std::fprintf(stderr, "%s: %s\n", TORVEX_FUZZ_TARGET, f.what());
        std::fflush(stderr);
        std::abort();
    }
    return 0;
}
