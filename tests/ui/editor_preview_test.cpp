// The editor's live preview: after each edit the isochrones it draws are torvex-run's arrival grid of
// the saved lesson, cell for cell; its controls and switching it off; hiding the editor stops it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QUndoStack>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <unistd.h>

#include <nlohmann/json.hpp>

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
        ASSERT_EQ(preview.AreaTable()->rowCount(), 16) << s.name;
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
    EXPECT_EQ(preview.AreaTable()->rowCount(), 3);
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
    EXPECT_EQ(preview.AreaTable()->rowCount(), 3);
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
