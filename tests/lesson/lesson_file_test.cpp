// The lesson file's byte layout: records read byte-exact, the writer's inverse, refused inputs.
#include <gtest/gtest.h>

#include <limits>

#include "fire/grid.h"
#include "lesson/lesson.h"
#include "support/lesson_bytes.h"
#include "support/sim_fixture.h"

namespace torvex::test {
namespace {

constexpr size_t kConditions = 26;

ResourceClass CrewClass() {
    ResourceClass c;
    c.ClassName = "Hotshot Crew";
    c.Category = "Ground";
    c.AirKind = "";
    c.AirSpareText = "spare";
    c.Endurance = 11;
    c.AirSpareValue = -12;
    c.DropLength = 13;
    c.GroundKind = "Crew";
    c.RateUnits = "chains/hr";
    c.ProductionRate = 14;
    return c;
}

LessonResource CrewResource(const std::string& name) {
    LessonResource r;
    r.Name = name;
    r.ClassName = "Hotshot Crew";
    r.InitialStatus = "Callup";
    r.CallupDelay = 45;
    r.ResourceNote = "note";
    r.DropCost = 300;
    r.HourlyCost = -2;
    return r;
}

std::string Padded(const std::string& s, size_t width) { return s + std::string(width - s.size(), ' '); }

TEST(LessonFile, EmptyLessonLoadsWithEmptyTables) {
    auto map = UniformMapBitmap(3);
    auto bytes = LessonFileBytes(SampleConditions(), {}, {}, {}, map);
    ASSERT_EQ(bytes.size(), kConditions + 6 + kMapBitmapBytes);
    std::string error;
    auto f = ParseLesson(bytes, &error);
    ASSERT_TRUE(f) << error;
    EXPECT_TRUE(f->Classes.empty());
    EXPECT_TRUE(f->Resources.empty());
    EXPECT_TRUE(f->Events.empty());
    EXPECT_EQ(f->MapBitmap, map);
    EXPECT_EQ(f->Conditions.Moisture100Hour, 8);
    EXPECT_EQ(f->Conditions.ReloadTime, 20);
}

TEST(LessonFile, ConditionsFieldsInOrder) {
    LessonBytes b;
    for (int16_t v = 1; v <= 13; ++v) b.I16(static_cast<int16_t>(v * 100 - 700));  // negatives too
    b.I16(0).I16(0).I16(0).Raw(UniformMapBitmap(1));
    auto f = ParseLesson(b.bytes, nullptr);
    ASSERT_TRUE(f);
    const InitialConditions& ic = f->Conditions;
    const int16_t got[] = {ic.ConditionsSet, ic.StartWindSpeed, ic.StartWindDirection, ic.Temperature,
                           ic.RelativeHumidity, ic.Moisture1Hour, ic.Moisture10Hour, ic.Moisture100Hour,
                           ic.MoistureHerbaceous, ic.MoistureWoody, ic.TimeRatio, ic.RefuelTime, ic.ReloadTime};
    for (int i = 0; i < 13; ++i) EXPECT_EQ(got[i], (i + 1) * 100 - 700) << "field " << i;
}

TEST(LessonFile, ClassRecordIs90BytesWithPaddingKept) {
    LessonBytes one;
    one.Class(CrewClass());
    ASSERT_EQ(one.size(), 90u);
    auto bytes = LessonFileBytes(SampleConditions(), {CrewClass()}, {}, {}, UniformMapBitmap(1));
    auto f = ParseLesson(bytes, nullptr);
    ASSERT_TRUE(f);
    ASSERT_EQ(f->Classes.size(), 1u);
    const ResourceClass& c = f->Classes[0];
    EXPECT_EQ(c.ClassName, Padded("Hotshot Crew", 32));
    EXPECT_EQ(c.Category, Padded("Ground", 10));
    EXPECT_EQ(c.AirKind, std::string(10, ' '));
    EXPECT_EQ(c.AirSpareText, Padded("spare", 10));
    EXPECT_EQ(c.Endurance, 11);
    EXPECT_EQ(c.AirSpareValue, -12);
    EXPECT_EQ(c.DropLength, 13);
    EXPECT_EQ(c.GroundKind, Padded("Crew", 10));
    EXPECT_EQ(c.RateUnits, Padded("chains/hr", 10));
    EXPECT_EQ(c.ProductionRate, 14);
}

TEST(LessonFile, ResourceWithEmptyNameIs60Bytes) {
    LessonBytes one;
    one.Resource(CrewResource(""));
    ASSERT_EQ(one.size(), 60u);
    auto bytes = LessonFileBytes(SampleConditions(), {}, {CrewResource(""), CrewResource("Crew 7")}, {},
                                 UniformMapBitmap(1));
    EXPECT_EQ(bytes.size(), kConditions + 2 + 2 + 60 + 66 + 2 + kMapBitmapBytes);
    auto f = ParseLesson(bytes, nullptr);
    ASSERT_TRUE(f);
    ASSERT_EQ(f->Resources.size(), 2u);
    for (const LessonResource& r : f->Resources) {
        EXPECT_EQ(r.ClassName, Padded("Hotshot Crew", 32));
        EXPECT_EQ(r.InitialStatus, Padded("Callup", 10));
        EXPECT_EQ(r.CallupDelay, 45);
        EXPECT_EQ(r.ResourceNote, Padded("note", 10));
        EXPECT_EQ(r.DropCost, 300);
        EXPECT_EQ(r.HourlyCost, -2);
    }
    EXPECT_EQ(f->Resources[0].Name, "");
    EXPECT_EQ(f->Resources[1].Name, "Crew 7");
}

TEST(LessonFile, IgniteEventIs22BytesPlusItsTexts) {
    ScenarioEvent e = MakeEvent(70000, "IGNITE", 120, 131);
    e.Done = -1;
    e.NewWindDirection = 225;
    e.NewWindSpeed = 17;
    e.Permanent = -1;
    e.Duration = 90;
    LessonBytes one;
    one.Event(e);
    ASSERT_EQ(one.size(), 22u + 6u);
    ScenarioEvent injury = MakeEvent(800, "INJURY/FAILURE");
    injury.ResourceName = " Dozer 2 ";
    auto f = ParseLesson(LessonFileBytes(SampleConditions(), {}, {}, {e, injury}, UniformMapBitmap(1)), nullptr);
    ASSERT_TRUE(f);
    ASSERT_EQ(f->Events.size(), 2u);
    const ScenarioEvent& g = f->Events[0];
    EXPECT_EQ(g.Done, -1);
    EXPECT_EQ(g.EventTime, 70000);
    EXPECT_EQ(g.EventType, "IGNITE");
    EXPECT_EQ(g.IgniteX, 120);
    EXPECT_EQ(g.IgniteY, 131);
    EXPECT_EQ(g.NewWindDirection, 225);
    EXPECT_EQ(g.NewWindSpeed, 17);
    EXPECT_EQ(g.ResourceName, "");
    EXPECT_EQ(g.Permanent, -1);
    EXPECT_EQ(g.Duration, 90);
    EXPECT_EQ(f->Events[1].ResourceName, " Dozer 2 ");
}

TEST(LessonFile, AnythingAfterTheBitmapIsIgnored) {
    auto map = UniformMapBitmap(2);
    auto bytes = LessonFileBytes(SampleConditions(), {}, {}, {MakeEvent(600, "IGNITE")}, map);
    bytes.insert(bytes.end(), {1, 2, 3, 4, 5});
    auto f = ParseLesson(bytes, nullptr);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->MapBitmap, map);
}

TEST(LessonFile, SerialiseWritesTheSameBytesAsTheFileLayout) {
    ResourceClass air = CrewClass();
    air.ClassName = "Heavy Tanker";
    air.Category = "Air";
    air.AirKind = "Tanker";
    ScenarioEvent wind = MakeEvent(610, "WIND CHANGE");
    wind.NewWindDirection = 180;
    wind.NewWindSpeed = 25;
    ScenarioEvent injury = MakeEvent(620, "INJURY/FAILURE");
    injury.ResourceName = "Crew 7";
    injury.Duration = 30;
    auto map = UniformMapBitmap(4, 20.0f);
    SetMapCell(map, 5, 6, 9);
    auto bytes = LessonFileBytes(SampleConditions(), {CrewClass(), air}, {CrewResource("Crew 7"), CrewResource("")},
                                 {MakeEvent(600, "IGNITE", 1, 2), wind, injury}, map);
    auto f = ParseLesson(bytes, nullptr);
    ASSERT_TRUE(f);
    EXPECT_EQ(SerialiseLesson(*f), bytes);
    std::string error;
    EXPECT_TRUE(CheckLessonLimits(*f, &error)) << error;

    // Unpadded texts in memory come out blank-padded; over-long ones are cut to the width.
    LessonFile mem = *f;
    mem.Classes[0].ClassName = "Hotshot Crew";
    mem.Resources[0].InitialStatus = "Callup";
    mem.Resources[0].ResourceNote = "note, longer than ten";
    auto out = SerialiseLesson(mem);
    auto back = ParseLesson(out, nullptr);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Classes[0].ClassName, Padded("Hotshot Crew", 32));
    EXPECT_EQ(back->Resources[0].ResourceNote, "note, long");
    EXPECT_EQ(out.size(), bytes.size());
}

