// Benchmark: a class debrief, eight seats' records of the slash-fire lesson retold and ranked with
// their unfought fire, on one worker thread and on several.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "review/class_report.h"

namespace {

using namespace torvex;
namespace fs = std::filesystem;

void BM_ClassOfEight(benchmark::State& state) {
    const std::string lesson = std::string(TORVEX_PROGRAM_DIR) + "/lessons/03-slash-fire.fgl";
    if (!std::ifstream(lesson)) {
        state.SkipWithError(("demo lesson not built: " + lesson).c_str());
        return;
    }
    const fs::path maps = fs::temp_directory_path() / ("torvex-class-bench-" + std::to_string(::getpid()));
    ::setenv("TORVEX_MAP_DIR", maps.c_str(), 1);
    // The test class's plans, two seats each: a plan is a record without exact points.
    std::vector<SeatRecord> records;
    for (int copy = 0; copy < 2; ++copy)
        for (const char* plan : {"ana", "cy", "dee", "fay"}) {
            SeatRecord r;
            std::string error;
            if (!ReadSeatRecord(std::string(TORVEX_SOURCE_DIR) + "/tests/tools/class_plans/" + plan + ".json", r, &error)) {
                state.SkipWithError(error.c_str());
                return;
            }
            r.name += std::to_string(copy);
            records.push_back(r);
        }
    ClassOptions options;
    options.programDir = TORVEX_PROGRAM_DIR;
    options.threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ClassResults results;
        std::string error;
        if (!BuildClassResults(lesson, records, options, results, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(results.seats.data());
    }
    std::error_code ec;
    fs::remove_all(maps, ec);
}
BENCHMARK(BM_ClassOfEight)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
