// The lesson records' JSON fields: the tables, and reading and writing a record through its table.
#include "authoring/field_tables.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/common.h"
#include "lesson/code_page.h"
#include "authoring/input_error.h"
#include "base/json_fields.h"
#include "authoring/texts.h"

namespace torvex::lessontool {

namespace {

enum class Kind { Int16, Int32, Fixed, Variable };

template <class R>
struct Field {
    const char* name;
    Kind kind;
    int width = 0;  // Fixed texts
    int16_t R::*i16 = nullptr;
    int32_t R::*i32 = nullptr;
    std::string R::*text = nullptr;
};

// Records without texts never reach the text branches (and must not instantiate them).
template <class R>
constexpr bool kHasTexts = !std::is_same_v<R, InitialConditions>;

template <class R>
Field<R> I16(const char* n, int16_t R::*m) { return {n, Kind::Int16, 0, m, nullptr, nullptr}; }
template <class R>
Field<R> I32(const char* n, int32_t R::*m) { return {n, Kind::Int32, 0, nullptr, m, nullptr}; }
template <class R>
Field<R> Fixed(const char* n, int width, std::string R::*m) { return {n, Kind::Fixed, width, nullptr, nullptr, m}; }
template <class R>
Field<R> Var(const char* n, std::string R::*m) { return {n, Kind::Variable, 0, nullptr, nullptr, m}; }

const std::vector<Field<InitialConditions>>& ConditionFields() {
    using C = InitialConditions;
    static const std::vector<Field<C>> f = {
        I16("ConditionsSet", &C::ConditionsSet),     I16("StartWindSpeed", &C::StartWindSpeed),
        I16("StartWindDirection", &C::StartWindDirection), I16("Temperature", &C::Temperature),
        I16("RelativeHumidity", &C::RelativeHumidity), I16("Moisture1Hour", &C::Moisture1Hour),
        I16("Moisture10Hour", &C::Moisture10Hour),   I16("Moisture100Hour", &C::Moisture100Hour),
        I16("MoistureHerbaceous", &C::MoistureHerbaceous), I16("MoistureWoody", &C::MoistureWoody),
        I16("TimeRatio", &C::TimeRatio),             I16("RefuelTime", &C::RefuelTime),
        I16("ReloadTime", &C::ReloadTime),
    };
    return f;
}

const std::vector<Field<ResourceClass>>& ClassFields() {
    using C = ResourceClass;
    static const std::vector<Field<C>> f = {
        Fixed("ClassName", 32, &C::ClassName),   Fixed("Category", 10, &C::Category),
        Fixed("AirKind", 10, &C::AirKind),       Fixed("AirSpareText", 10, &C::AirSpareText),
        I16("Endurance", &C::Endurance),         I16("AirSpareValue", &C::AirSpareValue),
        I16("DropLength", &C::DropLength),       Fixed("GroundKind", 10, &C::GroundKind),
        Fixed("RateUnits", 10, &C::RateUnits),   I16("ProductionRate", &C::ProductionRate),
    };
    return f;
}

const std::vector<Field<LessonResource>>& ResourceFields() {
    using R = LessonResource;
    static const std::vector<Field<R>> f = {
        Var("Name", &R::Name),                     Fixed("ClassName", 32, &R::ClassName),
        Fixed("InitialStatus", 10, &R::InitialStatus), I16("CallupDelay", &R::CallupDelay),
        Fixed("ResourceNote", 10, &R::ResourceNote), I16("DropCost", &R::DropCost),
        I16("HourlyCost", &R::HourlyCost),
    };
    return f;
}

const std::vector<Field<ScenarioEvent>>& EventFields() {
    using E = ScenarioEvent;
    static const std::vector<Field<E>> f = {
        I16("Done", &E::Done),
        I32("EventTime", &E::EventTime),
        Var("EventType", &E::EventType),
        I16("IgniteX", &E::IgniteX),
        I16("IgniteY", &E::IgniteY),
        I16("NewWindDirection", &E::NewWindDirection),
        I16("NewWindSpeed", &E::NewWindSpeed),
        Var("ResourceName", &E::ResourceName),
        I16("Permanent", &E::Permanent),
        I16("Duration", &E::Duration),
    };
    return f;
}

// Fields a record of this content must name; the rest default to 0 or blanks.
bool ClassNeeds(const ResourceClass& c, std::string_view f) {
    if (f == "ClassName" || f == "Category") return true;
    if (Trim(c.Category) == "Air") return f == "AirKind" || f == "Endurance" || f == "DropLength";
    return f == "GroundKind" || f == "RateUnits" || f == "ProductionRate";
}
bool ResourceNeeds(const LessonResource&, std::string_view f) { return f != "ResourceNote"; }
bool EventNeeds(const ScenarioEvent& e, std::string_view f) {
    if (f == "EventTime" || f == "EventType") return true;
    const std::string word = Upper(e.EventType);
    if (word == "IGNITE") return f == "IgniteX" || f == "IgniteY";
    if (word == "WIND CHANGE") return f == "NewWindDirection" || f == "NewWindSpeed";
    if (word == "INJURY/FAILURE") return f == "ResourceName" || f == "Permanent" || f == "Duration";
    return false;
}
bool ConditionNeeds(const InitialConditions&, std::string_view) { return true; }

// One field of a record read through the JSON field reader, in the lesson description's wording
// ("classes[0].ProductionRate: expected an integer from -32768 to 32767"); error: where the reader
// writes its faults. Throws InputError.
template <class R>
void SetValue(const Field<R>& f, const JsonFields& fields, const std::string& error, TextBytes bytes, R& out) {
    auto fail = [&] { throw InputError(error); };
    switch (f.kind) {
    case Kind::Int16:
        if (f.i16 && !fields.Whole(f.name, -32768, 32767, out.*f.i16)) fail();
        break;
    case Kind::Int32:
        if (f.i32 && !fields.Whole(f.name, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                                   out.*f.i32))
            fail();
        break;
    case Kind::Fixed:
    case Kind::Variable: {
        if constexpr (kHasTexts<R>) {
        // Lesson texts may hold what the trainee's window shows as it is; the width counts the bytes
        // the lesson file stores.
        std::string s;
        if (!fields.Text(f.name, TextBounds{.plain = false}, s)) fail();
        if (bytes == TextBytes::Windows1252) {
            std::string coded;
            if (!Utf8ToWindows1252(s, coded)) {
                fields.FailField(f.name, "\"" + s + "\" has a character Windows-1252 cannot hold");
                fail();
            }
            s = std::move(coded);
        }
        const size_t width = f.kind == Kind::Fixed ? static_cast<size_t>(f.width) : 32767;
        if (s.size() > width) {
            fields.FailField(f.name, std::to_string(s.size()) + " bytes do not fit its width of " + std::to_string(width));
            fail();
        }
        out.*f.text = f.kind == Kind::Fixed ? PadTo(s, f.width) : s;
        }
        break;
    }
    }
}

template <class R, class Needs>
R ReadRecord(const nlohmann::json& obj, const std::string& where, const std::vector<Field<R>>& fields,
             Needs needs, TextBytes bytes = TextBytes::Utf8) {
    std::string error;
    const JsonFields read(obj, &error, Wording::WhatWasExpected, where);
    const auto known = [&](std::string_view key) {
        return std::any_of(fields.begin(), fields.end(), [&](const Field<R>& f) { return key == f.name; });
    };
    if (!read.IsObject() || !read.OnlyKeysWhere(known, "this record")) throw InputError(error);
    R out{};
    for (const Field<R>& f : fields) {
        if constexpr (kHasTexts<R>)
            if (f.kind == Kind::Fixed) out.*f.text = PadTo("", f.width);
        if (read.Has(f.name)) SetValue(f, read, error, bytes, out);
    }
    for (const Field<R>& f : fields)
        if (!read.Has(f.name) && needs(out, f.name) && !read.Missing(f.name)) throw InputError(error);
    return out;
}

template <class R, class Needs>
nlohmann::ordered_json WriteRecord(const R& r, const std::vector<Field<R>>& fields, Needs needs,
                                   TextBytes bytes = TextBytes::Utf8) {
    [[maybe_unused]] auto text = [bytes](const std::string& t) {
        return bytes == TextBytes::Windows1252 ? Windows1252ToUtf8(t) : t;
    };
    nlohmann::ordered_json o = nlohmann::ordered_json::object();
    for (const Field<R>& f : fields) {
        const bool needed = needs(r, f.name);
        switch (f.kind) {
        case Kind::Int16:
            if (needed || r.*f.i16 != 0) o[f.name] = r.*f.i16;
            break;
        case Kind::Int32:
            if (needed || r.*f.i32 != 0) o[f.name] = r.*f.i32;
            break;
        case Kind::Fixed:
            if constexpr (kHasTexts<R>)
                if (needed || !TrimRight(r.*f.text).empty()) o[f.name] = text(TrimRight(r.*f.text));
            break;
        case Kind::Variable:
            if constexpr (kHasTexts<R>)
                if (needed || !(r.*f.text).empty()) o[f.name] = text(r.*f.text);
            break;
        }
    }
    return o;
}

template <class R, class Needs>
std::vector<R> ReadList(const nlohmann::json& doc, const char* key, size_t most, const char* noun,
                        const std::vector<Field<R>>& fields, Needs needs, TextBytes bytes) {
    std::vector<R> out;
    auto it = doc.find(key);
    if (it == doc.end()) return out;
    if (!it->is_array()) throw InputError(std::string(key) + ": expected a list");
    if (it->size() > most)
        throw InputError(std::string(key) + ": " + std::to_string(it->size()) + " " + noun + ", at most " +
                         std::to_string(most) + " fit in a lesson");
    for (size_t i = 0; i < it->size(); ++i)
        out.push_back(ReadRecord((*it)[i], std::string(key) + "[" + std::to_string(i) + "]", fields, needs, bytes));
    return out;
}

}  // namespace

InitialConditions ReadConditions(const nlohmann::json& obj, const std::string& where) {
    return ReadRecord(obj, where, ConditionFields(), ConditionNeeds);
}
std::vector<ResourceClass> ReadClasses(const nlohmann::json& doc, TextBytes bytes) {
    return ReadList(doc, "classes", kMaxClasses, "classes", ClassFields(), ClassNeeds, bytes);
}
std::vector<LessonResource> ReadResources(const nlohmann::json& doc, TextBytes bytes) {
    return ReadList(doc, "resources", kMaxResources, "resources", ResourceFields(), ResourceNeeds, bytes);
}
std::vector<ScenarioEvent> ReadEvents(const nlohmann::json& doc, TextBytes bytes) {
    return ReadList(doc, "events", kMaxEvents, "events", EventFields(), EventNeeds, bytes);
}

nlohmann::ordered_json WriteConditions(const InitialConditions& c) {
    return WriteRecord(c, ConditionFields(), ConditionNeeds);
}
nlohmann::ordered_json WriteClass(const ResourceClass& c, TextBytes bytes) {
    return WriteRecord(c, ClassFields(), ClassNeeds, bytes);
}
nlohmann::ordered_json WriteResource(const LessonResource& r, TextBytes bytes) {
    return WriteRecord(r, ResourceFields(), ResourceNeeds, bytes);
}
nlohmann::ordered_json WriteEvent(const ScenarioEvent& e, TextBytes bytes) {
    return WriteRecord(e, EventFields(), EventNeeds, bytes);
}

std::vector<ConditionField> ConditionFieldList() {
    // The units of the fields, as the lesson file stores them, and what an instructor calls them.
    struct Words {
        const char* name;
        const char* unit;
        const char* label;
    };
    static const Words kWords[] = {
        {"ConditionsSet", "", "Conditions set"},
        {"StartWindSpeed", "mi/h", "Wind speed (mi/h)"},
        {"StartWindDirection", "deg from", "Wind from (degrees)"},
        {"Temperature", "F", "Temperature (\u00b0F)"},
        {"RelativeHumidity", "%", "Relative humidity (%)"},
        {"Moisture1Hour", "%", "1-hour fuel moisture (%)"},
        {"Moisture10Hour", "%", "10-hour fuel moisture (%)"},
        {"Moisture100Hour", "%", "100-hour fuel moisture (%)"},
        {"MoistureHerbaceous", "%", "Live herbaceous moisture (%)"},
        {"MoistureWoody", "%", "Live woody moisture (%)"},
        {"TimeRatio", "sim min/min", "Time ratio (sim min per min)"},
        {"RefuelTime", "min", "Refuel time (min)"},
        {"ReloadTime", "min", "Reload time (min)"}};
    std::vector<ConditionField> out;
    for (const auto& f : ConditionFields()) {
        ConditionField c{f.name, "", f.name, f.i16, -32768, 32767};
        for (const Words& w : kWords)
            if (std::string_view(w.name) == f.name) {
                c.unit = w.unit;
                c.label = w.label;
            }
        out.push_back(std::move(c));
    }
    return out;
}

void ForEachText(const LessonFile& lesson,
                 const std::function<void(const std::string& where, const std::string& text)>& visit) {
    for (size_t i = 0; i < lesson.Classes.size(); ++i)
        for (const auto& f : ClassFields())
            if (f.text) visit("classes[" + std::to_string(i) + "]." + f.name, lesson.Classes[i].*f.text);
    for (size_t i = 0; i < lesson.Resources.size(); ++i)
        for (const auto& f : ResourceFields())
            if (f.text) visit("resources[" + std::to_string(i) + "]." + f.name, lesson.Resources[i].*f.text);
    for (size_t i = 0; i < lesson.Events.size(); ++i)
        for (const auto& f : EventFields())
            if (f.text) visit("events[" + std::to_string(i) + "]." + f.name, lesson.Events[i].*f.text);
}

}  // namespace torvex::lessontool
