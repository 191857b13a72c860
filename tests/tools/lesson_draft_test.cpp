// The lesson being made: its map edits and their undo, event clock times, and saving as the builder does.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "lesson/lesson.h"
#include "authoring/fuel_behaviour_table.h"
#include "authoring/fuel_codes.h"
#include "authoring/input_error.h"
#include "authoring/lesson_draft.h"
#include "authoring/texts.h"

namespace torvex::test {
namespace {

namespace fs = std::filesystem;
using namespace torvex::lessontool;

// The run's folders go when the run ends.
class RemoveFolders : public ::testing::Environment {
public:
    // The error_code overload keeps a failed removal from throwing at the end of the run.
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(fs::temp_directory_path() / ("torvex-draft-test-" + std::to_string(::getpid())), ec);
    }
};
// gtest takes ownership of the environment; registering it during static initialisation runs its
// TearDown once, after every test.
[[maybe_unused]] const auto* const kRemoveFolders = ::testing::AddGlobalTestEnvironment(new RemoveFolders);

// One emptied folder per test, named after the running test; it must be called from inside a test,
// where current_test_info is set.
fs::path DraftDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const fs::path dir = fs::temp_directory_path() /
                         ("torvex-draft-test-" + std::to_string(::getpid())) / info->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

const char* const kDemoLessons[] = {"01-grass-fire", "02-brush-and-timber", "03-slash-fire", "04-ridge-and-valley"};

fs::path DemoLesson(const std::string& name) { return fs::path(TORVEX_PROGRAM_DIR) / "lessons" / (name + ".fgl"); }

// A copy of the codes, so a snapshot stays as it was after later edits.
std::vector<uint8_t> MapCodes(const LessonDraft& d) { return d.Map().codes; }

// Coordinates default to 0 for events that are not ignitions.
ScenarioEvent Event(int32_t time, const std::string& word, int16_t x = 0, int16_t y = 0) {
    ScenarioEvent e;
    e.EventTime = time;
    e.EventType = word;
    e.IgniteX = x;
    e.IgniteY = y;
    return e;
}

TEST(LessonDraft, AnUnchangedDemoLessonSavesToItsOwnBytes) {
    const fs::path dir = DraftDir();
    for (const char* name : kDemoLessons) {
        SCOPED_TRACE(name);
        const LessonDraft draft = LessonDraft::Open(DemoLesson(name));
        // With false, only the lesson file is written; with true, as below, the description is
        // also written beside it as name.json.
        const LessonDraft::Saved saved = draft.Save(dir / (std::string(name) + ".fgl"), false);
        ASSERT_TRUE(saved.ok) << saved.error;
        EXPECT_EQ(ReadBytes(dir / (std::string(name) + ".fgl")), ReadBytes(DemoLesson(name)));
    }
}

// What the editor saves with its description, torvex-lesson build makes into the same bytes:
// a demo lesson (the terrain one carries elevations) and a painted blank map.
TEST(LessonDraft, ItsDescriptionBuildsToTheSameLessonFile) {
    const fs::path dir = DraftDir();
    LessonDraft painted = LessonDraft::Blank(1, 25.0f);
    painted.Brush({40, 40}, 9, 10);
    painted.Line({0, 100}, {255, 130}, kRockCode);
    // Event times are minutes: 13 * 60 = 780, which is 13:00.
    painted.Events() = {Event(13 * 60, "IGNITE", 60, 60), Event(14 * 60, "END OF SIMULATION")};
    std::vector<std::pair<std::string, LessonDraft>> drafts;
    drafts.emplace_back("painted", std::move(painted));
    drafts.emplace_back("terrain", LessonDraft::Open(DemoLesson("04-ridge-and-valley")));
    for (const auto& [name, draft] : drafts) {
        SCOPED_TRACE(name);
        const LessonDraft::Saved saved = draft.Save(dir / (name + ".fgl"), true);
        ASSERT_TRUE(saved.ok) << saved.error;
        const std::string cmd = (fs::path(TORVEX_PROGRAM_DIR) / "torvex-lesson").string() + " build " +
                                (dir / (name + ".json")).string() + " -o " + (dir / (name + ".built.fgl")).string() +
                                " >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        EXPECT_EQ(ReadBytes(dir / (name + ".built.fgl")), ReadBytes(dir / (name + ".fgl")));
    }
}

TEST(LessonDraft, NothingIsWrittenWhileTheCheckRefuses) {
    const fs::path dir = DraftDir();
    LessonDraft draft = LessonDraft::Blank(1, 30.0f);
    // Cell x = 300 lies off the 256-cell map, so the check fails and Save writes nothing, not even
    // the description it was asked for.
    draft.Events() = {Event(600, "IGNITE", 300, 10)};
    const LessonDraft::Saved saved = draft.Save(dir / "x.fgl", true);
    EXPECT_FALSE(saved.ok);
    ASSERT_FALSE(saved.findings.empty());
    EXPECT_EQ(saved.findings[0].text, "events[0]: ignition cell (300, 10) lies outside the 256 x 256 map");
    EXPECT_TRUE(fs::is_empty(dir));
}

// Each tool paints what it should, and undo then redo restore the map exactly, however edits overlap.
TEST(LessonDraft, EditsPaintTheirCellsAndUndoRestoresThemExactly) {
    LessonDraft d = LessonDraft::Blank(1, 30.0f);
    const std::vector<uint8_t> blank = MapCodes(d);
    std::vector<MapEdit> edits;
    // A brush of size 5 with fuel 8 around (50, 50).
    edits.push_back(d.Brush({50, 50}, 5, 8));
    // From (10, 10) to (30, 17): dx = 20 and dy = 7, giving 28 cells.
    edits.push_back(d.Line({10, 10}, {30, 17}, kRockCode));
    edits.push_back(d.Stroke({{0, 200}, {20, 190}, {40, 220}}, kWaterCode));
    edits.push_back(d.Polygon({{100, 100}, {140, 100}, {120, 140}}, 4));
    edits.push_back(d.Flood({120, 110}, 10));  // the polygon just painted
    // This overwrites the brush's centre, changing fuel 8 to 2.
    edits.push_back(d.SetCell({50, 50}, 2));
    edits.push_back(d.Flood({0, 0}, 3));       // the whole rest of the map
    std::vector<std::vector<uint8_t>> after;
    for (size_t i = 0; i < edits.size(); ++i) {
        after.push_back(MapCodes(d));
        // Every edit here must change at least one cell.
        EXPECT_FALSE(edits[i].Empty()) << i;
    }
    // Brush of 5: the disc of radius 2 with its rim (13 + 8 cells), here all on fuel 1.
    EXPECT_EQ(edits[0].cells.size(), 21u);
    // A line one cell wide whose cells join by sides: |dx| + |dy| + 1 cells.
    EXPECT_EQ(edits[1].cells.size(), 20u + 7u + 1u);
    EXPECT_EQ(edits[4].cells.size(), edits[3].cells.size());
    EXPECT_EQ(d.Fuel(50, 50), 2);
    EXPECT_EQ(d.Fuel(255, 255), 3);
    // No later edit covers the rock line's first cell.
    EXPECT_EQ(d.Fuel(10, 10), kRockCode);

    std::vector<uint8_t> last = MapCodes(d);
    // Edits overlap (the flood over the polygon, the single cell over the brush), so they are
    // undone last-first; each edit's earlier codes hold only against the map it was made on.
    for (size_t i = edits.size(); i-- > 0;) d.Undo(edits[i]);
    EXPECT_EQ(MapCodes(d), blank);
    for (const MapEdit& e : edits) d.Redo(e);
    EXPECT_EQ(MapCodes(d), last);
    // Setting a cell to the fuel it already has, or naming a cell off the map, gives an empty edit
    // rather than an error.
    EXPECT_TRUE(d.SetCell({50, 50}, 2).Empty());
    EXPECT_TRUE(d.SetCell({-1, 300}, 2).Empty());
}

TEST(LessonDraft, ALineHasNoDiagonalGap) {
    LessonDraft d = LessonDraft::Blank(1, 30.0f);
    // The cases are a full diagonal, a steep line running back west, a vertical line, and a single
    // point.
    for (const auto& [a, b] : std::vector<std::pair<CellPoint, CellPoint>>{
             {{0, 0}, {255, 255}}, {{200, 3}, {7, 90}}, {{5, 5}, {5, 60}}, {{9, 9}, {9, 9}}}) {
        const MapEdit e = d.Line(a, b, kRockCode);
        ASSERT_FALSE(e.Empty());
        // Consecutive cells differ by one step on exactly one axis, so no two of them touch only
        // at a corner.
        for (size_t i = 1; i < e.cells.size(); ++i)
            EXPECT_EQ(std::abs(e.cells[i].x - e.cells[i - 1].x) + std::abs(e.cells[i].y - e.cells[i - 1].y), 1);
        EXPECT_EQ(e.cells.back().x, b.x);
        EXPECT_EQ(e.cells.back().y, b.y);
        // Undoing restores the blank map, so each line starts from the same state.
        d.Undo(e);
    }
}

TEST(LessonDraft, BadStartsAreRefusedWithTheirReason) {
    // Fuel 16 and a cell size of 0 are refused; a negative cell size is refused later and leaves
    // the 30 m in place.
    EXPECT_THROW(LessonDraft::Blank(16, 30.0f), InputError);
    EXPECT_THROW(LessonDraft::Blank(1, 0.0f), InputError);
    EXPECT_THROW(LessonDraft::Open("/nonexistent/x.fgl"), UnreadableFile);
    LessonDraft d = LessonDraft::Blank(1, 30.0f);
    EXPECT_THROW(d.SetCellSize(-5.0f), InputError);
    EXPECT_EQ(d.CellSize(), 30.0f);
}

TEST(LessonDraft, ClockTimesReadBackAsTheirMinutes) {
    struct Case {
        int32_t minute;
        const char* text;
    };
    // 1440 + 190 = 1630 minutes, which is 03:10 on day 2; the first day carries no day prefix.
    for (const Case& c : std::vector<Case>{{0, "00:00"}, {780, "13:00"}, {1439, "23:59"}, {1440 + 190, "day 2 03:10"}}) {
        EXPECT_EQ(ClockText(c.minute), c.text);
        EXPECT_EQ(ParseClock(c.text), c.minute);
    }
    // Spaces around the text and a one-digit hour are accepted: 9 * 60 + 5 = 545. A one-digit
    // minute, an hour of 24, minute 60, day 0 and trailing text are all refused.
    EXPECT_EQ(ParseClock(" 9:05 "), 545);
    for (const char* bad : {"", "24:00", "12:60", "12", "1:5", "day 0 10:00", "noon", "12:00x"})
        EXPECT_FALSE(ParseClock(bad)) << bad;
}

// An event that can never happen is told at its own row.
TEST(LessonDraft, EventFindingsStandAtTheirEvents) {
    LessonDraft d = LessonDraft::Blank(1, 30.0f);
    ScenarioEvent injury = Event(14 * 60, "INJURY/FAILURE");
    injury.ResourceName = "Crew 9";
    d.Events() = {Event(13 * 60, "IGNITE", 20, 20), Event(13 * 60 + 30, "END OF SIMULATION"),
                  Event(15 * 60, "WIND CHANGE"), injury};
    // One string per event, empty where the check found nothing. The injury has two findings,
    // joined by "; ".
    const std::vector<std::string> said = EventFindings(d.Check(), d.Events().size());
    ASSERT_EQ(said.size(), 4u);
    EXPECT_EQ(said[0], "");
    EXPECT_EQ(said[1], "");
    EXPECT_EQ(said[2], "15:00 lies after the end at 13:30; it never happens");
    EXPECT_EQ(said[3], "no resource is named \"Crew 9\"; 14:00 lies after the end at 13:30; it never happens");
}

// The live table: one row per fuel model on the map, each as the library gives it, and its class.
TEST(FuelBehaviourTable, RowsAreTheMapsFuelModelsUnderItsConditions) {
    LessonDraft d = LessonDraft::Blank(1, 30.0f);
    // A brush of size 21 with fuel 3, and a rock line across all 256 cells of row 5.
    d.Brush({100, 100}, 21, 3);
    d.Line({0, 5}, {255, 5}, kRockCode);
    const auto rows = FuelBehaviourOnMap(d.Map(), d.Conditions());
    // Only models 1 and 3 remain. Their cells add up to every cell except the 256 in the rock row,
    // and here model 1 comes first.
    ASSERT_EQ(rows.size(), 2u);  // road or rock is no fuel model
    EXPECT_EQ(rows[0].model, 1);
    EXPECT_EQ(rows[1].model, 3);
    EXPECT_EQ(rows[0].cells + rows[1].cells, 256L * 256 - 256);
    // Tall grass runs faster and burns taller than short grass in the same wind.
    EXPECT_GT(rows[1].headRate, rows[0].headRate);
    EXPECT_GT(rows[1].flameLength, rows[0].flameLength);
    // Conditions() can be changed in place; with no wind, model 3's head rate in a fresh table
    // must fall.
    d.Conditions().StartWindSpeed = 0;
    EXPECT_LT(FuelBehaviourOnMap(d.Map(), d.Conditions())[1].headRate, rows[1].headRate);
    for (const auto& r : rows) EXPECT_EQ(r.intensityClass, IntensityClass(r.flameLength));

    struct Case {
        float flame;
        int cls;
    };
    // Class 1 runs up to just under 1.2, class 2 from 1.2 to just under 2.4, 2.4 is class 3, and
    // 3.4 and above are class 4.
    for (const Case& c : std::vector<Case>{{0.0f, 1}, {1.19f, 1}, {1.2f, 2}, {2.39f, 2}, {2.4f, 3}, {3.4f, 4}, {20.0f, 4}})
        EXPECT_EQ(IntensityClass(c.flame), c.cls) << c.flame;
}

}  // namespace
}  // namespace torvex::test
