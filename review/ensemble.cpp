// How sure: weather draws, the variants' runs on worker threads, their merge and their figures.
#include "review/ensemble.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "app/headless.h"
#include "app/sim.h"
#include "base/common.h"
#include "base/formats.h"
#include "base/input_file.h"
#include "base/worker_pool.h"
#include "display/bmp.h"
#include "lesson/lesson.h"
#include "review/ensemble_part.h"
#include "ui/clock.h"

namespace torvex {

namespace {

// SplitMix64: a fixed, well-mixed sequence, the same with every compiler and library (the standard
// distributions are not).
uint64_t NextRandom(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double Uniform(uint64_t& state) { return (static_cast<double>(NextRandom(state) >> 11) + 0.5) * 0x1.0p-53; }

// Box-Muller: one standard normal from two uniforms in (0, 1).
double Normal(uint64_t& state) {
    const double u1 = Uniform(state), u2 = Uniform(state);
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * 3.14159265358979323846 * u2);
}

int16_t WindSpeed(int16_t mph, double factor) {
    return static_cast<int16_t>(std::clamp<int>(Round16(mph * factor), 0, std::max<int>(kMaxVariantWindMph, mph)));
}

int16_t WindDirection(int16_t degrees, int offset) {
    if (offset == 0) return degrees;  // a lesson's 360 stays 360
    return static_cast<int16_t>(((degrees + offset) % 360 + 360) % 360);
}

int16_t Moisture(int16_t percent, int offset) {
    return static_cast<int16_t>(std::clamp<int>(percent + offset, kMinDeadMoisture, kMaxDeadMoisture));
}

bool IsWindChange(const std::string& word) {
    std::string upper = word;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper == "WIND CHANGE";
}

// Everything one in-process run owns.
struct Quiet {
    HeadlessUi ui;
    SystemClock wall;
    Sim sim{ui, wall};
};

std::unique_ptr<Quiet> Load(const EnsembleInput& in, const std::vector<uint8_t>& bytes, std::string* error) {
    auto q = std::make_unique<Quiet>();
    q->sim.programDir = in.programDir;
    q->sim.unpaced = true;
    if (!LoadHeadlessLessonBytes(q->sim, q->ui, bytes, in.lessonName, error)) return nullptr;
    return q;
}

// What a variant keeps of one run.
struct RunOutcome {
    HeadlessResult result;
    int32_t cost = 0;
    int32_t skipped = 0;
};

RunOutcome Run(Quiet& q, ActionScript script, int32_t minuteLimit, MinuteLimit limitKind,
               std::vector<int32_t>& burned) {
    std::ostringstream warnings;  // a variant's refusals are counted, not printed
    RunOutcome out;
    out.result = RunHeadless(
        q.sim, q.ui, minuteLimit,
        [&](Sim& s, int32_t minute) { ApplyDueActions(s, script, minute, warnings, "ensemble"); }, {}, {}, limitKind);
    WarnUnfinishedActions(script, warnings, "ensemble");
    for (const ScriptedAction& a : script.actions) out.skipped += a.done && !a.applied;
    // The cost as the panel sums it: a float over the roster, rounded once.
    const Sim& sim = q.sim;
    const int count = std::min<int>(sim.roster.ResourceCount, static_cast<int>(sim.roster.Roster.size()) - 1);
    float sum = 0;
    for (int i = 1; i <= count; ++i) sum += sim.roster.Roster[i].Cost;
    out.cost = Round32(sum);
    const FireEngine& fire = sim.fire;
    for (int y = 0; y < fire.GridHeight; ++y)
        for (int x = 0; x < fire.GridWidth; ++x)
            if (fire.Cell(x, y).ArrivalTime < 0) ++burned[static_cast<size_t>(y) * fire.GridWidth + x];
    return out;
}

// The panel's last hectares (tenths already) as a count of tenths.
int32_t Tenths(const HeadlessResult& r) { return static_cast<int32_t>(std::llround(r.shownHectares * 10.0)); }

}  // namespace

WeatherDraw DrawWeather(uint64_t seed, int index, const WeatherSpread& spread) {
    uint64_t state = seed;
    state = NextRandom(state) ^ (static_cast<uint64_t>(index) * 0xD1B54A32D192ED03ull);
    WeatherDraw d;
    d.index = index;
    d.speedFactor = std::exp(spread.speedSigma * Normal(state));
    d.directionOffset = Round32(spread.directionSdDeg * Normal(state));
    d.moistureOffset = Round32(spread.moistureSdPoints * Normal(state));
    return d;
}

bool VaryLesson(const std::vector<uint8_t>& lesson, const WeatherDraw& draw, std::vector<uint8_t>& out,
                std::string* error) {
    std::optional<LessonFile> file = ParseLesson(lesson, error);
    if (!file) return false;
    InitialConditions& c = file->Conditions;
    c.StartWindSpeed = WindSpeed(c.StartWindSpeed, draw.speedFactor);
    c.StartWindDirection = WindDirection(c.StartWindDirection, draw.directionOffset);
    c.Moisture1Hour = Moisture(c.Moisture1Hour, draw.moistureOffset);
    c.Moisture10Hour = Moisture(c.Moisture10Hour, draw.moistureOffset);
    c.Moisture100Hour = Moisture(c.Moisture100Hour, draw.moistureOffset);
    for (ScenarioEvent& e : file->Events)
        if (IsWindChange(e.EventType)) {
            e.NewWindSpeed = WindSpeed(e.NewWindSpeed, draw.speedFactor);
            e.NewWindDirection = WindDirection(e.NewWindDirection, draw.directionOffset);
        }
    out = SerialiseLesson(*file);
    return true;
}

bool ReadEnsembleLesson(const std::string& path, EnsembleInput& in, std::string* error) {
    std::string refused;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        if (error) *error = "cannot open lesson " + path;
        return false;
    }
    if (!ReadInputFile(path, MaxLessonFileBytes(), in.lesson, &refused)) {
        if (error) *error = "lesson " + path + " " + refused;
        return false;
    }
    in.lessonName = path;
    return true;
}

