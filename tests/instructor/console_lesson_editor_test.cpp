// The console's way into the lesson editor: the exercise's lesson edited before it starts and made
// the exercise's lesson again by Use in Exercise; none once the exercise runs; a new lesson straight
// from GIS layers.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStatusBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "instructor/console_window.h"
#include "ui/qt/gis_layers_dialog.h"
#include "ui/qt/lesson_editor.h"

namespace torvex::test {
namespace {

namespace fs = std::filesystem;

TEST(ConsoleLessonEditor, EditsTheExercisesLessonAndUsesTheSavedOne) {
    ConsoleOptions o;
    o.programDir = TORVEX_PROGRAM_DIR;
    o.port = 0;
    o.listen = "127.0.0.1";
    o.code = "K7P2QX";
    ConsoleWindow console(o);
    const QString demo = QString(TORVEX_PROGRAM_DIR) + "/lessons/01-grass-fire.fgl";
    ASSERT_TRUE(console.OpenLesson(demo));

    QAction* edit = console.findChild<QAction*>("mnuEditLesson");
    ASSERT_NE(edit, nullptr);
    edit->trigger();
    auto* editor = console.findChild<LessonEditor*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Path(), demo);
    EXPECT_TRUE(editor->UseInExerciseAction()->isVisible());
    EXPECT_FALSE(editor->TryItAction()->isVisible());
    // The fire preview and GIS layers come with every editor, wherever it is opened.
    EXPECT_NE(editor->findChild<QDockWidget*>("dockFirePreview"), nullptr);
    bool fromRasters = false;
    for (const QAction* a : editor->findChildren<QAction*>())
        fromRasters |= a->text() == "New from &GIS Layers..." && a->isVisible();
    EXPECT_TRUE(fromRasters);

    editor->ConditionBox("StartWindSpeed")->setValue(20);
    const fs::path dir = fs::temp_directory_path() / ("torvex-console-editor-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const QString saved = QString::fromStdString((dir / "windy.fgl").string());
    ASSERT_TRUE(editor->SaveAs(saved));  // elsewhere: the demo lesson stays as built
    editor->UseInExerciseAction()->trigger();
    EXPECT_EQ(console.LessonPath(), saved);
    EXPECT_EQ(console.LessonSim()->lesson.Conditions.StartWindSpeed, 20);
    EXPECT_EQ(editor->statusBar()->currentMessage(), "windy.fgl is now the exercise's lesson");
    editor->Undo().setClean();
    delete editor;

    ASSERT_TRUE(console.StartExercise());
    edit->trigger();
    EXPECT_EQ(console.findChild<LessonEditor*>(), nullptr);
    EXPECT_TRUE(console.findChild<QPlainTextEdit*>("txtLog")->toPlainText().endsWith(
        "its lesson cannot change: start the console again for an exercise of another lesson"));
    fs::remove_all(dir);
}

// File > New Lesson from GIS Layers...: the GIS dialog first, over the console, and the editor on the
// window taken from it; cancelled, no editor opens.
TEST(ConsoleLessonEditor, NewLessonFromGisLayersOpensTheEditorOnTheWindowTaken) {
    const fs::path dir = fs::temp_directory_path() / ("torvex-console-gis-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        // 300 x 300 cells of 30 m in UTM 11N: grass to the west, timber litter to the east.
        std::ofstream asc(dir / "fuels.asc");
        asc << "ncols 300\nnrows 300\nxllcorner 500000\nyllcorner 4000000\ncellsize 30\n";
        for (int r = 0; r < 300; ++r)
            for (int c = 0; c < 300; ++c) asc << (c < 150 ? 1 : 8) << (c == 299 ? '\n' : ' ');
        std::ofstream(dir / "fuels.prj")
            << "PROJCS[\"WGS 84 / UTM zone 11N\",GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,"
               "298.257223563]],PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],"
               "PARAMETER[\"latitude_of_origin\",0],PARAMETER[\"central_meridian\",-117],PARAMETER[\"scale_factor\",0.9996],"
               "PARAMETER[\"false_easting\",500000],PARAMETER[\"false_northing\",0],UNIT[\"metre\",1]]";
    }
    ConsoleOptions o;
    o.programDir = TORVEX_PROGRAM_DIR;
    o.port = 0;
    o.listen = "127.0.0.1";
    o.code = "K7P2QX";
    ConsoleWindow console(o);
    QAction* fromGis = console.findChild<QAction*>("mnuNewLessonFromGis");
    ASSERT_NE(fromGis, nullptr);
    for (const bool take : {false, true}) {
        std::string said;
        QTimer::singleShot(50, [&] {
            auto* d = qobject_cast<GisLayersDialog*>(QApplication::activeModalWidget());
            if (!d) return;
            if (take && d->SetSource({(dir / "fuels.asc").string(), "", false}))
                d->TakeButton()->click();
            said = d->MessageText()->text().toStdString();
            if (d->isVisible()) d->reject();
        });
        fromGis->trigger();
        auto* editor = console.findChild<LessonEditor*>();
        if (!take) {
            EXPECT_EQ(editor, nullptr);
            continue;
        }
        ASSERT_NE(editor, nullptr) << said;
        EXPECT_TRUE(editor->Path().isEmpty());
        EXPECT_TRUE(editor->UseInExerciseAction()->isVisible());
        EXPECT_EQ(editor->Draft().Fuel(0, 0), 1);
        EXPECT_EQ(editor->Draft().Fuel(255, 0), 8);
        editor->Undo().setClean();
        delete editor;
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace torvex::test