TEST(LessonFile, CountsAtTheirMaximaLoad) {
    std::vector<ResourceClass> classes(kMaxClasses, CrewClass());
    std::vector<ScenarioEvent> events(kMaxEvents, MakeEvent(600, "END OF SIMULATION"));
    auto f = ParseLesson(LessonFileBytes(SampleConditions(), classes, {}, events, UniformMapBitmap(1)), nullptr);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Classes.size(), 100u);
    EXPECT_EQ(f->Events.size(), 1001u);
}

// Offsets into a lesson with one class, two resources ("Crew 7" and "") and two events.
struct Refusal {
    const char* what;
    std::vector<uint8_t> (*make)();
    const char* reason;
};

std::vector<uint8_t> GoodLesson() {
    return LessonFileBytes(SampleConditions(), {CrewClass()}, {CrewResource("Crew 7"), CrewResource("")},
                           {MakeEvent(600, "IGNITE", 3, 4), MakeEvent(700, "END OF SIMULATION")},
                           UniformMapBitmap(1));
}
constexpr size_t kResources = kConditions + 2 + 90;  // offset of the resource count
constexpr size_t kEvents = kResources + 2 + 66 + 60;  // offset of the event count
constexpr size_t kMap = kEvents + 2 + 28 + 39;        // offset of the map bitmap

