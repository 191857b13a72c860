// The console's way into the lesson editor: a new lesson or the exercise's own, before it starts,
// and Use in Exercise, which makes the saved lesson the exercise's.
#include <QDir>

#include "instructor/console_window.h"
#include "ui/qt/editor_wiring.h"
#include "ui/qt/lesson_editor.h"
#include "ui/qt/lesson_file_dialog.h"

namespace torvex {

void ConsoleWindow::OpenLessonEditor(bool blank) {
    if (server_) {
        Log("The exercise is running: its lesson cannot change");
        return;
    }
    QString path;
    std::optional<lessontool::LessonDraft> draft;
    if (blank) {
        draft = LessonEditor::AskBlankDraft(this);
    } else {
        path = lessonPath_;
        if (path.isEmpty())
            path = AskLessonToOpen(this, "Edit Lesson", QDir::currentPath());
        if (path.isEmpty()) return;
        draft = LessonEditor::OpenDraft(path, this);
    }
    if (!draft) return;
    auto* editor = new LessonEditor(options_.programDir.toStdString(), std::move(*draft), path, this);
    editor->setWindowFlag(Qt::Window);
    CompleteLessonEditor(*editor, options_.programDir.toStdString());
    editor->TryItAction()->setVisible(false);  // the console has no trainee window of its own
    editor->UseInExerciseAction()->setVisible(true);
    connect(editor, &LessonEditor::useInExercise, this, [this](const QString& saved) { OpenLesson(saved); });
    editor->show();
}

}  // namespace torvex
