// Benchmark: one demo lesson's fire on flat ground and on ridges and valleys, side by side: the fire
// engine's time for four hours of fire with the lesson's ignition and wind change, and the cost of the
// engine reset that builds the templates.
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

// Lesson 02 read once, as the program reads it; its first ignition and its wind change.
bool LoadLesson02(Sim& sim, HeadlessUi& ui, LessonFire& fire, std::string* error) {
    const std::string lesson = std::string(TORVEX_PROGRAM_DIR) + "/lessons/02-brush-and-timber.fgl";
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
    if (ignitedAt < 0) *error = "lesson 02 has no ignition";
    return ignitedAt >= 0;
}

void PutGround(Sim& sim, bool hills) {
    sim.lesson.Elevation = hills ? RidgesAndValleys() : std::vector<float>{};
    sim.terrain = MakeTerrain(sim.lesson.Elevation, kSide, kSide, sim.fire.CellSize > 0 ? sim.fire.CellSize : 30.0f);
}

// Lesson 02 loaded into a run of its own, on its own ground or on ridges and valleys; error says why
// when it cannot be. Its map copy goes to a folder of its own, removed with it.
struct Lesson02Run {
    explicit Lesson02Run(bool hills)
        : maps(fs::temp_directory_path() / ("torvex-terrain-bench-" + std::to_string(::getpid()))) {
        ::setenv("TORVEX_MAP_DIR", maps.c_str(), 1);
        sim = std::make_unique<Sim>(ui, clock);
        if (LoadLesson02(*sim, ui, lf, &error))
            PutGround(*sim, hills);
        else if (error.empty())
            error = "lesson 02 cannot be loaded";
    }
    ~Lesson02Run() {
        std::error_code ec;
        fs::remove_all(maps, ec);
    }
    Lesson02Run(const Lesson02Run&) = delete;
    Lesson02Run& operator=(const Lesson02Run&) = delete;

    fs::path maps;
    HeadlessUi ui;
    SystemClock clock;
    std::unique_ptr<Sim> sim;
    LessonFire lf;
    std::string error;
};

// Four hours of the lesson's fire, engine time only: the ignition and the run's reset are left out,
// the template rebuild at the wind change is in.
void BM_Lesson02FourHours(benchmark::State& state, bool hills) {
    Lesson02Run run(hills);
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
    state.counters["ground_templates"] = static_cast<double>(templates > 0 ? templates - 1 : 0);
}
BENCHMARK_CAPTURE(BM_Lesson02FourHours, flat, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lesson02FourHours, ridges_and_valleys, true)->Unit(benchmark::kMillisecond);

// The engine reset: lists emptied and every template built for the lesson's wind (on terrain, each
// class of slope and fuel on the map too).
void BM_Lesson02EngineReset(benchmark::State& state, bool hills) {
    Lesson02Run run(hills);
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
    state.counters["ground_templates"] =
        static_cast<double>(sim->spread.GroundTemplates.empty() ? 0 : sim->spread.GroundTemplates.size() - 1);
}
BENCHMARK_CAPTURE(BM_Lesson02EngineReset, flat, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Lesson02EngineReset, ridges_and_valleys, true)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
