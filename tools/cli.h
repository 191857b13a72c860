// The tools' command lines, read by CLI11: --help prints the usage on stdout with status 0; a
// mistake is one line on stderr naming the program, with status 2.
#pragma once

#include <CLI/CLI.hpp>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace torvex::cli {

inline constexpr int kBadCommandLine = 2;

// An option's value checked by `why`, which returns what is wrong with it or nothing.
inline CLI::Validator Check(std::function<std::string(const std::string&)> why) {
    return CLI::Validator([why = std::move(why)](std::string& value) { return why(value); }, "");
}

// Reads args (without the program name) into app. Returns -1 when the program goes on, otherwise
// its exit status: 0 after --help, 2 after a mistake.
inline int Parse(CLI::App& app, std::vector<std::string> args, std::ostream& out, std::ostream& err) {
    const std::string name = app.get_name();
    const auto fail = [&](const std::string& what) {
        err << name << ": " << what << " (try " << name << " --help)\n";
        return kBadCommandLine;
    };
    // Arguments nobody takes are named by us, in the order given.
    app.allow_extras();
    for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; })) sub->allow_extras();
    std::reverse(args.begin(), args.end());  // CLI11 takes them last first
    try {
        app.parse(args);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e, out, err);
    } catch (const CLI::ParseError& e) {
        return fail(e.what());
    }
    const std::vector<std::string> extra = app.remaining(true);
    if (!extra.empty())
        return fail((extra[0].size() > 1 && extra[0][0] == '-' ? "unknown option " : "unexpected argument ") +
                    extra[0]);
    return -1;
}

inline int Parse(CLI::App& app, int argc, char** argv, std::ostream& out, std::ostream& err) {
    return Parse(app, std::vector<std::string>(argv + 1, argv + argc), out, err);
}

}  // namespace torvex::cli
