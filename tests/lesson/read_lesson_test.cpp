// Loading lessons: Open Lesson and Reset, the map copy, and refusals that change nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <sstream>

#include "app/run_control.h"
#include "fire/grid.h"
#include "lesson/lesson.h"
#include "support/lesson_bytes.h"
#include "support/sim_fixture.h"

namespace torvex::test {
namespace {

// Builds a class whose kind lands in AirKind when the category is "Air" and in GroundKind
// otherwise, with the other field left empty. For example, Class("AT", "Air", "Tanker") gives
// AirKind "Tanker" and GroundKind "".
ResourceClass Class(const std::string& name, const std::string& category, const std::string& kind) {
    ResourceClass c;
    c.ClassName = name;
    c.Category = category;
    c.AirKind = category == "Air" ? kind : "";
    c.GroundKind = category == "Air" ? "" : kind;
    c.Endurance = 120;
    c.RateUnits = "chains/hr";
    c.ProductionRate = 20;
    return c;
}

// The class name is not checked against any class list here. Lesson A's "Lost" names class "None",
// which no class in that lesson has, and OpenLessonMakesItCurrent expects its Kind to come out
// empty.
LessonResource Record(const std::string& name, const std::string& className, const std::string& status) {
    LessonResource r;
    r.Name = name;
    r.ClassName = className;
    r.InitialStatus = status;
    r.HourlyCost = 600;
    return r;
}

// Lesson A: two classes, three resources, three events, a fuel-1 map.
std::vector<uint8_t> LessonA() {
    // The injury names its resource by the string "Crew 1", so it must match a record's Name. Its
    // time of 640 falls after the 600 ignition and the 630 arrival.
    ScenarioEvent injury = MakeEvent(640, "INJURY/FAILURE");
    injury.ResourceName = "Crew 1";
    injury.Duration = 20;
    return LessonFileBytes(SampleConditions(), {Class("Crew", "Ground", "Crew"), Class("AT", "Air", "Tanker")},
                           {Record("Crew 1", "Crew", "Active"), Record("Tanker 9", "AT", "Callup"),
                            Record("Lost", "None", "Active")},
                           {MakeEvent(600, "IGNITE", 100, 100), MakeEvent(630, "ARRIVAL"), injury},
                           UniformMapBitmap(1, 30.0f));
}

// Lesson B: other conditions, one resource, one event, a fuel-5 map with a different cell size.
std::vector<uint8_t> LessonB() {
    // Wind and time ratio differ from lesson A's, so Describe's conditions line tells the two
    // lessons apart.
    InitialConditions ic = SampleConditions();
    ic.StartWindSpeed = 3;
    ic.StartWindDirection = 45;
    ic.TimeRatio = 1;
    auto map = UniformMapBitmap(5, 10.0f);
    // Cell (7,9) is set to fuel 0 on a fuel-5 map, so reading that one cell shows whether B's
    // bitmap reached the fire grid. Describe prints it, and SecondLoad checks 0 at (7,9) against 5
    // at (8,9).
    SetMapCell(map, 7, 9, 0);
    return LessonFileBytes(ic, {}, {Record("Dozer 4", "Dozer", "Callup")}, {MakeEvent(900, "IGNITE", 7, 8)}, map);
}

// Everything a load may touch, in one comparable text.
std::string Describe(Sim& sim, FakeUi& ui) {
    // Everything is flattened into one string, so a single equality shows any field a load or a
    // refused load touched.
    std::ostringstream o;
    const InitialConditions& ic = sim.lesson.Conditions;
    o << "conditions " << ic.ConditionsSet << ' ' << ic.StartWindSpeed << ' ' << ic.StartWindDirection << ' '
      << ic.Temperature << ' ' << ic.RelativeHumidity << ' ' << ic.Moisture1Hour << ' ' << ic.Moisture10Hour << ' '
      << ic.Moisture100Hour << ' ' << ic.MoistureHerbaceous << ' ' << ic.MoistureWoody << ' ' << ic.TimeRatio << ' '
      << ic.RefuelTime << ' ' << ic.ReloadTime << '\n';
    for (const ScenarioEvent& e : sim.lesson.ScenarioEvents)
        o << "event " << e.Done << ' ' << e.EventTime << " [" << e.EventType << "] " << e.IgniteX << ' ' << e.IgniteY
          << ' ' << e.NewWindDirection << ' ' << e.NewWindSpeed << " [" << e.ResourceName << "] " << e.Permanent << ' '
          << e.Duration << '\n';
    // Printing both ResourceCount and the vector size catches a count that disagrees with the
    // entries actually held.
    o << "roster " << sim.roster.ResourceCount << ' ' << sim.roster.Roster.size() << '\n';
    // Slot 0 is skipped because lesson resources start at index 1. In lesson A, Roster[2] is
    // "Tanker 9", the second record.
    for (size_t i = 1; i < sim.roster.Roster.size(); ++i) {
        const Resource& r = sim.roster.Roster[i];
        o << " [" << r.Name << "] [" << r.ClassName << "] [" << r.Kind << "] " << r.Status << '/' << r.Activity << ' '
          << r.BusyUntil << ' ' << r.Endurance << ' ' << r.Cost << ' ' << r.MinuteCount << ' ' << r.LineSlot << '\n';
    }
    // The map line compares the held bitmap with the bytes on disk at MapFilePath, so a copy out
    // of step prints 0. Fuel prints -1 when no grid is loaded, so Describe also works before any
    // load.
    o << "map " << sim.lesson.MapBitmap.size() << ' ' << (sim.lesson.MapBitmap == ReadFileBytes(sim.lesson.MapFilePath))
      << " cell " << sim.fire.CellSize << " fuel(7,9) " << (sim.fire.FuelGrid.empty() ? -1 : sim.fire.Cell(7, 9).FuelModel)
      << " path " << sim.lesson.MapFilePath << '\n';
    const Terrain& t = sim.terrain;
    o << "elevations " << sim.lesson.Elevation.size() << " terrain " << t.Present() << ' ' << t.Width << 'x' << t.Height
      << ' ' << t.CellSize;
    // Elevation and slope are read only when terrain is present, since the arrays are empty
    // otherwise.
    if (t.Present()) o << " (9,9) " << t.Elevation[t.Index(9, 9)] << " m " << t.Slope[t.Index(9, 9)] << " deg";
    o << '\n';
    // RunStarted is left out: a load keeps it as it was (the disabled Pause and Stop cannot act on it).
    o << "run [" << sim.run.RunState << "] " << sim.run.LessonLoaded << ' '
      << sim.run.StartTime << ' ' << sim.run.WindSpeed << ' ' << sim.run.SimTime << '\n';
    // The caption, the prompt label and the play button are included because a successful load
    // sets all three.
    o << "lesson [" << sim.lesson.LessonPath << "] caption [" << ui[Control::frmAttack].text << "] msg ["
      << ui[Control::lblMsg].text << "] play " << ui[Control::btnPlay].visible << ui[Control::btnPlay].enabled << '\n';
    return o.str();
}

// Lesson B on ground rising 2 m per 10 m cell towards the east.
std::vector<uint8_t> LessonBOnIncline() {
    // The elevation block is appended after lesson B's map, the place a reader meets it after the
    // bitmap.
    auto bytes = LessonB();
    const auto block = ElevationBlockBytes(EastwardIncline(500, 2));
    bytes.insert(bytes.end(), block.begin(), block.end());
    return bytes;
}

// Member order matters. maps is constructed before mapDir points TORVEX_MAP_DIR at it, and files
// before a and b take paths inside it. Each test therefore writes Current.Fue into its own
// temporary folder.
class LessonLoad : public ::testing::Test, public SimFixture {
protected:
    TempDir files;
    TempDir maps;
    ScopedEnv mapDir{"TORVEX_MAP_DIR", maps.path()};
    std::string a = files.File("a.fgl");
    // The space in this name checks that paths with spaces survive the dialog, the caption and the
    // message text.
    std::string b = files.File("b lesson.fgl");

