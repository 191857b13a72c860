// Benchmark: what each action did for the grass fire's sample plan, the run retold without each of
// its actions on one worker thread, on two, and on one per hardware thread (Arg 0).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "review/what_if.h"
#include "tools/run/runner.h"

namespace {

using namespace torvex;
namespace fs = std::filesystem;

void BM_WhatIfSamplePlan(benchmark::State& state) {
    const std::string lesson = std::string(TORVEX_PROGRAM_DIR) + "/lessons/01-grass-fire.fgl";
    const std::string plan = std::string(TORVEX_SOURCE_DIR) + "/lessons/actions/01-grass-fire.actions.json";
    if (!std::ifstream(lesson)) {
        state.SkipWithError(("demo lesson not built: " + lesson).c_str());
        return;
    }
    const fs::path maps = fs::temp_directory_path() / ("torvex-what-if-bench-" + std::to_string(::getpid()));
    ::setenv("TORVEX_MAP_DIR", maps.c_str(), 1);
    HeadlessOptions o;
    o.lessonPath = lesson;
    PlanRun run;
    std::ostringstream err;
    if (RunPlan("bench", o, plan, TORVEX_PROGRAM_DIR, err, false, {}, run) != 0) {
        state.SkipWithError(err.str().c_str());
        return;
    }
    // What the window or torvex-run hands over once the run has stopped: the copy, then the runs.
    for (auto _ : state) {
        const WhatIfInput in = WhatIfFrom(run.session->sim, run.record);
        std::vector<ActionEffect> effects;
        std::string error;
        if (!RunWhatIf(in, static_cast<int>(state.range(0)), effects, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(effects.data());
    }
    state.counters["actions"] = static_cast<double>(WhatIfFrom(run.session->sim, run.record).effects.size());
    std::error_code ec;
    fs::remove_all(maps, ec);
}
BENCHMARK(BM_WhatIfSamplePlan)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
