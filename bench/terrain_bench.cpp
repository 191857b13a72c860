// Benchmark: demo lessons' fires on flat ground and on sloping ground, side by side: lesson 02 flat and
// laid over ridges and valleys (four hours with its wind change), lesson 04 on its ridge and on its flat
// twin burned to as many cells; engine time and CPU per burned cell, and the cost of the engine reset.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/headless.h"
#include "app/run_control.h"
#include "app/sim.h"
#include "base/terrain.h"
#include "behaviour/ignition.h"
#include "fire/fire_step.h"
#include "ui/clock.h"

namespace {

using namespace torvex;
namespace fs = std::filesystem;

constexpr int kSide = 256;
constexpr double kPi = 3.14159265358979;

// Ridges and valleys about 2.4 km apart running north-north-east, 250 m from valley floor to crest,
// with rolling hills over them: slopes of 0 to about 25 degrees, every aspect.
std::vector<float> RidgesAndValleys() {
    std::vector<float> z(static_cast<size_t>(kSide) * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const double across = x + 0.35 * y;
            const double h = 900.0 + 125.0 * std::sin(2 * kPi * across / 80.0) + 40.0 * std::sin(2 * kPi * y / 57.0) +
                             25.0 * std::sin(2 * kPi * (x - y) / 31.0);
            z[static_cast<size_t>(y) * kSide + x] = static_cast<float>(h);
        }
    return z;
}

struct LessonFire {
    int16_t igniteX = 0, igniteY = 0;
    int32_t windChangeMinute = -1;  // fire minutes after the ignition
    int16_t newSpeed = 0, newDirection = 0;
};

// A demo lesson read once, as the program reads it; its first ignition and its wind change.
bool LoadLesson(Sim& sim, HeadlessUi& ui, const std::string& name, LessonFire& fire, std::string* error) {
    const std::string lesson = std::string(TORVEX_PROGRAM_DIR) + "/lessons/" + name + ".fgl";
    if (!std::ifstream(lesson)) {
        *error = "demo lesson not built: " + lesson;
        return false;
    }
    sim.programDir = TORVEX_PROGRAM_DIR;
    sim.unpaced = true;
    if (!LoadHeadlessLesson(sim, ui, lesson, error)) return false;
    int32_t ignitedAt = -1;
    for (const ScenarioEvent& e : sim.lesson.ScenarioEvents) {
        if (e.EventType == "IGNITE" && ignitedAt < 0) {
            ignitedAt = e.EventTime;
            fire.igniteX = e.IgniteX;
            fire.igniteY = e.IgniteY;
        } else if (e.EventType == "WIND CHANGE" && ignitedAt >= 0 && fire.windChangeMinute < 0) {
            fire.windChangeMinute = e.EventTime - ignitedAt;
            fire.newSpeed = e.NewWindSpeed;
            fire.newDirection = e.NewWindDirection;
        }
    }
    if (ignitedAt < 0) *error = name + " has no ignition";
    return ignitedAt >= 0;
}

void PutGround(Sim& sim, bool hills) {
    sim.lesson.Elevation = hills ? RidgesAndValleys() : std::vector<float>{};
    sim.terrain = MakeTerrain(sim.lesson.Elevation, kSide, kSide, sim.fire.CellSize > 0 ? sim.fire.CellSize : 30.0f);
}

// What a lesson's run stands on: its own ground, no elevations at all, or ridges and valleys.
enum class Ground { own, flat, hills };

// A demo lesson loaded into a run of its own, on the ground asked for; error says why when it cannot
// be. Its map copy goes to a folder of its own, removed with it.
struct LessonRun {
    LessonRun(const std::string& name, Ground ground)
        : maps(fs::temp_directory_path() / ("torvex-terrain-bench-" + std::to_string(::getpid()))) {
        ::setenv("TORVEX_MAP_DIR", maps.c_str(), 1);
        sim = std::make_unique<Sim>(ui, clock);
        if (LoadLesson(*sim, ui, name, lf, &error)) {
            if (ground != Ground::own) PutGround(*sim, ground == Ground::hills);
        } else if (error.empty()) {
            error = name + " cannot be loaded";
        }
    }
    ~LessonRun() {
        std::error_code ec;
        fs::remove_all(maps, ec);
    }
    LessonRun(const LessonRun&) = delete;
    LessonRun& operator=(const LessonRun&) = delete;

