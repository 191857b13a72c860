// torvex-run --join: the trainee without a window is torvex-seat, a program of its own so that
// torvex-run links no network library; torvex-run becomes it.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace torvex {

// Replaces this process with the torvex-seat beside it in executableDir, given args as they came.
// Returns only when that fails: the exit status (1), with the reason on err.
int BecomeSeat(std::string_view program, const std::string& executableDir, const std::vector<std::string>& args,
               std::ostream& err);

}  // namespace torvex
