// The exact place of a run at which the window system delivered a handler, and its JSON form.
#include "app/exact_point.h"

#include <climits>
#include <tuple>

#include "app/sim.h"

namespace torvex {

namespace {

// (steps done before it, rank within that gap, yield)
std::tuple<int64_t, int, uint32_t> Key(const ExactPoint& p) {
    switch (p.place) {
        case ExactPoint::BetweenPasses: return {p.step, 0, 0};
        case ExactPoint::Pacing: return {p.step, 1, 0};
        case ExactPoint::FireStep: return {p.step - 1, 2, p.yield};
        default: return {-1, 0, 0};
    }
}

template <typename T>
bool ReadWhole(const nlohmann::json& j, const char* key, int64_t low, T& out) {
    if (!j.contains(key) || !j[key].is_number_integer()) return false;
    const int64_t v = j[key].get<int64_t>();
    if (v < low || v > INT32_MAX) return false;
    out = static_cast<T>(v);
    return true;
}

}  // namespace

bool PointBefore(const ExactPoint& a, const ExactPoint& b) { return Key(a) < Key(b); }

ExactPoint PointNow(const Sim& sim) {
    const YieldState& y = sim.yield;
    ExactPoint p;
    switch (y.place) {
        case RunPlace::BetweenPasses:
            p.place = ExactPoint::BetweenPasses;
            p.step = y.steps;
            break;
        case RunPlace::Pacing:
            p.place = ExactPoint::Pacing;
            p.step = y.steps;
            break;
        case RunPlace::FireStep:
            p.place = ExactPoint::FireStep;
            p.step = y.steps;
            p.element = y.element;
            p.yield = y.calls - y.stepFirstCall;
            break;
    }
    return p;
}

std::string DescribePoint(const ExactPoint& p) {
    const std::string s = std::to_string(p.step);
    switch (p.place) {
        case ExactPoint::BetweenPasses: return "after fire step " + s;
        case ExactPoint::Pacing: return "in the pacing wait after fire step " + s;
        case ExactPoint::FireStep:
            return "fire step " + s + " after element " + std::to_string(p.element) + " (yield " +
                   std::to_string(p.yield) + ")";
        default: return "by minute";
    }
}

nlohmann::ordered_json PointJson(const ExactPoint& p) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    if (p.place == ExactPoint::FireStep) {
        j["step"] = p.step;
        j["element"] = p.element;
        j["yield"] = p.yield;
    } else if (p.Set()) {
        j["after_step"] = p.step;
        if (p.place == ExactPoint::Pacing) j["pacing"] = true;
    }
    return j;
}

bool ParsePoint(const nlohmann::json& j, ExactPoint& p) {
    if (!j.is_object()) return false;
    if (j.contains("after_step")) {
        if (!ReadWhole(j, "after_step", 0, p.step)) return false;
        const bool hasPacing = j.contains("pacing");
        if (hasPacing && !j["pacing"].is_boolean()) return false;
        p.place = hasPacing && j["pacing"].get<bool>() ? ExactPoint::Pacing : ExactPoint::BetweenPasses;
        return j.size() == (hasPacing ? 2u : 1u);
    }
    p.place = ExactPoint::FireStep;
    return j.size() == 3 && ReadWhole(j, "step", 1, p.step) && ReadWhole(j, "element", 0, p.element) &&
           ReadWhole(j, "yield", 1, p.yield);
}

}  // namespace torvex
