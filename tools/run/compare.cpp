// torvex-run --compare: a second plan beside the first, minute by minute and at the end.
#include "tools/run/compare.h"

#include <cmath>
#include <cstdio>

#include "base/formats.h"
#include "tools/run/outputs.h"

namespace torvex {

namespace {

std::string Signed(double v, int decimals) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%+.*f", decimals, v);
    return buf;
}

// One minute of the comparison: each plan's minute line, the one it prints when run alone, or null
// where that plan showed no such minute (it skipped it, or had stopped).
struct ComparedMinute {
    int32_t minute = 0;
    const MinuteLine* a = nullptr;
    const MinuteLine* b = nullptr;
};

std::vector<ComparedMinute> CompareMinutes(const HeadlessResult& a, const HeadlessResult& b) {
    std::vector<ComparedMinute> out;
    auto ia = a.minutes.begin(), ib = b.minutes.begin();
    while (ia != a.minutes.end() || ib != b.minutes.end()) {
        ComparedMinute c;
        c.minute = ib == b.minutes.end() || (ia != a.minutes.end() && ia->minute < ib->minute) ? ia->minute : ib->minute;
        if (ia != a.minutes.end() && ia->minute == c.minute) c.a = &*ia++;
        if (ib != b.minutes.end() && ib->minute == c.minute) c.b = &*ib++;
        out.push_back(c);
    }
    return out;
}

// The hectares to the tenth and the dollars, B less A.
double HectaresDifference(const ComparedMinute& c) {
    return std::round((JsonNumber(c.b->area) - JsonNumber(c.a->area)) * 10) / 10;
}
int32_t CostDifference(const ComparedMinute& c) { return c.b->dollars - c.a->dollars; }

// The ends' hectares as their panels showed them, B less A, to the tenth.
double EndDifference(const HeadlessResult& a, const HeadlessResult& b) {
    return std::round((b.shownHectares - a.shownHectares) * 10) / 10;
}

nlohmann::ordered_json MinutesJson(const std::vector<ComparedMinute>& minutes) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    auto hectares = [](const MinuteLine* l) { return l ? nlohmann::ordered_json(JsonNumber(l->area)) : nullptr; };
    auto cost = [](const MinuteLine* l) { return l ? nlohmann::ordered_json(l->dollars) : nullptr; };
    for (const ComparedMinute& c : minutes) {
        const bool both = c.a && c.b;
        out.push_back({{"minute", c.minute},
                       {"hectares_a", hectares(c.a)},
                       {"hectares_b", hectares(c.b)},
                       {"hectares_difference", both ? nlohmann::ordered_json(HectaresDifference(c)) : nullptr},
                       {"cost_a", cost(c.a)},
                       {"cost_b", cost(c.b)},
                       {"cost_difference", both ? nlohmann::ordered_json(CostDifference(c)) : nullptr}});
    }
    return out;
}

// The panel's own texts of each plan, "-" where a plan showed no such minute.
std::string CompareLine(const ComparedMinute& c) {
    auto text = [](const MinuteLine* l, std::string MinuteLine::*field) { return l ? l->*field : std::string("-"); };
    const bool both = c.a && c.b;
    return "minute " + std::to_string(c.minute) + "  hectares A " + text(c.a, &MinuteLine::hectares) + "  B " +
           text(c.b, &MinuteLine::hectares) + "  B-A " + (both ? Signed(HectaresDifference(c), 1) : "-") +
           "  cost A " + text(c.a, &MinuteLine::cost) + "  B " + text(c.b, &MinuteLine::cost) + "  B-A " +
           (both ? Signed(CostDifference(c), 0) : "-");
}

}  // namespace

nlohmann::ordered_json CompareJson(const PlanRun& a, int32_t costA, const PlanRun& b, int32_t costB) {
    const HeadlessResult& result = a.result;
    return {{"plan", b.planName},
            {"minutes", MinutesJson(CompareMinutes(result, b.result))},
            {"final",
             {{"minute", b.result.shownMinute},
              {"hectares", b.result.shownHectares},
              {"sim_time", JsonNumber(b.result.simTime)},
              {"burned_cells", b.result.burnedCells},
              {"engine_hectares", JsonNumber(b.result.hectares)},
              {"stop", b.result.stop},
              {"cost", costB},
              {"hectares_difference", EndDifference(result, b.result)},
              {"cost_difference", costB - costA}}}};
}

std::vector<std::string> CompareLines(const PlanRun& a, int32_t costA, const PlanRun& b, int32_t costB) {
    const HeadlessResult& result = a.result;
    std::vector<std::string> lines;
    lines.push_back("compare: A " + a.planName + ", B " + b.planName);
    for (const ComparedMinute& c : CompareMinutes(result, b.result)) lines.push_back(CompareLine(c));
    // The summary lines carry the panel's cost, which is the one the story and the JSON give.
    lines.push_back("A " + SummaryLine(result));
    lines.push_back("B " + SummaryLine(b.result));
    lines.push_back("difference B-A: hectares " + Signed(EndDifference(result, b.result), 1) + ", cost " +
                    Signed(costB - costA, 0));
    return lines;
}

}  // namespace torvex