std::vector<uint8_t> Cut(size_t n) {
    auto b = GoodLesson();
    b.resize(n);
    return b;
}
std::vector<uint8_t> With16(size_t at, int16_t v) {
    auto b = GoodLesson();
    b[at] = uint8_t(v & 0xff);
    b[at + 1] = uint8_t((uint16_t(v) >> 8) & 0xff);
    return b;
}
// A text length that reaches past the end can only be told from one swallowing the map when
// the map is missing.
std::vector<uint8_t> WithoutMap16(size_t at, int16_t v) {
    auto b = With16(at, v);
    b.resize(kMap);
    return b;
}
std::vector<uint8_t> With32(size_t at, int32_t v) {
    auto b = GoodLesson();
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t((uint32_t(v) >> (8 * i)) & 0xff);
    return b;
}

const Refusal kRefusals[] = {
    {"empty file", [] { return Cut(0); }, "the file ends inside the initial conditions"},
    {"inside conditions", [] { return Cut(25); }, "the file ends inside the initial conditions"},
    {"inside class count", [] { return Cut(kConditions + 1); }, "the file ends inside the class count"},
    {"inside class", [] { return Cut(kConditions + 2 + 89); }, "the file ends inside class 1 of 1"},
    {"inside resource", [] { return Cut(kResources + 2 + 66 + 59); }, "the file ends inside resource 2 of 2"},
    {"inside resource name", [] { return Cut(kResources + 2 + 4); },
     "the name of resource 1 of 2 is 6 bytes long, past the end of the file"},
    {"inside event", [] { return Cut(kEvents + 2 + 3); }, "the file ends inside event 1 of 2"},
    {"inside event type", [] { return Cut(kEvents + 2 + 10); },
     "the type of event 1 of 2 is 6 bytes long, past the end of the file"},
    {"inside map", [] { return Cut(kMap + 1000); }, "the file ends inside the map bitmap (1000 of 66614 bytes)"},
    {"no map", [] { return Cut(kMap); }, "the file ends inside the map bitmap (0 of 66614 bytes)"},
    {"negative class count", [] { return With16(kConditions, -1); }, "the class count is negative (-1)"},
    {"negative resource count", [] { return With16(kResources, -5); }, "the resource count is negative (-5)"},
    {"negative event count", [] { return With16(kEvents, -32768); }, "the event count is negative (-32768)"},
    {"too many classes", [] { return With16(kConditions, 101); },
     "the lesson has 101 resource classes; at most 100 are supported"},
    {"too many resources", [] { return With16(kResources, 1001); },
     "the lesson has 1001 resources; at most 1000 are supported"},
    {"too many events", [] { return With16(kEvents, 1002); },
     "the lesson has 1002 events; at most 1001 are supported"},
    {"name past the end", [] { return WithoutMap16(kResources + 2, 32000); },
     "the name of resource 1 of 2 is 32000 bytes long, past the end of the file"},
    {"negative name length", [] { return With16(kResources + 2, -3); },
     "the name of resource 1 of 2 has a negative length (-3)"},
    {"event type past the end", [] { return WithoutMap16(kEvents + 2 + 6, 30000); },
     "the type of event 1 of 2 is 30000 bytes long, past the end of the file"},
    {"map not 256 wide", [] { return With32(kMap + 18, 512); }, "the map bitmap is 512 x 256, not 256 x 256"},
    {"map not 8-bit", [] { return With16(kMap + 28, 4); }, "the map bitmap has 4 bits per pixel, not 8"},
};

