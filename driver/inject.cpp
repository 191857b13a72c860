// Injects: checked on arrival, queued, and carried out right after the scenario events with the
// same effects as the event words they share.
#include "driver/inject.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "base/common.h"
#include "base/json_fields.h"
#include "behaviour/ignition.h"
#include "driver/events.h"
#include "driver/state.h"
#include "lesson/code_page.h"

namespace torvex {

namespace {

using nlohmann::json;

constexpr int16_t kInjectMaxCell = 255;
constexpr int16_t kInjectMaxDirection = 360;
constexpr int16_t kNever = 32767;  // BusyUntil's "never": a delay stops short of it

// In the order of Inject::Kind.
constexpr std::array<const char*, 6> kKindWords{"spot", "wind", "failure", "delay", "message", "end"};

const char* KindWord(Inject::Kind k) { return k < kKindWords.size() ? kKindWords[k] : "message"; }

// The words of the limits above, as a refusal names them.
static_assert(kInjectMaxName == 40 && kInjectMaxText == 500);
constexpr TextBounds kResourceName{1, kInjectMaxName, SIZE_MAX, true,
                                   "a resource name of 1 to 40 bytes of UTF-8 without control characters"};
constexpr TextBounds kMessageText{1, kInjectMaxText, SIZE_MAX, true,
                                  "a text of 1 to 500 bytes of UTF-8 without control characters"};

bool OnlyItsKeys(const JsonFields& f, Inject::Kind kind) {
    const std::string owner = std::string("an inject of kind ") + KindWord(kind);
    switch (kind) {
        case Inject::Spot: return f.OnlyKeys({"kind", "x", "y"}, owner);
        case Inject::Wind: return f.OnlyKeys({"kind", "speed", "direction"}, owner);
        case Inject::Failure: return f.OnlyKeys({"kind", "resource", "minutes", "permanent"}, owner);
        case Inject::Delay: return f.OnlyKeys({"kind", "resource", "minutes"}, owner);
        case Inject::Message: return f.OnlyKeys({"kind", "text"}, owner);
        case Inject::End: return f.OnlyKeys({"kind"}, owner);
    }
    return false;
}

// The roster entry an inject names: by its Name's bytes, or by the text the trainee is shown for it.
const Resource* RosterEntry(const DriverState& sim, const std::string& name) {
    const auto& roster = sim.roster.Roster;
    const int count = std::min<int>(sim.roster.ResourceCount, static_cast<int>(roster.size()) - 1);
    for (int i = 1; i <= count; ++i)
        if (roster[i].Name == name) return &roster[i];
    for (int i = 1; i <= count; ++i)
        if (Trim(ShownText(roster[i].Name)) == name) return &roster[i];
    return nullptr;
}

// A resource still on its way arrives later: one called up and travelling (active, never yet given
// anything to do, due later), or one that waits for its call-up. One reloading, refuelling or disabled
// is busy, not on its way; a "never" stays never.
std::string Delay(DriverState& sim, const std::string& rosterName, const Inject& in) {
    bool delayed = false;
    ForEachNamed(sim, rosterName, [&](Resource& r) {
        if (r.Status == "Active" && r.Activity.empty() && r.BusyUntil > sim.run.SimTime && r.BusyUntil < kNever)
            r.BusyUntil = static_cast<int16_t>(std::min<int32_t>(r.BusyUntil + in.minutes, kNever - 1));
        else if (r.Status == "Callup")
            r.CallupDelay = static_cast<int16_t>(std::min<int32_t>(r.CallupDelay + in.minutes, kNever - 1));
        else
            return;
        delayed = true;
        sim.ui.SetText(Control::lblMsg, MessageName(r) + " delayed " + std::to_string(in.minutes) + " minutes");
    });
    return delayed ? "done" : "no effect: " + in.resource + " is not on its way";
}

std::string CarryOut(DriverState& sim, const Inject& in) {
    std::string why;
    if (!CheckInject(sim, in, &why)) return "refused: " + why;
    switch (in.kind) {
        case Inject::Spot:
            IgniteCell(sim, in.x, in.y);
            break;
        case Inject::Wind:
            WindChange(sim, in.windDirection, in.windSpeed);
            break;
        case Inject::Failure:
            InjuryFailure(sim, RosterEntry(sim, in.resource)->Name, in.permanent, in.minutes);
            break;
        case Inject::Delay:
            return Delay(sim, RosterEntry(sim, in.resource)->Name, in);
        case Inject::Message:
            sim.ui.SetText(Control::lblMsg, in.text);
            sim.ui.Notice(in.text);
            break;
        case Inject::End:
            EndOfSimulation(sim);
            break;
    }
    return "done";
}

}  // namespace

bool KnownInjectKind(std::string_view word) {
    return std::find(kKindWords.begin(), kKindWords.end(), word) != kKindWords.end();
}

bool ParseInject(const json& j, Inject& inject, std::string* error, UnknownFields unknown) {
    if (!j.is_object()) {
        if (error) *error = "an inject must be a JSON object";
        return false;
    }
    const JsonFields f(j, error, Wording::WhatItMustBe);
    Inject in;
    if (!f.Word("kind", kKindWords, in.kind, "spot, wind, failure, delay, message or end")) return false;
    if (unknown == UnknownFields::Refuse && !OnlyItsKeys(f, in.kind)) return false;
    bool ok = true;
    switch (in.kind) {
        case Inject::Spot:
            ok = f.Whole("x", 0, kInjectMaxCell, in.x) && f.Whole("y", 0, kInjectMaxCell, in.y);
            break;
        case Inject::Wind:
            ok = f.Whole("speed", 0, kInjectMaxWindSpeed, in.windSpeed) &&
                 f.Whole("direction", 0, kInjectMaxDirection, in.windDirection);
            break;
        case Inject::Failure:
            ok = f.Text("resource", kResourceName, in.resource) && (!f.Has("permanent") || f.Bool("permanent", in.permanent));
            if (ok && in.permanent && f.Has("minutes")) ok = f.Fail("a permanent failure has no \"minutes\"");
            if (ok && !in.permanent) ok = f.Whole("minutes", 1, kInjectMaxMinutes, in.minutes);
            break;
        case Inject::Delay:
            ok = f.Text("resource", kResourceName, in.resource) && f.Whole("minutes", 1, kInjectMaxMinutes, in.minutes);
            break;
        case Inject::Message:
            ok = f.Text("text", kMessageText, in.text);
            break;
        case Inject::End:
            break;
    }
    if (!ok) return false;
    in.id = inject.id;  // the id travels beside the inject, not in it
    inject = std::move(in);
    return true;
}

nlohmann::ordered_json InjectJson(const Inject& in) {
    nlohmann::ordered_json j;
    j["kind"] = KindWord(in.kind);
    switch (in.kind) {
        case Inject::Spot:
            j["x"] = in.x;
            j["y"] = in.y;
            break;
        case Inject::Wind:
            j["speed"] = in.windSpeed;
            j["direction"] = in.windDirection;
            break;
        case Inject::Failure:
            j["resource"] = in.resource;
            if (in.permanent)
                j["permanent"] = true;
            else
                j["minutes"] = in.minutes;
            break;
        case Inject::Delay:
            j["resource"] = in.resource;
            j["minutes"] = in.minutes;
            break;
        case Inject::Message:
            j["text"] = in.text;
            break;
        case Inject::End:
            break;
    }
    return j;
}

bool CheckInject(const DriverState& sim, const Inject& in, std::string* error) {
    std::string why;
    if (in.kind == Inject::Spot && (in.x < 0 || in.y < 0 || in.x >= sim.fire.GridWidth || in.y >= sim.fire.GridHeight))
        why = "the cell " + std::to_string(in.x) + ", " + std::to_string(in.y) + " is not on the map (" +
              std::to_string(sim.fire.GridWidth) + " by " + std::to_string(sim.fire.GridHeight) + " cells)";
    else if ((in.kind == Inject::Failure || in.kind == Inject::Delay) && !RosterEntry(sim, in.resource))
        why = "the lesson has no resource named \"" + in.resource + "\"";
    if (why.empty()) return true;
    if (error) *error = why;
    return false;
}

std::string DescribeInject(const Inject& in) {
    const std::string minutes = std::to_string(in.minutes) + (in.minutes == 1 ? " minute" : " minutes");
    switch (in.kind) {
        case Inject::Spot:
            return "Inject: spot fire at cell " + std::to_string(in.x) + ", " + std::to_string(in.y);
        case Inject::Wind:
            return "Inject: wind " + std::to_string(in.windSpeed) + " mi/h from " + std::to_string(in.windDirection) +
                   "\u00b0";
        case Inject::Failure:
            return "Inject: failure of " + in.resource + (in.permanent ? " for the rest of the run" : " for " + minutes);
        case Inject::Delay:
            return "Inject: " + in.resource + " delayed " + minutes;
        case Inject::Message:
            return "Inject: message \"" + in.text + "\"";
        case Inject::End:
            return "Inject: end of the exercise";
    }
    return "Inject";
}

void QueueInject(DriverState& sim, const Inject& inject) { sim.injects.pending.push_back(inject); }

void ApplyInjects(DriverState& sim) {
    // Those queued from now on (while a message box is open, say) wait for the next pass.
    std::deque<Inject> due;
    due.swap(sim.injects.pending);
    for (Inject& in : due) {
        AppliedInject a;
        a.minute = Round32(sim.run.SimTime);
        a.simTime = sim.run.SimTime;
        a.effect = CarryOut(sim, in);
        a.inject = std::move(in);
        sim.injects.applied.push_back(std::move(a));
    }
}

}  // namespace torvex
