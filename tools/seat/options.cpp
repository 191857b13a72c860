// torvex-seat's command line through CLI11.
#include <charconv>
#include <sstream>

#include "tools/cli.h"
#include "tools/seat/seat_main.h"

namespace torvex {

namespace {

void DescribeOptions(CLI::App& app, SeatOptions& o) {
    app.description(
        "A trainee without a window in an exercise, for demonstrations and load tests: joins the console,\n"
        "takes the lesson it sends, waits for its start, plays the run paced by the exercise, takes its pauses,\n"
        "resumes and injects, reports every simulated minute and sends the record when the run stops.");
    app.footer("Exit status: 0 once the console confirmed the record; 1 when the console stayed away past --wait\n"
               "(an unconfirmed record is then written to torvex-record-NAME-PID.json, named on stderr) or the\n"
               "final map cannot be written; 2 for bad arguments (an output that cannot be written among them, found\n"
               "before joining), a refused join or a lesson that cannot be read.");
    app.add_option("--join", o.join, "the console's address (no LESSON: the console sends it)")->type_name("HOST:PORT");
    app.add_option("--code", o.code, "the exercise's join code (the case does not matter)")->type_name("CODE");
    app.add_option("--name", o.name, "the trainee's name")->type_name("NAME");
    app.add_option("--actions", o.actionsPath, "carry out the trainee actions of a JSON file at their minutes")
        ->type_name("PLAN.json");
    app.add_option("--png", o.pngPath, "write the final map picture as a PNG")->type_name("FILE");
    app.add_option("--wait", "give up on a console silent or gone for SECONDS seconds (exit status 1; a run under way is "
                             "stopped, and an unconfirmed record is written to a file named on stderr)")
        ->type_name("SECONDS")
        ->check(cli::WholeFromOne(o.waitSeconds, "seconds"));
}

}  // namespace

std::string SeatUsage(std::string_view program) {
    SeatOptions o;
    CLI::App app("", std::string(program));
    DescribeOptions(app, o);
    cli::AddVersionFlag(app);
    return app.help();
}

bool ParseSeatArgs(std::string_view program, const std::vector<std::string>& args, SeatOptions& o,
                   std::string* error) {
    const std::string name(program);
    CLI::App app("", name);
    DescribeOptions(app, o);
    std::ostringstream out, err;
    const int status = cli::Parse(app, args, out, err);
    if (status == 0) {
        (app.get_version_ptr()->count() > 0 ? o.version : o.help) = true;
        return true;
    }
    std::string why = err.str();
    if (why.empty() && o.join.empty()) why = "no console given: --join HOST:PORT";
    if (why.empty()) return true;
    // One line without the program's name and the hint, which the caller adds.
    if (why.rfind(name + ": ", 0) == 0) why = why.substr(name.size() + 2);
    if (const size_t hint = why.find(" (try " + name + " --help)"); hint != std::string::npos) why.resize(hint);
    if (error) *error = why;
    return false;
}

int SeatMain(std::string_view program, const std::vector<std::string>& args, const std::string& programDir,
             std::ostream& out, std::ostream& err) {
    const std::string name(program);
    SeatOptions o;
    std::string error;
    if (!ParseSeatArgs(name, args, o, &error)) {
        err << name << ": " << error << " (try --help)\n";
        return 2;
    }
    if (o.help) {
        out << SeatUsage(name);
        return 0;
    }
    if (o.version) {
        out << cli::Version(name) << "\n";
        return 0;
    }
    return JoinExercise(name, o, programDir, out, err);
}

}  // namespace torvex
