// How sure: a plan and the unfought fire run under many draws of the lesson's weather, each on its
// own Sim on a worker thread; the spread of the hectares and how often each cell burned.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/actions.h"
#include "base/picture.h"

namespace torvex {

// How far a variant's weather strays from the lesson's. The same draw applies to the start and, as an
// offset, to every wind change of the script, so a shift the lesson scripts stays a shift.
struct WeatherSpread {
    double speedSigma = 0.2;        // wind speed × exp(N(0, σ)): median the lesson's, ±20 % one σ
    double directionSdDeg = 15;     // wind direction + N(0, sd) degrees
    double moistureSdPoints = 1.5;  // 1-, 10- and 100-hour moistures + N(0, sd) percent points
};

// The valid ranges a drawn value is clamped to (whole units, as a lesson stores them).
constexpr int kMaxVariantWindMph = 99;
constexpr int kMinDeadMoisture = 1, kMaxDeadMoisture = 60;
// Sizes an ensemble may take; a slice is variants FIRST to LAST, counted from 1.
constexpr int kMaxVariants = 100000;

// One variant's weather: drawn from (seed, index) alone, so the order the variants run in changes nothing.
struct WeatherDraw {
    int index = 0;              // from 1
    double speedFactor = 1;     // applied to every wind speed, then rounded to whole mi/h
    int directionOffset = 0;    // degrees added to every wind direction
    int moistureOffset = 0;     // percent points added to the dead fuel moistures
};
WeatherDraw DrawWeather(uint64_t seed, int index, const WeatherSpread& spread = {});

// The lesson's bytes with a draw's weather: the initial conditions and every WIND CHANGE. False with
// the reason when the bytes are no lesson.
bool VaryLesson(const std::vector<uint8_t>& lesson, const WeatherDraw& draw, std::vector<uint8_t>& out,
                std::string* error);

struct EnsembleInput {
    std::string lessonName;         // for messages and the page
    std::vector<uint8_t> lesson;    // the lesson file's bytes
    std::string programDir;
    ActionScript plan;              // applied by minute in every variant: exact points belong to one weather
    int32_t minuteLimit = 0;        // the plan's runs stop there (0: when the run stops)
};

// Reads the lesson file into in.lesson. False with a one-line reason.
bool ReadEnsembleLesson(const std::string& path, EnsembleInput& in, std::string* error);

struct VariantResult {
    int index = 0;
    int16_t windMph = 0, windDirection = 0, moisture1Hour = 0;  // the start's weather as run
    int32_t planTenths = 0;      // shown hectares of the plan's run, in tenths
    int32_t unfoughtTenths = 0;  // the unfought fire's, to the plan's stop minute
    int32_t stopMinute = 0;      // the panel's elapsed minute at the plan's stop
    int32_t cost = 0;            // the plan's cost as the panel showed it
    int32_t skipped = 0;         // actions this weather made impossible (refused when due)
    int32_t SavedTenths() const { return unfoughtTenths - planTenths; }
};

struct EnsembleResult {
    uint64_t seed = 0;
    int total = 0;               // N: the ensemble's size
    int16_t width = 0, height = 0;
    std::vector<VariantResult> variants;  // in index order: the slice's, or all once merged
    // For each cell (row-major from the north-west corner), in how many variants it burned.
    std::vector<int32_t> planBurned, unfoughtBurned;
    bool Complete() const { return static_cast<int>(variants.size()) == total; }
};

struct EnsembleOptions {
    int count = 50;
    uint64_t seed = 1;
    int first = 1, last = 0;  // the slice to run; last 0: to count
    int jobs = 0;             // worker threads; 0: one per core
    WeatherSpread spread;
    // Told from the worker threads after each variant: variants done of the slice's.
    std::function<void(int done, int of)> progress;
    const std::atomic<bool>* cancel = nullptr;  // set: no further variant starts, and the call fails
};

// Runs variants first..last, each plan run and its unfought fire on one worker. False with a
// one-line reason (a lesson or plan that does not load; cancelled).
bool RunEnsemble(const EnsembleInput& in, const EnsembleOptions& options, EnsembleResult& out, std::string* error);

// Parts of one ensemble (same seed and size, slices that do not overlap) into one, as if run at
// once. False with the reason: they do not belong together, overlap, or leave variants out.
bool MergeEnsembles(const std::vector<EnsembleResult>& parts, EnsembleResult& out, std::string* error);

// Nearest rank: the smallest value with at least p % of the values at or below it, so every figure
// is one variant's own. 0 for no values.
int32_t Percentile(std::vector<int32_t> values, double percent);

// Hectares in tenths (as shown), dollars or minutes: one variant's figure each.
struct SpreadFigures {
    int32_t p10 = 0, median = 0, p90 = 0;
};
enum class EnsembleFigure { Saved, Plan, Unfought, Cost, StopMinute };
SpreadFigures Spread(const EnsembleResult& r, EnsembleFigure figure);
// A figure as the panel writes it: "753.5 ha", "$263286", "77 hr 46".
std::string FigureText(EnsembleFigure figure, int32_t value);
// Every figure of the summary with its caption, in order: saved, plan, unfought, cost, stop.
const std::vector<std::pair<EnsembleFigure, std::string>>& SpreadCaptions();

// The map picture with each cell that burned in some variant shaded by how often: five classes
// from pale yellow (under 20 %) to dark red (80 % and more). counts: planBurned or unfoughtBurned.
MapPicture ProbabilityPicture(const MapPicture& map, const EnsembleResult& r, const std::vector<int32_t>& counts);
// The colours of the five classes, lowest first, and their captions ("1-19 %", ...).
const std::vector<std::pair<uint32_t, std::string>>& ProbabilityKey();

// The lesson's map as drawn before the fire. False with the reason.
bool LessonMapPicture(const EnsembleInput& in, MapPicture& out, std::string* error);

// One line on how the weather was varied, for help texts, pages and reports.
std::string SpreadDescription(const WeatherSpread& spread = {});

// What a review shows of an ensemble: the result and the lesson's map to shade.
struct EnsembleStory {
    EnsembleResult result;
    MapPicture map;
};

}  // namespace torvex
