// The lesson editor driven as an instructor drives it: a lesson made from a blank map that the check
// accepts and that burns, and undo and redo of every edit.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QScreen>
#include <QDockWidget>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QStatusBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QUndoStack>
#include <filesystem>
#include <unistd.h>

#include "lesson/lesson.h"
#include "authoring/fuel_codes.h"
#include "authoring/fuel_map_bitmap.h"
#include "authoring/input_error.h"
#include "authoring/lesson_check.h"
#include "authoring/texts.h"
#include "ui/qt/editor_preview.h"
#include "ui/qt/editor_wiring.h"
#include "ui/qt/lesson_editor.h"
#include "support/headless_run.h"
#include "main_window_fixture.h"

namespace torvex::test {
namespace {

namespace fs = std::filesystem;
using lessontool::CellPoint;
using lessontool::LessonDraft;

// The run's folders go when the run ends.
class RemoveFolders : public ::testing::Environment {
public:
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(fs::temp_directory_path() / ("torvex-editor-test-" + std::to_string(::getpid())), ec);
    }
};
[[maybe_unused]] const auto* const kRemoveFolders = ::testing::AddGlobalTestEnvironment(new RemoveFolders);

fs::path EditorDir() {
    const fs::path dir = fs::temp_directory_path() / ("torvex-editor-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

class LessonEditorTest : public ::testing::Test {
protected:
    LessonEditorTest() : editor(new LessonEditor(TORVEX_PROGRAM_DIR, LessonDraft::Blank(1, 30.0f))) {
        editor->setAttribute(Qt::WA_DeleteOnClose, false);
        editor->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    }
    ~LessonEditorTest() override = default;  // deleted with its edits unsaved, as Discard deletes it

    void Click(const QString& text) {
        for (QPushButton* b : editor->findChildren<QPushButton*>())
            if (b->text() == text) {
                b->click();
                return;
            }
        ADD_FAILURE() << "no button " << text.toStdString();
    }
    QPoint At(CellPoint c) { return editor->MapView().CellCentre(c); }
    void Drag(CellPoint from, const std::vector<CellPoint>& through) {
        QWidget* map = &editor->MapView();
        QTest::mousePress(map, Qt::LeftButton, {}, At(from));
        for (const CellPoint& c : through) QTest::mouseMove(map, At(c));
        QTest::mouseRelease(map, Qt::LeftButton, {}, At(through.empty() ? from : through.back()));
    }
    void Type(QTableWidget* t, int row, int column, const QString& text) {
        ASSERT_LT(row, t->rowCount());
        t->item(row, column)->setText(text);
    }

    // Painted fuels, a road line, one ignition, a wind change, two classes, three resources with an
    // arrival and an end, each made with the editor's own tools and tables.
    void MakeLesson() {
        QWidget* map = &editor->MapView();
        editor->SetTool(LessonEditor::Tool::Brush);
        editor->SetFuel(10);
        editor->SetBrushSize(9);
        Drag({30, 30}, {{40, 35}, {60, 40}, {80, 40}});
        editor->SetTool(LessonEditor::Tool::Polygon);
        editor->SetFuel(4);
        for (CellPoint c : std::vector<CellPoint>{{150, 20}, {220, 30}, {200, 90}})
            QTest::mouseClick(map, Qt::LeftButton, {}, At(c));
        QTest::mouseDClick(map, Qt::LeftButton, {}, At({200, 90}));
        editor->SetTool(LessonEditor::Tool::Line);
        editor->SetFuel(lessontool::kRockCode);
        QTest::mousePress(map, Qt::LeftButton, {}, At({0, 180}));
        QTest::mouseRelease(map, Qt::LeftButton, {}, At({255, 170}));
        editor->SetTool(LessonEditor::Tool::Ignition);
        QTest::mouseClick(map, Qt::LeftButton, {}, At({128, 120}));

        Click("Add Ground Class");
        Click("Add Ground Class");
        QTableWidget* classes = editor->ClassTable();
        Type(classes, 0, 0, "Hand Crew");
        Type(classes, 1, 0, "Dozer");
        Type(classes, 1, 2, "Equipment");
        Type(classes, 1, 3, "60");
        QTableWidget* roster = editor->ResourceTable();
        for (int i = 0; i < 3; ++i) Click("Add Resource");
        Type(roster, 0, 0, "Crew 1");
        Type(roster, 1, 0, "Crew 2");
        Type(roster, 2, 0, "Dozer 7");
        Type(roster, 2, 1, "Dozer");

        QTableWidget* script = editor->EventTable();
        Click("Add WIND CHANGE");
        Type(script, 1, 0, "14:00");
        Type(script, 1, 4, "270");
        Type(script, 1, 5, "15");
        Click("Add ARRIVAL");
        Type(script, 2, 0, "13:20");  // now before the wind change: the script keeps time order
        Click("Add END OF SIMULATION");
        Type(script, 3, 0, "16:00");
    }

    std::unique_ptr<LessonEditor> editor;
};

TEST_F(LessonEditorTest, MakesALessonFromABlankMapThatTheCheckAcceptsAndThatBurns) {
    MakeLesson();
    const LessonDraft& d = editor->Draft();
    EXPECT_EQ(d.Fuel(40, 35), 10);
    EXPECT_EQ(d.Fuel(190, 50), 4);
    EXPECT_EQ(d.Fuel(0, 180), lessontool::kRockCode);
    EXPECT_EQ(d.Fuel(255, 170), lessontool::kRockCode);
    ASSERT_EQ(d.Events().size(), 4u);
    EXPECT_EQ(d.Events()[0].EventType, "IGNITE");
    EXPECT_EQ(d.Events()[0].IgniteX, 128);
    EXPECT_EQ(d.Events()[0].IgniteY, 120);
    EXPECT_EQ(d.Events()[0].EventTime, 13 * 60);
    EXPECT_EQ(d.Events()[1].EventType, "ARRIVAL");
    EXPECT_EQ(d.Events()[1].EventTime, 13 * 60 + 20);
    EXPECT_EQ(d.Events()[2].EventTime, 14 * 60);
    EXPECT_EQ(d.Events()[2].NewWindDirection, 270);
    EXPECT_EQ(d.Events()[2].NewWindSpeed, 15);
    EXPECT_EQ(d.Events()[3].EventTime, 16 * 60);
    ASSERT_EQ(d.Resources().size(), 3u);
    EXPECT_EQ(d.Resources()[2].ClassName, lessontool::PadTo("Dozer", 32));
    EXPECT_EQ(d.Classes()[1].ProductionRate, 60);

    // The live table shows the fuels on the map.
    EXPECT_EQ(editor->BehaviourTable()->rowCount(), 3);  // 1, 4 and 10
    for (const auto& f : editor->Findings()) EXPECT_FALSE(f.error) << f.text;
    for (int row = 0; row < 4; ++row) EXPECT_EQ(editor->EventTable()->item(row, 9)->text(), "ok") << row;

    const fs::path path = EditorDir() / "made.fgl";
    ASSERT_TRUE(editor->SaveAs(QString::fromStdString(path.string())));
    EXPECT_TRUE(editor->Undo().isClean());
    std::string why;
    const std::optional<LessonFile> saved = ParseLesson(lessontool::ReadBytes(path), &why);
    ASSERT_TRUE(saved) << why;
    for (const auto& f : lessontool::CheckLesson(*saved)) EXPECT_FALSE(f.error) << f.text;

    HeadlessRun run(TORVEX_PROGRAM_DIR);
    ASSERT_TRUE(run.Load(path.string(), &why)) << why;
    const HeadlessResult burnt = run.Play();
    EXPECT_TRUE(burnt.stop == "end of simulation" || burnt.stop == "fire stopped") << burnt.stop;
    EXPECT_GT(burnt.burnedCells, 100);
}

// The 40 Scott and Burgan models are on the palette by name, and paint and save as their codes.
TEST_F(LessonEditorTest, PaletteListsTheFortyModelsAndPaintsTheirCodes) {
    auto* timber = editor->findChild<QPushButton*>("fuel183");
    ASSERT_NE(timber, nullptr);
    EXPECT_TRUE(timber->text().startsWith("TL3 ")) << timber->text().toStdString();
    EXPECT_TRUE(timber->toolTip().startsWith("TL3 Moderate load conifer litter")) << timber->toolTip().toStdString();
    timber->click();
    editor->SetTool(LessonEditor::Tool::Brush);
    editor->SetBrushSize(3);
    Drag({30, 30}, {{40, 30}});
    EXPECT_EQ(editor->Draft().Fuel(35, 30), 183);
    const fs::path path = EditorDir() / "forty.fgl";
    ASSERT_TRUE(editor->SaveAs(QString::fromStdString(path.string())));
    std::string why;
    const std::optional<LessonFile> saved = ParseLesson(lessontool::ReadBytes(path), &why);
    ASSERT_TRUE(saved) << why;
    EXPECT_EQ(lessontool::MapFromBitmap(saved->MapBitmap).At(35, 30), 183);
}

TEST_F(LessonEditorTest, UndoAndRedoReturnTheMapAndTheEventsExactly) {
    const std::vector<uint8_t> blank = editor->Draft().Map().codes;
    const LessonEditor::Records empty = editor->CurrentRecords();
    MakeLesson();
    const std::vector<uint8_t> made = editor->Draft().Map().codes;
    const LessonEditor::Records records = editor->CurrentRecords();
    QUndoStack& undo = editor->Undo();
    ASSERT_GT(undo.count(), 20);
    while (undo.canUndo()) undo.undo();
    EXPECT_EQ(editor->Draft().Map().codes, blank);
    EXPECT_TRUE(editor->CurrentRecords() == empty);
    EXPECT_EQ(editor->EventTable()->rowCount(), 0);
    while (undo.canRedo()) undo.redo();
    EXPECT_EQ(editor->Draft().Map().codes, made);
    EXPECT_TRUE(editor->CurrentRecords() == records);
    EXPECT_EQ(editor->EventTable()->item(2, 0)->text(), "14:00");

    // The usual keys.
    QAction* undoAction = nullptr;
    QAction* redoAction = nullptr;
    for (QAction* a : editor->findChildren<QAction*>()) {
        if (a->shortcuts().contains(QKeySequence(QKeySequence::Undo))) undoAction = a;
        if (a->shortcuts().contains(QKeySequence("Ctrl+Shift+Z")) && a->shortcuts().contains(QKeySequence("Ctrl+Y")))
            redoAction = a;
    }
    ASSERT_TRUE(undoAction && redoAction);
    undoAction->trigger();
    EXPECT_EQ(editor->Draft().Events().back().EventTime, 14 * 60 + 30);
    redoAction->trigger();
    EXPECT_EQ(editor->Draft().Events().back().EventTime, 16 * 60);
}

// An event that cannot happen is marked on its row at once, with why; a lesson the check refuses is
// not written, and its refusal stands on its row.
TEST_F(LessonEditorTest, MarksWhatCannotHappenAndSavesNothingWhileTheCheckRefuses) {
    QTableWidget* script = editor->EventTable();
    editor->SetTool(LessonEditor::Tool::Ignition);
    QTest::mouseClick(&editor->MapView(), Qt::LeftButton, {}, At({20, 20}));
    Click("Add END OF SIMULATION");
    Click("Add INJURY/FAILURE");
    Type(script, 2, 6, "Crew 9");
    ASSERT_EQ(script->rowCount(), 3);
    EXPECT_EQ(script->item(0, 9)->text(), "ok");
    EXPECT_EQ(script->item(1, 9)->text(), "ok");
    EXPECT_EQ(script->item(2, 9)->text(),
              "no resource is named \"Crew 9\"; 14:00 lies after the end at 13:30; it never happens");

    Type(script, 0, 2, "300");  // an ignition off the map
    EXPECT_TRUE(script->item(0, 9)->text().contains("lies outside the 256 x 256 map"));
    const fs::path path = EditorDir() / "refused.fgl";
    EXPECT_FALSE(editor->SaveAs(QString::fromStdString(path.string())));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(editor->Undo().isClean());
    // A time that is no clock time changes nothing.
    Type(script, 1, 0, "half past one");
    EXPECT_EQ(editor->Draft().Events()[1].EventTime, 13 * 60 + 30);
    EXPECT_EQ(script->item(1, 0)->text(), "13:30");

    // The refusal cannot be missed: a box lists each one with the tab and row where it stands.
    QMessageBox* box = editor->RefusalBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->informativeText().contains("Script, row 1 (13:00 IGNITE): ")) << box->informativeText().toStdString();
    EXPECT_TRUE(box->informativeText().contains("lies outside the 256 x 256 map"));
    EXPECT_FALSE(box->informativeText().contains("events[")) << "said as the file names it";
}

// A value a field cannot take says why at that field, and goes back to the one it keeps; a
// condition the check refuses is framed on its own box with the reason, and is in the save's list.
TEST_F(LessonEditorTest, ARefusedValueSaysWhyAtItsField) {
    Click("Add WIND CHANGE");
    Click("Add ARRIVAL");
    QTableWidget* script = editor->EventTable();
    QTableWidget* classes = editor->ClassTable();
    Click("Add Ground Class");
    const struct {
        QTableWidget* table;
        int column;
        const char* typed;
        const char* why;
    } cases[] = {
        {script, 0, "25:99", "\"25:99\" is no clock time"},
        {script, 5, "fast", "\"fast\" is no whole number"},
        {classes, 3, "99999", "\"99999\" is no whole number"},
        {classes, 0, "A class name far longer than the file holds", "at most 32 characters"},
    };
    for (const auto& c : cases) {
        const QString kept = c.table->item(0, c.column)->text();
        Type(c.table, 0, c.column, c.typed);
        QTableWidgetItem* item = c.table->item(0, c.column);
        EXPECT_EQ(item->text(), kept) << c.typed;
        EXPECT_TRUE(item->toolTip().contains(c.why)) << c.typed << ": " << item->toolTip().toStdString();
        EXPECT_TRUE(editor->statusBar()->currentMessage().contains(c.why)) << c.typed;
    }

    QSpinBox* wind = editor->ConditionBox("StartWindSpeed");
    ASSERT_NE(wind, nullptr);
    auto* form = qobject_cast<QFormLayout*>(wind->parentWidget()->layout()->itemAt(0)->layout());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(form->labelForField(wind))->text(), "Wind speed (mi/h)");
    EXPECT_FALSE(wind->property("refused").toBool());
    wind->setValue(500);
    EXPECT_TRUE(wind->property("refused").toBool());
    EXPECT_TRUE(wind->toolTip().contains("500 is not from 0 to")) << wind->toolTip().toStdString();
    EXPECT_FALSE(editor->SaveAs(QString::fromStdString((EditorDir() / "windy.fgl").string())));
    ASSERT_NE(editor->RefusalBox(), nullptr);
    EXPECT_TRUE(editor->RefusalBox()->informativeText().contains("Conditions, Wind speed (mi/h): 500 is not from 0 to"))
        << editor->RefusalBox()->informativeText().toStdString();
    wind->setValue(20);
    EXPECT_FALSE(wind->property("refused").toBool());
    EXPECT_EQ(wind->toolTip(), "Wind speed (mi/h)");
}

// The status bar's cell is the cell as it now is: painted under a still cursor, undone, redone.
TEST_F(LessonEditorTest, TheCellUnderAStillCursorIsReadAgainAfterEveryEdit) {
    QTest::mouseMove(&editor->MapView(), At({50, 60}));
    ASSERT_TRUE(editor->StatusText()->text().startsWith("Cell 50, 60")) << editor->StatusText()->text().toStdString();
    EXPECT_TRUE(editor->StatusText()->text().contains("(fuel model 1)"));
    editor->ApplyMapEdit(editor->Draft().Brush({50, 60}, 3, 10), "Brush");
    EXPECT_TRUE(editor->StatusText()->text().contains("(fuel model 10)")) << editor->StatusText()->text().toStdString();
    editor->Undo().undo();
    EXPECT_TRUE(editor->StatusText()->text().contains("(fuel model 1)"));
    editor->Undo().redo();
    EXPECT_TRUE(editor->StatusText()->text().contains("(fuel model 10)"));
}

// A new instructor's laptop: the whole editor, its preview's area columns and its status bar fit
// a 1366 x 768 screen, and it still shrinks to 1280 x 720; it never opens larger than the screen.
TEST(LessonEditorWindow, FitsALaptopScreenWithItsPreviewAndStatusBarInSight) {
    auto draft = LessonEditor::OpenDraft(QString(TORVEX_PROGRAM_DIR) + "/lessons/02-brush-and-timber.fgl", nullptr);
    ASSERT_TRUE(draft);
    auto editor = std::make_unique<LessonEditor>(TORVEX_PROGRAM_DIR, std::move(*draft));
    editor->setAttribute(Qt::WA_DeleteOnClose, false);
    EditorPreview& preview = CompleteLessonEditor(*editor, TORVEX_PROGRAM_DIR);
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    const QSize screen = editor->screen()->availableGeometry().size();
    EXPECT_LE(editor->width(), screen.width());
    EXPECT_LE(editor->height(), screen.height());

    // Room left for a title bar and a desktop panel.
    const QSize least = editor->minimumSizeHint().expandedTo(editor->minimumSize());
    EXPECT_LE(least.width(), 1280) << "at least " << least.width() << " px wide";
    EXPECT_LE(least.height(), 720 - 60) << "at least " << least.height() << " px high";

    for (const QSize size : {QSize(1366, 768 - 60), QSize(1280, 720 - 60)}) {
        editor->resize(size);
        QApplication::processEvents();
        const QRect inside = editor->rect();
        QTableWidget* areas = preview.AreaTable();
        const QPoint areasAt = areas->mapTo(editor.get(), QPoint(0, 0));
        EXPECT_TRUE(inside.contains(QRect(areasAt, areas->size()))) << size.width() << " x " << size.height();
        const int panelRight = areas->horizontalHeader()->sectionViewportPosition(2) + areas->horizontalHeader()->sectionSize(2);
        EXPECT_LE(panelRight, areas->viewport()->width() + 1) << size.width();
        const QRect bar(editor->statusBar()->mapTo(editor.get(), QPoint(0, 0)), editor->statusBar()->size());
        EXPECT_TRUE(editor->statusBar()->isVisible());
        EXPECT_TRUE(inside.contains(bar)) << size.width() << " x " << size.height();
    }
    editor.reset();
}

// The hint beside the tools speaks of the tool chosen, not of the polygon whatever the tool.
TEST_F(LessonEditorTest, TheToolHintFollowsTheTool) {
    auto* hint = editor->findChild<QLabel*>("lblToolHint");
    ASSERT_NE(hint, nullptr);
    const std::pair<LessonEditor::Tool, const char*> cases[] = {
        {LessonEditor::Tool::Brush, "Brush:"},       {LessonEditor::Tool::Line, "Line:"},
        {LessonEditor::Tool::Freehand, "Freehand:"}, {LessonEditor::Tool::Polygon, "Polygon:"},
        {LessonEditor::Tool::Flood, "Flood fill:"},  {LessonEditor::Tool::Ignition, "Ignition:"},
        {LessonEditor::Tool::Pan, "Pan:"}};
    for (const auto& [tool, words] : cases) {
        editor->SetTool(tool);
        EXPECT_TRUE(hint->text().trimmed().startsWith(words)) << words << " got " << hint->text().toStdString();
    }
}

// Discard after a save: the editor goes with an edit unsaved and a name of its own, and nothing of it
// is touched once it is half gone (valgrind or a sanitizer sees it; a crash once in a while without).
TEST_F(LessonEditorTest, GoesWithAnEditUnsavedAfterASave) {
    const fs::path path = EditorDir() / "discarded.fgl";
    ASSERT_TRUE(editor->SaveAs(QString::fromStdString(path.string())));
    editor->SetTool(LessonEditor::Tool::Ignition);
    QTest::mouseClick(&editor->MapView(), Qt::LeftButton, {}, At({20, 20}));
    ASSERT_FALSE(editor->Undo().isClean());
    editor.reset();
}

// From the trainee window: Edit Lesson... opens the lesson open there, and Try It opens what the
// editor saved in its place.
class TraineeWindowEditorTest : public MainWindowTest<QtUi> {};

TEST_F(TraineeWindowEditorTest, EditLessonOpensTheLessonAndTryItOpensTheSavedOne) {
    const std::string demo = std::string(TORVEX_PROGRAM_DIR) + "/lessons/02-brush-and-timber.fgl";
    OpenLessonFile(sim, demo);
    ASSERT_EQ(sim.lesson.LessonPath, demo);
    window.findChild<QAction*>("mnuEditLesson")->trigger();
    auto* editor = window.findChild<LessonEditor*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Path().toStdString(), demo);
    EXPECT_TRUE(editor->TryItAction()->isVisible());
    EXPECT_FALSE(editor->UseInExerciseAction()->isVisible());
    // The fire preview and GIS layers come with every editor, wherever it is opened.
    EXPECT_NE(editor->findChild<QDockWidget*>("dockFirePreview"), nullptr);
    bool fromRasters = false;
    for (const QAction* a : editor->findChildren<QAction*>())
        fromRasters |= a->text() == "New from &GIS Layers..." && a->isVisible();
    EXPECT_TRUE(fromRasters);

