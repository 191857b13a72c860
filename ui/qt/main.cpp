// Start-up: the command line, then the window where a display exists (the program folder made
// current), otherwise a headless run.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/headless.h"
#include "lesson/startup.h"
#include "app/demo.h"
#include "display/output_files.h"
#include "ui/qt/program.h"

int main(int argc, char** argv) {
    torvex::WindowProgramOptions options;
    if (int status = torvex::ParseWindowProgramOptions(std::vector<std::string>(argv, argv + argc), options,
                                                       std::cout, std::cerr);
        status >= 0)
        return status;
    const std::string programDir = torvex::ProgramDataFolder(torvex::ExecutableDir(argv[0]));

    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool hasDisplay = (display && *display) || (wayland && *wayland);
    // The headless run finds its data by programDir and writes its picture where the user started it.
    if (options.headless || !hasDisplay)
        return torvex::FinishOutput("torvex",
                                    torvex::HeadlessDemoMain(programDir, options.lessonPath, std::cout, std::cerr),
                                    std::cout, std::cerr);
    // Data files named without a folder are the program's own.
    std::error_code ec;
    std::filesystem::current_path(programDir, ec);
    return torvex::RunWindowProgram(argc, argv, programDir, options);
}