TEST(LessonFile, MalformedFilesAreRefusedWithTheReason) {
    for (const Refusal& r : kRefusals) {
        std::string error;
        EXPECT_FALSE(ParseLesson(r.make(), &error)) << r.what;
        EXPECT_EQ(error, r.reason) << r.what;
    }
    EXPECT_TRUE(ParseLesson(GoodLesson(), nullptr));
}

// The elevation block after the map: read and written back; a georeference block after it is
// checked but left for the tools that place the map.
std::vector<uint8_t> WithElevations(const std::vector<uint8_t>& block, const std::string& after = "") {
    auto bytes = GoodLesson();
    bytes.insert(bytes.end(), block.begin(), block.end());
    bytes.insert(bytes.end(), after.begin(), after.end());
    return bytes;
}

TEST(LessonFile, ElevationsAfterTheMapAreReadAndWrittenBack) {
    auto metres = EastwardIncline(-400, 30);  // -400 m to 7250 m: the Dead Sea's shore to the Himalaya
    metres[0] = -0.0f;
    const auto block = ElevationBlockBytes(metres);
    ASSERT_EQ(block.size(), kElevationBlockBytes);
    const std::string placed = std::string(kGeoreferenceMagic) + R"({"crs":"LOCAL_CS[\"grid\",UNIT[\"metre\",1]]",)" +
                               R"("transform":[500000,30,0,4000000,0,-30]})" + "\n";
    const auto bytes = WithElevations(block, placed);
    std::string error;
    auto f = ParseLesson(bytes, &error);
    ASSERT_TRUE(f) << error;
    EXPECT_EQ(f->Elevation, metres);
    EXPECT_TRUE(CheckLessonLimits(*f, &error)) << error;
    EXPECT_EQ(SerialiseLesson(*f), WithElevations(block));

    // Without the block the lesson is flat, with or without its place.
    for (const std::string& tail : {std::string(), placed}) {
        auto flat = ParseLesson(WithElevations({}, tail), &error);
        ASSERT_TRUE(flat) << tail << ": " << error;
        EXPECT_TRUE(flat->Elevation.empty()) << tail;
        EXPECT_EQ(SerialiseLesson(*flat), GoodLesson()) << tail;
    }
}

