// torvex-run: the options, the outputs (minute lines, JSON, PNG, arrival grid, report,
// animation), the comparison of two plans, and the window program's headless run.
#include "tools/run/runner.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/actions.h"
#include "app/recorder.h"
#include "app/sim.h"
#include "review/story.h"
#include "review/what_if.h"
#include "display/png.h"
#include "driver/clock.h"
#include "tools/cli.h"
#include "review/animation.h"
#include "review/class_report.h"
#include "review/report_html.h"
#include "review/why_html.h"
#include "tools/run/outputs.h"
#include "ui/clock.h"

namespace torvex {

namespace fs = std::filesystem;

namespace {

std::string Shortest(float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// A float as a JSON number with the digits the float holds, not its binary expansion.
double JsonNumber(float v) { return std::stod(Shortest(v)); }


nlohmann::ordered_json Json(const HeadlessResult& r) {
    nlohmann::ordered_json minutes = nlohmann::ordered_json::array();
    for (const MinuteLine& l : r.minutes)
        minutes.push_back({{"minute", l.minute},
                           {"day", l.day},
                           {"time", l.time},
                           {"elapsed", l.elapsed},
                           {"hectares", l.hectares},
                           {"cost", l.cost},
                           {"wind_kph", l.windKph},
                           {"wind_direction", l.windDirection}});
    nlohmann::ordered_json j;
    j["minutes"] = std::move(minutes);
    j["final"] = {{"sim_time", JsonNumber(r.simTime)},
                  {"burned_cells", r.burnedCells},
                  {"burning_cells", r.burningCells},
                  {"hectares", JsonNumber(r.hectares)},
                  {"stop", r.stop}};
    return j;
}

}  // namespace

void WriteArrivalGrid(const FireEngine& fire, std::ostream& out) {
    out << "ncols " << fire.GridWidth << "\n"
        << "nrows " << fire.GridHeight << "\n"
        << "xllcorner 0\n"
        << "yllcorner 0\n"
        << "cellsize " << Shortest(fire.CellSize) << "\n"
        << "NODATA_value -9999\n";
    std::string row;
    for (int y = 0; y < fire.GridHeight; ++y) {
        row.clear();
        for (int x = 0; x < fire.GridWidth; ++x) {
            if (x) row += ' ';
            // Ignited cells hold minus their ignition time; claimed-only and untouched ones never burned.
            const float a = fire.Cell(x, y).ArrivalTime;
            row += a < 0 ? Shortest(-a) : "-9999";
        }
        out << row << "\n";
    }
}

bool WriteArrivalGrid(const FireEngine& fire, const std::string& path, std::string* error) {
    std::ofstream f(path, std::ios::trunc);
    if (f) WriteArrivalGrid(fire, f);
    if (f) f.close();
    if (!f) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

namespace {

// Whole minutes from 1 up, as --minutes and --frame-minutes take them.
CLI::Validator WholeMinutes(int32_t& into) {
    return cli::Check([&into](const std::string& v) -> std::string {
        int32_t n = 0;
        auto r = std::from_chars(v.data(), v.data() + v.size(), n);
        if (r.ec != std::errc() || r.ptr != v.data() + v.size() || n < 1)
            return "needs a whole number of minutes from 1 up, not '" + v + "'";
        into = n;
        return {};
    });
}

// The runner's command line, read into o.
void DescribeOptions(CLI::App& app, HeadlessOptions& o) {
    app.description("Runs a lesson without a window and prints the panel minute by minute.");
    app.footer("Exit status: 0 after a run, 1 when an output cannot be written after it, 2 for bad arguments (an\n"
               "output in a missing or read-only folder among them), an unreadable lesson, or a plan or record that\n"
               "does not fit it (one with an action the run never reached, unless --minutes cut the run short).\n"
               "Outputs are written only when the run succeeded and all of them could be.");
    app.add_option("LESSON.fgl", o.lessonPath, "the lesson to run");
    app.add_option("--minutes", "stop after N simulated minutes")->type_name("N")->check(WholeMinutes(o.minutes));
    app.add_flag("--paced", o.paced, "keep the lesson's time ratio after arrival, as the window does");
    app.add_option("--png", o.pngPath, "write the final map picture as a PNG")->type_name("FILE");
    app.add_option("--arrival-grid", o.arrivalGridPath,
                   "write each cell's ignition time (minutes) as an ESRI ASCII grid")
        ->type_name("FILE");
    app.add_option("--actions", o.actionsPath,
                   "carry out the trainee actions of a JSON file at their minutes (or at the exact points a "
                   "recorded file gives)")
        ->type_name("FILE");
    app.add_flag("--baseline", o.baseline,
                 "also run the lesson without any action to the same minute and report the unfought fire and "
                 "the hectares saved");
    app.add_flag("--why", o.why,
                 "weigh each action of the plan: the run retold without it, to the same stop, gives the hectares "
                 "and the cost it saved (one line each, or \"why\" in --json); --report always has it");
    app.add_option("--report", o.reportPath, "write the after-action review (with --class, the class report) as one self-contained HTML page")
        ->type_name("FILE");
    app.add_option("--animation", o.animationPath, "write the run as an animated GIF or WebP, a frame per minute")
        ->type_name("FILE")
        ->check(cli::Check([](const std::string& v) -> std::string {
            const std::string ext = fs::path(v).extension().string();
            if (ext == ".gif" || ext == ".webp") return {};
            return "writes a .gif or .webp file, not '" + v + "'";
        }));
    app.add_option("--frame-minutes", "one animation frame every N simulated minutes")
        ->type_name("N")
        ->check(WholeMinutes(o.frameMinutes));
    app.add_option("--compare", o.comparePath, "run a second plan too and print the differences minute by minute")
        ->type_name("FILE");
    app.add_flag("--json", o.json, "print one JSON object instead of text lines (with the resources)");
    app.add_option("--join", o.join,
                   "join the exercise a console runs at HOST:PORT as a trainee without a window (no LESSON: the "
                   "console sends it); with --code and --name, and --actions for the trainee's plan. torvex-run "
                   "becomes torvex-seat for it: torvex-seat --help lists what it takes")
        ->type_name("HOST:PORT");
    app.add_option("--code", o.code, "the exercise's join code (with --join)")->type_name("CODE");
    app.add_option("--name", o.name, "the trainee's name (with --join)")->type_name("NAME");
    app.add_option("--wait", "with --join: give up on a console silent or gone for N seconds (exit status 1; "
                             "a run under way is stopped, and an unconfirmed record is written to a file named on "
                             "stderr)")
        ->type_name("SECONDS")
        ->check(cli::Check([&o](const std::string& v) -> std::string {
            int32_t n = 0;
            auto r = std::from_chars(v.data(), v.data() + v.size(), n);
            if (r.ec != std::errc() || r.ptr != v.data() + v.size() || n < 1)
                return "needs a whole number of seconds from 1 up, not '" + v + "'";
            o.waitSeconds = n;
            return {};
        }));
    app.add_option("--class", o.classPaths,
                   "retell the seats' records (the files their recorders wrote) on the lesson, rank them and "
                   "print one line per seat; --report then writes the class report. Give the records after "
                   "LESSON: torvex-run LESSON --class A.json B.json ... [--report CLASS.html]")
        ->type_name("RECORD.json")
        ->expected(1, -1);
    DescribeEnsembleOptions(app, o.ensemble);
}

}  // namespace

std::string HeadlessUsage(std::string_view program) {
    HeadlessOptions o;
    CLI::App app("", std::string(program));
    DescribeOptions(app, o);
    return app.help();
}

bool ParseHeadlessArgs(const std::vector<std::string>& args, HeadlessOptions& o, std::string* error) {
    CLI::App app("", "torvex-run");
    DescribeOptions(app, o);
    std::ostringstream out, err;
    const int status = cli::Parse(app, args, out, err);
    if (status == 0) {
        o.help = true;
        return true;
    }
    std::string why = err.str();
    if (status < 0 && o.lessonPath.empty() && o.join.empty()) why = "no lesson given";
    if (why.empty()) return true;
    // One line without the program's name and the hint, which the caller adds.
    if (why.rfind("torvex-run: ", 0) == 0) why = why.substr(12);
    if (const size_t hint = why.find(" (try torvex-run --help)"); hint != std::string::npos) why.resize(hint);
    if (error) *error = why;
    return false;
}


namespace {

std::string Signed(double v, int decimals) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%+.*f", decimals, v);
    return buf;
}

// One minute of the comparison: each plan's minute line, the one it prints when run alone, or null
// where that plan showed no such minute (it skipped it, or had stopped).
struct ComparedMinute {
    int32_t minute = 0;
    const MinuteLine* a = nullptr;
    const MinuteLine* b = nullptr;
};

std::vector<ComparedMinute> CompareMinutes(const HeadlessResult& a, const HeadlessResult& b) {
    std::vector<ComparedMinute> out;
    auto ia = a.minutes.begin(), ib = b.minutes.begin();
    while (ia != a.minutes.end() || ib != b.minutes.end()) {
        ComparedMinute c;
        c.minute = ib == b.minutes.end() || (ia != a.minutes.end() && ia->minute < ib->minute) ? ia->minute : ib->minute;
        if (ia != a.minutes.end() && ia->minute == c.minute) c.a = &*ia++;
        if (ib != b.minutes.end() && ib->minute == c.minute) c.b = &*ib++;
        out.push_back(c);
    }
    return out;
}

// The hectares to the tenth and the dollars, B less A.
double HectaresDifference(const ComparedMinute& c) {
    return std::round((JsonNumber(c.b->area) - JsonNumber(c.a->area)) * 10) / 10;
}
int32_t CostDifference(const ComparedMinute& c) { return c.b->dollars - c.a->dollars; }

nlohmann::ordered_json CompareJson(const std::vector<ComparedMinute>& minutes) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    auto hectares = [](const MinuteLine* l) { return l ? nlohmann::ordered_json(JsonNumber(l->area)) : nullptr; };
    auto cost = [](const MinuteLine* l) { return l ? nlohmann::ordered_json(l->dollars) : nullptr; };
    for (const ComparedMinute& c : minutes) {
        const bool both = c.a && c.b;
        out.push_back({{"minute", c.minute},
                       {"hectares_a", hectares(c.a)},
                       {"hectares_b", hectares(c.b)},
                       {"hectares_difference", both ? nlohmann::ordered_json(HectaresDifference(c)) : nullptr},
                       {"cost_a", cost(c.a)},
                       {"cost_b", cost(c.b)},
                       {"cost_difference", both ? nlohmann::ordered_json(CostDifference(c)) : nullptr}});
    }
    return out;
}

// The panel's own texts of each plan, "-" where a plan showed no such minute.
std::string CompareLine(const ComparedMinute& c) {
    auto text = [](const MinuteLine* l, std::string MinuteLine::*field) { return l ? l->*field : std::string("-"); };
    const bool both = c.a && c.b;
    return "minute " + std::to_string(c.minute) + "  hectares A " + text(c.a, &MinuteLine::hectares) + "  B " +
           text(c.b, &MinuteLine::hectares) + "  B-A " + (both ? Signed(HectaresDifference(c), 1) : "-") +
           "  cost A " + text(c.a, &MinuteLine::cost) + "  B " + text(c.b, &MinuteLine::cost) + "  B-A " +
           (both ? Signed(CostDifference(c), 0) : "-");
}

// One line for each action the run ended before: its exact point lies past the end, or the
// panel's minute never reached its minute.
std::vector<std::string> UnreachedActions(const Sim& sim, const ActionScript& script) {
    std::vector<std::string> out;
    const int32_t end = Round32(sim.run.SimTime);
    for (const ScriptedAction& a : script.actions) {
        if (a.done) continue;
        if (a.point.Set()) {
            ActionScript one;
            one.actions.push_back(a);
            std::string why;
            if (!AllPointsReached(sim, one, &why)) out.push_back(why);
        } else {
            out.push_back("action " + DescribeAction(a) + " was never done: the run ended at minute " +
                          std::to_string(end));
        }
    }
    return out;
}

// What each action saved: the run without it less this run, as the timeline names the action.
nlohmann::ordered_json WhyJson(const RunStory& story) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    auto cells = [](const std::vector<std::array<int16_t, 2>>& list) {
        nlohmann::ordered_json j = nlohmann::ordered_json::array();
        for (const auto& c : list) j.push_back({c[0], c[1]});
        return j;
    };
    for (const ActionEffect& e : story.effects) {
        const RecordEntry& r = story.timeline[e.entry];
        nlohmann::ordered_json j;
        j["minute"] = r.minute;
        j["action"] = r.text;
        j["hectares_saved"] = e.hectaresSaved;
        j["cost_saved"] = e.costSaved;
        j["refused_without_it"] = e.refused;
        if (!e.line.empty()) {
            j["crossed_cells"] = cells(e.crossed);
            j["round_cells"] = cells(e.round);
        }
        out.push_back(std::move(j));
    }
    return out;
}

std::vector<std::string> WhyLines(const RunStory& story) {
    std::vector<std::string> lines;
    for (const ActionEffect& e : story.effects) {
        const RecordEntry& r = story.timeline[e.entry];
        std::string line = "why: " + ClockText(story.startTime, r.minute) + " " + r.text + ": hectares saved " +
                           SavedHectaresText(e.hectaresSaved) + ", cost saved " + SavedCostText(e.costSaved);
        for (const std::string& more : {RefusedText(e), ThroughText(e)})
            if (!more.empty()) line += "; " + more;
        lines.push_back(std::move(line));
    }
    return lines;
}

nlohmann::ordered_json ClassJson(const ClassResults& r) {
    nlohmann::ordered_json seats = nlohmann::ordered_json::array();
    for (const SeatResult& s : r.seats) {
        nlohmann::ordered_json j;
        j["rank"] = s.rank;
        j["name"] = s.name;
        j["record"] = s.source;
        if (!s.fault.empty()) {
            j["fault"] = s.fault;
        } else {
            j["hectares"] = s.hectaresTenths / 10.0;
            j["cost"] = s.cost;
            j["unfought_hectares"] = r.unfoughtFires[static_cast<size_t>(s.unfought)].tenths / 10.0;
            j["hectares_saved"] = s.savedTenths / 10.0;
            j["overrun"] = s.overrun;
            j["stop"] = s.stop;
            j["stop_minute"] = s.stopMinute;
            nlohmann::ordered_json injects = nlohmann::ordered_json::array();
            for (const AppliedInject& a : s.injects)
                injects.push_back({{"minute", a.minute}, {"inject", InjectJson(a.inject)}, {"effect", a.effect}});
            j["injects"] = std::move(injects);
        }
        seats.push_back(std::move(j));
    }
    nlohmann::ordered_json j;
    j["lesson"] = r.lesson;
    if (r.unfought) j["unfought"] = {{"minute", r.unfoughtMinute}, {"hectares", r.unfoughtTenths / 10.0}};
    j["seats"] = std::move(seats);
    return j;
}

// torvex-run LESSON --class A.json B.json ...: the records retold side by side and ranked.
int ClassMain(const std::string& name, const HeadlessOptions& o, const std::string& programDir, std::ostream& out,
              std::ostream& err) {
    const std::pair<bool, const char*> others[] = {
        {!o.actionsPath.empty(), "--actions"}, {!o.comparePath.empty(), "--compare"}, {o.baseline, "--baseline"},
        {o.why, "--why"},
        {!o.pngPath.empty(), "--png"},         {!o.arrivalGridPath.empty(), "--arrival-grid"},
        {!o.animationPath.empty(), "--animation"}, {o.paced, "--paced"}};
    for (const auto& [given, option] : others)
        if (given) {
            err << name << ": --class does not go with " << option << " (try --help)\n";
            return 2;
        }
    std::string error;
    // Before anything runs: a page that could not be written is known now, not after the class.
    if (!o.reportPath.empty() && !CheckOutputPath(o.reportPath, &error)) {
        err << name << ": " << error << "\n";
        return 2;
    }
    std::vector<SeatRecord> records(o.classPaths.size());
    for (size_t i = 0; i < records.size(); ++i)
        if (!ReadSeatRecord(o.classPaths[i], records[i], &error)) {
            err << name << ": " << error << "\n";
            return 2;
        }
    ClassOptions options;
    options.programDir = programDir;
    options.minuteLimit = o.minutes;
    ClassResults results;
    if (!BuildClassResults(o.lessonPath, records, options, results, &error)) {
        err << name << ": " << error << "\n";
        return 2;
    }
    if (o.json) {
        out << ClassJson(results).dump(2) << "\n";
    } else {
        for (const std::string& line : ClassRankingLines(results)) out << line << "\n";
    }
    int status = 0;
    for (const SeatResult& s : results.seats)
        if (!s.fault.empty()) {
            err << name << ": " << s.source << ": " << s.fault << "\n";
            status = 2;
        }
    if (!o.reportPath.empty() && !WriteClassReport(results, o.reportPath, &error)) {
        err << name << ": " << error << "\n";
        status = status ? status : 1;
    }
    return status;
}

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

