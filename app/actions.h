// Scripted trainee actions for window-less runs: read from a JSON file, applied through the handlers
// of the main window and the resource list at the simulated minutes they name.
#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/exact_point.h"
#include "driver/inject.h"

namespace torvex {

struct Sim;

struct ScriptedAction {
    int number = 0;       // 1-based place in the file, for messages
    double minute = 0;    // simulated minutes since the run started
    // "callup", "release", "abort", "crew", "equipment", "tanker", "helicopter"; "marker" (a
    // ground marker dragged from points[0] to points[1]); "stop" (the Stop button); "inject" (an
    // instructor's inject, queued for the next running pass)
    std::string what;
    std::string resource; // a roster Name
    std::vector<std::array<float, 2>> points;  // map pixels; "at" of a helicopter is its one point
    std::string burnout;  // "", "left", "right"
    Inject inject;        // "inject" only
    ExactPoint point;     // when set, applied there rather than by minute
    std::string intent;   // what the trainee meant by it, one line as typed; "" when none
    bool done = false;    // applied or skipped
    bool waiting = false; // due, but refused until the resources arrive on site; tried again each pass
    bool applied = false; // carried out
    int32_t appliedMinute = 0;  // the panel's elapsed minute when it was
};

struct ActionScript {
    std::vector<ScriptedAction> actions;  // in file order
    std::string trainee;                  // the seat's name a record may carry; "" when none
};

// The longest trainee's name a record carries, in characters: a seat's name, which becomes it.
constexpr size_t kMaxTraineeName = 40;
// The longest intent an action carries, in characters: a line the timeline can show whole.
constexpr size_t kMaxIntent = 100;

// An intent as a record keeps it: line breaks and tabs become blanks, surrounding blanks go, and it
// is cut to kMaxIntent characters (never inside a character).
std::string OneLineIntent(std::string_view typed);

// Parses JSON text. False, with "not valid JSON at line L, column C: what was wrong", when it does not.
bool ParseJsonWithPlace(std::string_view text, nlohmann::json& out, std::string* error);
// How a resource's kind word is named in messages: "a crew", "equipment", "an air tanker", "a helicopter".
std::string KindPhrase(const std::string& kindWord);

// A plan or record of a whole day's work is a few hundred kilobytes; a larger file is refused
// before it is read, as a huge file picked by mistake.
constexpr size_t kMaxActionsBytes = size_t(16) << 20;

// Parses the JSON array. False with a one-line reason naming the entry when it is not valid.
bool ParseActions(std::string_view text, ActionScript& script, std::string* error);
bool ReadActions(const std::string& path, ActionScript& script, std::string* error);

// Applies, in file order, every action without an exact point not yet done whose minute the panel's elapsed minute has
// reached. One refused only because the resources are not on site yet waits for their arrival; any
// other that cannot be carried out is skipped with one warning line on warn naming it.
void ApplyDueActions(Sim& sim, ActionScript& script, int32_t shownMinute, std::ostream& warn,
                     std::string_view program);

// After the run: one warning line for each action still waiting for an arrival that never came.
void WarnUnfinishedActions(ActionScript& script, std::ostream& warn, std::string_view program);

// The window system's turn in a retold run: applies the actions whose exact point is where the run
// stands (and, with a warning, any whose point it has passed), then asks the next step's yield
// to stop where the next one is due.
void ApplyActionsAtPoint(Sim& sim, ActionScript& script, std::ostream& warn, std::string_view program);

// Refuses a plan that does not fit the loaded lesson (a resource it does not have, or of another
// kind): false with a message naming the entry.
bool CheckActions(const Sim& sim, const ActionScript& script, std::string* error);
// After the run: an action whose exact point the run never reached. False with a message naming it.
bool AllPointsReached(const Sim& sim, const ActionScript& script, std::string* error);

// An action as one entry of the file (the recorder writes these). An inject is
// {"what": "inject", "minute": M, "id": N (when not 0), "inject": {...}, "point": {"after_step": S}}.
nlohmann::ordered_json ActionJson(const ScriptedAction& a);

// One line naming an action: what, resource and minute.
std::string DescribeAction(const ScriptedAction& a);

// Every roster entry in roster order: name, kind, status, activity, cost.
nlohmann::ordered_json ResourcesJson(const Sim& sim);

}  // namespace torvex
