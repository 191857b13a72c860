// Lesson records as stored in a .fgl file, and the loaded lesson.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/common.h"

namespace torvex {

struct LessonState;

struct InitialConditions {
    int16_t ConditionsSet = 0;
    int16_t StartWindSpeed = 0;      // mi/h at 20 ft
    int16_t StartWindDirection = 0;  // degrees the wind comes from
    int16_t Temperature = 0;         // degrees Fahrenheit
    int16_t RelativeHumidity = 0;    // percent
    int16_t Moisture1Hour = 0, Moisture10Hour = 0, Moisture100Hour = 0;  // percent
    int16_t MoistureHerbaceous = 0, MoistureWoody = 0;                  // percent
    int16_t TimeRatio = 0;           // simulated minutes per wall-clock minute
    int16_t RefuelTime = 0;          // minutes
    int16_t ReloadTime = 0;          // minutes
};

// Fixed-width texts keep their blank padding exactly as stored.
struct ResourceClass {
    std::string ClassName;     // 32
    std::string Category;      // 10
    std::string AirKind;       // 10
    std::string AirSpareText;  // 10
    int16_t Endurance = 0;
    int16_t AirSpareValue = 0;
    int16_t DropLength = 0;    // metres
    std::string GroundKind;    // 10
    std::string RateUnits;     // 10
    int16_t ProductionRate = 0;
};

struct LessonResource {
    std::string Name;           // variable
    std::string ClassName;      // 32
    std::string InitialStatus;  // 10
    int16_t CallupDelay = 0;
    std::string ResourceNote;   // 10
    int16_t DropCost = 0;
    int16_t HourlyCost = 0;
};

struct ScenarioEvent {
    Flag Done = kFalse;
    int32_t EventTime = 0;      // clock minute
    std::string EventType;      // variable
    int16_t IgniteX = 0, IgniteY = 0;
    int16_t NewWindDirection = 0, NewWindSpeed = 0;
    std::string ResourceName;   // variable
    int16_t Permanent = 0;
    int16_t Duration = 0;
};

constexpr int kMaxClasses = 100;
constexpr int kMaxResources = 1000;
constexpr int kMaxEvents = 1001;

// The ground's elevations ride after the map bitmap in a block of their own: the magic line, the
// grid's width and height (16-bit), then width x height 32-bit floats, metres, row by row from the
// north-west corner. A georeference block may follow (or stand alone after the map): its magic line,
// then one line of JSON, {"crs": WKT, "transform": [six numbers]}. Bytes there that start like one
// of these blocks but are none are a damaged block, refused rather than read as flat ground; other
// bytes are another maker's and ignored.
constexpr const char* kElevationMagic = "TORVEX-ELEVATION\n";
constexpr size_t kElevationMagicBytes = 17;
constexpr int kElevationSide = 256;
constexpr size_t kElevationBlockBytes =
    kElevationMagicBytes + 4 + size_t(kElevationSide) * kElevationSide * sizeof(float);
constexpr const char* kGeoreferenceMagic = "TORVEX-GEOREFERENCE\n";
// Elevations beyond these (metres) are no ground on Earth: a block holding one is taken as damaged.
constexpr float kLowestElevation = -1000.0f;
constexpr float kHighestElevation = 9000.0f;

// The clock minutes an event may be due at: from the midnight that starts day 1 to the last minute
// of day 9999. The clock adds the run's elapsed minutes to them in 32 bits and shows the sum as a
// day and a time; outside these the sum overflows or names a day no trainee could read.
constexpr int32_t kFirstEventMinute = 0;
constexpr int32_t kLastEventMinute = 9999 * 1440 - 1;
// The weather a lesson may hold; beyond these a value is a typing fault, not weather.
constexpr int16_t kMaxLessonWindMph = 200;  // as an inject's wind change
constexpr int16_t kMaxLessonDirection = 360;
constexpr int16_t kLowestTemperatureF = -40, kHighestTemperatureF = 140;
constexpr int16_t kMaxHumidityPercent = 100;
constexpr int16_t kMinDeadMoisturePercent = 1, kMaxDeadMoisturePercent = 100;
constexpr int16_t kMaxLiveMoisturePercent = 300;

// The first event due outside the clock's minutes: "events[2].EventTime: -2147483648 is not a
// minute from 0 (day 1, 00:00) to 14398559 (day 9999, 23:59)"; empty when there is none.
std::string EventTimeFault(const std::vector<ScenarioEvent>& events);

// The largest lesson file taken: the largest the layout describes, with room for what may follow
// it (a georeference). Larger files, and anything but a regular file, are refused unread.
uint64_t MaxLessonFileBytes();

// One lesson file as read, before anything of the current lesson is replaced.
struct LessonFile {
    InitialConditions Conditions;
    std::vector<ResourceClass> Classes;
    std::vector<LessonResource> Resources;
    std::vector<ScenarioEvent> Events;
    std::vector<uint8_t> MapBitmap;  // 66,614 bytes
    // Metres per map cell, row-major from the north-west corner, when the file carries them after
    // its map; empty for a flat lesson.
    std::vector<float> Elevation;
};

// The loaded lesson, owned by the loader.
struct Lesson {
    InitialConditions Conditions;
    std::vector<ScenarioEvent> ScenarioEvents;  // EventCount used entries
    std::vector<uint8_t> MapBitmap;
    std::vector<float> Elevation;  // empty: flat ground
    std::string MapFilePath;  // "Current.Fue" written by the last load
    std::string LessonPath;   // the lesson last opened
    std::vector<uint8_t> Bytes;  // a lesson received rather than opened (an exercise's): what Reset reads
    int16_t EventCount() const { return static_cast<int16_t>(ScenarioEvents.size()); }
};

// The first weather value outside its range, named by its field as the lesson description names
// it: "conditions.StartWindSpeed: 300 is not from 0 to 200 mi/h", "events[3].NewWindSpeed: ...".
// A field an event of its type does not use may hold anything. Empty when all are within.
std::string WeatherFault(const LessonFile& lesson);

// Parses lesson bytes; on failure returns nullopt and says what is wrong in *error.
std::optional<LessonFile> ParseLesson(const std::vector<uint8_t>& bytes, std::string* error);
// Serialises a lesson in the same layout (used by the lesson builder and the tests). Fixed-width
// texts are blank-padded or cut to their width; counts, variable texts and elevations are written as
// they are, so check the lesson with CheckLessonLimits first. Elevations follow the map in their block.
std::vector<uint8_t> SerialiseLesson(const LessonFile& lesson);
// Whether a lesson fits the file: counts within the maxima, texts within 16-bit lengths, a valid map,
// and elevations (when it has any) 256 x 256 and each a height the ground can have.
bool CheckLessonLimits(const LessonFile& lesson, std::string* error);

// Why the georeference block's JSON line (without its newline) cannot place the map: cut or not
// JSON, nested deeper than a CRS is, a "crs" that is no WKT, a "transform" that is not six finite
// numbers or that places no cell on the ground; empty when it can.
std::string GeoreferenceFault(std::string_view json);

// Why elevations cannot be a lesson's ground (a value that is not finite, or beyond the heights
// ground can have, named with its cell); empty when they can.
std::string ElevationFault(const std::vector<float>& metres);

// Why the lesson's fire would start off its map: "events[I]: ignition cell (X, Y) lies outside the
// 256 x 256 map" for the first IGNITE event that does; empty when none does. Loading a lesson and
// checking one both refuse it by this rule.
std::string IgnitionOffMap(const LessonFile& lesson);
// The same for one IGNITE event: "ignition cell (X, Y) lies outside the 256 x 256 map", or empty.
std::string IgnitionOffMap(const ScenarioEvent& ignite);

// Folder of "Current.Fue": TORVEX_MAP_DIR, else $XDG_CACHE_HOME/torvex, else ~/.cache/torvex.
std::string MapCacheDir();

// How a load writes its map copy. Always under a temporary name renamed over Current.Fue, so the
// file is one whole map or the other; Durable also flushes it to disk before the rename, which the
// program wants and a tool's throw-away run (a headless run, a fuzz target) can skip. None writes no
// copy: the editor's preview runs in the window's process, whose Current.Fue is the open lesson's.
enum class MapCopy { Durable, Scratch, None };

// Reads a lesson file and makes it the current lesson; a refused file changes nothing and
// shows a message box naming the file and what is wrong. Returns true when it was loaded.
bool ReadLesson(LessonState& sim, const std::string& name, MapCopy copy = MapCopy::Durable);
// The same for lesson bytes received rather than read (an exercise's lesson): the same checks, nothing
// written but the map copy; name stands for the file in messages. The current lesson keeps the bytes.
bool ReadLessonBytes(LessonState& sim, const std::vector<uint8_t>& bytes, const std::string& name,
                     MapCopy copy = MapCopy::Durable);
// Menu File, "&Open Lesson" and "&Reset".
void OpenLesson(LessonState& sim);
// The lesson named on the program's command line, loaded as Open Lesson loads a chosen file; a
// name that is no file gets "File <name> Not Found".
void OpenLessonFile(LessonState& sim, const std::string& name);
// Received lesson bytes opened as Open Lesson opens a file; the caption and messages call it name.
void OpenLessonBytes(LessonState& sim, std::vector<uint8_t> bytes, const std::string& name);
void ResetLesson(LessonState& sim);

}  // namespace torvex