bool RunEnsemble(const EnsembleInput& in, const EnsembleOptions& o, EnsembleResult& out, std::string* error) {
    const int last = o.last > 0 ? o.last : o.count;
    if (o.count < 1 || o.count > kMaxVariants) {
        if (error) *error = "an ensemble has 1 to " + std::to_string(kMaxVariants) + " variants, not " +
                            std::to_string(o.count);
        return false;
    }
    if (o.first < 1 || last > o.count || o.first > last) {
        if (error) *error = "variants " + std::to_string(o.first) + "-" + std::to_string(last) +
                            " do not lie within 1-" + std::to_string(o.count);
        return false;
    }
    // The plan must fit the lesson before anything runs in parallel.
    {
        std::unique_ptr<Quiet> q = Load(in, in.lesson, error);
        if (!q) return false;
        if (!CheckActions(q->sim, in.plan, error)) return false;
        out.width = q->sim.fire.GridWidth;
        out.height = q->sim.fire.GridHeight;
    }
    ActionScript plan = in.plan, injects;
    bool ended = false;
    for (ScriptedAction& a : plan.actions) {
        a.point = {};  // exact points name places of the recorded weather's run
        if (a.what == "inject") {
            injects.actions.push_back(a);
            ended = ended || a.inject.kind == Inject::End;
        }
    }

    const int n = last - o.first + 1;
    out.seed = o.seed;
    out.total = o.count;
    out.variants.assign(static_cast<size_t>(n), {});
    const size_t cells = static_cast<size_t>(out.width) * out.height;
    out.planBurned.assign(cells, 0);
    out.unfoughtBurned.assign(cells, 0);

    const int jobs = WorkerThreads(o.jobs, static_cast<size_t>(n));
    std::atomic<int> done{0};
    // The burned counts per worker, summed at the end: whole numbers, so the order does not matter.
    std::vector<std::vector<int32_t>> planBurned(static_cast<size_t>(jobs)), unfoughtBurned(static_cast<size_t>(jobs));
    for (int t = 0; t < jobs; ++t) {
        planBurned[static_cast<size_t>(t)].assign(cells, 0);
        unfoughtBurned[static_cast<size_t>(t)].assign(cells, 0);
    }

    auto variant = [&](size_t index, int worker) {
        const int k = static_cast<int>(index);
        const WeatherDraw draw = DrawWeather(o.seed, o.first + k, o.spread);
        std::string why;
        std::vector<uint8_t> bytes;
        std::unique_ptr<Quiet> planRun, unfoughtRun;
        if (VaryLesson(in.lesson, draw, bytes, &why)) planRun = Load(in, bytes, &why);
        if (planRun) unfoughtRun = Load(in, bytes, &why);
        // The lowest variant that failed is the one named, whatever the threads.
        if (!unfoughtRun) throw std::runtime_error("variant " + std::to_string(o.first + k) + ": " + why);
        VariantResult& v = out.variants[index];
        v.index = o.first + k;
        const InitialConditions& c = planRun->sim.lesson.Conditions;
        v.windMph = c.StartWindSpeed;
        v.windDirection = c.StartWindDirection;
        v.moisture1Hour = c.Moisture1Hour;
        // --minutes N ends on minute N, as the plain run does.
        const RunOutcome p =
            Run(*planRun, plan, in.minuteLimit, MinuteLimit::Shown, planBurned[static_cast<size_t>(worker)]);
        v.planTenths = Tenths(p.result);
        v.stopMinute = p.result.shownMinute;
        v.cost = p.cost;
        v.skipped = p.skipped;
        planRun.reset();
        // Scored as the debrief scores the plan: the unfought fire to the same minute, with the
        // instructor's injects (an instructor's end stops it where it stopped the plan).
        const bool cut = p.result.stop == "minutes";
        const int32_t until = ended ? 0 : cut ? in.minuteLimit : std::max(Round32(p.result.simTime), 1);
        const RunOutcome u = Run(*unfoughtRun, injects, until, cut ? MinuteLimit::Shown : MinuteLimit::SimTime,
                                 unfoughtBurned[static_cast<size_t>(worker)]);
        v.unfoughtTenths = Tenths(u.result);
        const int finished = done.fetch_add(1) + 1;
        if (o.progress) o.progress(finished, n);
    };
    try {
        if (!RunJobs(static_cast<size_t>(n), jobs, variant, o.cancel)) {
            if (error) *error = "cancelled";
            return false;
        }
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
    for (int t = 0; t < jobs; ++t)
        for (size_t i = 0; i < cells; ++i) {
            out.planBurned[i] += planBurned[static_cast<size_t>(t)][i];
            out.unfoughtBurned[i] += unfoughtBurned[static_cast<size_t>(t)][i];
        }
    return true;
}

bool MergeEnsembles(const std::vector<EnsembleResult>& parts, EnsembleResult& out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (parts.empty()) return fail("no parts to merge");
    const EnsembleResult& first = parts.front();
    EnsembleResult merged;
    merged.seed = first.seed;
    merged.total = first.total;
    merged.width = first.width;
    merged.height = first.height;
    const size_t cells = static_cast<size_t>(first.width) * first.height;
    merged.planBurned.assign(cells, 0);
    merged.unfoughtBurned.assign(cells, 0);
    for (size_t p = 0; p < parts.size(); ++p) {
        const EnsembleResult& r = parts[p];
        const std::string which = "part " + std::to_string(p + 1);
        if (r.seed != first.seed || r.total != first.total)
            return fail(which + " is of another ensemble (seed " + std::to_string(r.seed) + ", " +
                        std::to_string(r.total) + " variants; part 1: seed " + std::to_string(first.seed) + ", " +
                        std::to_string(first.total) + ")");
        if (r.width != first.width || r.height != first.height || r.planBurned.size() != cells ||
            r.unfoughtBurned.size() != cells)
            return fail(which + " has a map of another size");
        merged.variants.insert(merged.variants.end(), r.variants.begin(), r.variants.end());
    }
    std::sort(merged.variants.begin(), merged.variants.end(),
              [](const VariantResult& a, const VariantResult& b) { return a.index < b.index; });
    for (size_t i = 0; i < merged.variants.size(); ++i) {
        const int index = merged.variants[i].index;
        if (index < 1 || index > merged.total)
            return fail("variant " + std::to_string(index) + " lies outside 1-" + std::to_string(merged.total));
        if (i > 0 && merged.variants[i - 1].index == index)
            return fail("variant " + std::to_string(index) + " is in two parts");
    }
    // Summed once the variants are known to be distinct: each part counts at most its own variants,
    // so no cell's sum passes the ensemble's size. The wide sum keeps a part that breaks that harmless.
    for (const EnsembleResult& r : parts)
        for (size_t i = 0; i < cells; ++i) {
            merged.planBurned[i] = static_cast<int32_t>(
                std::min<int64_t>(int64_t{merged.planBurned[i]} + r.planBurned[i], merged.total));
            merged.unfoughtBurned[i] = static_cast<int32_t>(
                std::min<int64_t>(int64_t{merged.unfoughtBurned[i]} + r.unfoughtBurned[i], merged.total));
        }
    if (!merged.Complete()) {
        // Name the first gap: the slice a machine did not deliver.
        int expected = 1;
        for (const VariantResult& v : merged.variants) {
            if (v.index != expected) break;
            ++expected;
        }
        return fail(std::to_string(merged.total - static_cast<int>(merged.variants.size())) + " of " +
                    std::to_string(merged.total) + " variants are missing, the first is variant " +
                    std::to_string(expected));
    }
    out = std::move(merged);
    return true;
}

int32_t Percentile(std::vector<int32_t> values, double percent) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const double n = static_cast<double>(values.size());
    // A hair under the product keeps 10 % of 100 at rank 10, which rounding error could push to 11.
    const long rank = std::clamp<long>(static_cast<long>(std::ceil(percent / 100.0 * n - 1e-9)), 1, static_cast<long>(n));
    return values[static_cast<size_t>(rank - 1)];
}