// After the map comes an elevation block, a georeference block, both or neither: what starts like
// one of them but is none is a damaged block, refused rather than read as flat or unplaced ground.
TEST(LessonFile, WhatFollowsTheMapIsAKnownBlockOrNothing) {
    const std::string magic = kGeoreferenceMagic;
    const auto block = ElevationBlockBytes(EastwardIncline(100, 1));
    auto georef = [&](const std::string& crs, const std::string& transform = "[500000,30,0,4000000,0,-30]") {
        return magic + R"({"crs":")" + crs + R"(","transform":)" + transform + "}\n";
    };
    const std::string fine = R"(LOCAL_CS[\"grid\"])";
    std::string deepWkt;
    for (int i = 0; i < 40; ++i) deepWkt += "A[";
    deepWkt += std::string(40, ']');
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string reason;  // empty: read
    } cases[] = {
        {"elevations and place", WithElevations(block, georef(fine)), ""},
        {"place alone", WithElevations({}, georef(fine)), ""},
        {"a damaged elevation name", WithElevations({}, "TORVEX-ELEVATIOn\n" + std::string(100, 'x')),
         "the 117 bytes after the map are no block a lesson holds (a damaged elevation or georeference block)"},
        {"a block's first word", WithElevations({}, "TORVEX-"),
         "the 7 bytes after the map are no block a lesson holds (a damaged elevation or georeference block)"},
        {"a damaged first letter", WithElevations({}, "XORVEX-ELEVATIOM\n" + std::string(100, 'x')),
         "the 117 bytes after the map are no block a lesson holds (a damaged elevation or georeference block)"},
        {"a damaged place after the elevations", WithElevations(block, "TORVEX-GEOREFERENCF\n{}\n"),
         "the 23 bytes after the elevation block are no block a lesson holds (a damaged elevation or georeference block)"},
        {"another maker's bytes after the elevations", WithElevations(block, "junk"), ""},
        {"place cut off", WithElevations({}, magic + R"({"crs":"LOCAL_CS[)"), "the file ends inside the georeference block"},
        {"place not JSON", WithElevations({}, magic + R"({"crs":"LOCAL_CS[\"g\"]",)" + "\n"),
         "the georeference block is cut short or is not JSON"},
        {"no crs", WithElevations({}, magic + R"({"transform":[0,1,0,0,0,-1]})" + "\n"),
         "the georeference block is damaged: georeference.crs: missing"},
        {"a crs that is no WKT", WithElevations({}, georef("not a crs")),
         "the georeference block is damaged: its crs is no WKT coordinate system"},
        {"a crs that does not close", WithElevations({}, georef(R"(GEOGCS[\"x\",DATUM[)")),
         "the georeference block is damaged: its crs is no WKT coordinate system (its brackets or quotes do not close)"},
        {"a crs nested deep", WithElevations({}, georef(deepWkt)),
         "the georeference block is damaged: its crs nests deeper than 32 levels, which no coordinate system does"},
        {"JSON nested deep", WithElevations({}, magic + std::string(100000, '[') + "\n"),
         "the georeference block nests its JSON deeper than a georeference does"},
        {"a zero transform", WithElevations({}, georef(fine, "[0,0,0,0,0,0]")),
         "the georeference block is damaged: its transform places no cell on the ground"},
        {"a short transform", WithElevations({}, georef(fine, "[0,1,0]")),
         "the georeference block is damaged: its transform is not six numbers"},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto f = ParseLesson(c.bytes, &error);
        EXPECT_EQ(f.has_value(), c.reason.empty()) << c.what;
        EXPECT_EQ(error, c.reason) << c.what;
    }
}

TEST(LessonFile, DamagedElevationsAreRefusedWithTheReason) {
    auto with = [](size_t i, float v) {
        auto m = EastwardIncline(100, 1);
        m[i] = v;
        return WithElevations(ElevationBlockBytes(m));
    };
    auto cut = [](size_t n) {
        auto b = WithElevations(ElevationBlockBytes(EastwardIncline(100, 1)));
        b.resize(kMap + kMapBitmapBytes + n);
        return b;
    };
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string reason;
    } cases[] = {
        {"cut in the magic line", cut(10), "the file ends inside the elevation block (10 of 262165 bytes)"},
        {"cut before the size", cut(19), "the file ends inside the elevation block (19 of 262165 bytes)"},
        {"cut in the floats", cut(1000), "the file ends inside the elevation block (1000 of 262165 bytes)"},
        {"one float short", cut(kElevationBlockBytes - 1), "the file ends inside the elevation block (262164 of 262165 bytes)"},
        {"wrong size", WithElevations(ElevationBlockBytes(std::vector<float>(128 * 256, 5.0f), 128, 256)),
         "the elevation grid is 128 x 256, not 256 x 256"},
        {"negative size", WithElevations(ElevationBlockBytes({}, -1, 0)), "the elevation grid is -1 x 0, not 256 x 256"},
        {"not a number", with(256 * 3 + 7, std::numeric_limits<float>::quiet_NaN()),
         "the elevation at column 7, row 3 is not a number"},
        {"infinite", with(65535, -std::numeric_limits<float>::infinity()),
         "the elevation at column 255, row 255 is not a number"},
        {"too high", with(1, 12000.5f), "the elevation at column 1, row 0 is 12000.5 m, outside -1000 to 9000 m"},
        {"too deep", with(256, -1e30f), "the elevation at column 0, row 1 is -1e+30 m, outside -1000 to 9000 m"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseLesson(c.bytes, &error)) << c.what;
        EXPECT_EQ(error, c.reason) << c.what;
    }

    // The writer's check refuses what the reader would.
    LessonFile lesson = *ParseLesson(GoodLesson(), nullptr);
    std::string error;
    lesson.Elevation.assign(100, 0.0f);
    EXPECT_FALSE(CheckLessonLimits(lesson, &error));
    EXPECT_EQ(error, "the lesson has 100 elevations, not 256 x 256");
    lesson.Elevation = EastwardIncline(0, 0);
    lesson.Elevation[3] = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(CheckLessonLimits(lesson, &error));
    EXPECT_EQ(error, "the elevation at column 3, row 0 is not a number");
}

}  // namespace
}  // namespace torvex::test
