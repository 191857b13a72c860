// Injects: checked on arrival, queued, and carried out right after the scenario events with the
// same effects as the event words they share.
#include "driver/inject.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "base/common.h"
#include "behaviour/ignition.h"
#include "driver/events.h"
#include "driver/state.h"
#include "lesson/code_page.h"

namespace torvex {

namespace {

using nlohmann::json;

constexpr int16_t kInjectMaxCell = 255;
constexpr int16_t kInjectMaxDirection = 360;
constexpr size_t kInjectMaxName = 40;
constexpr int16_t kNever = 32767;  // BusyUntil's "never": a delay stops short of it

const char* KindWord(Inject::Kind k) {
    switch (k) {
        case Inject::Spot: return "spot";
        case Inject::Wind: return "wind";
        case Inject::Failure: return "failure";
        case Inject::Delay: return "delay";
        case Inject::Message: return "message";
        case Inject::End: return "end";
    }
    return "message";
}

bool KindOf(const std::string& word, Inject::Kind& kind) {
    for (Inject::Kind k : {Inject::Spot, Inject::Wind, Inject::Failure, Inject::Delay, Inject::Message, Inject::End})
        if (word == KindWord(k)) {
            kind = k;
            return true;
        }
    return false;
}

bool KnownKey(Inject::Kind kind, const std::string& key) {
    if (key == "kind") return true;
    switch (kind) {
        case Inject::Spot: return key == "x" || key == "y";
        case Inject::Wind: return key == "speed" || key == "direction";
        case Inject::Failure: return key == "resource" || key == "minutes" || key == "permanent";
        case Inject::Delay: return key == "resource" || key == "minutes";
        case Inject::Message: return key == "text";
        case Inject::End: return false;
    }
    return false;
}

// UTF-8 without control characters (C0, DEL, C1): the text goes on the trainee's screen as it is.
bool PlainText(const std::string& s) {
    if (!IsUtf8(s)) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x20 || b == 0x7F) return false;
        if (b == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) < 0xA0) return false;
    }
    return true;
}

// Reads the inject's fields, each checked; `why` names the first fault.
class Reader {
public:
    Reader(const json& j, std::string& why) : j_(j), why_(why) {}

    bool Whole(const char* key, int16_t low, int16_t high, int16_t& out) {
        const json* v = Find(key);
        int64_t n = 0;
        bool ok = false;
        if (v && v->is_number_unsigned()) {
            ok = v->get<uint64_t>() <= static_cast<uint64_t>(high);
            n = ok ? static_cast<int64_t>(v->get<uint64_t>()) : 0;
        } else if (v && v->is_number_integer()) {
            n = v->get<int64_t>();
            ok = true;
        }
        if (!ok || n < low || n > high)
            return Fail("\"" + std::string(key) + "\" must be a whole number from " + std::to_string(low) + " to " +
                        std::to_string(high));
        out = static_cast<int16_t>(n);
        return true;
    }

    bool Text(const char* key, size_t most, std::string& out, const char* what) {
        const json* v = Find(key);
        if (!v || !v->is_string() || v->get_ref<const std::string&>().empty() ||
            v->get_ref<const std::string&>().size() > most || !PlainText(v->get_ref<const std::string&>()))
            return Fail("\"" + std::string(key) + "\" must be " + what + " of 1 to " + std::to_string(most) +
                        " bytes of UTF-8 without control characters");
        out = v->get<std::string>();
        return true;
    }

    bool Fail(const std::string& why) {
        why_ = why;
        return false;
    }

    const json* Find(const char* key) const {
        auto it = j_.find(key);
        return it == j_.end() ? nullptr : &*it;
    }

private:
    const json& j_;
    std::string& why_;
};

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

bool ParseInject(const json& j, Inject& inject, std::string* error) {
    std::string why;
    auto fail = [&](const std::string& reason) {
        if (error) *error = reason;
        return false;
    };
    if (!j.is_object()) return fail("an inject must be a JSON object");
    Inject in;
    if (!j.contains("kind") || !j["kind"].is_string() || !KindOf(j["kind"].get<std::string>(), in.kind))
        return fail("\"kind\" must be spot, wind, failure, delay, message or end");
    for (const auto& [key, value] : j.items())
        if (!KnownKey(in.kind, key))
            return fail("an inject of kind " + std::string(KindWord(in.kind)) + " has no \"" + key + "\"");

    Reader r(j, why);
    bool ok = true;
    switch (in.kind) {
        case Inject::Spot:
            ok = r.Whole("x", 0, kInjectMaxCell, in.x) && r.Whole("y", 0, kInjectMaxCell, in.y);
            break;
        case Inject::Wind:
            ok = r.Whole("speed", 0, kInjectMaxWindSpeed, in.windSpeed) &&
                 r.Whole("direction", 0, kInjectMaxDirection, in.windDirection);
            break;
        case Inject::Failure:
            ok = r.Text("resource", kInjectMaxName, in.resource, "a resource name");
            if (ok && r.Find("permanent")) {
                if (!r.Find("permanent")->is_boolean()) ok = r.Fail("\"permanent\" must be true or false");
                else in.permanent = r.Find("permanent")->get<bool>();
            }
            if (ok && in.permanent && r.Find("minutes")) ok = r.Fail("a permanent failure has no \"minutes\"");
            if (ok && !in.permanent) ok = r.Whole("minutes", 1, kInjectMaxMinutes, in.minutes);
            break;
        case Inject::Delay:
            ok = r.Text("resource", kInjectMaxName, in.resource, "a resource name") &&
                 r.Whole("minutes", 1, kInjectMaxMinutes, in.minutes);
            break;
        case Inject::Message:
            ok = r.Text("text", kInjectMaxText, in.text, "a text");
            break;
        case Inject::End:
            break;
    }
    if (!ok) return fail(why);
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
