// Scripted trainee actions: the JSON file, and carrying each action out through the window's handlers.
#include "app/actions.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>
#include <sstream>

#include "app/run_control.h"
#include "app/sim.h"
#include "base/common.h"
#include "base/input_file.h"
#include "base/json_fields.h"
#include "base/plain_text.h"
#include "display/bmp.h"
#include "driver/clock.h"
#include "lesson/code_page.h"
#include "lesson/file_kind.h"
#include "resources/deploy.h"
#include "resources/resource_list.h"
#include "resources/roster.h"

namespace torvex {

namespace {

using nlohmann::json;

bool IsDeployment(const std::string& what) {
    return what == "crew" || what == "equipment" || what == "tanker" || what == "helicopter";
}

bool KnownAction(const std::string& what) {
    return IsDeployment(what) || what == "callup" || what == "release" || what == "abort" || what == "marker" ||
           what == "stop";
}

bool OnMap(const std::array<float, 2>& p) { return p[0] >= 0 && p[1] >= 0 && p[0] < 512 && p[1] < 512; }

// The roster's kind word for a deployment action, and the button that offers it.
bool KindOf(const std::string& word, DeployKind& kind) {
    if (word == "Helicopter") kind = DeployKind::Helicopter;
    else if (word == "Tanker") kind = DeployKind::Tanker;
    else if (word == "Equipment") kind = DeployKind::Equipment;
    else if (word == "Crew") kind = DeployKind::Crew;
    else return false;
    return true;
}

const char* KindWordFor(const std::string& what) {
    if (what == "crew") return "Crew";
    if (what == "equipment") return "Equipment";
    if (what == "tanker") return "Tanker";
    return "Helicopter";
}

// "Dozer 41 is equipment, not a crew": the resource's kind in words, not its kind word.
std::string WrongKind(const std::string& name, const std::string& kindWord, const std::string& what) {
    return Trim(name) + " is " + KindPhrase(kindWord) + ", not " + KindPhrase(KindWordFor(what));
}

// An actions file is UTF-8: a name matches the roster's bytes or the text the trainee is shown.
int FindByName(const Sim& sim, const std::string& name) {
    const RosterState& roster = sim.roster;
    std::string wanted = Trim(name);
    int count = std::min<int>(roster.ResourceCount, static_cast<int>(roster.Roster.size()) - 1);
    for (int i = 1; i <= count; ++i)
        if (Trim(roster.Roster[i].Name) == wanted) return i;
    for (int i = 1; i <= count; ++i)
        if (Trim(ShownText(roster.Roster[i].Name)) == wanted) return i;
    return 0;
}

// The list window's part of an action, as the trainee would click it. Returns why it failed.
std::string AnswerList(ResourceListWindow& w, const ScriptedAction& a, const std::string& name) {
    std::string why;
    int row = w.FindRow(name);
    if (row < 0) {
        why = "the resource list does not show it";
    } else {
        w.ClickRow(row);
        const std::string shown = w.Rows()[row].available;
        auto press = [&](ListButton b, void (ResourceListWindow::*click)()) {
            if (w.Visible(b) && w.Enabled(b))
                (w.*click)();
            else
                why = "the list does not offer that for it (it shows \"" + shown + "\")";
        };
        if (a.what == "callup")
            press(ListButton::cmdCallup, &ResourceListWindow::CallUpClicked);
        else if (a.what == "release")
            press(ListButton::cmdRelease, &ResourceListWindow::ReleaseClicked);
        else if (a.what == "abort")
            press(ListButton::cmdAbort, &ResourceListWindow::AbortClicked);
        else if (shown != "Now")
            why = "it is not free (the list shows \"" + shown + "\")";
        else
            w.SelectClicked();
    }
    if (!w.CloseRequested()) w.CloseClicked();
    return why;
}

// An instructor's inject in a record: {"what": "inject", "minute": M, "id": N, "inject": {...}} and,
// read with the other entries, its "point".
bool ReadInjectEntry(const JsonFields& f, ScriptedAction& a) {
    size_t what = 0;
    if (!f.OnlyKeys({"what", "minute", "id", "inject", "point"}, "an inject entry") ||
        !f.Word("what", {"inject"}, what, "\"inject\""))
        return false;
    a.what = "inject";
    if (f.Has("id") && !f.Whole("id", 1, UINT32_MAX, a.inject.id)) return false;
    const json* inject = f.Find("inject");
    if (!inject) return f.Missing("inject");
    std::string why;
    if (!ParseInject(*inject, a.inject, &why)) return f.Fail("\"inject\": " + why);
    return true;
}

// The texts of an entry and of a record, as a refusal names them.
static_assert(kMaxTraineeName == 40 && kMaxIntent == 100);
constexpr TextBounds kTraineeName{0, SIZE_MAX, kMaxTraineeName, true, "a name of at most 40 characters",
                                  "a name without control characters"};
constexpr TextBounds kResourceName{0, SIZE_MAX, SIZE_MAX, true, "a text", "a resource name without control characters"};
constexpr TextBounds kActionWord{0, SIZE_MAX, SIZE_MAX, true, "a text", "a text without control characters"};
constexpr TextBounds kIntent{0, SIZE_MAX, kMaxIntent, true, "one line of text of at most 100 characters"};

constexpr const char* kNotOnSite = "resources are not on site yet";

void Click(Sim& sim, const std::array<float, 2>& p) {
    MapMouseDown(sim, p[0], p[1]);
    MapMouseUp(sim, p[0], p[1]);
}

// Picks the resource's marker up and drops it elsewhere, as a drag on the map does.
std::string MoveMarker(Sim& sim, int index, const ScriptedAction& a) {
    if (!sim.deploy.DeployMode.empty()) return "a deployment is open";
    const int before = sim.roster.SelectedResource;
    MapMouseDown(sim, a.points[0][0], a.points[0][1]);
    if (!sim.deploy.DraggingMarker || sim.roster.SelectedResource != index) {
        sim.deploy.DraggingMarker = false;
        sim.roster.SelectedResource = before;
        return "its marker cannot be picked up there";
    }
    MapMouseMove(sim, a.points[1][0], a.points[1][1]);
    MapMouseUp(sim, a.points[1][0], a.points[1][1]);
    return "";
}

// Carries one action out; returns why it could not be, or "" when it was.
std::string Carry(Sim& sim, const ScriptedAction& a) {
    if (a.what == "inject") {
        std::string why;
        if (!CheckInject(sim, a.inject, &why)) return why;
        QueueInject(sim, a.inject);
        return "";
    }
    if (a.what == "stop") {
        if (!sim.run.RunStarted) return "the run has not started";
        StopClicked(sim, true);
        return "";
    }
    int index = FindByName(sim, a.resource);
    if (!index) return "no resource of that name";
    if (a.what == "marker") return MoveMarker(sim, index, a);
    const std::string kindWord = Trim(sim.roster.Roster[index].Kind);
    DeployKind kind;
    if (!KindOf(kindWord, kind)) return "its kind \"" + kindWord + "\" has no deployment button";
    if (IsDeployment(a.what) && kindWord != KindWordFor(a.what))
        return WrongKind(sim.roster.Roster[index].Name, kindWord, a.what);
    if (!sim.run.RunStarted) return "the run has not started";
    if (!sim.run.OnSite) return kNotOnSite;
    if (!sim.deploy.DeployMode.empty()) return "another deployment is open";

    std::string why = "the resource list did not open";
    const std::string name = sim.roster.Roster[index].Name;
    sim.deploy.ScriptedList = [&](ResourceListWindow& w) { why = AnswerList(w, a, name); };
    DeployButtonClicked(sim, kind, true);
    sim.deploy.ScriptedList = nullptr;
    if (!why.empty() || !IsDeployment(a.what)) return why;
    if (sim.deploy.DeployMode.empty()) return "the deployment did not open";

    Ui& ui = sim.ui;
    if (a.what == "crew" || a.what == "equipment") {
        Control side = a.burnout == "right" ? Control::optBurnRight : Control::optBurnLeft;
        if (!a.burnout.empty()) {
            ui.SetChecked(Control::chkBurn, true);
            BurnOutClicked(sim);
            ui.SetChecked(side, true);
        }
        for (const auto& p : a.points) Click(sim, p);
        AcceptClicked(sim);
        if (!sim.deploy.DeployMode.empty()) {
            CancelClicked(sim);
            return "no free line slot";
        }
        // A window system without check boxes (the headless one) cannot hold the side; hand the
        // resource what the frame would have told it.
        Resource& r = sim.roster.Roster[index];
        if (!a.burnout.empty() && !ui.IsChecked(side)) {
            r.BurnLeft = ToFlag(a.burnout == "left");
            r.BurnRight = ToFlag(a.burnout == "right");
        }
    } else if (a.what == "tanker") {
        MapMouseDown(sim, a.points[0][0], a.points[0][1]);
        MapMouseMove(sim, a.points[1][0], a.points[1][1]);
        MapMouseUp(sim, a.points[1][0], a.points[1][1]);
        AcceptClicked(sim);
    } else {
        Click(sim, a.points[0]);
        AcceptClicked(sim);
    }
    return "";
}

}  // namespace

std::string DescribeAction(const ScriptedAction& a) {
    std::ostringstream s;
    s << "#" << a.number << " (" << a.what;
    if (a.what == "inject") s << " " << InjectJson(a.inject)["kind"].get<std::string>();
    if (!a.resource.empty()) s << " \"" << a.resource << "\"";
    s << " at minute " << a.minute << ")";
    return s.str();
}

std::string OneLineIntent(std::string_view typed) {
    std::string line = Trim(PlainTextOf(typed, " "));
    size_t chars = 0, end = 0;
    for (; end < line.size(); ++end)
        if ((static_cast<unsigned char>(line[end]) & 0xC0) != 0x80 && ++chars > kMaxIntent) break;
    line.resize(end);
    return Trim(line);
}

bool ParseJsonWithPlace(std::string_view text, nlohmann::json& out, std::string* error) {
    JsonTextFault fault;
    if (ParseJsonText(text, out, fault)) return true;
    if (!error) return false;
    if (fault.byte == 0) {
        *error = "not valid JSON: " + fault.what;
        return false;
    }
    // The byte count is that of the character that was wrong, one past the end for a cut text.
    const std::string_view before = text.substr(0, std::min<size_t>(fault.byte - 1, text.size()));
    const size_t line = 1 + static_cast<size_t>(std::count(before.begin(), before.end(), '\n'));
    const size_t lineStart = before.rfind('\n');
    const size_t column = before.size() - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
    // The reader's own words on what was wrong, without its place.
    std::string what = fault.what;
    const size_t words = what.find(": ", what.find("parse error"));
    if (what.find("parse error") != std::string::npos)
        what = words == std::string::npos ? std::string() : what.substr(words + 2);
    *error = "not valid JSON at line " + std::to_string(line) + ", column " + std::to_string(column) +
             (what.empty() ? "" : ": " + what);
    return false;
}

std::string KindPhrase(const std::string& kindWord) {
    if (kindWord == "Crew") return "a crew";
    if (kindWord == "Equipment") return "equipment";
    if (kindWord == "Tanker") return "an air tanker";
    if (kindWord == "Helicopter") return "a helicopter";
    return "of kind \"" + kindWord + "\"";
}

bool ParseActions(std::string_view text, ActionScript& script, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    json j;
    std::string syntax;
    if (!ParseJsonWithPlace(text, j, &syntax)) return fail(syntax);
    // A plan is a bare array; a recorded run is {"version": V, "actions": [...]}, and only its
    // points are exact.
    int64_t version = 0;
    std::string trainee;
    if (j.is_object()) {
        {
            const JsonFields top(j, error, Wording::WhatItMustBe);
            if (!top.Whole("version", 1, INT64_MAX, version, "a whole number, 1 or more") ||
                !top.Array("actions", "a JSON array") || (top.Has("trainee") && !top.Text("trainee", kTraineeName, trainee)))
                return false;
        }
        json list = std::move(j["actions"]);
        j = std::move(list);
    } else if (!j.is_array()) {
        return fail("the file must hold a JSON array of actions, or an object with \"version\" and \"actions\"");
    }
    ActionScript out;
    for (size_t k = 0; k < j.size(); ++k) {
        const json& e = j[k];
        ScriptedAction a;
        a.number = static_cast<int>(k + 1);
        const std::string where = "action #" + std::to_string(k + 1);
        const JsonFields f(e, error, Wording::WhatItMustBe, where);
        if (!f.IsObject()) return false;
        // What a recorder noted beside the actions (events, the stop) only tells the story.
        if (!f.Has("do") && f.Has("note")) continue;
        if (!f.Number("minute", 0, std::numeric_limits<double>::infinity(), a.minute, "a number of minutes, 0 or more"))
            return false;
        const bool isInject = f.Has("what");
        if (isInject) {
            if (f.Has("do")) return f.Fail("an entry has \"do\" or \"what\", not both");
            if (!ReadInjectEntry(f, a)) return false;
        } else {
            if (!f.Text("do", kActionWord, a.what)) return false;
            if (!KnownAction(a.what))
                return f.Fail("unknown \"do\" \"" + a.what +
                              "\" (callup, release, abort, crew, equipment, tanker, helicopter, marker or stop)");
        }
        if (a.what != "stop" && a.what != "inject" && !f.Text("resource", kResourceName, a.resource)) return false;

        if (a.what == "crew" || a.what == "equipment" || a.what == "tanker" || a.what == "marker") {
            if (!f.Points("points", 1, a.points, "a list of [x, y] map pixels", "[x, y] with two numbers")) return false;
            if (a.what == "tanker" && a.points.size() != 2) return f.Fail("a tanker line takes exactly two points");
            // Every point past the first lays at least a cell of line, so the window cannot make more
            // than its line holds; replaying more would redraw the whole line once for each.
            if (a.points.size() > static_cast<size_t>(kMaxLinePoints))
                return f.Fail("a line of " + std::to_string(a.points.size()) + " points; a line holds at most " +
                              std::to_string(kMaxLinePoints) + ", as the window draws it");
            if (a.what == "marker" && a.points.size() != 2)
                return f.Fail("a marker move takes exactly two points (from, to)");
        }
        if (a.what == "helicopter") {
            std::array<float, 2> xy{};
            if (!f.Point("at", xy)) return false;
            a.points.push_back(xy);
        }
        for (const auto& p : a.points)
            if (!OnMap(p))
                return f.Fail("the point [" + NumberText(p[0]) + ", " + NumberText(p[1]) + "] is off the map (0 to 511)");
        if (const json* point = f.Find("point")) {
            if (!version)
                return f.Fail("an exact \"point\" needs the file's \"version\" (a recorded run has it); "
                              "without it the point may name another place in this engine's run");
            if (version != kPointVersion)
                return f.Fail("its point was recorded by another version of the engine (version " +
                              std::to_string(version) + ", this one is " + std::to_string(kPointVersion) +
                              ") and would fall at another place in the run; record the run again, or remove the "
                              "\"point\" entries to apply the actions at their minutes");
            if (!ParsePoint(*point, a.point))
                return f.Fail("\"point\" must be {\"after_step\": S} (with \"pacing\": true) or "
                              "{\"step\": S, \"element\": E, \"yield\": Y}, whole numbers");
            // An inject is carried out by the pass, so it is queued at the turn before it.
            if (isInject && a.point.place != ExactPoint::BetweenPasses)
                return f.Fail("an inject's \"point\" must be {\"after_step\": S}");
            for (auto it = out.actions.rbegin(); it != out.actions.rend(); ++it)
                if (it->point.Set()) {
                    if (PointBefore(a.point, it->point))
                        return f.Fail("its point comes before that of action #" + std::to_string(it->number));
                    break;
                }
        }
        if (f.Has("intent") && !f.Text("intent", kIntent, a.intent)) return false;
        if (f.Has("burnout")) {
            if (a.what != "crew" && a.what != "equipment") return f.Fail("\"burnout\" is only for crew and equipment lines");
            size_t side = 0;
            if (!f.Word("burnout", {"left", "right"}, side, "\"left\" or \"right\"")) return false;
            a.burnout = side ? "right" : "left";
        }
        out.actions.push_back(std::move(a));
    }
    out.trainee = std::move(trainee);
    script = std::move(out);
    return true;
}

bool ReadActions(const std::string& path, ActionScript& script, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return fail("cannot open actions file " + path);
    std::vector<uint8_t> bytes;
    std::string refused;
    if (!ReadInputFile(path, kMaxActionsBytes, bytes, &refused)) return fail("actions file " + path + " " + refused);
    std::string why;
    if (!ParseActions(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), script, &why)) {
        if (std::string other = OtherKind(bytes, FileKind::Actions); !other.empty()) why = "it " + other;
        return fail(path + ": " + why);
    }
    return true;
}

