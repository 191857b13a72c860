// torvex-run --ensemble and --merge: options, the part files, the summary and the map outputs.
#include "tools/run/ensemble.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "review/ensemble.h"
#include "review/story.h"
#include "base/formats.h"
#include "base/input_file.h"
#include "display/bmp.h"
#include "display/png.h"
#include "lesson/file_kind.h"
#include "tools/cli.h"
#include "review/report_html.h"
#include "tools/run/outputs.h"
#include "tools/run/options.h"

namespace torvex {

namespace fs = std::filesystem;

namespace {

// Starts from the 64-bit FNV-1a offset basis and multiplies by its prime after each xor, wrapping
// modulo 2^64.
std::string Fingerprint(const std::vector<uint8_t>& bytes) {
    uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a: enough to tell two lessons or plans apart
    for (uint8_t b : bytes) h = (h ^ b) * 0x100000001b3ull;
    char buf[17];
    // Always 16 lowercase hex digits, zero-padded; buf holds 17 for the terminator.
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

// FIRST-LAST, within 1-count.
bool ParseSlice(const std::string& text, int count, int& first, int& last, std::string& why) {
    // Splits at the first dash, so "3-7" gives first 3 and last 7, while "-3-7" fails because the
    // text before the dash is empty.
    const size_t dash = text.find('-');
    auto number = [](std::string_view v, int& n) {
        auto r = std::from_chars(v.data(), v.data() + v.size(), n);
        // The whole piece must be consumed, so "3x" or " 3" is refused rather than read as 3.
        return r.ec == std::errc() && r.ptr == v.data() + v.size();
    };
    if (dash == std::string::npos || !number(std::string_view(text).substr(0, dash), first) ||
        !number(std::string_view(text).substr(dash + 1), last))
        return why = "--variants needs FIRST-LAST, two whole numbers, not '" + text + "'", false;
    // With count 10, "0-5", "4-11" and "6-5" are each refused; "10-10" runs just the last variant.
    if (first < 1 || last > count || first > last)
        return why = "--variants " + text + " does not lie within 1-" + std::to_string(count) +
                     " (FIRST-LAST, FIRST not above LAST)",
               false;
    return true;
}

// Each cell's share of the variants it burned in, north row first, as an ESRI ASCII grid.
std::string ProbabilityGrid(const EnsembleResult& r, const std::vector<int32_t>& counts, float cellSize) {
    // The header gives the map size, an origin at 0,0 and the caller's cell size. NODATA is
    // declared, but every cell below is written as a share.
    std::ostringstream out;
    out << "ncols " << r.width << "\nnrows " << r.height << "\nxllcorner 0\nyllcorner 0\ncellsize " << cellSize
        << "\nNODATA_value -9999\n";
    // The floor of 1 keeps the division defined when there are no variants; every count is then 0
    // anyway.
    const double runs = static_cast<double>(std::max<size_t>(1, r.variants.size()));
    char buf[16];
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) {
            // counts is row-major, width times height long, with row y starting at y * width.
            const int32_t c = counts[static_cast<size_t>(y) * r.width + x];
            if (c == 0) {
                // An unburned cell is written as a bare 0; every cell after the first in a row
                // gets a leading space.
                out << (x ? " 0" : "0");
            } else {
                // Four significant digits, e.g. 3 of 8 variants gives 0.375 and 1 of 3 gives
                // 0.3333.
                std::snprintf(buf, sizeof buf, "%s%.4g", x ? " " : "", c / runs);
                out << buf;
            }
        }
        out << "\n";
    }
    return out.str();
}

bool ReadPart(const std::string& path, const PartLesson& lesson, EnsembleSource& source, EnsembleResult& r,
              std::string* error) {
    std::vector<uint8_t> bytes;
    std::error_code ec;
    std::string refused;
    // The error_code overload does not throw, and a missing file gets the plain "cannot open"
    // message rather than the reader's refusal text.
    if (!fs::exists(path, ec)) {
        if (error) *error = "cannot open part " + path;
        return false;
    }
    // A part of the largest ensemble on the largest map is some tens of megabytes.
    if (!ReadInputFile(path, 256u << 20, bytes, &refused)) {
        if (error) *error = "part " + path + " " + refused;
        return false;
    }
    std::string why;
    if (!ParseEnsemblePart(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), lesson, source,
                           r, &why)) {
        // When the bytes look like another known file kind, that description replaces the parser's
        // reason.
        if (std::string other = OtherKind(bytes, FileKind::EnsemblePart); !other.empty()) why = "it " + other;
        if (error) *error = path + ": " + why;
        return false;
    }
    return true;
}

}  // namespace

