// The tools' command lines, read by CLI11: --help prints the usage and --version the program's name
// and release on stdout with status 0; a mistake is one line on stderr naming the program, with status 2.
#pragma once

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdint>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "torvex_version.h"

namespace torvex::cli {

inline constexpr int kBadCommandLine = 2;

// An option's value checked by `why`, which returns what is wrong with it or nothing.
inline CLI::Validator Check(std::function<std::string(const std::string&)> why) {
    return CLI::Validator([why = std::move(why)](std::string& value) { return why(value); }, "");
}

// A whole number from 1 up, read into `into`; anything else is refused as "needs a whole number of
// UNIT from 1 up, not 'V'".
inline CLI::Validator WholeFromOne(int32_t& into, std::string unit) {
    return Check([&into, unit = std::move(unit)](const std::string& v) -> std::string {
        int32_t n = 0;
        auto r = std::from_chars(v.data(), v.data() + v.size(), n);
        if (r.ec != std::errc() || r.ptr != v.data() + v.size() || n < 1)
            return "needs a whole number of " + unit + " from 1 up, not '" + v + "'";
        into = n;
        return {};
    });
}

// What `program --version` prints.
inline std::string Version(const std::string& program) { return program + " " + TORVEX_VERSION; }

// The help (and the manual pages made of it) in plain words: an option shows the name of what it
// takes and nothing of CLI11's own vocabulary (TEXT, UINT, REQUIRED, Needs:, =default), which the
// descriptions say in words; an argument is named by what it holds.
class PlainFormatter : public CLI::Formatter {
public:
    std::string make_option_opts(const CLI::Option* opt) const override {
        if (!opt->get_option_text().empty()) return " " + opt->get_option_text();
        if (opt->get_positional() || opt->get_type_size() == 0) return {};
        std::string out;
        if (!opt->get_type_name().empty()) out += " " + PlainWord(opt->get_type_name());
        if (opt->get_expected_max() == CLI::detail::expected_max_vector_size) out += " ...";
        return out;
    }

private:
    // CLI11's name for a value whose option names none.
    static std::string PlainWord(const std::string& type) {
        if (type == "TEXT") return "WORDS";
        if (type == "UINT" || type == "INT") return "N";
        if (type == "FLOAT" || type == "NUMBER") return "NUMBER";
        if (type == "BOOLEAN") return "true|false";
        return type;
    }
};

// The program's --version flag and its help in plain words (a formatter of the program's own, such
// as CommandsFormatter, is kept).
inline void AddVersionFlag(CLI::App& app) {
    app.set_version_flag("--version", Version(app.get_name()), "Print the program's name and version and exit");
    if (!std::dynamic_pointer_cast<PlainFormatter>(app.get_formatter())) app.formatter(std::make_shared<PlainFormatter>());
}

// A tool with commands lays out --help-all for its manual page: the commands listed as --help lists
// them, then each command's usage line and its own arguments and options, which help2man makes a
// section of. Set before the commands are added, which take their parent's formatter.
class CommandsFormatter : public PlainFormatter {
public:
    std::string make_subcommands(const CLI::App* app, CLI::AppFormatMode mode) const override {
        std::string out = CLI::Formatter::make_subcommands(app, CLI::AppFormatMode::Normal);
        if (mode != CLI::AppFormatMode::All) return out;
        for (const CLI::App* sub : app->get_subcommands({})) {
            std::string usage = make_usage(sub, app->get_name() + " " + sub->get_name());  // "Usage: ...\n"
            usage = usage.substr(usage.find(' ') + 1);
            usage.back() = ':';
            out += "\n" + usage + "\n";
            for (const CLI::Option* opt : sub->get_options())
                if (opt != sub->get_help_ptr() && opt != sub->get_help_all_ptr())
                    out += make_option(opt, opt->get_positional());
        }
        return out;
    }
};

// Reads args (without the program name) into app. Returns -1 when the program goes on, otherwise
// its exit status: 0 after --help or --version, 2 after a mistake.
inline int Parse(CLI::App& app, std::vector<std::string> args, std::ostream& out, std::ostream& err) {
    const std::string name = app.get_name();
    if (!app.get_version_ptr()) AddVersionFlag(app);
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
    } catch (const CLI::Success& e) {  // --help, --help-all, --version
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