void ApplyDueActions(Sim& sim, ActionScript& script, int32_t shownMinute, std::ostream& warn,
                     std::string_view program) {
    for (ScriptedAction& a : script.actions) {
        if (a.done || a.point.Set() || static_cast<double>(shownMinute) < a.minute) continue;
        std::string why = Carry(sim, a);
        a.waiting = why == kNotOnSite;
        if (a.waiting) continue;
        a.done = true;
        a.applied = why.empty();
        a.appliedMinute = shownMinute;
        if (!why.empty()) warn << program << ": skipped action " << DescribeAction(a) << ": " << why << "\n";
    }
}

void WarnUnfinishedActions(ActionScript& script, std::ostream& warn, std::string_view program) {
    for (ScriptedAction& a : script.actions) {
        if (a.done || !a.waiting) continue;
        a.done = true;
        warn << program << ": skipped action " << DescribeAction(a) << ": " << kNotOnSite << "\n";
    }
}

void ApplyActionsAtPoint(Sim& sim, ActionScript& script, std::ostream& warn, std::string_view program) {
    const ExactPoint now = PointNow(sim);
    for (ScriptedAction& a : script.actions) {
        if (a.done || !a.point.Set()) continue;
        const bool here = a.point == now;
        if (!here && !PointBefore(a.point, now)) {
            // Points come in run order: the first one still ahead is where the next stop goes.
            if (a.point.place == ExactPoint::FireStep) StopAtYield(sim, a.point.step, a.point.yield);
            return;
        }
        a.done = true;
        if (!here)
            warn << program << ": action " << DescribeAction(a) << " comes late: the run passed its point ("
                 << DescribePoint(a.point) << ") and stands " << DescribePoint(now) << "\n";
        else if (a.point.place == ExactPoint::FireStep && a.point.element != now.element)
            warn << program << ": action " << DescribeAction(a) << ": the run differs from the recorded one (element "
                 << now.element << " where the record has " << a.point.element << ")\n";
        std::string why = Carry(sim, a);
        a.applied = why.empty();
        // Dated as the window dated it: by the minute its panel showed.
        a.appliedMinute = sim.clock.ShownElapsed;
        if (!why.empty()) warn << program << ": skipped action " << DescribeAction(a) << ": " << why << "\n";
    }
}