    fs::path maps;
    HeadlessUi ui;
    SystemClock clock;
    std::unique_ptr<Sim> sim;
    LessonFire lf;
    std::string error;
};

// CPU time per burned cell (the counter's rate inverted), the figure flat and sloping ground compare by.
benchmark::Counter PerBurnedCell(int64_t burned) {
    return benchmark::Counter(static_cast<double>(burned), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Four hours of the lesson's fire, engine time only: the ignition and the run's reset are left out,
// the template rebuild at the wind change is in.
void BM_Lesson02FourHours(benchmark::State& state, bool hills) {
    LessonRun run("02-brush-and-timber", hills ? Ground::hills : Ground::own);
    if (!run.error.empty()) {
        state.SkipWithError(run.error.c_str());
        return;
    }
    Sim* sim = run.sim.get();
    const LessonFire& lf = run.lf;

    int64_t burned = 0, handled = 0;
    size_t templates = 0;
    for (auto _ : state) {
        state.PauseTiming();
        InitialiseRun(*sim);
        IgniteCell(*sim, lf.igniteX, lf.igniteY);
        const float start = sim->fire.FireTime;
        bool changed = lf.windChangeMinute < 0;
        state.ResumeTiming();
        while (!sim->run.FireStopped && sim->fire.FireTime < start + 240.0f) {
            if (!changed && sim->fire.FireTime >= start + static_cast<float>(lf.windChangeMinute)) {
                sim->run.WindSpeed = lf.newSpeed;
                sim->run.WindDirection = lf.newDirection;
                sim->fire.WeatherChanged = kTrue;
                changed = true;
            }
            handled += sim->fire.ActiveCount;
            FireStep(*sim);
        }
        burned += sim->fire.BurnedOutCount + sim->fire.BurningCount;
        templates = sim->spread.GroundTemplates.size();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["burned_cells"] = static_cast<double>(burned) / runs;
    state.counters["elements"] = static_cast<double>(handled) / runs;
    state.counters["ground_classes_met"] = static_cast<double>(templates > 0 ? templates - 1 : 0);
    state.counters["cpu_per_cell"] = PerBurnedCell(burned);
}
BENCHMARK_CAPTURE(BM_Lesson02FourHours, flat, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lesson02FourHours, ridges_and_valleys, true)->Unit(benchmark::kMillisecond);

int32_t Burned(const Sim& sim) { return sim.fire.BurnedOutCount + sim.fire.BurningCount; }

// Ground templates the run has made (for its last wind).
int64_t GroundTemplatesMade(const Sim& sim) {
    int64_t made = 0;
    for (const GroundTemplate& t : sim.spread.GroundTemplates) made += t.Built ? 1 : 0;
    return made;
}

// Lesson 04's unfought fire on its ridge until it stops; its burned cells.
int32_t BurnLesson04OnItsRidge(Sim& sim, const LessonFire& lf) {
    InitialiseRun(sim);
    IgniteCell(sim, lf.igniteX, lf.igniteY);
    while (!sim.run.FireStopped) FireStep(sim);
    return Burned(sim);
}

// Lesson 04's whole unfought fire on its ridge, and its flat twin (the lesson without its elevations)
// burned until it has as many cells burned: engine time only, the ignition and the run's reset left out.
void BM_Lesson04(benchmark::State& state, bool ridge) {
    LessonRun run("04-ridge-and-valley", ridge ? Ground::own : Ground::flat);
    if (!run.error.empty()) {
        state.SkipWithError(run.error.c_str());
        return;
    }
    Sim* sim = run.sim.get();
    const LessonFire& lf = run.lf;
    int32_t target = 0;
    if (!ridge) {
        LessonRun onRidge("04-ridge-and-valley", Ground::own);
        if (!onRidge.error.empty()) {
            state.SkipWithError(onRidge.error.c_str());
            return;
        }
        target = BurnLesson04OnItsRidge(*onRidge.sim, onRidge.lf);
    }

    int64_t burned = 0, handled = 0;
    for (auto _ : state) {
        state.PauseTiming();
        InitialiseRun(*sim);
        IgniteCell(*sim, lf.igniteX, lf.igniteY);
        state.ResumeTiming();
        while (!sim->run.FireStopped && (ridge || Burned(*sim) < target)) {
            handled += sim->fire.ActiveCount;
            FireStep(*sim);
        }
        burned += Burned(*sim);
    }
    state.counters["ground_templates_made"] = static_cast<double>(GroundTemplatesMade(*sim));
    const double runs = static_cast<double>(state.iterations());
    state.counters["burned_cells"] = static_cast<double>(burned) / runs;
    state.counters["elements"] = static_cast<double>(handled) / runs;
    state.counters["cpu_per_cell"] = PerBurnedCell(burned);
}
BENCHMARK_CAPTURE(BM_Lesson04, flat_twin, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lesson04, ridge_and_valley, true)->Unit(benchmark::kMillisecond);

// The engine reset: lists emptied and every fuel model's template built for the lesson's wind (on
// terrain, the ground readied: its classes and their templates are made as the fire reaches them).
void BM_Lesson02EngineReset(benchmark::State& state, bool hills) {
    LessonRun run("02-brush-and-timber", hills ? Ground::hills : Ground::own);
    if (!run.error.empty()) {
        state.SkipWithError(run.error.c_str());
        return;
    }
    Sim* sim = run.sim.get();
    InitialiseRun(*sim);
    for (auto _ : state) {
        ResetEngine(*sim);
        benchmark::DoNotOptimize(sim->spread.GroundTemplates.data());
    }
}
BENCHMARK_CAPTURE(BM_Lesson02EngineReset, flat, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Lesson02EngineReset, ridges_and_valleys, true)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