    void SetUp() override {
        WriteFileBytes(a, LessonA());
        WriteFileBytes(b, LessonB());
    }
    std::string CurrentFue() const { return maps.File("Current.Fue"); }
    // Open queues exactly one dialog answer before calling OpenLesson.
    // CancelBeforeAnyLessonChangesNothing calls OpenLesson with the queue empty and expects that
    // to act as a cancel.
    void Open(const std::string& answer) {
        ui.dialogAnswers.push_back(answer);
        OpenLesson(*sim);
    }
    std::string State() { return Describe(*sim, ui); }
};

TEST_F(LessonLoad, OpenLessonMakesItCurrent) {
    // The surrounding spaces are trimmed: LessonPath and the caption both hold the bare path.
    Open("  " + a + " ");
    EXPECT_TRUE(ui.messageBoxes.empty());
    EXPECT_EQ(ui.dialogsShown, 1);
    EXPECT_EQ(ui[Control::frmAttack].text, "Torvex - " + a);
    EXPECT_EQ(sim->lesson.LessonPath, a);
    EXPECT_EQ(sim->run.RunState, "STOP");
    EXPECT_EQ(sim->run.LessonLoaded, kTrue);
    EXPECT_TRUE(ui[Control::mnuShow].enabled);
    EXPECT_EQ(ui[Control::lblMsg].text, "Click [ >] to start");
    EXPECT_EQ(sim->lesson.MapFilePath, CurrentFue());
    EXPECT_EQ(ReadFileBytes(CurrentFue()), UniformMapBitmap(1, 30.0f));
    // The map copy goes through a temporary named ".part-" plus the process id, and none of it may
    // remain after a load.
    EXPECT_FALSE(std::filesystem::exists(CurrentFue() + ".part-" + std::to_string(getpid())));
    EXPECT_EQ(sim->lesson.EventCount(), 3);
    EXPECT_EQ(sim->run.StartTime, 600);
    EXPECT_EQ(sim->run.WindDirection, 270);
    ASSERT_EQ(sim->roster.ResourceCount, 3);
    EXPECT_EQ(sim->roster.Roster[2].Status, "Callup");
    // The tanker's Kind comes out padded with spaces to ten characters.
    EXPECT_EQ(sim->roster.Roster[2].Kind, "Tanker    ");
    EXPECT_EQ(sim->roster.Roster[3].Kind, "");  // its class is not in the lesson
    EXPECT_EQ(sim->fire.CellSize, 30.0f);
    EXPECT_TRUE(ui[Control::btnPlay].visible);
    EXPECT_TRUE(ui[Control::btnPlay].enabled);
}

TEST_F(LessonLoad, SecondLoadLeavesNothingOfTheFirst) {
    Open(a);
    // Changing a cost and starting a run before loading B checks that neither survives the second
    // load.
    sim->roster.Roster[1].Cost = 1234;
    PlayClicked(*sim, true);
    Open(b);

    SimFixture only;  // a program that has only ever opened lesson B
    only.ui.dialogAnswers.push_back(b);
    OpenLesson(*only.sim);
    // The fresh fixture's state is the reference, so any field lesson A left behind makes the
    // texts differ.
    EXPECT_EQ(State(), Describe(*only.sim, only.ui));
    EXPECT_EQ(ReadFileBytes(CurrentFue()), ParseLesson(LessonB(), nullptr)->MapBitmap);
    EXPECT_EQ(sim->fire.Cell(7, 9).FuelModel, 0);
    EXPECT_EQ(sim->fire.Cell(8, 9).FuelModel, 5);
}

TEST_F(LessonLoad, ResetRestoresTheLessonAsFirstLoaded) {
    Open(a);
    const std::string loaded = State();
    // A run that has moved on: events fired, a resource called up and costing money.
    PlayClicked(*sim, true);
    // Marking every event done checks that Reset clears the Done flags again.
    for (ScenarioEvent& e : sim->lesson.ScenarioEvents) e.Done = kTrue;
    sim->roster.Roster[2].Status = "Active";
    sim->roster.Roster[2].Cost = 77;
    sim->run.SimTime = 42;
    // The caption is set to what the load already gave it, so this line alone does not change the
    // snapshot.
    ui[Control::frmAttack].text = "Torvex - " + a;
    // Reset reads the file at LessonPath again without prompting. The expected state is the first
    // load, not the run's progress.
    ResetLesson(*sim);
    EXPECT_TRUE(ui.messageBoxes.empty());
    EXPECT_EQ(State(), loaded);
    for (const ScenarioEvent& e : sim->lesson.ScenarioEvents) EXPECT_EQ(e.Done, kFalse);
    EXPECT_EQ(ui.dialogsShown, 1);  // reset asks for nothing
}

TEST_F(LessonLoad, ResetWithoutLessonDoesNothing) {
    // With no lesson loaded, Reset neither prompts nor reports; LessonLoaded stays false and
    // RunState stays empty.
    ResetLesson(*sim);
    EXPECT_TRUE(ui.messageBoxes.empty());
    EXPECT_EQ(sim->run.LessonLoaded, kFalse);
    EXPECT_EQ(sim->run.RunState, "");
}

TEST_F(LessonLoad, ResetWhenTheFileHasGoneChangesNothing) {
    Open(a);
    const std::string before = State();
    // Removing the file makes Reset's reread fail; the lesson held in memory must stay as it was.
    std::filesystem::remove(a);
    ResetLesson(*sim);
    ASSERT_EQ(ui.messageBoxes.size(), 1u);
    EXPECT_EQ(ui.messageBoxes[0], "Cannot open lesson " + a + ": the file does not exist");
    EXPECT_EQ(State(), before);
}

TEST_F(LessonLoad, NotFoundAsksAgainUntilAFileOrCancel) {
    const std::string missing = files.File("missing.fgl");
    // The answers are a missing file padded with spaces, a folder, blanks, and finally a real
    // file. Each of the first three shows a message and prompts again, so the dialog is shown four
    // times. The blank answer trims to nothing, which gives "File <> Not Found".
    ui.dialogAnswers = {" " + missing + "  ", files.path(), "   ", a};
    OpenLesson(*sim);
    EXPECT_EQ(ui.dialogsShown, 4);
    EXPECT_EQ(ui.messageBoxes, (std::vector<std::string>{
                                   "File <" + missing + "> Not Found",
                                   "File <" + files.path() + "> Not Found",  // a folder is not a lesson file
                                   "File <> Not Found",
                               }));
    EXPECT_EQ(sim->lesson.LessonPath, a);

    const std::string before = State();
    // The message list is not cleared here. A missing file and then a cancel add two dialogs (4 +
    // 2 = 6) and one message (3 + 1 = 4), and the lesson from before stays.
    ui.dialogAnswers = {missing, std::nullopt};
    OpenLesson(*sim);
    EXPECT_EQ(ui.dialogsShown, 6);
    EXPECT_EQ(ui.messageBoxes.size(), 4u);
    EXPECT_EQ(State(), before);
}

TEST_F(LessonLoad, CancelBeforeAnyLessonChangesNothing) {
    const std::string before = State();
    OpenLesson(*sim);
    EXPECT_EQ(ui.dialogsShown, 1);
    EXPECT_TRUE(ui.messageBoxes.empty());
    EXPECT_EQ(State(), before);
    // A cancel with nothing loaded must not create Current.Fue.
    EXPECT_FALSE(std::filesystem::exists(CurrentFue()));
}

// Edited overwrites lesson B's bytes from offset at onward and then truncates to keep. The default
// SIZE_MAX keeps the full length, and the written bytes must lie inside the file.
std::vector<uint8_t> Edited(size_t at, std::initializer_list<uint8_t> bytes, size_t keep = SIZE_MAX) {
    auto f = LessonB();
    size_t i = at;
    for (uint8_t v : bytes) f[i++] = v;
    if (keep != SIZE_MAX) f.resize(keep);
    return f;
}

TEST_F(LessonLoad, RefusedFilesChangeNothingAndSayWhy) {
    // Lesson B: conditions 26, class count at 26, resource count at 28, resource 1 at 30 (67 bytes),
    // event count at 97, event 1 at 99 (28 bytes), map at 127.
    struct Case {
        const char* what;
        // Two-byte fields are little-endian. {0xff,0xff} reads as -1, {101,0} as 101, {0xff,0x7f}
        // as 32767, and {0x2c,0x01} as 300. The map is an 8-bit 256 x 256 bitmap of 66614 bytes:
        // 1078 bytes of header and palette plus 65536 pixels. Its bit depth sits 28 bytes in. The
        // elevation block is 262165 bytes, which holds 256 x 256 four-byte floats (262144 bytes).
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"truncated in a resource", Edited(0, {}, 60), "the file ends inside resource 1 of 1"},
        {"truncated in the map", Edited(0, {}, 127 + 66000), "the file ends inside the map bitmap (66000 of 66614 bytes)"},
        {"negative count", Edited(28, {0xff, 0xff}), "the resource count is negative (-1)"},
        {"too many classes", Edited(26, {101, 0}), "the lesson has 101 resource classes; at most 100 are supported"},
        {"text past the end", Edited(30, {0xff, 0x7f}, 127),
         "the name of resource 1 of 1 is 32767 bytes long, past the end of the file"},
        {"map not 8-bit", Edited(127 + 28, {24, 0}), "the map bitmap has 24 bits per pixel, not 8"},
        {"empty file", {}, "the file ends inside the initial conditions"},
        // Event 1's IgniteX at 113: a fire that would start off the map, refused as the check refuses it.
        {"ignition off the map", Edited(113, {0x2c, 0x01}), "events[0]: ignition cell (300, 8) lies outside the 256 x 256 map"},
        // A terrain lesson whose block lost a letter of its name is damaged, not flat ground.
        {"damaged elevation block", [] {
             auto b = LessonBOnIncline();
             // Byte 15 of the elevation block, counted from where the block starts after the map,
             // is overwritten to spoil the block's name.
             b[127 + 66614 + 15] = 'O';
             return b;
         }(),
         "the 262165 bytes after the map are no block a lesson holds (a damaged elevation or georeference block)"},
    };
    Open(a);
    // Every case is checked against lesson A's loaded state and Current.Fue bytes, so a refusal
    // may neither alter the simulation nor overwrite the map copy.
    const std::string before = State();
    const auto map = ReadFileBytes(CurrentFue());
    const std::string bad = files.File("bad.fgl");
    for (const Case& c : cases) {
        WriteFileBytes(bad, c.bytes);
        ui.messageBoxes.clear();
        Open(bad);
        ASSERT_EQ(ui.messageBoxes.size(), 1u) << c.what;
        EXPECT_EQ(ui.messageBoxes[0], "Cannot open lesson " + bad + ": " + c.reason) << c.what;
        EXPECT_EQ(State(), before) << c.what;
        EXPECT_EQ(ReadFileBytes(CurrentFue()), map) << c.what;
    }
    // The same file through Reset: still the loaded lesson, still one message.
    WriteFileBytes(a, {1, 2, 3});
    // Reset reading a broken file must report once and keep the lesson already in memory.
    ui.messageBoxes.clear();
    ResetLesson(*sim);
    ASSERT_EQ(ui.messageBoxes.size(), 1u);
    EXPECT_EQ(ui.messageBoxes[0], "Cannot open lesson " + a + ": the file ends inside the initial conditions");
    EXPECT_EQ(State(), before);
}

TEST_F(LessonLoad, MapCopyThatCannotBeWrittenRefusesTheLoad) {
    Open(a);
    const std::string before = State();
    // A map folder below a plain file can never be made.
    const std::string blocker = files.File("blocker");
    WriteFileBytes(blocker, {0});
    // The map folder lies below a plain file, so creating it fails whatever the permissions.
    ScopedEnv unwritable("TORVEX_MAP_DIR", blocker + "/maps");
    Open(b);
    ASSERT_EQ(ui.messageBoxes.size(), 1u);
    // rfind with position 0 tests for a prefix, since the text after it is not fixed by this test.
    EXPECT_EQ(ui.messageBoxes[0].rfind("Cannot open lesson " + b + ": the map copy cannot be written", 0), 0u)
        << ui.messageBoxes[0];
    EXPECT_EQ(State(), before);
}

TEST_F(LessonLoad, CurrentFueHoldsTheLastBitmapAndFolderIsMade) {
    // The nested folder does not exist yet, so the first load must create both levels.
    ScopedEnv nested("TORVEX_MAP_DIR", maps.File("deeper/still"));
    // Exactly one entry in the folder means the temporary copy was renamed or removed, not left
    // behind.
    auto onlyCurrentFue = [&] {
        return std::distance(std::filesystem::directory_iterator(maps.File("deeper/still")),
                             std::filesystem::directory_iterator{}) == 1;  // no temporary left behind
    };
    Open(b);
    Open(a);
    EXPECT_EQ(ReadFileBytes(maps.File("deeper/still/Current.Fue")), UniformMapBitmap(1, 30.0f));
    EXPECT_TRUE(onlyCurrentFue());
    // A tool's scratch load replaces the copy the same way, only without flushing it to disk.
    ASSERT_TRUE(ReadLesson(*sim, b, MapCopy::Scratch));
    auto lessonB = UniformMapBitmap(5, 10.0f);
    SetMapCell(lessonB, 7, 9, 0);
    EXPECT_EQ(ReadFileBytes(maps.File("deeper/still/Current.Fue")), lessonB);
    EXPECT_TRUE(onlyCurrentFue());
}

TEST_F(LessonLoad, ElevationsGiveTheGroundBeforeTheRunAndAFlatLessonClearsIt) {
    const std::string c = files.File("c.fgl");
    WriteFileBytes(c, LessonBOnIncline());
    bool groundAtRunStart = false;
    const auto initialise = sim->initialiseRun;
    // The wrapper records whether terrain existed when the run was initialised, then calls the
    // original initialiser.
    sim->initialiseRun = [&] {
        groundAtRunStart = sim->terrain.Present();
        initialise();
    };
    Open(c);
    EXPECT_TRUE(ui.messageBoxes.empty());
    EXPECT_TRUE(groundAtRunStart);
    EXPECT_EQ(sim->lesson.Elevation, EastwardIncline(500, 2));
    const Terrain& t = sim->terrain;
    ASSERT_TRUE(t.Present());
    EXPECT_EQ(t.Width, 256);
    EXPECT_EQ(t.Height, 256);
    EXPECT_EQ(t.CellSize, 10.0f);  // the map's cell
    EXPECT_NEAR(t.Slope[t.Index(100, 100)], 11.31, 0.01);  // atan(2 / 10)
    EXPECT_NEAR(t.Aspect[t.Index(100, 100)], 270, 0.01);  // falls away to the west
    // Everything else is lesson B's, as loaded without elevations.
    EXPECT_EQ(ReadFileBytes(CurrentFue()), ParseLesson(LessonB(), nullptr)->MapBitmap);
    EXPECT_EQ(sim->fire.CellSize, 10.0f);

    // Lesson A has no elevation block, so its load empties both the elevations and the terrain.
    // groundAtRunStart turning false shows the initialiser ran again during this load.
    Open(a);
    EXPECT_TRUE(sim->lesson.Elevation.empty());
    EXPECT_FALSE(sim->terrain.Present());
    EXPECT_FALSE(groundAtRunStart);

    // Received bytes carry the ground, and Reset reads it again from them.
    ASSERT_TRUE(ReadLessonBytes(*sim, LessonBOnIncline(), "received"));
    sim->lesson.LessonPath = "received";
    const std::string received = State();
    EXPECT_TRUE(sim->terrain.Present());
    // Clearing the terrain first means the equal state after Reset shows it rebuilt the ground
    // rather than kept it.
    sim->terrain = {};
    ResetLesson(*sim);
    EXPECT_EQ(State(), received);
}

TEST_F(LessonLoad, RefusedElevationsChangeNothing) {
    const std::string c = files.File("c.fgl");
    WriteFileBytes(c, LessonBOnIncline());
    Open(c);
    const std::string before = State();
    const auto map = ReadFileBytes(CurrentFue());
    auto holed = EastwardIncline(500, 2);
    // Elevations are stored row by row, 256 to a row, so index 2 * 256 + 5 is column 5 of row 2.
    holed[2 * 256 + 5] = std::numeric_limits<float>::quiet_NaN();
    auto cut = LessonBOnIncline();
    // Dropping the last byte leaves 262164 of the block's 262165 bytes.
    cut.resize(cut.size() - 1);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"not a number", [&] {
             auto bytes = LessonB();
             const auto block = ElevationBlockBytes(holed);
             bytes.insert(bytes.end(), block.begin(), block.end());
             return bytes;
         }(), "the elevation at column 5, row 2 is not a number"},
        {"cut short", cut, "the file ends inside the elevation block (262164 of 262165 bytes)"},
    };
    const std::string bad = files.File("bad.fgl");
    for (const Case& k : cases) {
        WriteFileBytes(bad, k.bytes);
        ui.messageBoxes.clear();
        Open(bad);
        ASSERT_EQ(ui.messageBoxes.size(), 1u) << k.what;
        EXPECT_EQ(ui.messageBoxes[0], "Cannot open lesson " + bad + ": " + k.reason) << k.what;
        EXPECT_EQ(State(), before) << k.what;
        EXPECT_EQ(ReadFileBytes(CurrentFue()), map) << k.what;
    }
}

