// The console's way into the lesson editor: a new lesson (blank or from GIS layers) or the
// exercise's own, before it starts, and Use in Exercise, which makes the saved lesson the exercise's.
#include <QFileInfo>
#include <QStatusBar>

#include "instructor/console_window.h"
#include "ui/qt/editor_wiring.h"
#include "ui/qt/gis_layers_dialog.h"
#include "ui/qt/lesson_editor.h"
#include "ui/qt/lesson_file_dialog.h"

namespace torvex {

void ConsoleWindow::OpenLessonEditor(LessonFrom from) {
    if (server_) {
        Log("This console's exercise has started, so its lesson cannot change: start the console again "
            "for an exercise of another lesson");
        return;
    }
    QString path;
    std::optional<lessontool::LessonDraft> draft;
    if (from == LessonFrom::Blank) {
        draft = LessonEditor::AskBlankDraft(this);
    } else if (from == LessonFrom::GisLayers) {
        draft = GisLayersDialog::Ask(this);
    } else {
        path = lessonPath_;
        if (path.isEmpty())
            path = AskLessonToOpen(this, "Edit Lesson", LessonFolder(options_.programDir));
        if (path.isEmpty()) return;
        draft = LessonEditor::OpenDraft(path, this);
    }
    if (!draft) return;
    auto* editor = new LessonEditor(options_.programDir.toStdString(), std::move(*draft), path, this);
    editor->setWindowFlag(Qt::Window);
    CompleteLessonEditor(*editor, options_.programDir.toStdString());
    editor->TryItAction()->setVisible(false);  // the console has no trainee window of its own
    editor->UseInExerciseAction()->setVisible(true);
    // The editor says whether it took: the console's log is behind it.
    connect(editor, &LessonEditor::useInExercise, this, [this, editor](const QString& saved) {
        const QString name = QFileInfo(saved).fileName();
        editor->statusBar()->showMessage(OpenLesson(saved) ? name + " is now the exercise's lesson"
                                                           : name + " was not taken: the console's log says why",
                                         15000);
    });
    editor->show();
}

}  // namespace torvex
