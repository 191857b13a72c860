// torvex-seat: a trainee without a window in an exercise, also what torvex-run --join starts.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/headless.h"
#include "lesson/startup.h"
#include "tools/seat/seat_main.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // torvex-run --join hands its command line over under its own name: its messages are torvex-run's.
    const std::string started = std::filesystem::path(argv[0]).filename().string();
    const char* name = started == "torvex-run" ? "torvex-run" : "torvex-seat";
    return torvex::SeatMain(name, args, torvex::ProgramDataFolder(torvex::ExecutableDir(argv[0])), std::cout,
                            std::cerr);
}
