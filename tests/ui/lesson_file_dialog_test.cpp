// The lesson file dialogs: a named filter, and lesson files typed as lessons in the Type column
// whatever the system's MIME database guesses from their bytes.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QFileSystemModel>
#include <QTest>
#include <filesystem>
#include <unistd.h>

#include "ui/qt/lesson_file_dialog.h"

namespace torvex::test {
namespace {

namespace fs = std::filesystem;

TEST(LessonFileDialog, NamesItsFilterAndTypesLessonsAsLessons) {
    const fs::path dir = fs::temp_directory_path() / ("torvex-lesson-dialog-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // A demo lesson's bytes are what the database guessed wrong from.
    fs::copy_file(fs::path(TORVEX_PROGRAM_DIR) / "lessons" / "01-grass-fire.fgl", dir / "grass.fgl",
                  fs::copy_options::overwrite_existing);
    for (const bool save : {false, true}) {
        auto dialog = MakeLessonDialog(nullptr, "Lesson", QString::fromStdString(dir.string()), save);
        EXPECT_EQ(dialog->nameFilters(), QStringList{"Torvex lessons (*.fgl)"});
        dialog->show();
        auto* model = dialog->findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        const QString file = QString::fromStdString((dir / "grass.fgl").string());
        ASSERT_TRUE(QTest::qWaitFor([&] { return model->index(file).isValid() && !model->type(model->index(file)).isEmpty(); },
                                    10000));
        EXPECT_EQ(model->type(model->index(file)), "Torvex lesson");
        EXPECT_EQ(model->index(file).siblingAtColumn(2).data().toString(), "Torvex lesson");  // the Type column
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace torvex::test
