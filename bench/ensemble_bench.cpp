// Benchmark: How sure, 100 weather variants of the grass-fire lesson with its sample plan (the plan
// and the unfought fire each: 200 runs), on one worker thread and on two.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "review/ensemble.h"

namespace {

using namespace torvex;
namespace fs = std::filesystem;

void BM_EnsembleOf100(benchmark::State& state) {
    EnsembleInput in;
    std::string error;
    const std::string lesson = std::string(TORVEX_PROGRAM_DIR) + "/lessons/01-grass-fire.fgl";
    if (!ReadEnsembleLesson(lesson, in, &error) ||
        !ReadActions(std::string(TORVEX_SOURCE_DIR) + "/lessons/actions/01-grass-fire.actions.json", in.plan, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    in.programDir = TORVEX_PROGRAM_DIR;
    const fs::path maps = fs::temp_directory_path() / ("torvex-ensemble-bench-" + std::to_string(::getpid()));
    ::setenv("TORVEX_MAP_DIR", maps.c_str(), 1);
    EnsembleOptions options;
    options.count = 100;
    options.jobs = static_cast<int>(state.range(0));
    for (auto _ : state) {
        EnsembleResult result;
        if (!RunEnsemble(in, options, result, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(result.variants.data());
    }
    std::error_code ec;
    fs::remove_all(maps, ec);
}
BENCHMARK(BM_EnsembleOf100)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
