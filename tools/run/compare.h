// torvex-run --compare: a second plan run on the same lesson beside the first.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "review/plan_run.h"

namespace torvex {

// costA and costB: each plan's cost as its panel showed it (the story's headline).
// The comparison as --json gives it: plan B's name, the minutes of both side by side with their
// differences (null where a plan showed no such minute), and B's final figures with the differences.
nlohmann::ordered_json CompareJson(const PlanRun& a, int32_t costA, const PlanRun& b, int32_t costB);
// The same as lines: the plans' names, one line per minute, both summaries and the difference.
std::vector<std::string> CompareLines(const PlanRun& a, int32_t costA, const PlanRun& b, int32_t costB);

}  // namespace torvex
