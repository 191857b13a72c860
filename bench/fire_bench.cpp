// Benchmark: a whole uniform 256 x 256 grass map burned from one ignition at its west edge, headless.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "app/run_control.h"
#include "app/sim.h"
#include "behaviour/ignition.h"
#include "fire/fire_step.h"
#include "tests/support/map_bitmap.h"
#include "ui/clock.h"
#include "ui/ui.h"

namespace {

using namespace torvex;

// The grass landscape both cases burn: 30 m cells of short grass, 20 mi/h from the west.
void LoadGrassLandscape(Sim& sim) {
    sim.unpaced = true;
    sim.lesson.Conditions = test::GrassConditions(20, 270);
    sim.lesson.MapBitmap = test::UniformMapBitmap(1, 30.0f);
}

void BM_WholeMapBurn(benchmark::State& state) {
    NullUi ui;
    SystemClock clock;
    Sim sim(ui, clock);
    LoadGrassLandscape(sim);

    int64_t handled = 0, steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        InitialiseRun(sim);
        IgniteCell(sim, 0, 128);
        state.ResumeTiming();
        while (!sim.run.FireStopped) {
            handled += sim.fire.ActiveCount;
            FireStep(sim);
            ++steps;
        }
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["elements"] = benchmark::Counter(static_cast<double>(handled) / runs);
    state.counters["elements_per_s"] = benchmark::Counter(static_cast<double>(handled), benchmark::Counter::kIsRate);
    state.counters["s_per_element"] = benchmark::Counter(
        static_cast<double>(handled), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["steps"] = benchmark::Counter(static_cast<double>(steps) / runs);
    state.counters["fire_minutes"] = sim.fire.FireTime - 1.0f;
    state.counters["burned_cells"] = sim.fire.BurnedOutCount + sim.fire.BurningCount;
}
BENCHMARK(BM_WholeMapBurn)->Unit(benchmark::kMillisecond);

// The same landscape burned for 90 minutes of fire time from the west edge, start-up left out:
// CPU time per burned (ignited) cell, the figure other fire-growth models are compared on.
void BM_WindyGrass90Minutes(benchmark::State& state) {
    NullUi ui;
    SystemClock clock;
    Sim sim(ui, clock);
    LoadGrassLandscape(sim);

    int64_t burned = 0;
    for (auto _ : state) {
        state.PauseTiming();
        InitialiseRun(sim);
        IgniteCell(sim, 0, 128);
        const float end = sim.fire.FireTime + 90.0f;
        state.ResumeTiming();
        while (!sim.run.FireStopped && sim.fire.FireTime < end) FireStep(sim);
        burned += sim.fire.BurnedOutCount + sim.fire.BurningCount;
    }
    state.counters["burned_cells"] = benchmark::Counter(static_cast<double>(burned) / static_cast<double>(state.iterations()));
    // Divided by the CPU time and inverted: seconds of CPU per burned cell.
    state.counters["cpu_per_burned_cell"] = benchmark::Counter(
        static_cast<double>(burned), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WindyGrass90Minutes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
