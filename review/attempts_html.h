// The report's section comparing the attempts at one run (Try Again From Here).
#pragma once

#include <string>

namespace torvex {

struct RunStory;

// The hectare curves of every attempt, their figures and score, and the first action in which the
// last differs from the one before it. "" when the story has a single attempt.
std::string AttemptsHtml(const RunStory& run);

}  // namespace torvex
