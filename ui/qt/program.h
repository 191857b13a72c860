// The windowed program: its command line, splash, main window, the main loop and the hand-off at its end.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace torvex {

struct Sim;
class MainWindow;
class SplashWindow;

struct WindowProgramOptions {
    bool headless = false;
    // A lesson to open at once, made absolute against the folder the program was started from.
    std::string lessonPath;
    // Steps a scripted run performs as if the trainee did them (see ui/qt/script.h).
    std::string script;
};

// Reads the program's command line (args[0] the program). Needs no QApplication, so that a headless
// run never asks for a display. Returns -1 when the program goes on; otherwise the exit status
// after --help (0, the usage on out) or a mistake (2, what is wrong and the usage on err).
int ParseWindowProgramOptions(const std::vector<std::string>& args, WindowProgramOptions& options, std::ostream& out,
                              std::ostream& err);

// The windows as the program starts them (the splash first; the main window, and the lesson the
// options name, when the splash goes). Needs a QApplication.
class WindowProgram {
public:
    WindowProgram(const std::string& programDir, const WindowProgramOptions& options);
    ~WindowProgram();
    Sim& sim();
    MainWindow& main();
    SplashWindow& splash();
    // The main loop until the main window closes, then the hand-off. Returns the exit status.
    int Run();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

// Runs the program with its windows until the main window closes. Returns the exit status.
int RunWindowProgram(int argc, char** argv, const std::string& programDir, const WindowProgramOptions& options);

}  // namespace torvex
