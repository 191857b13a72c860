// torvex-run --join: handing the command line to torvex-seat.
#include "tools/run/seat_hand_off.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace torvex {

int BecomeSeat(std::string_view program, const std::string& executableDir, const std::vector<std::string>& args,
               std::ostream& err) {
    const std::string path = (std::filesystem::path(executableDir) / "torvex-seat").string();
    // Named as it was started, so that the seat speaks as the program the person typed.
    const std::string self = (std::filesystem::path(executableDir) / std::string(program)).string();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(self.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(path.c_str(), argv.data());
    const int why = errno;
    err << program << ": --join is played by torvex-seat, which cannot be started: " << path << ": "
        << std::strerror(why) << "\n";
    return 1;
}

}  // namespace torvex