    editor->ConditionBox("Temperature")->setValue(99);
    const fs::path saved = EditorDir() / "tried.fgl";
    ASSERT_TRUE(editor->SaveAs(QString::fromStdString(saved.string())));  // the demo lesson stays as built
    editor->TryItAction()->trigger();
    EXPECT_EQ(sim.lesson.LessonPath, saved.string());
    EXPECT_EQ(sim.lesson.Conditions.Temperature, 99);
    delete editor;
}

// The roster's Class cell offers the lesson's classes as they are now: a pick is the resource's
// class, and the list follows a class renamed, added or removed.
TEST_F(LessonEditorTest, TheRostersClassIsPickedFromTheLessonsClasses) {
    Click("Add Ground Class");
    Click("Add Ground Class");
    Type(editor->ClassTable(), 0, 0, "Hand Crew");
    Type(editor->ClassTable(), 1, 0, "Dozer");
    Click("Add Resource");
    QTableWidget* roster = editor->ResourceTable();
    auto offered = [&] {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the last cell's editor gone
        roster->setCurrentCell(0, 1);
        roster->editItem(roster->item(0, 1));
        auto* box = roster->findChild<QComboBox*>("cboRosterClass");
        QStringList items;
        if (!box) return std::make_pair(items, static_cast<QComboBox*>(nullptr));
        for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
        return std::make_pair(items, box);
    };
    auto [items, box] = offered();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(items, QStringList({"Hand Crew", "Dozer"}));
    EXPECT_EQ(box->currentText(), "Hand Crew");
    box->setCurrentIndex(1);
    emit box->activated(1);
    QApplication::processEvents();
    EXPECT_EQ(lessontool::TrimRight(editor->Draft().Resources()[0].ClassName), "Dozer");

    Type(editor->ClassTable(), 1, 0, "Heavy Dozer");
    Click("Add Air Class");
    std::tie(items, box) = offered();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(items, QStringList({"Hand Crew", "Heavy Dozer", "Class 3"}));
    EXPECT_EQ(box->currentText(), "Heavy Dozer");  // the roster followed the rename
    QTest::keyClick(box, Qt::Key_Escape);

    editor->ClassTable()->setCurrentCell(0, 0);
    Click("Remove Class");
    std::tie(items, box) = offered();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(items, QStringList({"Heavy Dozer", "Class 3"}));
    QTest::keyClick(box, Qt::Key_Escape);
}

}  // namespace
}  // namespace torvex::test
