// torvex-run's command line through CLI11.
#include "tools/run/options.h"

#include <charconv>
#include <filesystem>
#include <sstream>

#include "tools/cli.h"

namespace torvex {

namespace fs = std::filesystem;

namespace {

// The runner's command line, read into o.
void DescribeOptions(CLI::App& app, HeadlessOptions& o) {
    app.description("Runs a lesson without a window and prints the panel minute by minute.");
    app.footer("Exit status: 0 after a run, 1 when an output cannot be written after it, 2 for bad arguments (an\n"
               "output in a missing or read-only folder among them), an unreadable lesson, or a plan or record that\n"
               "does not fit it (one with an action the run never reached, unless --minutes cut the run short).\n"
               "Outputs are written only when the run succeeded and all of them could be.");
    app.add_option("LESSON.fgl", o.lessonPath, "the lesson to run");
    app.add_option("--minutes", "stop after N simulated minutes: the last line shows minute N")
        ->type_name("N")
        ->check(cli::WholeFromOne(o.minutes, "minutes"));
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
                 "and the cost it saved, and the run with it alone what it saves alone (one line each, or \"why\" "
                 "in --json); --report always has it");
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
        ->check(cli::WholeFromOne(o.frameMinutes, "minutes"));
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
        ->check(cli::WholeFromOne(o.waitSeconds, "seconds"));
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
    cli::AddVersionFlag(app);
    return app.help();
}

bool ParseHeadlessArgs(const std::vector<std::string>& args, HeadlessOptions& o, std::string* error) {
    CLI::App app("", "torvex-run");
    DescribeOptions(app, o);
    std::ostringstream out, err;
    const int status = cli::Parse(app, args, out, err);
    if (status == 0) {
        (app.get_version_ptr()->count() > 0 ? o.version : o.help) = true;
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

}  // namespace torvex
