// The console's way into the lesson editor: the exercise's lesson edited before it starts and made
// the exercise's lesson again by Use in Exercise; none once the exercise runs.
#include <gtest/gtest.h>

#include <QAction>
#include <QDockWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QUndoStack>
#include <filesystem>
#include <unistd.h>

#include "instructor/console_window.h"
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
    editor->Undo().setClean();
    delete editor;

    ASSERT_TRUE(console.StartExercise());
    edit->trigger();
    EXPECT_EQ(console.findChild<LessonEditor*>(), nullptr);
    EXPECT_TRUE(console.findChild<QPlainTextEdit*>("txtLog")->toPlainText().endsWith("its lesson cannot change"));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace torvex::test
