// An ensemble's part file: written from a result, read back with each figure held to the lesson's map
// and to the part's own variants, so that nothing a merge sums or a picture indexes can overflow.
#include "review/ensemble_part.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "base/json_fields.h"

namespace torvex {

namespace {

// Changes when a part's layout changes in a way an older merge could not read.
constexpr int kPartVersion = 1;
// Bounds a part's width and height before they are compared with the lesson's map, so the cell
// count stays at most 4096 × 4096 = 16,777,216.
constexpr int kMaxMapSide = 4096;

// A part stores hectares as decimals: 7535 tenths are written as 753.5.
double JsonHectares(int32_t tenths) { return tenths / 10.0; }

// The three area figures are written in hectares, while cost and stop minute stay whole numbers.
// ParseEnsemblePart never reads this summary back.
nlohmann::ordered_json SpreadJson(const EnsembleResult& r, EnsembleFigure f) {
    const SpreadFigures s = Spread(r, f);
    const bool hectares = f == EnsembleFigure::Saved || f == EnsembleFigure::Plan || f == EnsembleFigure::Unfought;
    auto value = [&](int32_t v) { return hectares ? nlohmann::ordered_json(JsonHectares(v)) : nlohmann::ordered_json(v); };
    return {{"p10", value(s.p10)}, {"median", value(s.median)}, {"p90", value(s.p90)}};
}

// The burned counts as [cell, count] pairs of the cells that burned at all: most of a map never does.
nlohmann::ordered_json CountsJson(const std::vector<int32_t>& counts) {
    // Each pair is [cell index, count]. Cells with count 0 are left out, and the reader rebuilds
    // them as zeros.
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (size_t i = 0; i < counts.size(); ++i)
        if (counts[i]) out.push_back({i, counts[i]});
    return out;
}

// Sets the reason only when the caller asked for one, and returns false so callers can write
// `return Fail(...)`.
bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// [cell, count] pairs: each cell on the map once, each count at most the part's variants.
bool ParseCounts(const nlohmann::json& map, const char* key, size_t cells, int64_t variants,
                 std::vector<int32_t>& counts, std::string* error) {
    const JsonFields f(map, error, Wording::WhatWasExpected, "map");
    const nlohmann::json* list = f.Array(key, "a list of [cell, count]");
    if (!list) return false;
    // Every cell starts at 0. Since a given count must be at least 1, a nonzero entry below means
    // the cell was already listed.
    counts.assign(cells, 0);
    for (size_t i = 0; i < list->size(); ++i) {
        const nlohmann::json& pair = (*list)[i];
        const std::string at = std::string("map.") + key + "[" + std::to_string(i) + "]";
        // The pair's shape is checked first, so the field checks below can rely on two integers
        // being present.
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number_integer() || !pair[1].is_number_integer()) {
            return Fail(error, at + ": expected [cell, count], two whole numbers");
        }
        // Wrapping the pair as named fields lets JsonFields do the range checks and name the
        // failing element in its message, such as "map.burned[3]".
        const nlohmann::json named = {{"cell", pair[0]}, {"count", pair[1]}};
        const JsonFields p(named, error, Wording::WhatWasExpected, at);
        int64_t cell = 0, count = 0;
        if (!p.Whole("cell", 0, static_cast<int64_t>(cells) - 1, cell,
                     ("a cell of the lesson's map, from 0 to " + std::to_string(cells - 1)).c_str()) ||
            !p.Whole("count", 1, variants, count,
                     ("a count from 1 to " + std::to_string(variants) + ", the part's variants").c_str()))
            return false;
        // A repeated cell would otherwise overwrite its earlier count silently.
        if (counts[static_cast<size_t>(cell)]) {
            return Fail(error, at + ": cell " + std::to_string(cell) + " is given twice");
        }
        counts[static_cast<size_t>(cell)] = static_cast<int32_t>(count);
    }
    return true;
}

// Hectares as the panel shows them (tenths), within the lesson's whole map.
bool Hectares(const JsonFields& f, const char* key, double mapHectares, int32_t& tenths) {
    char mustBe[96];
    std::snprintf(mustBe, sizeof mustBe, "a number of hectares from 0 to %.1f, the lesson's map", mapHectares);
    double ha = 0;
    // The value must lie between 0 and the whole map's hectares. It is then rounded to the nearest
    // tenth: 753.46 becomes 7535.
    if (!f.Number(key, 0, mapHectares, ha, mustBe)) return false;
    tenths = static_cast<int32_t>(std::llround(ha * 10.0));
    return true;
}

}  // namespace

