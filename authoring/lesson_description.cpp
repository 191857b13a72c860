// The lesson description both ways: JSON to a lesson's records (with the points on the ground an
// ignition may be given as) and a lesson back to JSON.
#include "authoring/lesson_description.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "base/json_fields.h"
#include "base/plain_text.h"
#include "lesson/code_page.h"
#include "authoring/field_tables.h"
#include "authoring/fuel_map_bitmap.h"
#include "authoring/input_error.h"
#include "authoring/run_faults.h"
#include "authoring/texts.h"

namespace torvex::lessontool {

namespace {

// A point on the ground: [x, y] or {"x": ..., "y": ...} in the raster's coordinates, or
// {"lon": ..., "lat": ...} in degrees.
MapCentre ReadPoint(const nlohmann::json& c, const std::string& where) {
    auto number = [](const nlohmann::json& v) { return v.is_number() && std::isfinite(v.get<double>()); };
    if (c.is_array() && c.size() == 2 && number(c[0]) && number(c[1]))
        return MapCentre{c[0].get<double>(), c[1].get<double>(), false};
    if (c.is_object() && c.size() == 2 && c.contains("x") && c.contains("y") && number(c["x"]) && number(c["y"]))
        return MapCentre{c["x"].get<double>(), c["y"].get<double>(), false};
    if (c.is_object() && c.size() == 2 && c.contains("lon") && c.contains("lat") && number(c["lon"]) &&
        number(c["lat"])) {
        const double lon = c["lon"].get<double>(), lat = c["lat"].get<double>();
        if (lon < -180 || lon > 180 || lat < -90 || lat > 90)
            throw InputError(where + ": longitude must lie from -180 to 180 and latitude from -90 to 90");
        return MapCentre{lon, lat, true};
    }
    throw InputError(where + ": expected [x, y] in the raster's coordinates or {\"lon\": ..., \"lat\": ...} in degrees");
}

std::optional<MapCentre> ReadCentre(const nlohmann::json& doc) {
    auto c = doc.find("centre");
    if (c == doc.end()) return std::nullopt;
    return ReadPoint(*c, "centre");
}

// An IGNITE event whose cell is given as a point on the ground ("at"): where it stands, and the point.
struct PlacedIgnition {
    size_t event;
    MapCentre at;
};

// The events with every "at" taken out (and a stand-in cell put in its place), and the points.
nlohmann::json TakePlacedIgnitions(const nlohmann::json& doc, std::vector<PlacedIgnition>& placed) {
    nlohmann::json events = doc.contains("events") ? doc["events"] : nlohmann::json();
    if (!events.is_array()) return events;
    for (size_t i = 0; i < events.size(); ++i) {
        nlohmann::json& e = events[i];
        if (!e.is_object() || !e.contains("at")) continue;
        const std::string where = "events[" + std::to_string(i) + "].at";
        if (!e.contains("EventType") || !e["EventType"].is_string() || Upper(e["EventType"].get<std::string>()) != "IGNITE")
            throw InputError(where + ": only an IGNITE event is placed on the ground");
        if (e.contains("IgniteX") || e.contains("IgniteY"))
            throw InputError(where + ": give the cell (IgniteX, IgniteY) or the point on the ground (at), not both");
        placed.push_back({i, ReadPoint(e["at"], where)});
        e.erase("at");
        e["IgniteX"] = 0;
        e["IgniteY"] = 0;
    }
    return events;
}

}  // namespace

LessonFile LessonFromJson(const nlohmann::json& doc, const MapLoader& loadMap, std::vector<uint8_t>* trailer,
                          std::optional<Recoding>* recoding) {
    if (!doc.is_object()) throw InputError("lesson: expected an object");
    static const char* const kKeys[] = {"description", "encoding", "conditions", "classes",      "resources",
                                        "events",      "map",      "cellsize",   "centre", "georeference", "elevation",
                                        "landscape",   "crosswalk"};
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (std::find(std::begin(kKeys), std::end(kKeys), it.key()) == std::end(kKeys))
            throw InputError(PlainTextOf(it.key(), "?") + ": not a part of a lesson (conditions, classes, resources, events, map)");
    if (auto d = doc.find("description"); d != doc.end() && !d->is_string())
        throw InputError("description: expected a text");

    TextBytes bytes = TextBytes::Utf8;
    if (auto e = doc.find("encoding"); e != doc.end()) {
        if (*e == "windows-1252") bytes = TextBytes::Windows1252;
        else if (*e != "utf-8") throw InputError("encoding: expected \"utf-8\" or \"windows-1252\"");
    }

    LessonFile lesson;
    auto c = doc.find("conditions");
    if (c == doc.end()) throw InputError("conditions: missing");
    lesson.Conditions = ReadConditions(*c, "conditions");
    lesson.Classes = ReadClasses(doc, bytes);
    lesson.Resources = ReadResources(doc, bytes);
    std::vector<PlacedIgnition> placed;
    nlohmann::json events = nlohmann::json::object();
    if (doc.contains("events")) events["events"] = TakePlacedIgnitions(doc, placed);
    lesson.Events = ReadEvents(events, bytes);

    MapRequest request;
    if (auto cs = doc.find("cellsize"); cs != doc.end()) {
        if (!cs->is_number() || !UsableCellSize(cs->get<float>()))
            throw InputError("cellsize: expected a positive number of metres");
        request.cellSizeM = cs->get<float>();
    }
    request.centre = ReadCentre(doc);
    if (auto g = doc.find("georeference"); g != doc.end()) {
        if (!g->is_boolean()) throw InputError("georeference: expected true or false");
        request.keepGeoreference = g->get<bool>();
    }
    if (auto x = doc.find("crosswalk"); x != doc.end()) {
        if (!x->is_boolean()) throw InputError("crosswalk: expected true or false");
        request.crosswalk = x->get<bool>();
    }
    auto m = doc.find("map");
    if (auto l = doc.find("landscape"); l != doc.end()) {
        if (m != doc.end() || doc.contains("elevation"))
            throw InputError("landscape: the landscape file gives the map and the elevations; give no \"map\" or "
                             "\"elevation\" with it");
        if (!l->is_string() || l->get<std::string>().empty())
            throw InputError("landscape: expected the path of a FlamMap/FARSITE landscape file (.lcp)");
        request.ref = l->get<std::string>();
        request.landscape = true;
    } else {
        if (m == doc.end()) throw InputError("map: missing");
        if (!m->is_string() || m->get<std::string>().empty())
            throw InputError("map: expected the path of a .asc grid, an 8-bit .bmp or a GIS raster");
        request.ref = m->get<std::string>();
    }
    LoadedMap loaded = loadMap(request);
    for (const PlacedIgnition& p : placed) {
        const std::string where = "events[" + std::to_string(p.event) + "].at: ";
        if (!loaded.locate)
            throw InputError(where + "the map has no place on the ground; give the cell as IgniteX and IgniteY");
        std::pair<int, int> cell;
        try {
            cell = loaded.locate(p.at);
        } catch (const InputError& e) {
            throw InputError(where + e.what());
        }
        lesson.Events[p.event].IgniteX = static_cast<int16_t>(cell.first);
        lesson.Events[p.event].IgniteY = static_cast<int16_t>(cell.second);
    }
    // Impossible weather or a minute the clock cannot show is a typing fault, named by its field.
    if (std::string why = EventTimeFault(lesson.Events); !why.empty()) throw InputError(why);
    if (std::string why = WeatherFault(lesson); !why.empty()) throw InputError(why);
    if (std::string why = RunFault(lesson); !why.empty()) throw InputError(why);
    lesson.MapBitmap = std::move(loaded.bitmap);
    if (trailer) *trailer = std::move(loaded.trailer);
    if (recoding) *recoding = std::move(loaded.recoding);
    return lesson;
}

nlohmann::json ParseJsonText(const std::string& text) {
    nlohmann::json doc;
    JsonTextFault fault;
    if (!torvex::ParseJsonText(text, doc, fault, true)) throw InputError(fault.what);
    return doc;
}

LessonFile LessonFromJsonFile(const std::filesystem::path& jsonPath, RasterLoader raster, std::vector<uint8_t>* trailer,
                              std::optional<Recoding>* recoding) {
    const std::vector<uint8_t> bytes = ReadBytes(jsonPath);
    const nlohmann::json doc = ParseJsonText(std::string(bytes.begin(), bytes.end()));
    return LessonFromJson(doc, FileMapLoader(jsonPath.parent_path(), std::move(raster)), trailer, recoding);
}

nlohmann::ordered_json LessonToJson(const LessonFile& lesson, const std::string& mapRef) {
    bool utf8 = true;
    ForEachText(lesson, [&](const std::string&, const std::string& t) { utf8 = utf8 && IsUtf8(t); });
    const TextBytes bytes = utf8 ? TextBytes::Utf8 : TextBytes::Windows1252;
    nlohmann::ordered_json doc;
    if (!utf8) doc["encoding"] = "windows-1252";
    doc["conditions"] = WriteConditions(lesson.Conditions);
    doc["classes"] = nlohmann::ordered_json::array();
    for (const auto& c : lesson.Classes) doc["classes"].push_back(WriteClass(c, bytes));
    doc["resources"] = nlohmann::ordered_json::array();
    for (const auto& r : lesson.Resources) doc["resources"].push_back(WriteResource(r, bytes));
    doc["events"] = nlohmann::ordered_json::array();
    for (const auto& e : lesson.Events) doc["events"].push_back(WriteEvent(e, bytes));
    doc["map"] = mapRef;
    return doc;
}

std::string DumpJson(const nlohmann::ordered_json& doc) {
    return doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace torvex::lessontool