// Each check lambda both validates its text and stores the parsed value into e, so e is filled as
// CLI11 checks the options.
void DescribeEnsembleOptions(CLI::App& app, EnsembleArgs& e) {
    app.add_option("--ensemble", "run the plan (--actions) and the unfought fire under N weather variants and "
                                 "print the spread of the hectares (How sure); the plan's actions are applied at "
                                 "their minutes, exact points of a record are dropped")
        ->type_name("N")
        ->check(cli::Check([&e](const std::string& v) -> std::string {
            int32_t n = 0;
            auto r = std::from_chars(v.data(), v.data() + v.size(), n);
            // from_chars must consume the whole text, and the count must lie in 1 to kMaxVariants.
            if (r.ec != std::errc() || r.ptr != v.data() + v.size() || n < 1 || n > kMaxVariants)
                return "needs a whole number of variants from 1 to " + std::to_string(kMaxVariants) + ", not '" + v +
                       "'";
            e.count = n;
            return {};
        }));
    app.add_option("--seed", "with --ensemble: the weather draws' seed (default 1); the same seed gives the same "
                             "variants")
        ->type_name("S")
        ->check(cli::Check([&e](const std::string& v) -> std::string {
            // Parsing into an unsigned type rejects a leading minus sign, so "-1" fails here.
            uint64_t n = 0;
            auto r = std::from_chars(v.data(), v.data() + v.size(), n);
            if (r.ec != std::errc() || r.ptr != v.data() + v.size())
                return "needs a whole number from 0 up, not '" + v + "'";
            e.seed = n;
            // seedGiven tells an explicit seed apart from the default.
            e.seedGiven = true;
            return {};
        }));
    app.add_option("--jobs", "with --ensemble: worker threads (default: one per core); the results do not depend "
                             "on it")
        ->type_name("J")
        ->check(cli::Check([&e](const std::string& v) -> std::string {
            int32_t n = 0;
            auto r = std::from_chars(v.data(), v.data() + v.size(), n);
            // Jobs are limited to 1 to 256 threads.
            if (r.ec != std::errc() || r.ptr != v.data() + v.size() || n < 1 || n > 256)
                return "needs a whole number of threads from 1 to 256, not '" + v + "'";
            e.jobs = n;
            return {};
        }));
    // Kept as raw text; EnsembleMain parses it with ParseSlice against the variant count.
    app.add_option("--variants", e.variants,
                   "with --ensemble: run only variants FIRST to LAST (from 1), for one machine of many; write "
                   "the result with --part and join the parts with --merge")
        ->type_name("FIRST-LAST");
    app.add_option("--part", e.partPath, "with --ensemble: also write the result as JSON for --merge")
        ->type_name("FILE");
    app.add_option("--probability-grid", e.gridPath,
                   "with --ensemble or --merge: write each cell's share of the plan's variants in which it burned "
                   "as an ESRI ASCII grid (--png writes it as a picture)")
        ->type_name("FILE");
    // expected(1, -1) takes one or more part files after the flag.
    app.add_option("--merge", e.mergePaths,
                   "join the parts that --ensemble --variants --part wrote into the result of one run of the "
                   "whole ensemble: torvex-run LESSON --merge PART.json... [--json] [--png FILE]")
        ->type_name("PART.json")
        ->expected(1, -1);
}

std::vector<std::string> EnsembleLines(const EnsembleSource& source, const EnsembleResult& r) {
    std::vector<std::string> lines;
    // A partial run names its slice from the first and last variants' indices, e.g. "(11-20 of
    // 40)".
    const bool whole = r.Complete();
    std::string head = "ensemble: " + std::to_string(r.variants.size()) + " variants";
    if (!whole && !r.variants.empty())
        head += " (" + std::to_string(r.variants.front().index) + "-" + std::to_string(r.variants.back().index) +
                " of " + std::to_string(r.total) + ")";
    head += ", seed " + std::to_string(r.seed) + ", lesson " + source.lesson + ", plan " + source.plan;
    lines.push_back(head);
    lines.push_back("weather: " + SpreadDescription());
    for (const auto& [figure, caption] : SpreadCaptions()) {
        const SpreadFigures s = Spread(r, figure);
        std::string line = caption + ":";
        // Pads the caption with at least one space, up to column 32, so that the figures line up
        // across the spread lines.
        line.resize(std::max<size_t>(line.size() + 1, 32), ' ');
        lines.push_back(line + "median " + FigureText(figure, s.median) + ", 10 % " + FigureText(figure, s.p10) +
                        ", 90 % " + FigureText(figure, s.p90));
    }
    int refused = 0;
    // Counts variants that had any skipped action, not the number of actions skipped.
    for (const VariantResult& v : r.variants) refused += v.skipped > 0;
    if (refused)
        lines.push_back("in " + std::to_string(refused) + " variant" + (refused == 1 ? "" : "s") +
                        " an action could not be carried out at its minute (see --json, skipped_actions)");
    return lines;
}

