// Injects: events an instructor sends into a running exercise. Each is one of the scenario script's
// kinds (or a message, a delay, the end), checked before it is queued and carried out between two
// passes of the loop, right after the scenario events, so a retold run can put it at the same place.
#pragma once

#include <cstdint>
#include <deque>
#include <nlohmann/json.hpp>
#include <string_view>
#include <string>
#include <vector>

#include "base/json_fields.h"
#include "lesson/inject_names.h"

namespace torvex {

struct DriverState;

struct Inject {
    enum Kind : uint8_t { Spot, Wind, Failure, Delay, Message, End };
    Kind kind = Message;
    int16_t x = 0, y = 0;                     // Spot: the grid cell lit
    int16_t windSpeed = 0, windDirection = 0; // Wind: mi/h and degrees, as a WIND CHANGE event
    std::string resource;                     // Failure, Delay: a roster Name, exactly
    int16_t minutes = 0;                      // Failure (unless permanent), Delay
    bool permanent = false;                   // Failure
    std::string text;                         // Message
    uint32_t id = 0;                          // the console's number for it; 0 in a plan
};

// An inject as it was carried out: where, and with what effect.
struct AppliedInject {
    Inject inject;
    int32_t minute = 0;      // the elapsed minute the panel showed
    float simTime = 0;       // SimTime then: where a run of the same fire takes it
    int64_t afterStep = 0;   // fire steps done before the pass that carried it out
    std::string effect;      // "done", or "no effect: ..." (a delay for a resource already there)
};

// Limits every side checks (the console before sending, the seat before queueing).
constexpr int16_t kInjectMaxWindSpeed = 200;   // mi/h
constexpr int16_t kInjectMaxMinutes = 32766;   // a longer one would reach BusyUntil's "never"
constexpr size_t kInjectMaxText = 500;         // bytes of UTF-8

// {"kind": "spot", "x": X, "y": Y} | {"kind": "wind", "speed": MPH, "direction": DEG} |
// {"kind": "failure", "resource": NAME, "minutes": M} or with "permanent": true |
// {"kind": "delay", "resource": NAME, "minutes": M} | {"kind": "message", "text": T} | {"kind": "end"}.
// Unknown kinds, wrong types and values out of range are refused with a one-line reason; so are
// unknown keys, unless `unknown` says to ignore them (the exercise protocol, which grows by adding fields).
bool ParseInject(const nlohmann::json& j, Inject& inject, std::string* error,
                 UnknownFields unknown = UnknownFields::Refuse);
// One of the kinds above ("spot" ... "end"): a newer kind is text this version does not know.
bool KnownInjectKind(std::string_view word);
nlohmann::ordered_json InjectJson(const Inject& inject);

// What only the loaded lesson can say: the cell lies on the grid, the resource is on the roster.
bool CheckInject(const DriverState& sim, const Inject& inject, std::string* error);

// The timeline's words: "Inject: spot fire at cell 120, 88", "Inject: wind 25 mi/h from 270°".
std::string DescribeInject(const Inject& inject);

struct InjectState {
    std::deque<Inject> pending;   // checked, waiting for the next running pass
    std::vector<AppliedInject> applied;  // every one carried out this run, in order; readers keep their place
};

// Queues a checked inject; it is carried out in the next pass that runs the scenario events.
void QueueInject(DriverState& sim, const Inject& inject);
// The running pass's part, right after the scenario events: carries out every queued inject in order.
void ApplyInjects(DriverState& sim);

}  // namespace torvex
