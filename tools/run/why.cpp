// torvex-run --why: what each action of the plan saved, as lines and as JSON.
#include "tools/run/why.h"

#include <array>

#include "base/formats.h"
#include "review/what_if.h"
#include "review/why_html.h"

namespace torvex {

nlohmann::ordered_json WhyJson(const RunStory& story) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    auto cells = [](const std::vector<std::array<int16_t, 2>>& list) {
        nlohmann::ordered_json j = nlohmann::ordered_json::array();
        for (const auto& c : list) j.push_back({c[0], c[1]});
        return j;
    };
    for (const ActionEffect& e : story.effects) {
        const RecordEntry& r = story.timeline[e.entry];
        nlohmann::ordered_json j;
        j["minute"] = r.minute;
        j["action"] = r.text;
        j["hectares_saved"] = e.hectaresSaved;
        j["cost_saved"] = e.costSaved;
        j["cost_not_billed_after_overrun"] = e.overrunCost;
        j["refused_without_it"] = e.refused;
        j["hectares_saved_alone"] = e.hectaresSavedAlone;
        j["cost_saved_alone"] = e.costSavedAlone;
        j["cost_not_billed_after_overrun_alone"] = e.overrunCostAlone;
        j["worked_together"] = e.WorkedTogether();
        if (!e.line.empty()) {
            j["crossed_cells"] = cells(e.crossed);
            j["round_cells"] = cells(e.round);
        }
        out.push_back(std::move(j));
    }
    return out;
}

std::vector<std::string> WhyLines(const RunStory& story) {
    std::vector<std::string> lines;
    for (const ActionEffect& e : story.effects) {
        const RecordEntry& r = story.timeline[e.entry];
        std::string line = "why: " + ClockText(story.startTime, r.minute) + " " + r.text + ": hectares saved " +
                           SavedHectaresText(e.hectaresSaved) + ", cost saved " + SavedCostText(e.costSaved) +
                           "; alone " + AloneText(e);
        for (const std::string& more : {RefusedText(e), OverrunText(e), ThroughText(e)})
            if (!more.empty()) line += "; " + more;
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace torvex
