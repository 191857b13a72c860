// The lesson builder: JSON and fuel grids to lesson files and back, its refusals, and the demo lessons.
#include <gdal.h>
#include <gdal_utils.h>
#include <gtest/gtest.h>
#include <ogr_spatialref.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fire/grid.h"
#include "lesson/lesson.h"
#include "authoring/ascii_grid.h"
#include "authoring/fuel_map_bitmap.h"
#include "authoring/input_error.h"
#include "authoring/lesson_build.h"
#include "authoring/lesson_check.h"
#include "authoring/lesson_description.h"
#include "authoring/map_png.h"
#include "authoring/texts.h"
#include "base/fuel_names.h"

namespace torvex::test {
namespace {

namespace fs = std::filesystem;
using namespace torvex::lessontool;
using nlohmann::json;

fs::path TempRoot() { return fs::temp_directory_path() / ("torvex-lesson-test-" + std::to_string(::getpid())); }

// Each test works in its own folder; the run's folders go when the run ends.
class TempCleanup : public ::testing::Environment {
public:
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(TempRoot(), ec);
    }
};
[[maybe_unused]] const auto* const kCleanup = ::testing::AddGlobalTestEnvironment(new TempCleanup);

fs::path TempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    const fs::path dir = TempRoot() / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

void WriteText(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

void WriteBytes(const fs::path& p, const std::vector<uint8_t>& b) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// A map with every code and a marked north-west corner, to see orientation and values survive.
FuelMap PatternMap() {
    FuelMap m;
    m.cellSizeM = 12.5f;
    for (int y = 0; y < kMapSide; ++y)
        for (int x = 0; x < kMapSide; ++x) m.At(x, y) = static_cast<uint8_t>((x / 16 + y / 16) % 16);
    m.At(0, 0) = 14;
    m.At(255, 255) = 13;
    return m;
}

// A small valid lesson: one ground and one air class, two resources, one event of each kind.
json SmallLesson() {
    return json::parse(R"({
      "conditions": { "ConditionsSet": 1, "StartWindSpeed": 10, "StartWindDirection": 270, "Temperature": 85,
        "RelativeHumidity": 20, "Moisture1Hour": 8, "Moisture10Hour": 9, "Moisture100Hour": 10,
        "MoistureHerbaceous": 100, "MoistureWoody": 100, "TimeRatio": 10, "RefuelTime": 30, "ReloadTime": 15 },
      "classes": [
        { "ClassName": "Crew", "Category": "Ground", "GroundKind": "Crew", "RateUnits": "chains/hr", "ProductionRate": 20 },
        { "ClassName": "Tanker", "Category": "Air", "AirKind": "Tanker", "Endurance": 120, "DropLength": 300 } ],
      "resources": [
        { "Name": "Crew 1", "ClassName": "Crew", "InitialStatus": "Active", "CallupDelay": 0,
          "DropCost": 0, "HourlyCost": 500 },
        { "Name": "Tanker 9", "ClassName": "Tanker", "InitialStatus": "Callup", "CallupDelay": 20,
          "ResourceNote": "Type 2", "DropCost": 4000, "HourlyCost": 2500 } ],
      "events": [
        { "EventTime": 780, "EventType": "IGNITE", "IgniteX": 128, "IgniteY": 100 },
        { "EventTime": 800, "EventType": "ARRIVAL" },
        { "EventTime": 830, "EventType": "WIND CHANGE", "NewWindDirection": 315, "NewWindSpeed": 15 },
        { "EventTime": 840, "EventType": "INJURY/FAILURE", "ResourceName": "Crew 1", "Permanent": 0, "Duration": 30 },
        { "EventTime": 900, "EventType": "END OF SIMULATION" } ],
      "map": "grass.asc"
    })");
}

// Any map reference gives a uniform short-grass map: the JSON tests do not need files.
LoadedMap GrassLoader(const MapRequest&) {
    FuelMap m;
    std::fill(m.codes.begin(), m.codes.end(), 1);
    return {MakeMapBitmap(m), {}, {}, {}};
}

std::string BuildError(const json& doc) {
    try {
        LessonFromJson(doc, GrassLoader);
    } catch (const InputError& e) {
        return e.what();
    }
    return "(built)";
}

// What reading the grid text as a grid of lesson codes says; a grid that may be a GIS raster is marked so.
std::string GridError(const std::string& text) {
    const fs::path p = TempDir() / "grid.asc";
    WriteText(p, text);
    try {
        ReadLessonGrid(p.string());
    } catch (const NotLessonGrid& e) {
        return std::string("not lesson codes: ") + e.what();
    } catch (const InputError& e) {
        return e.what();
    }
    return "(read)";
}

// --------------------------------------------------------------------------------------------
// Fuel grids and the map bitmap.

TEST(LessonMap, GridAndBitmapKeepCodesOrientationAndCellSize) {
    const FuelMap m = PatternMap();
    const fs::path asc = TempDir() / "pattern.asc";
    WriteText(asc, WriteAscGrid(m));
    const FuelMap back = ReadLessonGrid(asc.string());
    EXPECT_EQ(back.codes, m.codes);
    EXPECT_EQ(back.cellSizeM, 12.5f);

    const std::vector<uint8_t> bmp = MakeMapBitmap(m);
    ASSERT_EQ(bmp.size(), 66614u);
    // The north-west cell is the first pixel of the last stored row; the south-east the last of the first.
    EXPECT_EQ(bmp[1078 + 255 * 256 + 0], 14);
    EXPECT_EQ(bmp[1078 + 255], 13);
    EXPECT_EQ(BitmapCellSize(bmp), 12.5f);
    EXPECT_EQ(MapFromBitmap(bmp).codes, m.codes);
    // The program's own check of a map bitmap accepts it.
    std::string why;
    EXPECT_TRUE(ValidateMapBitmap(bmp, &why)) << why;
    // Colour table entry 14 is water blue (blue, green, red order), 1..13 are not black.
    EXPECT_GT(bmp[54 + 4 * 14], bmp[54 + 4 * 14 + 2]);
    for (int i = 1; i <= 15; ++i) EXPECT_NE(bmp[54 + 4 * i] + bmp[54 + 4 * i + 1] + bmp[54 + 4 * i + 2], 0) << i;
}

TEST(LessonMap, GridReaderTakesHeaderVariantsNoDataWholeFloatsAndCrLf) {
    std::string text = "NCOLS 256\r\nnrows 256\r\nxllcenter 500.5\r\nyllcenter -20\r\ncellsize 25\r\nNODATA_value -9999\r\n";
    for (int y = 0; y < 256; ++y) {
        // 5.0 is the code 5, as GDAL writes the codes of a floating-point raster.
        for (int x = 0; x < 256; ++x) text += (x ? " " : "") + std::string(x == 3 ? "-9999" : x == 4 ? "5.0" : "5");
        text += "\r\n";
    }
    const fs::path p = TempDir() / "variants.asc";
    WriteText(p, text);
    Recoding recoding;
    GridPlace place;
    const FuelMap m = ReadLessonGrid(p.string(), &recoding, &place);
    EXPECT_EQ(m.cellSizeM, 25.0f);
    EXPECT_EQ(m.At(2, 7), 5);
    EXPECT_EQ(m.At(4, 7), 5);
    EXPECT_EQ(m.At(3, 7), 15);  // no data cannot burn: road or rock, as a GeoTIFF's no data
    // What the builder reports: the no-data cells among the road or rock.
    EXPECT_EQ(recoding.sourceNoData, 256);
    EXPECT_EQ(recoding.noDataCells, 256);
    EXPECT_EQ(recoding.cells[15], 256);
    EXPECT_EQ(recoding.cells[5], 65536 - 256);
    // The grid's place: the centre of its lower-left cell given, its corner kept.
    EXPECT_TRUE(place.known);
    EXPECT_EQ(place.xll, 500.5 - 12.5);
    EXPECT_EQ(place.yll, -20 - 12.5);
}

TEST(LessonMap, GridFaultsSayWhatAndWhere) {
    const std::string good = WriteAscGrid(PatternMap());
    std::vector<std::string> lines;
    for (size_t at = 0, nl; (nl = good.find('\n', at)) != std::string::npos; at = nl + 1)
        lines.push_back(good.substr(at, nl - at));
    ASSERT_EQ(lines.size(), 6u + 256u);
    auto join = [](const std::vector<std::string>& ls) {
        std::string s;
        for (const auto& l : ls) s += l + "\n";
        return s;
    };
    auto edit = [&](size_t line, const std::string& text) {  // line numbers from 1; the rows start at line 7
        auto ls = lines;
        ls[line - 1] = text;
        return join(ls);
    };
    const std::string row = lines[6];
    auto withValue = [&](const std::string& v) { return v + row.substr(row.find(' ')); };
    auto dropLast = lines;
    dropLast.pop_back();
    auto oneShort = lines;
    oneShort.back() = oneShort.back().substr(0, oneShort.back().rfind(' '));
    auto noCellSize = lines;
    noCellSize.erase(noCellSize.begin() + 4);
    auto notSquare = lines;
    notSquare[4] = "dx 30";
    notSquare.insert(notSquare.begin() + 5, "dy 20");

    const struct {
        std::string text, error;
    } cases[] = {
        {edit(9, withValue("16")),
         "value 16 at column 0, row 2 is not a fuel code 0-15, 91-99 or one of the 40 Scott and Burgan models' 101-204"},
        {edit(9, withValue("-1")),
         "value -1 at column 0, row 2 is not a fuel code 0-15, 91-99 or one of the 40 Scott and Burgan models' 101-204"},
        {edit(9, withValue("110")),  // between the grass and the grass-shrub models
         "value 110 at column 0, row 2 is not a fuel code 0-15, 91-99 or one of the 40 Scott and Burgan models' 101-204"},
        {edit(10, withValue("3.5")), "value 3.5 at column 0, row 3 is not a whole number"},
        {edit(11, withValue("nan")), "value \"nan\" at column 0, row 4 is not a number"},
        {edit(5, "cellsize -30"), "cellsize must be a positive number of metres"},
        {edit(5, "cellsize 0"), "cellsize must be a positive number of metres"},
        {join(notSquare), "its cells are 30 by 20; a grid of lesson codes has square cells of one cellsize"},
        {join(dropLast), "its values run out in row 255; a grid of 256 x 256 cells holds 65536 values"},
        // GDAL itself would read these as 0 and build the lesson.
        {edit(12, withValue("abc")), "value \"abc\" at column 0, row 5 is not a number"},
        // The first value, right under the header, is a value whatever word it is.
        {edit(7, withValue("abc")), "value \"abc\" at column 0, row 0 is not a number"},
        {edit(7, withValue("nan")), "value \"nan\" at column 0, row 0 is not a number"},
        {edit(7, withValue("-inf")), "value \"-inf\" at column 0, row 0 is not a number"},
        {join(oneShort), "its values run out in row 255; a grid of 256 x 256 cells holds 65536 values"},
        {join(lines) + "0\n", "it holds more values than the 256 x 256 cells its header gives"},
        // What a GIS raster may be goes to GDAL's warper when the builder has one.
        {edit(1, "ncols 300"), "not lesson codes: it is 300 x 256 cells, expected 256 x 256"},
        {edit(2, "nrows 128"), "not lesson codes: it is 256 x 128 cells, expected 256 x 256"},
        {join(noCellSize), "not lesson codes: not an ESRI ASCII grid GDAL can read: it needs a header of ncols, nrows, "
                           "xllcorner, yllcorner and cellsize, then the values"},
        {"", "not lesson codes: not an ESRI ASCII grid GDAL can read: it needs a header of ncols, nrows, xllcorner, "
             "yllcorner and cellsize, then the values"},
    };
    for (const auto& c : cases) EXPECT_EQ(GridError(c.text), c.error);
}

TEST(LessonMap, BmpFromAnEditorIsBroughtToTheStoredLayout) {
    // Top-down, a 16-entry colour table, no cell size: what a paint program might write.
    const FuelMap m = PatternMap();
    std::vector<uint8_t> f(14 + 40 + 16 * 4 + 256 * 256, 0);
    f[0] = 'B';
    f[1] = 'M';
    Put32(f, 10, 14 + 40 + 64);
    Put32(f, 14, 40);
    Put32(f, 18, 256);
    Put32(f, 22, static_cast<uint32_t>(-256));
    Put16(f, 26, 1);
    Put16(f, 28, 8);
    Put32(f, 46, 16);
    for (int i = 0; i < 16; ++i) f[54 + 4 * i + 2] = static_cast<uint8_t>(i * 10);  // red = 10 i
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) f[118 + y * 256 + x] = m.At(x, y);

