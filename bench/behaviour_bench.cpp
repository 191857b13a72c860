// Benchmark: the fire-behaviour library's answer for one fuel model (the adapter's Cell, BurnRate and
// FlameLength), on flat ground and on a slope, the models taken in turn.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "behaviour/adapter.h"

namespace {

using namespace torvex;

void BM_FireBehaviour(benchmark::State& state) {
    FireBehaviourLibrary library;
    StartFireBehaviourPercent(library, 6, 7, 8, 100, 100);
    const float slope = static_cast<float>(state.range(0));
    float maxSpreadDirection = 0;
    int16_t model = 1;
    for (auto _ : state) {
        FireBehaviour b = GetFireBehaviour(library, model, 10, 225, slope, 135.0f, maxSpreadDirection);
        benchmark::DoNotOptimize(b);
        model = static_cast<int16_t>(model % 13 + 1);
    }
}
BENCHMARK(BM_FireBehaviour)->ArgName("slope")->Arg(0)->Arg(20);

}  // namespace

BENCHMARK_MAIN();