    if (!o.join.empty()) return HandOffJoin(name, o, args, seat, out, err);
    if (!o.classPaths.empty()) return ClassMain(name, o, programDir, out, err);
    if (o.ensemble.Any()) return EnsembleMain(name, o, programDir, out, err);

    // Before anything runs: an output that could not be written is known now, not after the run.
    for (const std::string* path : {&o.pngPath, &o.arrivalGridPath, &o.reportPath, &o.animationPath})
        if (!path->empty() && !CheckOutputPath(*path, &error)) {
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

    Baseline unfought;
    const bool scored = o.baseline || !o.reportPath.empty();
    if (scored && !RunUnfought(sim, Round32(result.simTime), unfought, &error)) {
        err << name << ": " << error << "\n";
        return 2;
    }
    // The difference of the two figures shown, as the page and the debrief give it.
    const double saved = HectaresSaved(storyA.headline, unfought);

    if (o.json) {
        nlohmann::ordered_json j = Json(result);
        // The cost as the panel showed it: the float sum rounded once, which summing the
        // resources' rounded figures again need not give.
        j["final"]["cost"] = storyA.headline.cost;
        j["final"]["resources"] = ResourcesJson(sim);
        if (o.baseline) {
            j["final"]["baseline"] = {{"hectares", JsonNumber(unfought.hectares)}, {"burned_cells", unfought.burnedCells}};
            j["final"]["hectares_saved"] = saved;
        }
        if (comparing) {
            j["compare"] = {{"plan", b.planName},
                            {"minutes", CompareJson(CompareMinutes(result, b.result))},
                            {"final",
                             {{"sim_time", JsonNumber(b.result.simTime)},
                              {"burned_cells", b.result.burnedCells},
                              {"hectares", JsonNumber(b.result.hectares)},
                              {"stop", b.result.stop},
                              {"cost", storyB.headline.cost},
                              {"hectares_difference", JsonNumber(b.result.hectares - result.hectares)},
                              {"cost_difference", storyB.headline.cost - storyA.headline.cost}}}};
        }
        if (o.why) j["why"] = WhyJson(storyA);
        out << j.dump(2) << "\n";
    } else {
        if (comparing) {
            out << "compare: A " << a.planName << ", B " << b.planName << "\n";
            for (const ComparedMinute& c : CompareMinutes(result, b.result)) out << CompareLine(c) << "\n";
            out << "A " << SummaryLine(result) << "  cost " << CostText(storyA.headline.cost) << "\n";
            out << "B " << SummaryLine(b.result) << "  cost " << CostText(storyB.headline.cost) << "\n";
            out << "difference B-A: hectares " << Signed(b.result.hectares - result.hectares, 2) << ", cost "
                << Signed(storyB.headline.cost - storyA.headline.cost, 0) << "\n";
        } else {
            out << SummaryLine(result) << "\n";
        }
        if (o.baseline)
            out << "baseline: unfought fire " << Shortest(unfought.hectares) << " hectares, " << unfought.burnedCells
                << " cells burned; hectares saved " << NumberText(saved) << "\n";
        if (o.why)
            for (const std::string& line : WhyLines(storyA)) out << line << "\n";
    }

    // An action the run never reached means the run is not the one the plan describes; unless
    // --minutes cut the run short on purpose, nothing is written for it.
    int status = 0;
    for (PlanRun* run : {&a, &b}) {
        if (!run->session) continue;
        const std::string& path = run == &a ? o.actionsPath : o.comparePath;
        const bool cut = run->result.stop == "minutes";
        for (const std::string& why : UnreachedActions(run->session->sim, run->actions)) {
            err << name << ": " << path << ": " << why << (cut ? " (--minutes cut the run short)" : "") << "\n";
            if (!cut) status = 2;
        }
    }
    const bool writes = !o.pngPath.empty() || !o.arrivalGridPath.empty() || !o.reportPath.empty() ||
                        !o.animationPath.empty();
    if (status) {
        if (writes) err << name << ": nothing written\n";
        return status;
    }

    StagedOutputs outputs;
    std::string staged;
    auto stage = [&](const std::string& path) { return staged = outputs.Stage(path); };
    // The writer names the file it wrote to; the user knows only the real name.
    auto failed = [&](const std::string& path) {
        for (size_t at; !staged.empty() && (at = error.find(staged)) != std::string::npos;)
            error.replace(at, staged.size(), path);
        err << name << ": " << (error.empty() ? "cannot write " + path : error) << "\n";
        return 1;
    };
    error.clear();
    if (!o.pngPath.empty() && !WritePng(sim.picture, stage(o.pngPath), &error)) return failed(o.pngPath);
    if (!o.arrivalGridPath.empty() && !WriteArrivalGrid(sim.fire, stage(o.arrivalGridPath), &error))
        return failed(o.arrivalGridPath);
    if (!o.reportPath.empty() &&
        !WriteReport(storyA, &unfought, comparing ? &storyB : nullptr, stage(o.reportPath), &error))
        return failed(o.reportPath);
    if (!o.animationPath.empty() && !WriteAnimation(sim, stage(o.animationPath), o.frameMinutes, &error))
        return failed(o.animationPath);
    if (!outputs.Commit(&error)) {
        err << name << ": " << error << "\n";
        return 1;
    }
    return 0;
}


}  // namespace torvex