    try {
        ImportBmp(f, std::nullopt);
        ADD_FAILURE() << "a bitmap without a cell size was taken";
    } catch (const InputError& e) {
        EXPECT_STREQ(e.what(), "bitmap: holds no cell size; give \"cellsize\" (metres) in the lesson");
    }
    const std::vector<uint8_t> b = ImportBmp(f, 20.0f);
    ASSERT_EQ(b.size(), 66614u);
    const FuelMap back = MapFromBitmap(b);
    EXPECT_EQ(back.codes, m.codes);
    EXPECT_EQ(back.cellSizeM, 20.0f);
    EXPECT_EQ(b[54 + 4 * 7 + 2], 70);      // its own colours kept
    EXPECT_EQ(b[54 + 4 * 200 + 2], 0);     // entries it lacks are black
    EXPECT_FALSE(IsStandardBitmap(b));     // so show warns that a grid alone loses them

    f[118 + 5] = 201;  // SB1 is a lesson code, 200 none
    EXPECT_EQ(MapFromBitmap(ImportBmp(f, 20.0f)).At(5, 0), 201);
    f[118 + 5] = 200;
    try {
        ImportBmp(f, 20.0f);
        ADD_FAILURE() << "pixel 200 was taken";
    } catch (const InputError& e) {
        EXPECT_STREQ(e.what(), "bitmap: code 200 at column 5, row 0 is not a fuel code 0-15 or one of the 40 Scott and "
                               "Burgan models' 101-204");
    }
    Put16(f, 28, 24);
    EXPECT_THROW(ImportBmp(f, 20.0f), InputError);
}

// --------------------------------------------------------------------------------------------
// Lesson JSON.

TEST(LessonJson, FixedTextsArePaddedOnBuildAndShownTrimmed) {
    json doc = SmallLesson();
    doc["classes"][0]["ClassName"] = std::string(32, 'C');  // exactly its width
    doc["resources"][0]["ClassName"] = std::string(32, 'C');
    const LessonFile lesson = LessonFromJson(doc, GrassLoader);
    EXPECT_EQ(lesson.Classes[0].Category, "Ground    ");
    EXPECT_EQ(lesson.Classes[1].GroundKind, std::string(10, ' '));  // not needed by an air class: blanks
    EXPECT_EQ(lesson.Resources[0].ResourceNote, std::string(10, ' '));
    EXPECT_EQ(lesson.Resources[0].Name, "Crew 1");  // variable texts are kept as written
    EXPECT_EQ(lesson.Events[1].IgniteX, 0);
    EXPECT_EQ(lesson.Events[0].Done, 0);

    const auto shown = LessonToJson(lesson, "grass.asc");
    EXPECT_EQ(shown["classes"][0]["Category"], "Ground");
    EXPECT_EQ(shown["classes"][0]["ClassName"], std::string(32, 'C'));
    // Unused fields at their defaults are left out; needed ones are always shown.
    EXPECT_FALSE(shown["classes"][1].contains("GroundKind"));
    EXPECT_FALSE(shown["events"][1].contains("IgniteX"));
    EXPECT_TRUE(shown["resources"][0].contains("DropCost"));
}