// Writes each variant's row, the percentile summary and the sparse burn counts. hectares_saved,
// the summary and weather are derived or descriptive; ParseEnsemblePart reads none of them back.
nlohmann::ordered_json EnsembleJson(const EnsembleSource& source, const EnsembleResult& r) {
    nlohmann::ordered_json variants = nlohmann::ordered_json::array();
    for (const VariantResult& v : r.variants)
        variants.push_back({{"variant", v.index},
                            {"wind_mph", v.windMph},
                            {"wind_direction", v.windDirection},
                            {"moisture_1h", v.moisture1Hour},
                            {"hectares", JsonHectares(v.planTenths)},
                            {"unfought_hectares", JsonHectares(v.unfoughtTenths)},
                            {"hectares_saved", JsonHectares(v.SavedTenths())},
                            {"stop_minute", v.stopMinute},
                            {"cost", v.cost},
                            {"skipped_actions", v.skipped}});
    nlohmann::ordered_json j;
    // This key is both the version and the marker ParseEnsemblePart looks for to recognise a part
    // at all.
    j["ensemble"] = kPartVersion;
    j["lesson"] = source.lesson;
    j["lesson_fingerprint"] = source.lessonPrint;
    j["plan"] = source.plan;
    j["plan_fingerprint"] = source.planPrint;
    j["minutes"] = source.minutes;
    j["seed"] = r.seed;
    j["size"] = r.total;
    j["weather"] = SpreadDescription();
    // Lets a reader check the variants list's length against it.
    j["variants_run"] = r.variants.size();
    j["summary"] = {{"hectares_saved", SpreadJson(r, EnsembleFigure::Saved)},
                    {"hectares", SpreadJson(r, EnsembleFigure::Plan)},
                    {"unfought_hectares", SpreadJson(r, EnsembleFigure::Unfought)},
                    {"cost", SpreadJson(r, EnsembleFigure::Cost)},
                    {"stop_minute", SpreadJson(r, EnsembleFigure::StopMinute)}};
    j["variants"] = std::move(variants);
    j["map"] = {{"width", r.width},
                {"height", r.height},
                {"burned", CountsJson(r.planBurned)},
                {"unfought_burned", CountsJson(r.unfoughtBurned)}};
    return j;
}

