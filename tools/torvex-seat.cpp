// torvex-seat: a trainee without a window in an exercise, also what torvex-run --join starts.
#include <iostream>
#include <string>
#include <vector>

#include "app/headless.h"
#include "lesson/startup.h"
#include "tools/seat/seat_main.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return torvex::SeatMain("torvex-seat", args, torvex::ProgramDataFolder(torvex::ExecutableDir(argv[0])), std::cout,
                            std::cerr);
}
