// torvex-run: runs a lesson without a window and prints the panel minute by minute.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "driver/headless.h"
#include "lesson/startup.h"
#include "tools/report/writers.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const torvex::ReportWriters writers;
    return torvex::HeadlessMain("torvex-run", args, torvex::ProgramDataFolder(torvex::ExecutableDir(argv[0])), std::cout, std::cerr,
                                isatty(STDERR_FILENO) != 0, &writers);
}