int EnsembleMain(const std::string& name, const HeadlessOptions& o, const std::string& programDir, std::ostream& out,
                 std::ostream& err) {
    const EnsembleArgs& e = o.ensemble;
    const bool merging = !e.mergePaths.empty();
    auto bad = [&](const std::string& why) {
        err << name << ": " << why << " (try --help)\n";
        return 2;
    };
    // Options that conflict with either mode; the entries guarded by merging apply only to
    // --merge.
    const std::pair<bool, const char*> others[] = {
        {!o.comparePath.empty(), "--compare"},    {o.baseline, "--baseline"},
        {!o.arrivalGridPath.empty(), "--arrival-grid"}, {!o.animationPath.empty(), "--animation"},
        {o.paced, "--paced"},                     {merging && e.count > 0, "--ensemble"},
        {merging && !o.actionsPath.empty(), "--actions"}, {merging && !o.reportPath.empty(), "--report"},
        {merging && !e.partPath.empty(), "--part"}, {merging && !e.variants.empty(), "--variants"}};
    // Reached when the ensemble-only options were given without either --ensemble N or --merge.
    if (!merging && e.count == 0)
        return bad("--seed, --jobs, --variants, --part and --probability-grid go with --ensemble N");
    for (const auto& [given, option] : others)
        if (given) return bad(std::string(merging ? "--merge" : "--ensemble") + " does not go with " + option);
    if (!merging && o.actionsPath.empty()) return bad("--ensemble needs the plan: --actions FILE");
    // Part of a run cannot feed the report, which needs every variant.
    if (o.reportPath.size() && !e.variants.empty()) return bad("--report needs the whole ensemble, not --variants");

    EnsembleOptions options;
    options.count = e.count;
    options.seed = e.seed;
    options.jobs = e.jobs;
    std::string error;
    // The slice is checked against e.count; options.first and options.last are set only when
    // --variants is given.
    if (!e.variants.empty() && !ParseSlice(e.variants, e.count, options.first, options.last, error)) return bad(error);
    // Before hours of runs, not after. Every output or none: each is staged and put in place once all are.
    OutputFiles outputs;
    AddRunInputs(o, outputs);
    // Every output path is checked before the lesson is read and the variants run, so a bad path
    // fails early with status 2.
    if (!outputs.Check({o.pngPath, e.gridPath, e.partPath, o.reportPath}, &error)) {
        err << name << ": " << error << "\n";
        return 2;
    }

    EnsembleInput in;
    in.programDir = programDir;
    in.minuteLimit = o.minutes;
    if (!ReadEnsembleLesson(o.lessonPath, in, &error)) {
        err << name << ": " << error << "\n";
        return 2;
    }
    EnsembleSource source;
    source.lesson = fs::path(o.lessonPath).filename().string();
    // The fingerprint covers the lesson's raw bytes, so each part can be matched to this exact
    // lesson file.
    source.lessonPrint = Fingerprint(in.lesson);
    source.minutes = o.minutes;
    EnsembleResult result;
    PlanRun plain;  // the plan on the lesson's own weather; not when merging
    if (merging) {
        PartLesson shape;
        if (!PartLessonOf(in, shape, &error)) {
            err << name << ": " << error << "\n";
            return 2;
        }
        // The shape handed to each part's parser carries this lesson's fingerprint.
        shape.fingerprint = source.lessonPrint;
        std::vector<EnsembleResult> parts(e.mergePaths.size());
        for (size_t i = 0; i < parts.size(); ++i) {
            EnsembleSource s;
            if (!ReadPart(e.mergePaths[i], shape, s, parts[i], &error)) {
                err << name << ": " << error << "\n";
                return 2;
            }
            // Every part must share the lesson fingerprint computed from this run's own lesson
            // file.
            if (s.lessonPrint != source.lessonPrint) {
                err << name << ": " << e.mergePaths[i] << ": made on another lesson (" << s.lesson << ") than "
                    << o.lessonPath << "\n";
                return 2;
            }
            // The first part's source is taken over; each later part must match its plan
            // fingerprint and minute limit.
            if (i == 0) {
                source = s;
            } else if (s.planPrint != source.planPrint || s.minutes != source.minutes) {
                err << name << ": " << e.mergePaths[i] << ": made with another plan or minute limit than "
                    << e.mergePaths[0] << "\n";
                return 2;
            }
        }
        if (!MergeEnsembles(parts, result, &error)) {
            err << name << ": " << error << "\n";
            return 2;
        }
    } else {
        std::vector<uint8_t> planBytes;
        std::string refused;
        if (!ReadInputFile(o.actionsPath, kMaxActionsBytes, planBytes, &refused)) {
            err << name << ": actions file " << o.actionsPath << " " << refused << "\n";
            return 2;
        }
        const std::string planText(planBytes.begin(), planBytes.end());
        if (!ParseActions(planText, in.plan, &error)) {
            err << name << ": " << o.actionsPath << ": " << error << "\n";
            return 2;
        }
        source.plan = fs::path(o.actionsPath).filename().string();
        // Fingerprinted from the raw bytes, so any edit to the plan file, even to whitespace,
        // makes its parts unmergeable with older ones.
        source.planPrint = Fingerprint(planBytes);
        // The plan first as the plain run plays it: one that does not fit the lesson, or with an
        // action this run ends before, is refused as the plain run refuses it, before hours of variants.
        std::ostringstream warnings;  // a skipped action is the variants' to count, not a refusal
        // A nonzero status from the plain run ends the ensemble with that status, and its warnings
        // are shown then. On success they are dropped, since the variants count skips themselves.
        if (int s = RunPlan(name, o, o.actionsPath, programDir, warnings, false, {}, plain, &planText)) {
            err << warnings.str();
            return s;
        }
        // A stop other than "minutes" means the plain run ended before the limit; any action it
        // never reached refuses the whole ensemble.
        if (plain.result.stop != "minutes") {
            const std::vector<std::string> unreached = UnreachedActions(plain);
            for (const std::string& why : unreached) err << name << ": " << o.actionsPath << ": " << why << "\n";
            if (!unreached.empty()) {
                // "nothing written" is said only when some output was asked for; none has been
                // committed at this point.
                if (!o.pngPath.empty() || !e.gridPath.empty() || !e.partPath.empty() || !o.reportPath.empty())
                    err << name << ": nothing written\n";
                return 2;
            }
        }
        if (!RunEnsemble(in, options, result, &error)) {
            err << name << ": " << error << "\n";
            return 2;
        }
    }

    // The same object goes to stdout and to the part file, so a part always matches what --json
    // printed.
    const nlohmann::ordered_json part = EnsembleJson(source, result);
    if (o.json) {
        out << part.dump(1) << "\n";
    } else {
        for (const std::string& line : EnsembleLines(source, result)) out << line << "\n";
    }

    // Write failures after the runs give status 1; set-up errors give 2.
    auto failed = [&](const std::string& why) {
        err << name << ": " << why << "\n";
        return 1;
    };
    // Staged only; nothing is put in place until Commit at the end.
    if (!e.partPath.empty() && !outputs.Write(e.partPath, part.dump(1) + "\n", &error)) return failed(error);
    if (!o.pngPath.empty() || !e.gridPath.empty() || !o.reportPath.empty()) {
        MapPicture map;
        // The map picture is built whenever the PNG, the grid or the report is asked for.
        if (!LessonMapPicture(in, map, &error)) {
            err << name << ": " << error << "\n";
            return 2;
        }
        if (!o.pngPath.empty() &&
            !outputs.WriteWith(
                o.pngPath,
                [&](const std::string& s) { return WritePng(ProbabilityPicture(map, result, result.planBurned), s, &error); },
                &error))
            return failed(error);
        if (!e.gridPath.empty()) {
            // The cell size in the map's unit, as the arrival grid gives it.
            auto session = std::make_unique<Session>(programDir);
            float cellSize = 1;
            if (LoadHeadlessLessonBytes(session->sim, session->ui, in.lesson, o.lessonPath, &error))
                cellSize = session->sim.fire.CellSize;
            if (!outputs.Write(e.gridPath, ProbabilityGrid(result, result.planBurned, cellSize), &error))
                return failed(error);
        }
        if (!o.reportPath.empty()) {
            // The review of the plan as recorded, with the ensemble's section.
            PlanRun& run = plain;
            RunStory story = TellRun(run.session->sim, run.record, run.planName, true);
            Baseline unfought;
            // When the plan ran to the minute limit, the unfought fire runs to the same shown
            // limit; otherwise it runs to the plan's own rounded sim time.
            const bool cut = run.result.stop == "minutes";
            if (!RunUnfought(run.session->sim, cut ? o.minutes : Round32(run.result.simTime), unfought, &error,
                             cut ? MinuteLimit::Shown : MinuteLimit::SimTime)) {
                err << name << ": " << error << "\n";
                return 2;
            }
            // The story holds its own copies of the result and the map.
            auto ensemble = std::make_shared<EnsembleStory>();
            ensemble->result = result;
            ensemble->map = map;
            story.ensemble = ensemble;
            if (!outputs.WriteWith(
                    o.reportPath, [&](const std::string& s) { return WriteReport(story, &unfought, nullptr, s, &error); },
                    &error))
                return failed(error);
        }
    }
    // Commit puts every staged output in place; each earlier failure returns before this, leaving
    // no output in place.
    if (!outputs.Commit(&error)) return failed(error);
    return 0;
}

}  // namespace torvex
