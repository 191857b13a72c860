// torvex-run: runs a lesson without a window and prints the panel minute by minute.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "app/headless.h"
#include "display/output_files.h"
#include "lesson/startup.h"
#include "tools/run/runner.h"
#include "tools/run/seat_hand_off.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const std::string executableDir = torvex::ExecutableDir(argv[0]);
    // --join: this process becomes torvex-seat, so that torvex-run itself links no network library.
    const torvex::SeatHandOff seat = [&](const std::vector<std::string>& all) {
        return torvex::BecomeSeat("torvex-run", executableDir, all, std::cerr);
    };
    const int status = torvex::HeadlessMain("torvex-run", args, torvex::ProgramDataFolder(executableDir), std::cout,
                                            std::cerr, isatty(STDERR_FILENO) != 0, seat);
    return torvex::FinishOutput("torvex-run", status, std::cout, std::cerr);
}
