// The exact place of a run at which the window system delivered a handler, and its JSON form.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace torvex {

struct Sim;

// The version of the engine's numbering of exact points: fire steps, the front elements of a step and
// the step's turns of the window system (yields). A file the window records carries it as "version",
// and a point in a file of any other version is refused rather than applied at another place.
// Bump it with every change that adds, removes or moves a yield, or numbers steps or elements
// differently (the retold run of a recorded one, in the tests, then no longer matches); a change
// that leaves every point where it was keeps it.
constexpr int64_t kPointVersion = 1;

struct ExactPoint {
    enum Place : uint8_t { None, BetweenPasses, Pacing, FireStep };
    Place place = None;
    int64_t step = 0;     // BetweenPasses, Pacing: fire steps done; FireStep: the running step (from 1)
    int32_t element = 0;  // FireStep: the front element handled last, 0 before the first
    uint32_t yield = 0;   // FireStep: which yield of the step (from 1)

    bool Set() const { return place != None; }
    // The element only describes a yield; step and yield name it.
    bool operator==(const ExactPoint& o) const {
        return place == o.place && step == o.step && (place != FireStep || yield == o.yield);
    }
};

// Orders points along a run: between passes, then the pacing wait, then the next step's yields.
bool PointBefore(const ExactPoint& a, const ExactPoint& b);
// Where the run stands now (the window system is delivering events here).
ExactPoint PointNow(const Sim& sim);
// "after fire step 12", "in the pacing wait after fire step 12", "fire step 13 after element 40 (yield 7)".
std::string DescribePoint(const ExactPoint& p);

// {"after_step": S}, {"after_step": S, "pacing": true} or {"step": S, "element": E, "yield": Y}.
nlohmann::ordered_json PointJson(const ExactPoint& p);
bool ParsePoint(const nlohmann::json& j, ExactPoint& p);

}  // namespace torvex
