// Benchmark: the editor's preview from an edit to the isochrones drawn: the edited lesson run in a Sim
// of its own for 8 h, its arrival grid, the isochrones' areas every 30 min and their outlines.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/preview.h"
#include "lesson/lesson.h"

namespace {

using namespace torvex;

void BM_EditToIsochrones(benchmark::State& state, const char* lessonName) {
    const std::string dir = TORVEX_PROGRAM_DIR;
    const std::string path = dir + "/lessons/" + lessonName + ".fgl";
    std::ifstream f(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
    std::string error;
    auto lesson = ParseLesson(bytes, &error);
    if (!lesson) {
        state.SkipWithError(("demo lesson not built or refused: " + path + " " + error).c_str());
        return;
    }
    size_t points = 0;
    for (auto _ : state) {
        // The edit: the wind a little stronger every time, as the editor's slider gives it.
        lesson->Conditions.StartWindSpeed = static_cast<int16_t>(lesson->Conditions.StartWindSpeed ^ 1);
        PreviewResult r;
        if (!RunPreview(*lesson, dir, PreviewOptions{}, nullptr, r, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        points = 0;
        for (const Isochrone& iso : r.isochrones)
            for (const auto& ring : IsochroneOutlines(r.arrival, float(iso.minute))) points += ring.size();
        benchmark::DoNotOptimize(points);
    }
    state.counters["outline_points"] = static_cast<double>(points);
}
BENCHMARK_CAPTURE(BM_EditToIsochrones, grass_fire, "01-grass-fire")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EditToIsochrones, brush_and_timber, "02-brush-and-timber")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EditToIsochrones, slash_fire, "03-slash-fire")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EditToIsochrones, ridge_and_valley, "04-ridge-and-valley")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
