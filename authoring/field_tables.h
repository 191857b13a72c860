// The lesson records' JSON fields: one table per record, read with their checks and written back.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lesson/lesson.h"

namespace torvex::lessontool {

// How the JSON's UTF-8 texts become the lesson's bytes.
enum class TextBytes { Utf8, Windows1252 };

// Each reader refuses an unknown field, a value out of its field's range or width and a field the
// record's content needs but lacks, with InputError naming it ("classes[1].DropLength: ...").
InitialConditions ReadConditions(const nlohmann::json& obj, const std::string& where);
// The list under doc's "classes", "resources" or "events"; none when the key is absent.
std::vector<ResourceClass> ReadClasses(const nlohmann::json& doc, TextBytes bytes);
std::vector<LessonResource> ReadResources(const nlohmann::json& doc, TextBytes bytes);
std::vector<ScenarioEvent> ReadEvents(const nlohmann::json& doc, TextBytes bytes);

// Fields the record does not need are left out while they hold their default (0 or blanks),
// which reading gives back.
nlohmann::ordered_json WriteConditions(const InitialConditions& c);
nlohmann::ordered_json WriteClass(const ResourceClass& c, TextBytes bytes);
nlohmann::ordered_json WriteResource(const LessonResource& r, TextBytes bytes);
nlohmann::ordered_json WriteEvent(const ScenarioEvent& e, TextBytes bytes);

// The conditions' fields in the file's order, each with the unit the lesson stores it in, the
// words an instructor reads for it ("Wind speed (mi/h)") and the range the file holds (what
// ReadConditions takes).
struct ConditionField {
    const char* name;
    const char* unit;
    std::string label;
    int16_t InitialConditions::*member;
    int min, max;
};
std::vector<ConditionField> ConditionFieldList();

// Calls visit with each text of the lesson and where it stands ("resources[2].Name").
void ForEachText(const LessonFile& lesson,
                 const std::function<void(const std::string& where, const std::string& text)>& visit);

}  // namespace torvex::lessontool