TEST(LessonJson, ShownLessonRebuildsTheSameBytes) {
    json doc = SmallLesson();
    // Values an event type does not use, and a stored Done flag, must survive too.
    doc["events"][1]["IgniteX"] = 7;
    doc["events"][1]["Done"] = -1;
    doc["classes"][0]["AirSpareText"] = " spare";
    const std::vector<uint8_t> first = SerialiseLesson(LessonFromJson(doc, GrassLoader));

    std::string why;
    const auto parsed = ParseLesson(first, &why);
    ASSERT_TRUE(parsed) << why;
    const json shown = json::parse(DumpJson(LessonToJson(*parsed, "grass.asc")));
    EXPECT_EQ(SerialiseLesson(LessonFromJson(shown, GrassLoader)), first);
}

TEST(LessonJson, Windows1252TextsComeBackAsTheSameBytes) {
    // "Équipe 1" and a class name in the Western 8-bit code page, beside a plain UTF-8 text.
    json doc = SmallLesson();
    LessonFile lesson = LessonFromJson(doc, GrassLoader);
    lesson.Resources[0].Name = "\xC9quipe 1";
    lesson.Classes[0].ClassName = PadTo("Bulld\xF6zer \x80", 32);
    lesson.Resources[0].ClassName = lesson.Classes[0].ClassName;
    const std::vector<uint8_t> first = SerialiseLesson(lesson);

    std::string why;
    const auto parsed = ParseLesson(first, &why);
    ASSERT_TRUE(parsed) << why;
    const json shown = json::parse(DumpJson(LessonToJson(*parsed, "grass.asc")));
    EXPECT_EQ(shown["encoding"], "windows-1252");
    EXPECT_EQ(shown["resources"][0]["Name"], "\u00C9quipe 1");
    EXPECT_EQ(shown["classes"][0]["ClassName"], "Bulld\u00F6zer \u20AC");
    EXPECT_EQ(SerialiseLesson(LessonFromJson(shown, GrassLoader)), first);

    // A UTF-8 lesson is shown without the mark.
    EXPECT_FALSE(LessonToJson(LessonFromJson(doc, GrassLoader), "grass.asc").contains("encoding"));

    struct Case { const char* encoding; const char* name; const char* message; };
    const Case refused[] = {
        {"windows-1252", "\u4E2D", "resources[0].Name: \"\u4E2D\" has a character Windows-1252 cannot hold"},
        {"latin-9", "Crew 1", "encoding: expected \"utf-8\" or \"windows-1252\""},
    };
    for (const Case& c : refused) {
        json bad = shown;
        bad["encoding"] = c.encoding;
        bad["resources"][0]["Name"] = c.name;
        try {
            LessonFromJson(bad, GrassLoader);
            ADD_FAILURE() << c.encoding << " " << c.name << " was taken";
        } catch (const InputError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(LessonJson, FaultsNameTheField) {
    auto with = [](const std::string& pointer, json value) {
        json d = SmallLesson();
        d[json::json_pointer(pointer)] = std::move(value);
        return d;
    };
    auto without = [](const std::string& pointer) {
        json d = SmallLesson();
        const json::json_pointer p(pointer);
        d[p.parent_pointer()].erase(p.back());
        return d;
    };
    auto many = [](const char* key, size_t n) {
        json d = SmallLesson();
        json item = d[key][0];
        d[key] = json::array();
        for (size_t i = 0; i < n; ++i) d[key].push_back(item);
        return d;
    };
    const std::string int16 = ": expected an integer from -32768 to 32767";
    const struct {
        json doc;
        std::string error;
    } cases[] = {
        {without("/conditions/TimeRatio"), "conditions.TimeRatio: missing"},
        {without("/conditions"), "conditions: missing"},
        {without("/map"), "map: missing"},
        {with("/map", 3), "map: expected the path of a .asc grid, an 8-bit .bmp or a GIS raster"},
        {without("/classes/1/Endurance"), "classes[1].Endurance: missing"},
        {without("/classes/0/ProductionRate"), "classes[0].ProductionRate: missing"},
        {without("/events/0/IgniteY"), "events[0].IgniteY: missing"},
        {without("/events/2/NewWindSpeed"), "events[2].NewWindSpeed: missing"},
        {without("/events/3/ResourceName"), "events[3].ResourceName: missing"},
        {without("/resources/1/HourlyCost"), "resources[1].HourlyCost: missing"},
        {with("/classes/1/Endurance", "long"), "classes[1].Endurance" + int16},
        {with("/classes/1/Endurance", 40000), "classes[1].Endurance" + int16},
        {with("/classes/1/Endurance", -32769), "classes[1].Endurance" + int16},
        {with("/classes/1/Endurance", 1.5), "classes[1].Endurance" + int16},
        {with("/classes/1/Endurance", true), "classes[1].Endurance" + int16},
        {with("/events/0/EventTime", 3000000000u), "events[0].EventTime: expected an integer from -2147483648 to 2147483647"},
        {with("/classes/0/Category", 5), "classes[0].Category: expected a text"},
        {with("/resources/0/ClassName", std::string(33, 'x')), "resources[0].ClassName: 33 bytes do not fit its width of 32"},
        {with("/resources/1/InitialStatus", "Called up now"), "resources[1].InitialStatus: 13 bytes do not fit its width of 10"},
        {with("/resources/0/Name", std::string(32768, 'n')), "resources[0].Name: 32768 bytes do not fit its width of 32767"},
        {with("/resources/0/Nmae", "typo"), "resources[0].Nmae: not a field of this record"},
        {with("/events/1", "ARRIVAL"), "events[1]: expected an object"},
        {with("/classes", json::object()), "classes: expected a list"},
        {with("/resource", json::array()), "resource: not a part of a lesson (conditions, classes, resources, events, map)"},
        {with("/cellsize", -3), "cellsize: expected a positive number of metres"},
        {many("classes", 101), "classes: 101 classes, at most 100 fit in a lesson"},
        {many("events", 1002), "events: 1002 events, at most 1001 fit in a lesson"},
        // Weather no afternoon has, and minutes the clock cannot show.
        {with("/conditions/StartWindSpeed", 300), "conditions.StartWindSpeed: 300 is not from 0 to 200 mi/h"},
        {with("/conditions/StartWindDirection", -1), "conditions.StartWindDirection: -1 is not from 0 to 360 degrees"},
        {with("/conditions/Moisture1Hour", 500), "conditions.Moisture1Hour: 500 is not from 1 to 100 %"},
        {with("/conditions/MoistureWoody", 500), "conditions.MoistureWoody: 500 is not from 0 to 300 %"},
        {with("/conditions/RelativeHumidity", 101), "conditions.RelativeHumidity: 101 is not from 0 to 100 %"},
        {with("/events/2/NewWindSpeed", 300), "events[2].NewWindSpeed: 300 is not from 0 to 200 mi/h"},
        {with("/events/0/EventTime", -2147483648LL),
         "events[0].EventTime: -2147483648 is not a minute from 0 (day 1, 00:00) to 14398559 (day 9999, 23:59)"},
        {with("/events/1/EventTime", 14398560),
         "events[1].EventTime: 14398560 is not a minute from 0 (day 1, 00:00) to 14398559 (day 9999, 23:59)"},
        // Times, delays and flags a run cannot carry out, and names that do not read as they are.
        {with("/events/3/Duration", -10), "events[3].Duration: -10 minutes is not 0 or more"},
        {with("/events/3/Permanent", 2), "events[3].Permanent: 2 is not 0 (for Duration minutes) or 1 (for good)"},
        {with("/resources/1/CallupDelay", -5), "resources[1].CallupDelay: -5 minutes is not 0 or more"},
        {with("/conditions/RefuelTime", -100), "conditions.RefuelTime: -100 minutes is not 0 or more"},
        {with("/conditions/ReloadTime", -1), "conditions.ReloadTime: -1 minutes is not 0 or more"},
        {with("/resources/0/Name", "Crew\u0007X"), "resources[0].Name: \"Crew?X\" holds a control character"},
        {with("/resources/1/Name", "Tanker \u202E9"),
         "resources[1].Name: \"Tanker ?9\" holds a bidirectional control character"},
    };
    for (const auto& c : cases) EXPECT_EQ(BuildError(c.doc), c.error);
    // The limits themselves are allowed.
    EXPECT_EQ(BuildError(many("classes", 100)), "(built)");
    EXPECT_EQ(BuildError(with("/resources/0/ClassName", std::string(32, 'x'))), "(built)");
}

TEST(LessonJson, SyntaxErrorsNameLineAndColumn) {
    try {
        ParseJsonText("{\n  \"conditions\": {\n    \"TimeRatio\": 10,\n  }\n}");
        ADD_FAILURE() << "parsed";
    } catch (const InputError& e) {
        EXPECT_NE(std::string(e.what()).find("line 4, column 3"), std::string::npos) << e.what();
    }
    // Instructors may comment their lessons.
    EXPECT_NO_THROW(ParseJsonText("// a lesson\n{ \"map\": \"x.asc\" /* grid */ }"));
    // A number no double holds and nesting no lesson has are faults of the text, said in one line.
    const std::pair<std::string, std::string> hostile[] = {
        {"{\"conditions\": {\"TimeRatio\": 1e400}}", "number 1e400 is too large"},
        {"{\"map\": " + std::string(50000, '[') + std::string(50000, ']') + "}", "nested deeper than 64 levels"},
    };
    for (const auto& [text, said] : hostile) {
        try {
            ParseJsonText(text);
            ADD_FAILURE() << "parsed " << said;
        } catch (const InputError& e) {
            EXPECT_EQ(e.what(), said);
        }
    }
}

TEST(LessonCheck, FindsWhatWouldMisleadTheRun) {
    FuelMap m;
    std::fill(m.codes.begin(), m.codes.end(), 1);
    m.At(10, 20) = 14;
    const json base = SmallLesson();
    auto loader = [&](const MapRequest&) { return LoadedMap{MakeMapBitmap(m), {}, {}, {}}; };
    auto findings = [&](const char* pointer, json value) {
        json d = base;
        d[json::json_pointer(pointer)] = std::move(value);
        std::string all;
        for (const Finding& f : CheckLesson(LessonFromJson(d, loader)))
            all += std::string(f.error ? "error: " : "warning: ") + f.text + "\n";
        return all;
    };
    EXPECT_EQ(findings("/description", "clean"), "");
    const struct {
        const char* pointer;
        json value;
        std::string finding;
    } cases[] = {
        {"/events/0/IgniteX", 256, "error: events[0]: ignition cell (256, 100) lies outside the 256 x 256 map\n"},
        {"/events/0/IgniteY", -1, "error: events[0]: ignition cell (128, -1) lies outside the 256 x 256 map\n"},
        {"/events/0", json{{"EventTime", 780}, {"EventType", "IGNITE"}, {"IgniteX", 10}, {"IgniteY", 20}},
         "warning: events[0]: ignition cell (10, 20) holds code 14, which cannot burn\n"},
        {"/events/0/EventType", "IGNITE ",
         "warning: events[0].EventType: \"IGNITE \" is not an event word; the run skips it\n"
         "warning: events: no IGNITE event; the fire never starts\n"},
        {"/events/3/ResourceName", "crew 1", "warning: events[3].ResourceName: no resource is named \"crew 1\"\n"},
        {"/events/4/EventTime", 700,
         "warning: events[4].EventTime: 700 lies before the start minute 780; it happens at once\n"},
        {"/resources/0/ClassName", "Crews", "warning: resources[0].ClassName: no class \"Crews\"; the resource can never be deployed\n"},
        {"/classes/0/GroundKind", "Dozer", "warning: classes[0].GroundKind: \"Dozer\" is not a kind any deployment button offers\n"},
        {"/conditions/TimeRatio", 0, "warning: conditions.TimeRatio: 0 holds the run still once resources arrive\n"},
        {"/resources/1/Name", "Crew 1",
         "warning: resources[1].Name: \"Crew 1\" is also the name of resources[0]; an injury, a failure inject or a "
         "record naming it cannot tell them apart\n"},
        // An inject carries at most 40 bytes of a name as shown (the dash is 3 bytes in UTF-8, 1 in the file).
        {"/resources/1/Name", "Tanker 9 of the Granite Mountain Air Bas", ""},
        {"/resources/1/Name", "Tanker 9 \u2014 Granite Mountain Air Base 12",
         "warning: resources[1].Name: \"Tanker 9 \u2014 Granite Mountain Air Base 12\" is 41 bytes; an exercise's inject "
         "names a resource in at most 40, so none can name this one\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(findings(c.pointer, c.value), c.finding) << c.pointer;
    // Event words are recognised whatever their case, as the run does.
    EXPECT_EQ(findings("/events/1/EventType", "arrival"), "");
}

// A stored lesson keeps loading with what a description refuses; its check says so as an error.
TEST(LessonCheck, RefusesTimesAndNamesARunCannotCarryOutInStoredLessons) {
    const LessonFile good = LessonFromJson(SmallLesson(), GrassLoader);
    const struct {
        std::function<void(LessonFile&)> edit;
        std::string finding;
    } cases[] = {
        {[](LessonFile& l) { l.Events[3].Duration = -10; }, "events[3].Duration: -10 minutes is not 0 or more"},
        {[](LessonFile& l) { l.Events[3].Permanent = 2; },
         "events[3].Permanent: 2 is not 0 (for Duration minutes) or 1 (for good)"},
        {[](LessonFile& l) { l.Resources[1].CallupDelay = -5; }, "resources[1].CallupDelay: -5 minutes is not 0 or more"},
        {[](LessonFile& l) { l.Conditions.RefuelTime = -100; }, "conditions.RefuelTime: -100 minutes is not 0 or more"},
        {[](LessonFile& l) { l.Resources[0].Name = "Crew\x1b[2J"; },
         "resources[0].Name: \"Crew?[2J\" holds a control character"},
    };
    for (const auto& c : cases) {
        LessonFile lesson = good;
        c.edit(lesson);
        // Stored as it is, and read back as it was stored: the loader is not where it is refused.
        const std::optional<LessonFile> stored = ParseLesson(SerialiseLesson(lesson), nullptr);
        ASSERT_TRUE(stored) << c.finding;
        std::string errors;
        for (const Finding& f : CheckLesson(*stored))
            if (f.error) errors += f.text + "\n";
        EXPECT_EQ(errors, c.finding + "\n");
    }
    // A Duration without Permanent's use, on an event of another kind, is nobody's business.
    LessonFile windy = good;
    windy.Events[2].Duration = -3;
    for (const Finding& f : CheckLesson(windy)) EXPECT_FALSE(f.error) << f.text;
}

// --------------------------------------------------------------------------------------------
// The tool itself.

struct ToolRun {
    int status;
    std::string out, err;
};

// shell runs before the tool (limits, traps); out replaces the standard output's file.
ToolRun Tool(const std::string& args, const fs::path& dir, const std::string& shell = "", std::string out = "") {
    const fs::path tool = fs::path(TORVEX_PROGRAM_DIR) / "torvex-lesson";
    if (out.empty()) out = (dir / "out.txt").string();
    const std::string cmd = shell + tool.string() + " " + args + " >" + out + " 2>" + (dir / "err.txt").string();
    const int raw = std::system(cmd.c_str());
    auto slurp = [](const fs::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(dir / "out.txt"), slurp(dir / "err.txt")};
}

std::vector<uint8_t> Slurp(const fs::path& p) { return ReadBytes(p); }

TEST(LessonTool, AFolderNamedAsAFileIsAnInputError) {
    const fs::path dir = TempDir();
    try {
        ReadBytes(dir);
        ADD_FAILURE() << "a folder was read";
    } catch (const InputError& e) {
        EXPECT_EQ(std::string(e.what()), dir.string() + ": is a folder, not a file");
    }
    EXPECT_THROW(ReadBytes(dir / "none.json"), InputError);
}

TEST(LessonTool, BuildShowBuildGivesTheSameBytes) {
    const fs::path dir = TempDir();
    const fs::path src = fs::path(TORVEX_SOURCE_DIR) / "lessons";
    const std::string lesson = (src / "02-brush-and-timber.json").string();
    ASSERT_EQ(Tool("build " + lesson + " -o " + (dir / "a.fgl").string(), dir).status, 0);
    fs::create_directories(dir / "shown");
    // show to stdout names the map as given; -o names it relative to the JSON's folder.
    ToolRun show = Tool("show " + (dir / "a.fgl").string() + " --map-out " + (dir / "shown/map.asc").string() +
                        " -o " + (dir / "shown/lesson.json").string() + " --png-out " + (dir / "map.png").string(),
                    dir);
    ASSERT_EQ(show.status, 0) << show.err;
    EXPECT_EQ(json::parse(std::ifstream(dir / "shown/lesson.json"))["map"], "map.asc");
    ASSERT_EQ(Tool("build " + (dir / "shown/lesson.json").string() + " -o " + (dir / "b.fgl").string(), dir).status, 0);
    EXPECT_EQ(Slurp(dir / "a.fgl"), Slurp(dir / "b.fgl"));
    const std::vector<uint8_t> png = Slurp(dir / "map.png");
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');

    ToolRun stdoutShow = Tool("show " + (dir / "a.fgl").string() + " --map-out " + (dir / "m.bmp").string(), dir);
    ASSERT_EQ(stdoutShow.status, 0) << stdoutShow.err;
    EXPECT_EQ(json::parse(stdoutShow.out)["map"], (dir / "m.bmp").string());
}

// What a command reads is never written over, under whatever name it is given; what it writes
// arrives whole or not at all, the standard output included.
TEST(LessonTool, OutputsAreWholeAndNeverAnInput) {
    const fs::path dir = TempDir();
    const fs::path src = fs::path(TORVEX_SOURCE_DIR) / "lessons";
    for (const char* f : {"04-ridge-and-valley.json", "04-ridge-and-valley.asc", "04-ridge-and-valley.elevation.asc"})
        fs::copy_file(src / f, dir / f);
    const std::string json = (dir / "04-ridge-and-valley.json").string();
    fs::create_hard_link(dir / "04-ridge-and-valley.elevation.asc", dir / "mydem.asc");
    fs::create_symlink(dir / "04-ridge-and-valley.asc", dir / "fuel-link.fgl");
    auto inputs = [&] {
        std::vector<std::vector<uint8_t>> bytes;
        for (const char* f : {"04-ridge-and-valley.json", "04-ridge-and-valley.asc", "04-ridge-and-valley.elevation.asc"})
            bytes.push_back(Slurp(dir / f));
        return bytes;
    };
    const auto before = inputs();
    const std::string cannot = "torvex-lesson: cannot write ";
    const struct {
        std::string output, err;
    } refused[] = {
        {json, cannot + json + ": it is the lesson's description, which this command reads\n"},
        {(dir / "mydem.asc").string(),
         cannot + (dir / "mydem.asc").string() + ": it is the lesson's elevation raster, which this command reads\n"},
        {(dir / "fuel-link.fgl").string(),
         cannot + (dir / "fuel-link.fgl").string() + ": it is the lesson's fuel map, which this command reads\n"},
        {dir.string(), cannot + dir.string() + ": it is a folder, not a file\n"},
    };
    for (const auto& c : refused) {
        const ToolRun run = Tool("build " + json + " -o " + c.output, dir);
        EXPECT_EQ(run.status, 1) << c.output;
        EXPECT_EQ(run.err, c.err);
    }
    EXPECT_EQ(inputs(), before);

    ASSERT_EQ(Tool("build " + json + " -o " + (dir / "ridge.fgl").string(), dir).status, 0);
    const std::string lesson = (dir / "ridge.fgl").string();
    const auto names = [&] {
        std::set<std::string> n;
        for (const auto& e : fs::directory_iterator(dir)) n.insert(e.path().filename().string());
        return n;
    };
    const std::set<std::string> present = names();
    // A disk that fills while show writes its set: none of the four files, no stage left behind.
    const std::string full = "trap '' XFSZ; ulimit -f 300; ";
    const std::string all = " -o " + (dir / "s.json").string() + " --map-out " + (dir / "s.asc").string() +
                            " --png-out " + (dir / "s.png").string() + " --elevation-out " + (dir / "s-dem.asc").string();
    const ToolRun cut = Tool("show " + lesson + all, dir, full);
    EXPECT_EQ(cut.status, 1);
    EXPECT_NE(cut.err.find(cannot + (dir / "s-dem.asc").string() + ": File too large"), std::string::npos) << cut.err;
    EXPECT_EQ(names(), present);
    ASSERT_EQ(Tool("show " + lesson + all, dir).status, 0);

    // The standard output that cannot take the result is an error, not a success.
    for (const std::string& args : {"check " + lesson, "show " + lesson + " --map-out " + (dir / "m.asc").string()}) {
        const ToolRun run = Tool(args, dir, "", "/dev/full");
        EXPECT_EQ(run.status, 1) << args;
        EXPECT_NE(run.err.find("torvex-lesson: cannot write the standard output (No space left on device)\n"),
                  std::string::npos)
            << run.err;
    }
    // Without --map-out, show writes the map beside the JSON under the JSON's name.
    ASSERT_EQ(Tool("show " + lesson + " -o " + (dir / "again.json").string(), dir).status, 0);
    EXPECT_EQ(json::parse(std::ifstream(dir / "again.json"))["map"], "again.asc");
    EXPECT_TRUE(fs::exists(dir / "again.asc"));
}

// A georeference that cannot place the map is the file's fault, found by check and by show before
// any GeoTIFF is written, not a disk that cannot be written.
TEST(LessonTool, ADamagedGeoreferenceIsRefused) {
    const fs::path dir = TempDir();
    const fs::path src = fs::path(TORVEX_SOURCE_DIR) / "lessons" / "01-grass-fire.json";
    ASSERT_EQ(Tool("build " + src.string() + " -o " + (dir / "good.fgl").string(), dir).status, 0);
    const std::vector<uint8_t> good = Slurp(dir / "good.fgl");
    const struct {
        std::string crs, transform, reason;
    } cases[] = {
        {R"(FOO[\"x\"])", "[500000,30,0,4000000,0,-30]", "its crs is no coordinate system GDAL knows"},
        {R"(LOCAL_CS[\"x\"])", "[0,0,0,0,0,0]", "its transform places no cell on the ground"},
    };
    for (const auto& c : cases) {
        const std::string block =
            std::string(kGeoreferenceMagic) + R"({"crs":")" + c.crs + R"(","transform":)" + c.transform + "}\n";
        std::vector<uint8_t> bytes = good;
        bytes.insert(bytes.end(), block.begin(), block.end());
        WriteBytes(dir / "placed.fgl", bytes);
        const ToolRun check = Tool("check " + (dir / "placed.fgl").string(), dir);
        EXPECT_EQ(check.status, 2) << c.crs;
        EXPECT_NE(check.err.find("the georeference block is damaged: " + c.reason), std::string::npos) << check.err;
        const ToolRun show = Tool("show " + (dir / "placed.fgl").string() + " --map-out " + (dir / "m.tif").string(), dir);
        EXPECT_EQ(show.status, 2) << c.crs;
        EXPECT_NE(show.err.find("the georeference block is damaged: " + c.reason), std::string::npos) << show.err;
        EXPECT_FALSE(fs::exists(dir / "m.tif"));
    }
}

TEST(LessonTool, CheckAndBuildRefuseFaultyInput) {
    const fs::path dir = TempDir();
    const fs::path src = fs::path(TORVEX_SOURCE_DIR) / "lessons" / "01-grass-fire.json";
    ASSERT_EQ(Tool("build " + src.string() + " -o " + (dir / "good.fgl").string(), dir).status, 0);
    const ToolRun good = Tool("check " + (dir / "good.fgl").string(), dir);
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_NE(good.out.find("ok: 2 classes, 4 resources, 2 events"), std::string::npos) << good.out;

    std::vector<uint8_t> bytes = Slurp(dir / "good.fgl");
    // After the map: another program's bytes load as before and are warned of; ours are read; a
    // damaged one of ours is refused.
    const struct {
        std::string tail;
        int status;
        std::string said;  // on the standard error; empty: nothing
    } tails[] = {
        {"junk", 0, "warning: 4 bytes after the map that are no block of ours are ignored"},
        {std::string(4096, '\0'), 0, "warning: 4096 bytes after the map that are no block of ours are ignored"},
        {std::string(kGeoreferenceMagic) + R"({"crs":"GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",)" +
             R"(6378137,298.257223563]],PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]]",)" +
             R"("transform":[0,0.001,0,0,0,-0.001]})" + "\n",
         0, ""},
        {"TORVEX-ELEVATIOn\n" + std::string(100, 'x'), 2, "error: the 117 bytes after the map are no block a lesson holds"},
    };
    for (const auto& t : tails) {
        std::vector<uint8_t> tailed = bytes;
        tailed.insert(tailed.end(), t.tail.begin(), t.tail.end());
        WriteBytes(dir / "tailed.fgl", tailed);
        const ToolRun check = Tool("check " + (dir / "tailed.fgl").string(), dir);
        EXPECT_EQ(check.status, t.status) << t.said;
        if (t.said.empty())
            EXPECT_EQ(check.err, "");
        else
            EXPECT_EQ(check.err.find((dir / "tailed.fgl").string() + ": " + t.said), 0u) << check.err;
        EXPECT_EQ(check.out.find("ok: ") != std::string::npos, t.status == 0) << check.out;
    }
    for (size_t keep : {size_t{10}, bytes.size() - 66614 - 3, bytes.size() - 1}) {
        WriteBytes(dir / "cut.fgl", std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(keep)));
        const ToolRun cut = Tool("check " + (dir / "cut.fgl").string(), dir);
        EXPECT_EQ(cut.status, 2) << keep;
        EXPECT_NE(cut.err.find("the file ends inside"), std::string::npos) << cut.err;
    }
    // A lesson that lays out fine but ignites off the map is faulty too.
    json doc = SmallLesson();
    doc["events"][0]["IgniteX"] = 300;
    WriteText(dir / "grass.asc", WriteAscGrid(FuelMap{}));
    WriteText(dir / "off.json", doc.dump());
    const ToolRun off = Tool("build " + (dir / "off.json").string() + " -o " + (dir / "off.fgl").string(), dir);
    EXPECT_EQ(off.status, 2);
    EXPECT_NE(off.err.find("lies outside the 256 x 256 map"), std::string::npos) << off.err;
    EXPECT_FALSE(fs::exists(dir / "off.fgl"));

    // Grid faults reach the instructor with the grid's name and where in it: here it ends after 100 rows.
    std::string cut = WriteAscGrid(FuelMap{});
    size_t end = 0;
    for (int line = 0; line < 6 + 100; ++line) end = cut.find('\n', end) + 1;
    WriteText(dir / "grass.asc", cut.substr(0, end));
    doc["events"][0]["IgniteX"] = 3;
    WriteText(dir / "bad-grid.json", doc.dump());
    const ToolRun grid = Tool("build " + (dir / "bad-grid.json").string() + " -o " + (dir / "x.fgl").string(), dir);
    EXPECT_EQ(grid.status, 2);
    EXPECT_NE(grid.err.find("grass.asc: its values run out in row 100; a grid of 256 x 256 cells holds 65536 values"),
              std::string::npos)
        << grid.err;

    // A file that cannot be read is status 1, whether the lesson, the builder's JSON or the map it names.
    EXPECT_EQ(Tool("check " + (dir / "missing.fgl").string(), dir).status, 1);
    const ToolRun noJson = Tool("build " + (dir / "missing.json").string() + " -o " + (dir / "x.fgl").string(), dir);
    EXPECT_EQ(noJson.status, 1);
    EXPECT_EQ(noJson.err, "torvex-lesson: " + (dir / "missing.json").string() + ": cannot be read\n");
    doc["map"] = "missing.asc";
    WriteText(dir / "no-map.json", doc.dump());
    EXPECT_EQ(Tool("build " + (dir / "no-map.json").string() + " -o " + (dir / "x.fgl").string(), dir).status, 1);
    EXPECT_FALSE(fs::exists(dir / "x.fgl"));
    // A bad command line: the reason on stderr, status 2.
    for (const char* args : {"frobnicate", "", "check", "check a.fgl b.fgl", "show a.fgl --map-out a.txt", "build a.json"}) {
        const ToolRun bad = Tool(args, dir);
        EXPECT_EQ(bad.status, 2) << args;
        EXPECT_EQ(bad.err.rfind("torvex-lesson: ", 0), 0u) << args << ": " << bad.err;
        EXPECT_TRUE(bad.out.empty()) << args;
    }
    for (const char* args : {"--help", "help", "show --help"}) {
        const ToolRun help = Tool(args, dir);
        EXPECT_EQ(help.status, 0) << args;
        EXPECT_NE(help.out.find("Usage: torvex-lesson"), std::string::npos) << args;
    }
}

// Writes the raster at src again as an ESRI ASCII grid, as gdal_translate -of AAIGrid (with args) does.
void TranslateToGrid(const fs::path& src, const fs::path& out, std::vector<const char*> args) {
    GDALDatasetH in = GDALOpen(src.c_str(), GA_ReadOnly);
    ASSERT_NE(in, nullptr);
    args.insert(args.begin(), {"-of", "AAIGrid"});
    args.push_back(nullptr);
    GDALTranslateOptions* options = GDALTranslateOptionsNew(const_cast<char**>(args.data()), nullptr);
    int failed = 0;
    GDALDatasetH written = GDALTranslate(out.c_str(), in, options, &failed);
    GDALTranslateOptionsFree(options);
    ASSERT_NE(written, nullptr);
    GDALClose(written);
    GDALClose(in);
}

// GDAL writes a floating-point raster's codes as 9.0 and 9 (its first value with a point, so that
// it reads back as floating point); such a grid is the same map as the integer grid of the raster.
TEST(LessonTool, GdalWrittenFloatGridBuildsAsItsIntegerGrid) {
    const fs::path dir = TempDir();
    GDALAllRegister();
    {
        // A fuel raster on the ground: the 13 models, open water, urban and cells without data.
        GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GTiff"), (dir / "fuel.tif").c_str(), 256, 256, 1, GDT_Int16,
                                     nullptr);
        ASSERT_NE(ds, nullptr);
        double gt[6] = {500000, 30, 0, 4000000, 0, -30};
        GDALSetGeoTransform(ds, gt);
        OGRSpatialReference utm;
        utm.importFromEPSG(32611);
        char* wkt = nullptr;
        utm.exportToWkt(&wkt);
        GDALSetProjection(ds, wkt);
        CPLFree(wkt);
        GDALRasterBandH band = GDALGetRasterBand(ds, 1);
        GDALSetRasterNoDataValue(band, -9999);
        std::vector<int16_t> codes(256 * 256);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                codes[size_t(y) * 256 + x] = static_cast<int16_t>(y < 8 ? 98 : y < 12 ? 91 : x < 4 ? -9999 : (x / 16 + y / 16) % 13 + 1);
        ASSERT_EQ(GDALRasterIO(band, GF_Write, 0, 0, 256, 256, codes.data(), 256, 256, GDT_Int16, 0, 0), CE_None);
        GDALClose(ds);
    }
    TranslateToGrid(dir / "fuel.tif", dir / "int.asc", {});
    TranslateToGrid(dir / "fuel.tif", dir / "float.asc", {"-ot", "Float32"});
    const std::vector<uint8_t> text = Slurp(dir / "float.asc");
    const std::string floats(text.begin(), text.end());
    ASSERT_NE(floats.find(" 98.0 98 98"), std::string::npos) << floats.substr(0, 300);

    json doc = SmallLesson();
    ToolRun built[2];
    for (int i = 0; i < 2; ++i) {
        doc["map"] = i ? "float.asc" : "int.asc";
        WriteText(dir / "lesson.json", doc.dump());
        built[i] = Tool("build " + (dir / "lesson.json").string() + " -o " + (dir / (i ? "float.fgl" : "int.fgl")).string(), dir);
        ASSERT_EQ(built[i].status, 0) << built[i].err;
    }
    EXPECT_EQ(Slurp(dir / "float.fgl"), Slurp(dir / "int.fgl"));
    // The same account of what became what: water, urban as road or rock, no data.
    EXPECT_EQ(built[1].out, built[0].out);
    EXPECT_NE(built[0].out.find("map: codes recoded:\n   91 NB1 urban"), std::string::npos) << built[0].out;
}

// A grid of the 40 Scott and Burgan models' codes (with water, road and the 13 beside them) is a
// lesson of those codes: built, shown back and checked as they are.
TEST(LessonTool, FortyModelGridIsKeptByBuildShowAndCheck) {
    const fs::path dir = TempDir();
    FuelMap m;
    std::vector<uint8_t> codes = {1, 8, 14, 15};
    for (const auto& sb : ScottBurganModels()) codes.push_back(sb.code);
    for (int y = 0; y < kMapSide; ++y)
        for (int x = 0; x < kMapSide; ++x) m.At(x, y) = codes[static_cast<size_t>(x / 8 + y / 8) % codes.size()];
    WriteText(dir / "forty.asc", WriteAscGrid(m));
    json doc = SmallLesson();
    doc["map"] = "forty.asc";
    WriteText(dir / "lesson.json", doc.dump());
    const ToolRun build = Tool("build " + (dir / "lesson.json").string() + " -o " + (dir / "a.fgl").string(), dir);
    ASSERT_EQ(build.status, 0) << build.err;
    EXPECT_EQ(build.out, "");  // nothing recoded
    std::string why;
    const auto lesson = ParseLesson(Slurp(dir / "a.fgl"), &why);
    ASSERT_TRUE(lesson) << why;
    // The map's bytes are the codes, and its colour table colours the 40 as the legend shows them.
    EXPECT_EQ(MapFromBitmap(lesson->MapBitmap).codes, m.codes);
    for (const int code : {1, 101, 149, 204}) {
        const Colour c = FuelColours()[static_cast<size_t>(code)];
        const uint8_t* entry = &lesson->MapBitmap[54 + 4 * static_cast<size_t>(code)];
        EXPECT_EQ((std::array<int, 3>{entry[2], entry[1], entry[0]}), (std::array<int, 3>{c.r, c.g, c.b})) << code;
    }
    EXPECT_TRUE(IsStandardBitmap(lesson->MapBitmap));

    const ToolRun check = Tool("check " + (dir / "a.fgl").string(), dir);
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_EQ(check.err, "");
    const ToolRun show = Tool("show " + (dir / "a.fgl").string() + " -o " + (dir / "shown.json").string(), dir);
    ASSERT_EQ(show.status, 0) << show.err;
    EXPECT_EQ(show.err, "");  // no warning: a grid alone keeps everything
    EXPECT_EQ(ReadLessonGrid((dir / "shown.asc").string()).codes, m.codes);
    ASSERT_EQ(Tool("build " + (dir / "shown.json").string() + " -o " + (dir / "b.fgl").string(), dir).status, 0);
    EXPECT_EQ(Slurp(dir / "b.fgl"), Slurp(dir / "a.fgl"));
}

// Neighbouring models must be told apart on the map and the legend: no two of the 40 share a colour
// within 12 in every channel, and none is black (a code left out of the table).
TEST(LessonMap, FortyModelsColoursAreToldApart) {
    const auto& models = ScottBurganModels();
    for (size_t i = 0; i < models.size(); ++i) {
        const Colour a = FuelColours()[models[i].code];
        EXPECT_GT(a.r + a.g + a.b, 0) << models[i].name;
        for (size_t j = i + 1; j < models.size(); ++j) {
            const Colour b = FuelColours()[models[j].code];
            const int most = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            EXPECT_GE(most, 12) << models[i].name << " and " << models[j].name;
        }
    }
}

// The 40 models' colours come into a map's table only with them: a lesson of the 13 keeps the
// bytes it was always built to.
TEST(LessonTool, ThirteenModelDemoLessonsBuildToTheirBytesOfBefore) {
    const struct {
        const char* name;
        size_t size;
        uint64_t fnv;
    } demos[] = {
        {"01-grass-fire", 67177, 0x1a8cf42a958d748dull},
        {"02-brush-and-timber", 67224, 0x44c16c8634b227c6ull},
        {"03-slash-fire", 67365, 0x26a98aa276db27bcull},
        {"04-ridge-and-valley", 329267, 0x59bbdde87a069d8eull},
    };
    for (const auto& d : demos) {
        const fs::path lesson = fs::path(TORVEX_PROGRAM_DIR) / "lessons" / (std::string(d.name) + ".fgl");
        const std::vector<uint8_t> bytes = Slurp(lesson);
        uint64_t h = 1469598103934665603ull;
        for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
        EXPECT_EQ(bytes.size(), d.size) << d.name;
        EXPECT_EQ(h, d.fnv) << d.name << ": 0x" << std::hex << h;
    }
}

// --------------------------------------------------------------------------------------------
// The demo lessons shipped in lessons/.

struct Demo {
    const char* name;
    std::vector<std::string> eventWords;  // in script order
    std::multiset<std::string> kinds;     // of the resources, as the roster will see them
    int arrivalAfter;                     // minutes from the start to the ARRIVAL event
};

class DemoLesson : public ::testing::TestWithParam<Demo> {};

std::string KindOf(const LessonFile& l, const LessonResource& r) {
    for (const auto& c : l.Classes)
        if (c.ClassName == r.ClassName) return Trim(Trim(c.Category) == "Air" ? c.AirKind : c.GroundKind);
    return "";
}

// Whether some 4-connected strip of cells of this code touches two different edges of the map.
bool CrossesTheMap(const FuelMap& m, uint8_t code) {
    std::vector<uint8_t> seen(kMapSide * kMapSide, 0);
    for (int start = 0; start < kMapSide * kMapSide; ++start) {
        if (seen[start] || m.codes[start] != code) continue;
        int edges = 0;  // west, east, north, south as bits
        std::vector<int> todo = {start};
        seen[start] = 1;
        while (!todo.empty()) {
            const int i = todo.back(), x = i % kMapSide, y = i / kMapSide;
            todo.pop_back();
            edges |= (x == 0) | (x == kMapSide - 1) << 1 | (y == 0) << 2 | (y == kMapSide - 1) << 3;
            const int next[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
            for (const auto& n : next) {
                if (n[0] < 0 || n[1] < 0 || n[0] >= kMapSide || n[1] >= kMapSide) continue;
                const int j = n[1] * kMapSide + n[0];
                if (!seen[j] && m.codes[j] == code) {
                    seen[j] = 1;
                    todo.push_back(j);
                }
            }
        }
        if (std::popcount(static_cast<unsigned>(edges)) >= 2) return true;
    }
    return false;
}

TEST_P(DemoLesson, BuildsCleanlyAndHoldsItsExercise) {
    const Demo& demo = GetParam();
    const fs::path src = fs::path(TORVEX_SOURCE_DIR) / "lessons" / (std::string(demo.name) + ".json");
    const LessonFile lesson = LessonFromJsonFile(src);
    for (const Finding& f : CheckLesson(lesson)) ADD_FAILURE() << f.text;

    std::vector<std::string> words;
    for (const auto& e : lesson.Events) words.push_back(e.EventType);
    EXPECT_EQ(words, demo.eventWords);
    for (const auto& e : lesson.Events)
        if (e.EventType == "ARRIVAL") {
            EXPECT_EQ(e.EventTime - lesson.Events[0].EventTime, demo.arrivalAfter);
        }
    std::multiset<std::string> kinds;
    for (const auto& r : lesson.Resources) kinds.insert(KindOf(lesson, r));
    EXPECT_EQ(kinds, demo.kinds);

    const FuelMap map = MapFromBitmap(lesson.MapBitmap);
    EXPECT_EQ(map.cellSizeM, 30.0f);
    std::vector<int> count(256, 0);
    for (uint8_t c : map.codes) ++count[c];
    const double cells = kMapSide * kMapSide;
    auto share = [&](std::initializer_list<int> codes) {
        int n = 0;
        for (int c : codes) n += count[c];
        return n / cells;
    };
    EXPECT_GT(share({1, 2, 3}), 0.05) << "meadows";
    EXPECT_GT(share({4, 5, 6}), 0.03) << "brush";
    EXPECT_GT(share({8, 9, 10}), 0.05) << "timber";
    EXPECT_GT(share({14}), 0.02) << "river and lake";
    EXPECT_GT(share({15}), 0.005) << "road";
    EXPECT_EQ(count[0], 0);
    EXPECT_TRUE(CrossesTheMap(map, 15)) << "the road runs across the map";

    // A picture of the map in its own colours, for a person to look at.
    const fs::path pictures = fs::path(TORVEX_PROGRAM_DIR).parent_path() / "lesson-maps";
    fs::create_directories(pictures);
    WriteBytes(pictures / (std::string(demo.name) + ".png"), MapPreviewPng(lesson.MapBitmap, 2));
}

TEST_P(DemoLesson, ShownSourceRebuildsTheSameBytes) {
    const Demo& demo = GetParam();
    const fs::path dir = TempDir();
    const fs::path src = fs::path(TORVEX_SOURCE_DIR) / "lessons" / (std::string(demo.name) + ".json");
    const std::vector<uint8_t> built = SerialiseLesson(LessonFromJsonFile(src));
    std::string why;
    const auto parsed = ParseLesson(built, &why);
    ASSERT_TRUE(parsed) << why;
    WriteText(dir / "map.asc", WriteAscGrid(MapFromBitmap(parsed->MapBitmap)));
    WriteText(dir / "lesson.json", DumpJson(LessonToJson(*parsed, "map.asc")));
    EXPECT_EQ(SerialiseLesson(LessonFromJsonFile(dir / "lesson.json")), built);
}

// Lesson 05: the 40 Scott and Burgan models on terrain, cured grass below shrub below timber litter.
TEST(FoothillLesson, HoldsGrassShrubAndTimberLitterOfTheFortyOnASlope) {
    const fs::path src = fs::path(TORVEX_SOURCE_DIR) / "lessons" / "05-foothill-mosaic.json";
    const BuiltLesson built = BuildLessonFile(src);
    const LessonFile& lesson = built.lesson;
    for (const Finding& f : CheckLesson(lesson)) ADD_FAILURE() << f.text;
    EXPECT_EQ(lesson.Conditions.MoistureHerbaceous, 30);  // the grass fully cured
    const FuelMap map = MapFromBitmap(lesson.MapBitmap);
    std::vector<int> count(256, 0);
    for (uint8_t c : map.codes) ++count[c];
    auto share = [&](int lo, int hi) {
        int n = 0;
        for (int c = lo; c <= hi; ++c) n += count[size_t(c)];
        return n / double(kMapSide * kMapSide);
    };
    EXPECT_EQ(share(0, 13), 0.0) << "only the 40, water and road or rock";
    EXPECT_GT(share(101, 109), 0.15) << "grass";
    EXPECT_GT(share(121, 149), 0.15) << "grass-shrub and shrub";
    EXPECT_GT(share(181, 189), 0.15) << "timber litter";
    EXPECT_GT(share(14, 14), 0.003) << "creek";
    EXPECT_TRUE(CrossesTheMap(map, 15)) << "the county road";
    const auto& ignite = lesson.Events[0];
    EXPECT_EQ(map.At(ignite.IgniteX, ignite.IgniteY), 102) << "lit in the cured grass";
    ASSERT_EQ(lesson.Elevation.size(), size_t(kMapSide) * kMapSide);
    const auto [low, high] = std::minmax_element(lesson.Elevation.begin(), lesson.Elevation.end());
    EXPECT_GT(*high - *low, 400.0f);
    // Its picture, for a person to look at.
    const fs::path pictures = fs::path(TORVEX_PROGRAM_DIR).parent_path() / "lesson-maps";
    fs::create_directories(pictures);
    WriteBytes(pictures / "05-foothill-mosaic.png", MapPreviewPng(lesson.MapBitmap, 2));
}

INSTANTIATE_TEST_SUITE_P(
    Lessons, DemoLesson,
    ::testing::Values(
        Demo{"01-grass-fire", {"IGNITE", "ARRIVAL"}, {"Crew", "Crew", "Crew", "Equipment"}, 20},
        Demo{"02-brush-and-timber", {"IGNITE", "ARRIVAL", "WIND CHANGE"}, {"Tanker", "Helicopter", "Crew"}, 15},
        Demo{"03-slash-fire", {"IGNITE", "ARRIVAL", "INJURY/FAILURE", "END OF SIMULATION"},
             {"Crew", "Crew", "Equipment", "Helicopter"}, 15}),
    [](const ::testing::TestParamInfo<Demo>& info) {
        std::string n = info.param.name;
        for (char& c : n)
            if (c == '-') c = '_';
        return "L" + n;
    });

}  // namespace
}  // namespace torvex::test