bool ParseEnsemblePart(std::string_view text, const PartLesson& lesson, EnsembleSource& source, EnsembleResult& r,
                       std::string* error) {
    nlohmann::json j;
    JsonTextFault fault;
    if (!ParseJsonText(text, j, fault)) return Fail(error, "not valid JSON: " + fault.what);
    // A missing "ensemble" key gets one plain message before any field-by-field check.
    if (!j.is_object() || !j.contains("ensemble")) return Fail(error, "not an ensemble part (no \"ensemble\")");
    const JsonFields f(j, error, Wording::WhatWasExpected);
    const TextBounds name{1, 4096, 4096, true, "a file name"};
    const TextBounds print{16, 16, 16, true, "a fingerprint of 16 hex digits"};
    int64_t version = 0, variantsRun = 0;
    // Checks run left to right and stop at the first failure. "size" is read before "variants_run"
    // because r.total bounds it.
    if (!f.Whole("ensemble", kPartVersion, kPartVersion, version, "1, the version of part this program reads") ||
        !f.Text("lesson", name, source.lesson) || !f.Text("lesson_fingerprint", print, source.lessonPrint) ||
        !f.Text("plan", name, source.plan) || !f.Text("plan_fingerprint", print, source.planPrint) ||
        !f.Whole("minutes", 0, std::numeric_limits<int32_t>::max(), source.minutes,
                 "a whole number of minutes, 0 or more") ||
        !f.Whole("size", 1, kMaxVariants, r.total,
                 ("a whole number of variants from 1 to " + std::to_string(kMaxVariants)).c_str()) ||
        !f.Whole("variants_run", 0, r.total, variantsRun,
                 ("a whole number of variants from 0 to " + std::to_string(r.total) + ", the size").c_str()))
        return false;
    // An empty lesson fingerprint skips this comparison. The plan fingerprint is only read here,
    // not compared.
    if (!lesson.fingerprint.empty() && source.lessonPrint != lesson.fingerprint)
        return Fail(error, "made on another lesson (" + source.lesson + ")");
    const nlohmann::json* seed = f.Find("seed");
    // nlohmann holds large positive integers as unsigned and negatives as signed. So the check
    // accepts any unsigned value and only those signed values that are 0 or more, covering the
    // whole uint64_t range.
    if (!seed || !seed->is_number_integer() || (!seed->is_number_unsigned() && seed->get<int64_t>() < 0))
        return f.FailField("seed", "expected a whole number from 0 up");
    r.seed = seed->get<uint64_t>();

    // The map is the lesson's, or each figure below would be read against another one.
    const nlohmann::json* map = f.Object("map");
    if (!map) return false;
    const JsonFields m(*map, error, Wording::WhatWasExpected, "map");
    if (!m.Whole("width", 1, kMaxMapSide, r.width) || !m.Whole("height", 1, kMaxMapSide, r.height)) return false;
    // The counts and hectares below are bounded by this map, so a part from another map is refused
    // outright.
    if (r.width != lesson.width || r.height != lesson.height)
        return Fail(error, "map: " + std::to_string(r.width) + " x " + std::to_string(r.height) +
                               " cells, not the lesson's " + std::to_string(lesson.width) + " x " +
                               std::to_string(lesson.height));
    // The product is taken in size_t, so even 4096 × 4096 cells cannot overflow.
    const size_t cells = static_cast<size_t>(r.width) * static_cast<size_t>(r.height);
    // Both count lists are bounded by variants_run, so no cell's count can exceed the variants a
    // merge adds.
    if (!ParseCounts(*map, "burned", cells, variantsRun, r.planBurned, error) ||
        !ParseCounts(*map, "unfought_burned", cells, variantsRun, r.unfoughtBurned, error))
        return false;
    // The whole map in shown hectares, a tenth over for the rounding.
    const double mapHectares =
        std::ceil(double(lesson.cellSizeM) * double(lesson.cellSizeM) * double(cells) / 10000.0 * 10.0) / 10.0 + 0.1;

    const nlohmann::json* list = f.Array("variants");
    if (!list) return false;
    // The list must hold exactly variants_run entries, which is the same number used to bound the
    // counts above.
    if (static_cast<int64_t>(list->size()) != variantsRun)
        return Fail(error, "variants: " + std::to_string(list->size()) + " variants, but variants_run says " +
                               std::to_string(variantsRun));
    r.variants.clear();
    // A limit of 0 means no limit, so stop_minute is then bounded only by int32_t.
    const int32_t maxMinute = source.minutes > 0 ? source.minutes : std::numeric_limits<int32_t>::max();
    for (size_t i = 0; i < list->size(); ++i) {
        const JsonFields v((*list)[i], error, Wording::WhatWasExpected, "variants[" + std::to_string(i) + "]");
        VariantResult x;
        // The object check comes first, so a non-object entry fails with its own message before
        // any field is looked up.
        if (!v.IsObject() ||
            !v.Whole("variant", 1, r.total, x.index,
                     ("a variant from 1 to " + std::to_string(r.total) + ", the size").c_str()) ||
            !v.Whole("wind_mph", 0, std::numeric_limits<int16_t>::max(), x.windMph) ||
            !v.Whole("wind_direction", 0, 360, x.windDirection) ||
            !v.Whole("moisture_1h", kMinDeadMoisture, kMaxDeadMoisture, x.moisture1Hour) ||
            !Hectares(v, "hectares", mapHectares, x.planTenths) ||
            !Hectares(v, "unfought_hectares", mapHectares, x.unfoughtTenths) ||
            !v.Whole("stop_minute", 0, maxMinute, x.stopMinute,
                     source.minutes > 0 ? ("a minute from 0 to " + std::to_string(maxMinute) + ", the minute limit").c_str()
                                        : nullptr) ||
            !v.Whole("cost", 0, std::numeric_limits<int32_t>::max(), x.cost) ||
            !v.Whole("skipped_actions", 0, std::numeric_limits<int32_t>::max(), x.skipped))
            return false;
        // A variant is added only after every field has passed. On a failure, r.variants keeps the
        // variants read so far.
        r.variants.push_back(x);
    }
    return true;
}

}  // namespace torvex
