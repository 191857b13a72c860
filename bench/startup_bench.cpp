// Benchmark: start-up of a headless run, from an empty program state to the end of the first pass:
// the display prepared, a demo lesson read (its map copy written, the map drawn, the run prepared),
// Play, and the loop's first pass with its fire step.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/headless.h"
#include "app/run_control.h"
#include "app/sim.h"
#include "ui/clock.h"

namespace {

using namespace torvex;
namespace fs = std::filesystem;

void BM_LoadLessonAndFirstStep(benchmark::State& state, const char* lessonName) {
    const std::string dir = TORVEX_PROGRAM_DIR;
    const std::string lesson = dir + "/lessons/" + lessonName + ".fgl";
    if (!std::ifstream(lesson)) {
        state.SkipWithError(("demo lesson not built: " + lesson).c_str());
        return;
    }
    // The map copy goes to a folder of the benchmark's own, not the user's.
    const fs::path maps = fs::temp_directory_path() / ("torvex-startup-bench-" + std::to_string(::getpid()));
    ::setenv("TORVEX_MAP_DIR", maps.c_str(), 1);

    SystemClock clock;
    for (auto _ : state) {
        HeadlessUi ui;
        auto sim = std::make_unique<Sim>(ui, clock);
        sim->programDir = dir;
        sim->unpaced = true;
        std::string error;
        if (!LoadHeadlessLesson(*sim, ui, lesson, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        PlayClicked(*sim, true);
        RunPass(*sim);
        benchmark::DoNotOptimize(sim->fire.ActiveCount);
    }
    std::error_code ec;
    fs::remove_all(maps, ec);
}
BENCHMARK_CAPTURE(BM_LoadLessonAndFirstStep, grass_fire, "01-grass-fire")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
