// The editor's live preview: after each edit the isochrones it draws are torvex-run's arrival grid of
// the saved lesson, cell for cell; its controls and switching it off; hiding the editor stops it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QUndoStack>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "authoring/fuel_codes.h"
#include "authoring/lesson_draft.h"
#include "ui/qt/editor_preview.h"
#include "ui/qt/editor_wiring.h"
#include "ui/qt/lesson_editor.h"
#include "support/run_tool.h"

namespace torvex::test {
namespace {

namespace fs = std::filesystem;
using lessontool::CellPoint;
using lessontool::LessonDraft;

constexpr int kWait = 30000;

class EditorPreviewTest : public ::testing::Test {
protected:
    EditorPreviewTest()
        : dir(fs::temp_directory_path() / ("torvex-preview-window-" + std::to_string(::getpid()))),
          editor(new LessonEditor(TORVEX_PROGRAM_DIR, LessonDraft::Blank(1, 30.0f))),
          preview(CompleteLessonEditor(*editor, TORVEX_PROGRAM_DIR)) {
        fs::create_directories(dir);
        editor->setAttribute(Qt::WA_DeleteOnClose, false);
        editor->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    }
    ~EditorPreviewTest() override {
        // Deleted with its edits unsaved and a preview perhaps running, as Discard deletes it.
        editor.reset();
        fs::remove_all(dir);
    }
    // The preview of the last edit, drawn.
    bool Settle() { return QTest::qWaitFor([this] { return !preview.Running(); }, kWait); }

    std::string TorvexRunGrid() {
        const fs::path saved = dir / "saved.fgl", grid = dir / "grid.asc";
        EXPECT_TRUE(editor->SaveAs(QString::fromStdString(saved.string())));
        const Ran ran = RunTorvexRun(dir.string(), (dir / "err.txt").string(),
                                     "'" + saved.string() + "' --minutes 480 --arrival-grid '" + grid.string() + "'");
        EXPECT_EQ(ran.status, 0) << ran.err;
        std::ifstream f(grid);
        return {std::istreambuf_iterator<char>(f), {}};
    }

