// The lesson's times, delays, flags and names weighed against what a run can carry out.
#include "authoring/run_faults.h"

#include <map>

#include "authoring/texts.h"
#include "base/plain_text.h"
#include "lesson/code_page.h"

namespace torvex::lessontool {

namespace {

std::string NotNegative(const std::string& field, int value, const char* unit) {
    if (value >= 0) return {};
    return field + ": " + std::to_string(value) + unit + " is not 0 or more";
}

// A name as the window shows it: a stored name that is not UTF-8 is Windows-1252.
std::string Shown(const std::string& name) { return IsUtf8(name) ? name : Windows1252ToUtf8(name); }

}  // namespace

std::string RunFault(const LessonFile& lesson) {
    const InitialConditions& c = lesson.Conditions;
    // A negative turnaround would make an aircraft ready before it lands.
    if (std::string why = NotNegative("conditions.RefuelTime", c.RefuelTime, " minutes"); !why.empty()) return why;
    if (std::string why = NotNegative("conditions.ReloadTime", c.ReloadTime, " minutes"); !why.empty()) return why;
    for (size_t i = 0; i < lesson.Resources.size(); ++i) {
        const LessonResource& r = lesson.Resources[i];
        const std::string where = "resources[" + std::to_string(i) + "].";
        // Names are shown, logged and matched by injects and records: one line, reading as it is.
        const std::string name = Shown(r.Name);
        if (const TextFault f = PlainTextFault(name); f != TextFault::None)
            return where + "Name: \"" + PlainTextOf(name, "?") + "\" " + TextFaultWords(f);
        if (std::string why = NotNegative(where + "CallupDelay", r.CallupDelay, " minutes"); !why.empty()) return why;
    }
    for (size_t i = 0; i < lesson.Events.size(); ++i) {
        const ScenarioEvent& e = lesson.Events[i];
        if (Upper(e.EventType) != "INJURY/FAILURE") continue;
        const std::string where = "events[" + std::to_string(i) + "].";
        if (e.Permanent != 0 && e.Permanent != 1)
            return where + "Permanent: " + std::to_string(e.Permanent) + " is not 0 (for Duration minutes) or 1 (for good)";
        if (std::string why = NotNegative(where + "Duration", e.Duration, " minutes"); !why.empty()) return why;
    }
    return {};
}

std::vector<std::string> DuplicateNames(const LessonFile& lesson) {
    std::vector<std::string> out;
    std::map<std::string, size_t> first;
    for (size_t i = 0; i < lesson.Resources.size(); ++i) {
        const std::string& name = lesson.Resources[i].Name;
        const auto [at, fresh] = first.emplace(name, i);
        if (!fresh)
            out.push_back("resources[" + std::to_string(i) + "].Name: \"" + PlainTextOf(Shown(name), "?") +
                          "\" is also the name of resources[" + std::to_string(at->second) +
                          "]; an injury, a failure inject or a record naming it cannot tell them apart");
    }
    return out;
}

}  // namespace torvex::lessontool
