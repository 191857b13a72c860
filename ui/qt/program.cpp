// The windowed program: its command line, splash, main window, the main loop and the hand-off at its end.
#include "ui/qt/program.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFont>
#include <QStyleFactory>
#include <filesystem>

#include "app/run_control.h"
#include "app/sim.h"
#include "driver/hand_off.h"
#include "lesson/lesson.h"
#include "ui/clock.h"
#include "ui/qt/icons.h"
#include "ui/qt/main_window.h"
#include "ui/qt/qt_ui.h"
#include "ui/qt/script.h"
#include "ui/qt/small_windows.h"
#include "torvex_version.h"

namespace torvex {

int ParseWindowProgramOptions(const std::vector<std::string>& args, WindowProgramOptions& options, std::ostream& out,
                              std::ostream& err) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Torvex, a training simulator for wildland fire suppression. Without a display, or with --headless,\n"
        "it runs the lesson (without one, the first demo lesson) for a simulated day without a window, prints\n"
        "the last minute and a summary and writes the final map to torvex-demo.png.");
    const QCommandLineOption help({"h", "help"}, "Show this help.");
    const QCommandLineOption version({"v", "version"}, "Show the program's name and version.");
    const QCommandLineOption headless("headless", "Run without a window, even where a display exists.");
    const QCommandLineOption script(
        "script",
        "Play trainee steps into the window: splash, ok, open PATH, play, pause, stop, replay, back N, forward N, "
        "wait S, until-stopped S, until-told S, legend, initcond, fuel, shot FILE, shot-legend FILE, shot-initcond FILE, "
        "shot-fuel FILE, shot-screen FILE, latency S, menu ITEM, click BUTTON, row N, line X1 Y1 X2 Y2 ..., unpaced, debrief, "
        "shot-debrief FILE, debrief-page TITLE, intent TEXT, join ADDRESS CODE NAME, join-dialog, quit. An unknown step "
        "refuses the script; a step that cannot be done is said and the script goes on, and the status is 1.",
        "step; step; ...");
    parser.addOptions({help, version, headless, script});
    parser.addPositionalArgument("LESSON.fgl", "The lesson to open.", "[LESSON.fgl]");

    QStringList list;
    for (const std::string& a : args) list << QString::fromLocal8Bit(a.c_str());
    // Named as the user knows it, whatever path started it (and without a QApplication, which knows the path).
    const auto usage = [&] {
        const QString text = parser.helpText();
        return ("Usage: torvex" + text.mid(text.indexOf(" [options]"))).toStdString();
    };
    QString mistake;
    if (!parser.parse(list))
        mistake = parser.errorText();
    else if (parser.positionalArguments().size() > 1)
        mistake = "one lesson at a time, not " + parser.positionalArguments().join(' ');
    if (!mistake.isEmpty()) {
        err << "torvex: " << mistake.toStdString() << "\n" << usage();
        return 2;
    }
    if (parser.isSet(help)) {
        out << usage();
        return 0;
    }
    if (parser.isSet(version)) {
        out << "torvex " TORVEX_VERSION "\n";
        return 0;
    }
    options.headless = parser.isSet(headless);
    options.script = parser.value(script).toStdString();
    if (const QString unknown = Script::UnknownStep(parser.value(script)); !unknown.isEmpty()) {
        err << "torvex: --script: unknown step '" << unknown.toStdString() << "'\n" << usage();
        return 2;
    }
    if (!parser.positionalArguments().isEmpty()) {
        const std::string lesson = parser.positionalArguments().front().toLocal8Bit().toStdString();
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(lesson, ec);
        options.lessonPath = ec ? lesson : absolute.lexically_normal().string();
    }
    return -1;
}

namespace {
// The main window is made for a Sim that already knows its program folder.
Sim& InFolder(Sim& sim, const std::string& programDir) {
    sim.programDir = programDir;
    return sim;
}
}  // namespace

struct WindowProgram::Parts {
    Parts(const std::string& programDir, const WindowProgramOptions& options)
        : sim(ui, wall), main(InFolder(sim, programDir)), splash(programDir, [this, lesson = options.lessonPath] {
              main.Load();
              main.show();
              main.activateWindow();
              if (!lesson.empty()) OpenLessonFile(sim, lesson);
          }) {
        ui.Attach(&main, programDir);
    }
    QtUi ui;
    SystemClock wall;
    Sim sim;
    MainWindow main;
    SplashWindow splash;
    std::unique_ptr<Script> script;
};

WindowProgram::WindowProgram(const std::string& programDir, const WindowProgramOptions& options)
    : parts_(std::make_unique<Parts>(programDir, options)) {
    parts_->splash.show();
    parts_->splash.activateWindow();
    parts_->splash.setFocus();
    parts_->splash.PlayIntroSound();
    if (!options.script.empty())
        parts_->script = std::make_unique<Script>(QString::fromStdString(options.script), parts_->sim, parts_->ui,
                                                  parts_->main, parts_->splash);
}

WindowProgram::~WindowProgram() = default;

Sim& WindowProgram::sim() { return parts_->sim; }
MainWindow& WindowProgram::main() { return parts_->main; }
SplashWindow& WindowProgram::splash() { return parts_->splash; }

int WindowProgram::Run() {
    RunLoop(parts_->sim, [this] { parts_->main.AfterPass(); });
    HandOff(parts_->sim.programDir);
    return parts_->script && parts_->script->Failed() ? 1 : 0;
}

int RunWindowProgram(int argc, char** argv, const std::string& programDir, const WindowProgramOptions& options) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Torvex");
    KeepNoSettings();  // before any dialog can save its state
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setWindowIcon(WindowIcon());
    // The window is laid out in pixels for a small sans face; a condensed one keeps the captions inside.
    QFont font("DejaVu Sans");
    font.setPixelSize(11);
    font.setStretch(QFont::SemiCondensed);
    QApplication::setFont(font);

    WindowProgram program(programDir, options);
    return program.Run();
}

}  // namespace torvex