SpreadFigures Spread(const EnsembleResult& r, EnsembleFigure figure) {
    std::vector<int32_t> values;
    values.reserve(r.variants.size());
    for (const VariantResult& v : r.variants) {
        switch (figure) {
            case EnsembleFigure::Saved: values.push_back(v.SavedTenths()); break;
            case EnsembleFigure::Plan: values.push_back(v.planTenths); break;
            case EnsembleFigure::Unfought: values.push_back(v.unfoughtTenths); break;
            case EnsembleFigure::Cost: values.push_back(v.cost); break;
            case EnsembleFigure::StopMinute: values.push_back(v.stopMinute); break;
        }
    }
    return {Percentile(values, 10), Percentile(values, 50), Percentile(values, 90)};
}

std::string FigureText(EnsembleFigure figure, int32_t value) {
    switch (figure) {
        case EnsembleFigure::Cost: return CostText(value);
        case EnsembleFigure::StopMinute: return ElapsedText(value);
        default: return HectaresText(value / 10.0) + " ha";
    }
}

const std::vector<std::pair<EnsembleFigure, std::string>>& SpreadCaptions() {
    static const std::vector<std::pair<EnsembleFigure, std::string>> captions = {
        {EnsembleFigure::Saved, "Hectares saved"},
        {EnsembleFigure::Plan, "Hectares burned, plan"},
        {EnsembleFigure::Unfought, "Hectares burned, unfought fire"},
        {EnsembleFigure::Cost, "Cost of the plan"},
        {EnsembleFigure::StopMinute, "Ignition to stop"}};
    return captions;
}

