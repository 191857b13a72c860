// torvex-run --why: what each action of the plan saved, the run retold without it less this run.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "review/story.h"

namespace torvex {

// One object per analysed action, as the timeline names it: minute, action, hectares and cost saved,
// the later actions refused without it, and for a line the cells where the fire crossed it or went round.
nlohmann::ordered_json WhyJson(const RunStory& story);
// The same, one "why: ..." line per action.
std::vector<std::string> WhyLines(const RunStory& story);

}  // namespace torvex
