// torvex-run: the run of a lesson, what it prints and what it writes; --join handed to torvex-seat.
#include "tools/run/runner.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <utility>
#include <nlohmann/json.hpp>

#include "app/actions.h"
#include "app/recorder.h"
#include "app/sim.h"
#include "base/formats.h"
#include "display/png.h"
#include "review/animation.h"
#include "review/report_html.h"
#include "review/story.h"
#include "review/what_if.h"
#include "tools/cli.h"
#include "tools/run/class_mode.h"
#include "tools/run/compare.h"
#include "tools/run/map_place.h"
#include "tools/run/outputs.h"
#include "tools/run/why.h"

namespace torvex {

namespace {

// torvex-run --join ...: what only torvex-run takes is refused here, in its terms; the rest is the seat's.
int HandOffJoin(const std::string& name, const HeadlessOptions& o, const std::vector<std::string>& args,
                const SeatHandOff& seat, std::ostream& out, std::ostream& err) {
    auto bad = [&](const std::string& why) {
        err << name << ": " << why << " (try --help)\n";
        return 2;
    };
    if (!o.lessonPath.empty()) return bad("--join takes the lesson from the console: give no LESSON");
    const std::pair<bool, const char*> others[] = {
        {!o.comparePath.empty(), "--compare"}, {o.baseline, "--baseline"}, {!o.reportPath.empty(), "--report"},
        {!o.animationPath.empty(), "--animation"}, {!o.classPaths.empty(), "--class"}, {o.json, "--json"},
        {!o.arrivalGridPath.empty(), "--arrival-grid"}, {o.minutes > 0, "--minutes"}, {o.paced, "--paced"},
        {o.why, "--why"}, {o.ensemble.Any(), "--ensemble and --merge"}};
    for (const auto& [given, option] : others)
        if (given) return bad(std::string("--join does not go with ") + option);
    if (!seat) return bad("--join is played by torvex-seat, which this caller cannot start");
    out.flush();
    return seat(args);
}

}  // namespace

int HeadlessMain(std::string_view program, const std::vector<std::string>& args, const std::string& programDir,
                 std::ostream& out, std::ostream& err, bool progress, const SeatHandOff& seat) {
    const std::string name(program);
    HeadlessOptions o;
    std::string error;
    if (!ParseHeadlessArgs(args, o, &error)) {
        err << name << ": " << error << " (try --help)\n";
        return 2;
    }
    if (o.help) {
        out << HeadlessUsage(name);
        return 0;
    }
    if (o.version) {
        out << cli::Version(name) << "\n";
        return 0;
    }

    if (!o.join.empty()) return HandOffJoin(name, o, args, seat, out, err);
    if (!o.classPaths.empty()) return ClassMain(name, o, programDir, out, err);
    if (o.ensemble.Any()) return EnsembleMain(name, o, programDir, out, err);

    // Before anything runs: an output that could not be written is known now, not after the run.
    OutputFiles outputs;
    AddRunInputs(o, outputs);
    // A lesson placed on the ground gets its arrival grid placed there too, its coordinate system
    // beside it as GIS reads it.
    std::optional<MapPlace> place;
    std::string prjPath;
    if (!o.arrivalGridPath.empty()) place = LessonMapPlace(o.lessonPath);
    if (place && !place->wkt.empty())
        prjPath = std::filesystem::path(o.arrivalGridPath).replace_extension(".prj").string();
    if (!outputs.Check({o.pngPath, o.arrivalGridPath, o.reportPath, o.animationPath, prjPath}, &error)) {
        err << name << ": " << error << "\n";
        return 2;
    }

    const bool comparing = !o.comparePath.empty();
    MinuteHook print;
    if (!o.json && !comparing) print = [&](const MinuteLine& l) { out << TextLine(l) << "\n" << std::flush; };
    PlanRun a;
    if (int status = RunPlan(name, o, o.actionsPath, programDir, err, progress, print, a)) return status;
    Sim& sim = a.session->sim;
    const HeadlessResult& result = a.result;
    PlanRun b;
    if (comparing) {
        if (int status = RunPlan(name, o, o.comparePath, programDir, err, progress, {}, b)) return status;
    }

    const bool withPictures = !o.reportPath.empty();
    RunStory storyA = TellRun(sim, a.record, a.planName, withPictures);
    if ((o.why || !o.reportPath.empty()) && !AnalyseActions(sim, a.record, 0, storyA, &error)) {
        err << name << ": " << error << "\n";
        return 2;
    }
    RunStory storyB;
    if (comparing) storyB = TellRun(b.session->sim, b.record, b.planName, withPictures);

    // The unfought fire only when asked for: it holds a map picture of its own, a megabyte that a
    // plain run need not touch.
    std::unique_ptr<Baseline> unfought;
    if (o.baseline || !o.reportPath.empty()) {
        unfought = std::make_unique<Baseline>();
        // A run --minutes cut short ends on the minute asked for; so does the unfought fire.
        const bool cut = result.stop == "minutes";
        if (!RunUnfought(sim, cut ? o.minutes : Round32(result.simTime), *unfought, &error,
                         cut ? MinuteLimit::Shown : MinuteLimit::SimTime)) {
            err << name << ": " << error << "\n";
            return 2;
        }
    }
    // The difference of the two figures shown, as the page and the debrief give it.
    const double saved = unfought ? HectaresSaved(storyA.headline, *unfought) : 0;

    // An action the run never reached means the run is not the one the plan describes; unless
    // --minutes cut the run short on purpose, nothing is written for it.
    int status = 0;
    std::vector<std::string> refused;
    for (PlanRun* run : {&a, &b}) {
        if (!run->session) continue;
        const std::string& path = run == &a ? o.actionsPath : o.comparePath;
        const bool cut = run->result.stop == "minutes";
        for (const std::string& why : UnreachedActions(*run)) {
            err << name << ": " << path << ": " << why << (cut ? " (--minutes cut the run short)" : "") << "\n";
            if (!cut) {
                status = 2;
                refused.push_back(path + ": " + why);
            }
        }
    }
    if (o.json) {
        nlohmann::ordered_json j = RunJson(result);
        // The cost as the panel showed it: the float sum rounded once, which summing the
        // resources' rounded figures again need not give.
        j["final"]["cost"] = storyA.headline.cost;
        j["final"]["resources"] = ResourcesJson(sim);
        if (o.baseline) {
            j["final"]["baseline"] = {{"hectares", unfought->shownHectares},
                                      {"burned_cells", unfought->burnedCells},
                                      {"engine_hectares", JsonNumber(unfought->hectares)}};
            j["final"]["hectares_saved"] = saved;
        }
        if (comparing) j["compare"] = CompareJson(a, storyA.headline.cost, b, storyB.headline.cost);
        if (o.why) j["why"] = WhyJson(storyA);
        // Status 2: the object is of another run than the plan's, and says so.
        if (!refused.empty()) j["refused"] = refused;
        out << j.dump(2) << "\n";
    } else {
        if (comparing) {
            for (const std::string& line : CompareLines(a, storyA.headline.cost, b, storyB.headline.cost))
                out << line << "\n";
        } else {
            out << SummaryLine(result) << "\n";
        }
        if (o.baseline)
            out << "baseline: unfought fire " << HectaresText(unfought->shownHectares) << " hectares, "
                << unfought->burnedCells << " cells burned (engine hectares " << ShortestText(unfought->hectares)
                << "); hectares saved " << NumberText(saved) << "\n";
        if (o.why)
            for (const std::string& line : WhyLines(storyA)) out << line << "\n";
    }

    const bool writes = !o.pngPath.empty() || !o.arrivalGridPath.empty() || !o.reportPath.empty() ||
                        !o.animationPath.empty();
    if (status) {
        if (writes) err << name << ": nothing written\n";
        return status;
    }

    // Every output or none: each is staged beside its place and renamed once all are written.
    auto failed = [&](const std::string& path) {
        err << name << ": " << (error.empty() ? "cannot write " + path : error) << "\n";
        return 1;
    };
    error.clear();
    if (!o.pngPath.empty() &&
        !outputs.WriteWith(o.pngPath, [&](const std::string& s) { return WritePng(sim.picture, s, &error); }, &error))
        return failed(o.pngPath);
    if (!o.arrivalGridPath.empty()) {
        std::ostringstream grid;
        WriteArrivalGrid(sim.fire, grid, place ? place->grid : GridPlace{});
        if (!outputs.Write(o.arrivalGridPath, grid.str(), &error)) return failed(o.arrivalGridPath);
        if (!prjPath.empty() && !outputs.Write(prjPath, place->wkt + "\n", &error)) return failed(prjPath);
    }
    if (!o.reportPath.empty() &&
        !outputs.WriteWith(
            o.reportPath,
            [&](const std::string& s) {
                return WriteReport(storyA, unfought.get(), comparing ? &storyB : nullptr, s, &error);
            },
            &error))
        return failed(o.reportPath);
    if (!o.animationPath.empty() &&
        !outputs.WriteWith(
            o.animationPath, [&](const std::string& s) { return WriteAnimation(sim, s, o.frameMinutes, &error); },
            &error))
        return failed(o.animationPath);
    if (!outputs.Commit(&error)) return failed("");
    return 0;
}

}  // namespace torvex