const std::vector<std::pair<uint32_t, std::string>>& ProbabilityKey() {
    static const std::vector<std::pair<uint32_t, std::string>> key = {
        {Rgb(255, 237, 160), "under 20 %"}, {Rgb(254, 178, 76), "20-39 %"}, {Rgb(253, 141, 60), "40-59 %"},
        {Rgb(227, 26, 28), "60-79 %"},      {Rgb(128, 0, 38), "80 % and more"}};
    return key;
}

MapPicture ProbabilityPicture(const MapPicture& map, const EnsembleResult& r, const std::vector<int32_t>& counts) {
    MapPicture out = map;
    const int runs = static_cast<int>(r.variants.size());
    if (runs == 0) return out;
    const auto& key = ProbabilityKey();
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            const int32_t c = counts[static_cast<size_t>(y) * r.width + x];
            if (c <= 0) continue;
            // Whole percents compared as integers: 20 of 100 is the second class exactly.
            const int klass = std::min(4, static_cast<int>(static_cast<int64_t>(c) * 5 / runs));
            const uint32_t colour = key[static_cast<size_t>(klass)].first;
            for (int py = 2 * y; py <= 2 * y + 1; ++py)
                for (int px = 2 * x; px <= 2 * x + 1; ++px) out.Set(px, py, colour);
        }
    return out;
}

bool PartLessonOf(const EnsembleInput& in, PartLesson& out, std::string* error) {
    std::unique_ptr<Quiet> q = Load(in, in.lesson, error);
    if (!q) return false;
    out.width = q->sim.fire.GridWidth;
    out.height = q->sim.fire.GridHeight;
    out.cellSizeM = q->sim.fire.CellSize;
    return true;
}

bool LessonMapPicture(const EnsembleInput& in, MapPicture& out, std::string* error) {
    std::unique_ptr<Quiet> q = Load(in, in.lesson, error);
    if (!q) return false;
    out = q->sim.picture;
    return true;
}

std::string SpreadDescription(const WeatherSpread& s) {
    char buf[400];
    std::snprintf(buf, sizeof buf,
                  "wind speed times e^N(0, %.2g) (about %.0f %% either way), wind direction %.0f degrees either way "
                  "and the 1-, 10- and 100-hour moistures %.3g points either way (one standard deviation, normal), "
                  "at the start and at every scripted wind change alike; rounded to whole units and kept within "
                  "0-%d mi/h and %d-%d %%",
                  s.speedSigma, s.speedSigma * 100, s.directionSdDeg, s.moistureSdPoints, kMaxVariantWindMph,
                  kMinDeadMoisture, kMaxDeadMoisture);
    return buf;
}

}  // namespace torvex
