// The lesson check: the map, the classes, resources and events of a lesson weighed against what
// the program does with them.
#include "authoring/lesson_check.h"

#include <algorithm>
#include <optional>

#include "base/common.h"
#include "base/fuel_names.h"
#include "lesson/code_page.h"
#include "lesson/inject_names.h"
#include "authoring/field_tables.h"
#include "authoring/fuel_map_bitmap.h"
#include "authoring/input_error.h"
#include "authoring/run_faults.h"
#include "authoring/texts.h"

namespace torvex::lessontool {

std::vector<Finding> CheckLesson(const LessonFile& lesson) {
    std::vector<Finding> out;
    auto error = [&](std::string t) { out.push_back({true, std::move(t)}); };
    auto warn = [&](std::string t) { out.push_back({false, std::move(t)}); };

    std::optional<FuelMap> map;
    try {
        map = MapFromBitmap(lesson.MapBitmap);
    } catch (const InputError& e) {
        error(e.what());
    }
    if (map)
        if (auto bad = FirstUnknownCode(*map))
            warn("map bitmap: " + *bad + " is not a fuel code " + kLessonCodes + "; it cannot burn");

    // Outside these the clock or the fire behaviour has no meaning: errors, not warnings.
    if (std::string why = EventTimeFault(lesson.Events); !why.empty()) error(why);
    if (std::string why = WeatherFault(lesson); !why.empty()) error(why);
    if (std::string why = RunFault(lesson); !why.empty()) error(why);
    for (std::string& twin : DuplicateNames(lesson)) warn(std::move(twin));

    const auto& ic = lesson.Conditions;
    if (ic.TimeRatio < 1) warn("conditions.TimeRatio: " + std::to_string(ic.TimeRatio) + " holds the run still once resources arrive");

    for (size_t i = 0; i < lesson.Classes.size(); ++i) {
        const auto& c = lesson.Classes[i];
        const std::string where = "classes[" + std::to_string(i) + "]";
        const bool air = Trim(c.Category) == "Air";
        const std::string kind = Trim(air ? c.AirKind : c.GroundKind);
        const bool offered = air ? (kind == "Tanker" || kind == "Helicopter") : (kind == "Equipment" || kind == "Crew");
        if (!offered)
            warn(where + (air ? ".AirKind" : ".GroundKind") + ": \"" + kind +
                 "\" is not a kind any deployment button offers");
        if (air && kind == "Tanker" && (c.DropLength <= 0 || c.DropLength > 16383))
            warn(where + ".DropLength: " + std::to_string(c.DropLength) + " m gives no usable drop line");
        if (!air && c.ProductionRate <= 0)
            warn(where + ".ProductionRate: " + std::to_string(c.ProductionRate) + " builds no line");
    }
    for (size_t i = 0; i < lesson.Resources.size(); ++i) {
        const auto& r = lesson.Resources[i];
        const std::string where = "resources[" + std::to_string(i) + "]";
        const bool found = std::any_of(lesson.Classes.begin(), lesson.Classes.end(),
                                       [&](const ResourceClass& c) { return c.ClassName == r.ClassName; });
        if (!found) warn(where + ".ClassName: no class \"" + TrimRight(r.ClassName) + "\"; the resource can never be deployed");
        // Stored lessons may hold such names and run as they are; only an exercise cannot reach them.
        if (const std::string shown = Trim(ShownText(r.Name)); shown.size() > kInjectMaxName)
            warn(where + ".Name: \"" + shown + "\" is " + std::to_string(shown.size()) +
                 " bytes; an exercise's inject names a resource in at most 40, so none can name this one");
    }

    // The first END OF SIMULATION stops the run; anything due later never happens in it. An end
    // before the start is told as such below, and that one warning says it all.
    bool ends = false;
    int32_t endsAt = 0;
    for (const auto& e : lesson.Events)
        if (Upper(e.EventType) == "END OF SIMULATION") {
            endsAt = ends ? std::min(endsAt, e.EventTime) : e.EventTime;
            ends = true;
        }
    if (ends && endsAt < lesson.Events[0].EventTime) ends = false;

    bool ignites = false;
    for (size_t i = 0; i < lesson.Events.size(); ++i) {
        const auto& e = lesson.Events[i];
        const std::string where = "events[" + std::to_string(i) + "]";
        const std::string word = Upper(e.EventType);
        if (word == "IGNITE") {
            ignites = true;
            // The loader's own rule, so that check refuses what a run would.
            if (const std::string off = IgnitionOffMap(e); !off.empty()) {
                error(where + ": " + off);
            } else if (map) {
                const int code = map->At(e.IgniteX, e.IgniteY);
                if ((code < 1 || code > 13) && !IsScottBurganCode(code))
                    warn(where + ": ignition cell (" + std::to_string(e.IgniteX) + ", " + std::to_string(e.IgniteY) +
                         ") holds code " + std::to_string(code) + ", which cannot burn");
            }
        } else if (word == "INJURY/FAILURE") {
            const bool named = std::any_of(lesson.Resources.begin(), lesson.Resources.end(),
                                           [&](const LessonResource& r) { return r.Name == e.ResourceName; });
            if (!named) warn(where + ".ResourceName: no resource is named \"" + e.ResourceName + "\"");
        } else if (word != "ARRIVAL" && word != "WIND CHANGE" && word != "END OF SIMULATION") {
            warn(where + ".EventType: \"" + e.EventType + "\" is not an event word; the run skips it");
        }
        if (ends && e.EventTime > endsAt)
            warn(where + ".EventTime: " + ClockText(e.EventTime) + " lies after the end at " + ClockText(endsAt) +
                 "; it never happens");
        if (i > 0 && e.EventTime < lesson.Events[0].EventTime)
            warn(where + ".EventTime: " + std::to_string(e.EventTime) + " lies before the start minute " +
                 std::to_string(lesson.Events[0].EventTime) + "; it happens at once");
    }
    if (!ignites) warn("events: no IGNITE event; the fire never starts");

    ForEachText(lesson, [&](const std::string& where, const std::string& s) {
        if (!IsUtf8(s)) warn(where + ": text is not UTF-8; it is read as Windows-1252");
    });
    return out;
}

}  // namespace torvex::lessontool
