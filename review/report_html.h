// The after-action review as one self-contained HTML page: headline, score, charts, timeline, maps.
#pragma once

#include <string>

namespace torvex {

struct RunStory;
struct Baseline;

// unfought and other may be null: without them the score or the comparison is left out. other is
// a second plan run on the same lesson; both plans' curves are drawn.
std::string ReportHtml(const RunStory& run, const Baseline* unfought, const RunStory* other);
bool WriteReport(const RunStory& run, const Baseline* unfought, const RunStory* other, const std::string& path,
                 std::string* error);

}  // namespace torvex
