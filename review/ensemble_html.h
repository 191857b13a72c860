// The review's "How sure" section: the plan under varied weather.
#pragma once

#include <string>

namespace torvex {

struct RunStory;

// The section's HTML; empty when the story carries no ensemble.
std::string EnsembleSectionHtml(const RunStory& run);

}  // namespace torvex