TEST_F(LessonLoad, LessonChosenDuringAFireStepLoadsAfterIt) {
    Open(a);
    PlayClicked(*sim, true);
    const std::string running = State();
    // While a step is running, the chosen lesson is held and the visible state stays that of the
    // run.
    sim->fire.Stepping = true;  // as if the step had yielded to the window system
    Open(b);
    EXPECT_EQ(State(), running);
    sim->fire.Stepping = false;
    // The next pass after the step ends performs the held load, leaving lesson B stopped at its
    // start prompt.
    RunPass(*sim);
    EXPECT_EQ(sim->lesson.LessonPath, b);
    EXPECT_EQ(sim->run.RunState, "STOP");
    EXPECT_EQ(ui[Control::lblMsg].text, "Click [ >] to start");
    EXPECT_EQ(sim->lesson.ScenarioEvents.size(), 1u);
}

TEST_F(LessonLoad, LoadClosesAnOpenDeployment) {
    Open(a);
    // A deployment in progress is set up by hand: a mode, drawn points, a selected resource, the
    // panel shown and the button pressed. The load must clear every one of them.
    sim->deploy.DeployMode = "Crew";
    sim->deploy.DrawCount = 3;
    sim->roster.SelectedResource = 1;
    ui.SetVisible(Control::fraRes, true);
    ui.SetPressed(Control::btnCrew, true);
    Open(b);
    EXPECT_EQ(sim->deploy.DeployMode, "");
    EXPECT_EQ(sim->deploy.DrawCount, 0);
    EXPECT_FALSE(ui[Control::fraRes].visible);
    EXPECT_FALSE(ui[Control::btnCrew].pressed);
    EXPECT_EQ(sim->roster.SelectedResource, 0);
}

TEST_F(LessonLoad, TextureThatFailsIsNamedInOneBoxAndThePromptStaysExact) {
    // Fuel entry 1 points at a texture that does not exist, so drawing the loaded map fails on it.
    sim->display.FuelCount = 1;
    sim->display.FuelTable[1].TexturePath = files.File("missing-texture.bmp");
    Open(a);
    // The texture failure is reported in its own box; the prompt text and LessonLoaded still show
    // a completed load.
    EXPECT_EQ(ui[Control::lblMsg].text, "Click [ >] to start");
    ASSERT_EQ(ui.messageBoxes.size(), 1u);
    EXPECT_NE(ui.messageBoxes[0].find("missing-texture.bmp"), std::string::npos) << ui.messageBoxes[0];
    EXPECT_EQ(sim->run.LessonLoaded, kTrue);
}

}  // namespace
}  // namespace torvex::test