bool CheckActions(const Sim& sim, const ActionScript& script, std::string* error) {
    for (const ScriptedAction& a : script.actions) {
        // An inject is checked when it is due, as the seat checks it on arrival.
        if (a.what == "stop" || a.what == "inject") continue;
        std::string why;
        const int index = FindByName(sim, a.resource);
        if (!index) {
            why = "the lesson has no resource of that name";
        } else {
            const std::string kindWord = Trim(sim.roster.Roster[index].Kind);
            if (IsDeployment(a.what) && kindWord != KindWordFor(a.what))
                why = WrongKind(sim.roster.Roster[index].Name, kindWord, a.what);
            else if (a.what == "marker" && kindWord != "Crew" && kindWord != "Equipment")
                why = "only crews and equipment have a marker on the map";
        }
        if (!why.empty()) {
            if (error) *error = "action " + DescribeAction(a) + ": " + why;
            return false;
        }
    }
    return true;
}

bool AllPointsReached(const Sim& sim, const ActionScript& script, std::string* error) {
    for (const ScriptedAction& a : script.actions)
        if (a.point.Set() && !a.done) {
            if (error)
                *error = "action " + DescribeAction(a) + ": its point (" + DescribePoint(a.point) +
                         ") lies past the run's end (" + DescribePoint(PointNow(sim)) + ")";
            return false;
        }
    return true;
}