    fs::path dir;
    std::unique_ptr<LessonEditor> editor;
    EditorPreview& preview;
};

std::string GridText(const ArrivalGrid& g) {
    std::ostringstream s;
    WriteArrivalGrid(g, s);
    return s.str();
}

TEST_F(EditorPreviewTest, DrawnIsochronesAreTorvexRunsArrivalGridAfterEachEdit) {
    struct Step {
        const char* name;
        std::function<void(LessonEditor&)> edit;
    } const steps[] = {
        {"an ignition", [](LessonEditor& e) { e.PlaceIgnition({100, 128}); }},
        {"timber painted east of it",
         [](LessonEditor& e) {
             e.ApplyMapEdit(e.Draft().Polygon({{130, 60}, {200, 60}, {200, 200}, {130, 200}}, 10), "Polygon");
         }},
        {"a road across", [](LessonEditor& e) { e.ApplyMapEdit(e.Draft().Line({20, 150}, {240, 150}, 15), "Line"); }},
        {"the wind turned and freshened",
         [](LessonEditor& e) {
             e.ConditionBox("StartWindDirection")->setValue(225);
             e.ConditionBox("StartWindSpeed")->setValue(12);
         }},
    };
    for (const Step& s : steps) {
        QSignalSpy shown(&preview, &EditorPreview::previewShown);
        s.edit(*editor);
        EXPECT_TRUE(preview.Running()) << s.name;  // the window goes on while the fire runs
        ASSERT_TRUE(Settle()) << s.name;
        ASSERT_GE(shown.count(), 1) << s.name;
        ASSERT_NE(preview.Shown(), nullptr) << s.name << ": " << preview.StateText()->text().toStdString();
        EXPECT_EQ(GridText(preview.Shown()->arrival), TorvexRunGrid()) << s.name;
        // Every 30 minutes up to 8 hours, each with its area in the table.
        const auto& iso = preview.Shown()->isochrones;
        ASSERT_EQ(iso.size(), 16u) << s.name;
        // And a row below them once the fire meets the map's edge.
        ASSERT_EQ(preview.AreaTable()->rowCount(), 16 + (preview.EdgeMinute() ? 1 : 0)) << s.name;
        EXPECT_EQ(preview.AreaTable()->item(15, 0)->text(), "8:00");  // not ended: no "run ends"
        EXPECT_GT(iso.back().hectares, 0) << s.name;
    }
}

// A lesson that ends before the preview's time: the table and the isochrones stop on the minute
// torvex-run ends on, and the panel's column is what torvex-run's minute lines say the panel shows.
TEST_F(EditorPreviewTest, StopsWhereTheRunEndsWithThePanelsAreaOfEachMinute) {
    editor->PlaceIgnition({128, 128});
    editor->AddEvent("END OF SIMULATION", 13 * 60 + 47);  // 0:47 into the run, off the step
    preview.StepBox()->setValue(10);
    ASSERT_TRUE(Settle());
    const PreviewResult* shown = preview.Shown();
    ASSERT_NE(shown, nullptr) << preview.StateText()->text().toStdString();

    const fs::path saved = dir / "ends.fgl";
    ASSERT_TRUE(editor->SaveAs(QString::fromStdString(saved.string())));
    const Ran ran = RunTorvexRun(dir.string(), (dir / "err.txt").string(), "'" + saved.string() + "' --minutes 480 --json");
    ASSERT_EQ(ran.status, 0) << ran.err;
    const auto run = nlohmann::json::parse(ran.out);
    const int end = run["final"]["minute"].get<int>();
    EXPECT_EQ(run["final"]["stop"], "end of simulation");
    EXPECT_EQ(shown->endMinute, end);
    EXPECT_TRUE(preview.StateText()->text().contains(QString("ends at 0:%1").arg(end))) << preview.StateText()->text().toStdString();

    // 0:10 ... 0:40 and the end; nothing after it.
    ASSERT_EQ(shown->isochrones.size(), 5u);
    EXPECT_EQ(shown->isochrones.back().minute, end);
    QTableWidget* table = preview.AreaTable();
    ASSERT_EQ(table->rowCount(), 5);
    EXPECT_EQ(table->item(3, 0)->text(), "0:40");
    EXPECT_EQ(table->item(4, 0)->text(), QString("run ends at 0:%1").arg(end));
    ASSERT_EQ(shown->panelHectares.size(), shown->isochrones.size());
    for (size_t i = 0; i < shown->isochrones.size(); ++i) {
        const int minute = shown->isochrones[i].minute;
        std::string panel;
        for (const auto& line : run["minutes"])
            if (line["minute"].get<int>() <= minute) panel = line["hectares"].get<std::string>();
        EXPECT_EQ(table->item(static_cast<int>(i), 2)->text().toStdString(), panel) << "minute " << minute;
        // Burning cells count half on the panel: never more than the ground reached.
        EXPECT_LE(shown->panelHectares[i], shown->isochrones[i].hectares + 0.05) << "minute " << minute;
    }
    EXPECT_LT(shown->panelHectares.back(), shown->isochrones.back().hectares);  // the edge still burns
}

TEST_F(EditorPreviewTest, StepTimeAndSwitchingOff) {
    ASSERT_TRUE(Settle());  // a new map has no fire yet: the dock says what to do
    EXPECT_EQ(preview.AreaTable()->rowCount(), 0);
    EXPECT_TRUE(preview.StateText()->text().contains("place an ignition")) << preview.StateText()->text().toStdString();
    editor->PlaceIgnition({128, 128});
    ASSERT_TRUE(Settle());
    preview.StepBox()->setValue(60);
    preview.HoursBox()->setValue(3);
    ASSERT_TRUE(Settle());
    ASSERT_NE(preview.Shown(), nullptr);
    EXPECT_EQ(preview.AreaTable()->rowCount(), 3 + (preview.EdgeMinute() ? 1 : 0));
    EXPECT_EQ(preview.AreaTable()->item(2, 0)->text(), "3:00");
    editor->SetRecords(editor->CurrentRecords());  // the tables refilled, the lesson the same
    EXPECT_FALSE(preview.Running());

    preview.OnBox()->setChecked(false);
    EXPECT_EQ(preview.Shown(), nullptr);
    EXPECT_EQ(preview.AreaTable()->rowCount(), 0);
    EXPECT_FALSE(preview.Running());
    editor->PlaceIgnition({120, 128});  // edits while off start nothing
    EXPECT_FALSE(preview.Running());

    preview.OnBox()->setChecked(true);
    ASSERT_TRUE(Settle());
    ASSERT_NE(preview.Shown(), nullptr);
    EXPECT_EQ(preview.AreaTable()->rowCount(), 3 + (preview.EdgeMinute() ? 1 : 0));
}

// The minute torvex-run's arrival grid first has fire in a cell of the map's edge, rounded up as the
// isochrones count it; -1 for none.
int EdgeMinuteOfGrid(const std::string& text) {
    std::istringstream in(text);
    std::string key;
    int cols = 0, rows = 0;
    double value = 0;
    for (int i = 0; i < 6; ++i) {
        in >> key >> value;
        if (key == "ncols") cols = static_cast<int>(value);
        if (key == "nrows") rows = static_cast<int>(value);
    }
    double first = -1;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            in >> value;
            const bool edge = r == 0 || c == 0 || r == rows - 1 || c == cols - 1;
            if (edge && value >= 0 && (first < 0 || value < first)) first = value;
        }
    return first < 0 ? -1 : static_cast<int>(std::ceil(first));
}

// Hovering the map says when the previewed fire reaches the cell under the cursor, or that it does
// not by the preview's last minute; the table says when the fire first meets the map's edge, and
// says nothing of it while the fire stays inside.
TEST_F(EditorPreviewTest, SaysWhenTheFireReachesACellAndTheMapsEdge) {
    QWidget* map = &editor->MapView();
    // Straight to the map, wherever its scroll area shows it.
    auto hover = [&](CellPoint c) {
        const QPointF at = editor->MapView().CellCentre(c);
        QMouseEvent move(QEvent::MouseMove, at, map->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(map, &move);
        return editor->StatusText()->text().toStdString();
    };
    // Grass on an island of rock: the fire burns out inside.
    editor->ApplyMapEdit(editor->Draft().Polygon({{0, 0}, {255, 0}, {255, 255}, {0, 255}}, lessontool::kRockCode), "Polygon");
    editor->ApplyMapEdit(editor->Draft().Polygon({{110, 110}, {146, 110}, {146, 146}, {110, 146}}, 1), "Polygon");
    editor->PlaceIgnition({128, 128});
    ASSERT_TRUE(Settle());
    ASSERT_NE(preview.Shown(), nullptr) << preview.StateText()->text().toStdString();
    EXPECT_FALSE(preview.EdgeMinute().has_value());
    ASSERT_EQ(preview.AreaTable()->rowCount(), static_cast<int>(preview.Shown()->isochrones.size()));
    // Burned out on its island, the run ends there: "by" is the preview's last minute.
    const int lastMinute = preview.Shown()->isochrones.back().minute;
    const std::string last = std::to_string(lastMinute / 60) + ":" + (lastMinute % 60 < 10 ? "0" : "") +
                             std::to_string(lastMinute % 60);
    EXPECT_NE(hover({128, 128}).find("; fire arrives at 0:"), std::string::npos) << hover({128, 128});
    EXPECT_NE(hover({5, 5}).find("; not reached by " + last), std::string::npos) << hover({5, 5});

    // Grass to the north edge, the fire lit beside it: the table's last row says when it gets there,
    // the minute torvex-run's arrival grid gives.
    editor->ApplyMapEdit(editor->Draft().Polygon({{110, 0}, {146, 0}, {146, 146}, {110, 146}}, 1), "Polygon");
    editor->PlaceIgnition({128, 4});
    ASSERT_TRUE(Settle());
    ASSERT_NE(preview.Shown(), nullptr);
    const int edge = EdgeMinuteOfGrid(TorvexRunGrid());
    ASSERT_GE(edge, 0) << "the fire never reached the edge";
    EXPECT_EQ(preview.EdgeMinute(), edge);
    const int rows = preview.AreaTable()->rowCount();
    ASSERT_EQ(rows, static_cast<int>(preview.Shown()->isochrones.size()) + 1);
    EXPECT_EQ(preview.AreaTable()->item(rows - 1, 0)->text(),
              QString("reaches the map's edge at %1:%2").arg(edge / 60).arg(edge % 60, 2, 10, QChar('0')));
    EXPECT_NE(hover({128, 0}).find("; fire arrives at"), std::string::npos) << hover({128, 0});
}

TEST_F(EditorPreviewTest, HidingTheEditorStopsItsPreviewAndShowingItRunsAgain) {
    editor->PlaceIgnition({128, 128});
    ASSERT_TRUE(Settle());
    QSignalSpy shown(&preview, &EditorPreview::previewShown);
    preview.HoursBox()->setValue(48);  // long enough to be running when the window goes
    ASSERT_TRUE(preview.Running());
    editor->hide();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(shown.count(), 0);  // a cancelled preview draws nothing
    preview.HoursBox()->setValue(2);
    EXPECT_FALSE(preview.Running());  // nothing runs for a hidden window
    editor->show();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(shown.count(), 1);
    ASSERT_NE(preview.Shown(), nullptr);
    EXPECT_EQ(preview.Shown()->isochrones.back().minute, 120);
}

}  // namespace
}  // namespace torvex::test
