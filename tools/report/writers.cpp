// The report and animation writers handed to the runner.
#include "tools/report/writers.h"

#include "tools/report/animation.h"
#include "tools/report/report_html.h"

namespace torvex {

// Passes each argument unchanged to WriteReport and returns its result, so the runner's RunWriters
// call lands on the HTML report code.
bool ReportWriters::Report(const RunStory& run, const Baseline* unfought, const RunStory* other,
                           const std::string& path, std::string* error) const {
    return WriteReport(run, unfought, other, path, error);
}

// Likewise hands the sim, the path and the frame spacing straight to WriteAnimation.
bool ReportWriters::Animation(const Sim& sim, const std::string& path, int frameMinutes, std::string* error) const {
    return WriteAnimation(sim, path, frameMinutes, error);
}

}  // namespace torvex
