// The report's "Why" section: what each action did, as a bar chart, a table and a map of where the
// fire got through the lines.
#pragma once

#include <string>

namespace torvex {

struct RunStory;
struct ActionEffect;

// The section for a story whose effects have been weighed; "" when they have not.
std::string WhyHtml(const RunStory& run);

// The hectares saved per action as a horizontal bar chart (SVG), one bar per weighed action.
std::string SvgSavedBars(const RunStory& run);

// "+12.5 ha" / "-0.3 ha" / "0 ha"; "+$1200" / "-$61968".
std::string SavedHectaresText(double tenths);
std::string SavedCostText(int dollars);
// What an action saved alone, "+9.3 ha, -$1200", and "(worked together with the others)" when that
// is not what it saved in the run.
std::string AloneText(const ActionEffect& e);

}  // namespace torvex
