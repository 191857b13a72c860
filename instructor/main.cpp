// torvex-instructor: the instructor's console of an exercise.
#include <QApplication>
#include <QCommandLineParser>
#include <QHostAddress>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <unistd.h>
#include <memory>

#include "app/headless.h"
#include "exercise/console.h"
#include "exercise/protocol.h"
#include "instructor/console_script.h"
#include "instructor/console_window.h"
#include "torvex_version.h"

using namespace torvex;

namespace {

// Parses the command line before the window system starts, so that a mistake is reported without
// a display. Returns -1 to go on, else the exit status.
int ParseOptions(const QStringList& args, ConsoleOptions& o, QString& script) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "The instructor's console of a Torvex exercise: trainees join it over the network, each fights their own\n"
        "fire on the lesson, and the console shows every seat, sends injects and ranks the class at the end.\n"
        "With a lesson, the console listens at once.");
    const QCommandLineOption help({"h", "help"}, "Show this help.");
    const QCommandLineOption version({"v", "version"}, "Show the program's name and version.");
    const QCommandLineOption port("port", "The TCP port to listen on (default 47474; 0: any free port).", "N", "47474");
    const QCommandLineOption listen("listen", "The address to listen on (default: every interface).", "ADDRESS");
    const QCommandLineOption code("code", "The join code, 4 to 12 characters of A-Z and 2-9 (default: a random one).",
                                  "CODE");
    const QCommandLineOption ratio("ratio", "Simulated minutes per wall-clock minute for every seat, 1 to 100000 "
                                            "(default: the lesson's).", "R");
    const QCommandLineOption records("records", "The folder each seat's record is saved in as it comes, before the seat "
                                                "is told it may let go of it (default: torvex/records/LESSON-CODE in the "
                                                "user's data folder, ~/.local/share).", "DIR");
    const QCommandLineOption steps(
        "script",
        "Play instructor steps into the console: start, pause, resume, end, wait S, wait-seats N S, wait-minute M S, "
        "wait-records N S, wait-dropped SEAT S, inject SEAT|all KIND ARGS, select SEAT, remove SEAT, shot FILE, "
        "shot-class FILE, "
        "save-report FILE, save-records DIR, save-maps DIR, latency S, figures, quit. KIND ARGS: spot X Y, "
        "wind MPH DEGREES, failure NAME MINUTES|permanent, delay NAME MINUTES, message TEXT; SEAT: a number or a "
        "name, in double quotes when it has blanks. An unknown step refuses the script; a step that cannot be done "
        "(a wait that times out) is said and the script goes on, and the status is 1.",
        "step; step; ...");
    // The window system's own options, taken here so that they are not mistakes.
    const QCommandLineOption platform("platform", "The Qt platform plugin (offscreen for runs without a display).",
                                      "NAME");
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions({help, version, port, listen, code, ratio, records, steps, platform});
    parser.addPositionalArgument("LESSON.fgl", "The lesson of the exercise.", "[LESSON.fgl]");
    const auto usage = [&] {
        const QString text = parser.helpText();
        return "Usage: torvex-instructor" + text.mid(text.indexOf(" [options]"));
    };
    QString mistake;
    bool ok = true;
    if (!parser.parse(args)) {
        mistake = parser.errorText();
    } else if (parser.positionalArguments().size() > 1) {
        mistake = "one lesson, not " + parser.positionalArguments().join(' ');
    } else {
        o.port = static_cast<quint16>(parser.value(port).toUInt(&ok));
        if (!ok || parser.value(port).toUInt() > 65535) mistake = "--port: not a port: " + parser.value(port);
        if (parser.isSet(listen)) {
            o.listen = parser.value(listen);
            if (QHostAddress(o.listen).isNull()) mistake = "--listen: not an address: " + o.listen;
        }
        if (parser.isSet(code)) {
            o.code = parser.value(code).toUpper();
            if (!exercise::ValidCode(o.code.toStdString()))
                mistake = "--code: 4 to 12 characters of A-Z and 2-9, not " + parser.value(code);
        }
        if (parser.isSet(ratio)) {
            const double r = parser.value(ratio).toDouble(&ok);
            if (!ok || r < exercise::kMinTimeRatio || r > exercise::kMaxTimeRatio)
                mistake = "--ratio: a number from 1 to 100000, not " + parser.value(ratio);
            o.timeRatio = r;
        }
        if (parser.isSet(records)) {
            o.recordsDir = parser.value(records);
            if (o.recordsDir.isEmpty()) mistake = "--records: a folder, not nothing";
        }
        script = parser.value(steps);
        if (const QString unknown = ConsoleScript::UnknownStep(script); !unknown.isEmpty())
            mistake = "--script: unknown step '" + unknown + "'";
        if (!parser.positionalArguments().isEmpty()) o.lessonPath = parser.positionalArguments().first();
    }
    if (!mistake.isEmpty()) {
        std::fprintf(stderr, "torvex-instructor: %s\n%s", qPrintable(mistake), qPrintable(usage()));
        return 2;
    }
    if (parser.isSet(help)) {
        std::fprintf(stdout, "%s", qPrintable(usage()));
        return 0;
    }
    if (parser.isSet(version)) {
        std::fputs("torvex-instructor " TORVEX_VERSION "\n", stdout);
        return 0;
    }
    return -1;
}

// Ctrl-C in the terminal, or a kill, ends the console as its Quit does: the seats are told and its
// temporary debrief pages removed. A second one ends it at once.
int quitPipe[2] = {-1, -1};

void OnQuitSignal(int sig) {
    const char c = 1;
    if (::write(quitPipe[1], &c, 1) < 0) {}
    std::signal(sig, SIG_DFL);
}

void QuitOnSignals(ConsoleWindow& window) {
    if (::pipe(quitPipe) != 0) return;
    auto* notifier = new QSocketNotifier(quitPipe[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
        window.close();
        QApplication::quit();
    });
    struct sigaction sa {};
    sa.sa_handler = OnQuitSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    ConsoleOptions options;
    QString steps;
    if (int status = ParseOptions(args, options, steps); status >= 0) return status;
    // A folder that cannot take the records would fail every save of the exercise: refused now.
    if (!options.recordsDir.isEmpty())
        if (const std::string fault = exercise::RecordFolderFault(options.recordsDir.toStdString()); !fault.empty()) {
            std::fprintf(stderr, "torvex-instructor: --records: %s\n", fault.c_str());
            return 1;
        }
    options.programDir = QString::fromStdString(ExecutableDir(argv[0]));

    QApplication app(argc, argv);
    QApplication::setApplicationName("torvex-instructor");
    ConsoleWindow window(options);
    QuitOnSignals(window);
    window.show();
    // A lesson given that cannot be opened ends the program as any bad input does; a script has
    // nothing to play without its exercise either.
    if (!options.lessonPath.isEmpty()) {
        QString error;
        if (!window.OpenLesson(options.lessonPath, &error)) {
            std::fprintf(stderr, "torvex-instructor: %s\n", qPrintable(error));
            return 1;
        }
        if (!window.StartExercise() && !steps.isEmpty()) return 1;
    }
    std::unique_ptr<ConsoleScript> script;
    if (!steps.isEmpty()) script = std::make_unique<ConsoleScript>(steps, window);
    const int status = app.exec();
    return status != 0 ? status : (script && script->Failed() ? 1 : 0);
}