nlohmann::ordered_json ActionJson(const ScriptedAction& a) {
    nlohmann::ordered_json j;
    if (a.what == "inject") j["what"] = a.what;
    if (a.minute == std::floor(a.minute) && a.minute < 1e9)
        j["minute"] = static_cast<int64_t>(a.minute);
    else
        j["minute"] = a.minute;
    if (a.what == "inject") {
        if (a.inject.id) j["id"] = a.inject.id;
        j["inject"] = InjectJson(a.inject);
        if (a.point.Set()) j["point"] = PointJson(a.point);
        return j;
    }
    j["do"] = a.what;
    if (a.what != "stop") j["resource"] = a.resource;
    if (a.what == "helicopter" && !a.points.empty()) {
        j["at"] = {a.points[0][0], a.points[0][1]};
    } else if (!a.points.empty()) {
        nlohmann::ordered_json points = nlohmann::ordered_json::array();
        for (const auto& p : a.points) points.push_back({p[0], p[1]});
        j["points"] = std::move(points);
    }
    if (!a.burnout.empty()) j["burnout"] = a.burnout;
    if (!a.intent.empty()) j["intent"] = a.intent;
    if (a.point.Set()) j["point"] = PointJson(a.point);
    return j;
}

nlohmann::ordered_json ResourcesJson(const Sim& sim) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    const RosterState& roster = sim.roster;
    int count = std::min<int>(roster.ResourceCount, static_cast<int>(roster.Roster.size()) - 1);
    for (int i = 1; i <= count; ++i) {
        const Resource& r = roster.Roster[i];
        list.push_back({{"name", Trim(ShownText(r.Name))},
                        {"kind", Trim(ShownText(r.Kind))},
                        {"status", ShownText(r.Status)},
                        {"activity", ShownText(r.Activity)},
                        {"cost", std::round(static_cast<double>(r.Cost) * 100.0) / 100.0}});
    }
    return list;
}

}  // namespace torvex
