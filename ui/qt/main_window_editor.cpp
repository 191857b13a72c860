// The trainee window's way into the lesson editor: File > New Lesson..., New Lesson from GIS
// Layers... and Edit Lesson..., and the editor's Try It, which opens the saved lesson here as Open
// Lesson would.
#include <QAction>

#include "lesson/lesson.h"
#include "ui/qt/editor_wiring.h"
#include "ui/qt/exercise_seat.h"
#include "ui/qt/gis_layers_dialog.h"
#include "ui/qt/lesson_editor.h"
#include "ui/qt/lesson_file_dialog.h"
#include "ui/qt/main_window.h"

namespace torvex {

void MainWindow::WireLessonEditor() {
    auto open = [this](std::optional<lessontool::LessonDraft> draft, const QString& path) {
        if (!draft) return;
        auto* editor = new LessonEditor(sim_.programDir, std::move(*draft), path, this);
        editor->setWindowFlag(Qt::Window);
        CompleteLessonEditor(*editor, sim_.programDir);
        connect(editor, &LessonEditor::tryLesson, this, [this](const QString& saved) {
            if (exercise_->Joined()) {
                if (!AskToLeaveExercise("Trying a lesson of your own")) return;
                exercise_->Leave();
            }
            OpenLessonFile(sim_, saved.toStdString());
            if (sim_.paint.count == 0) ForgetRun();
            raise();
            activateWindow();
        });
        editor->show();
    };
    connect(items_.newLesson, &QAction::triggered, this, [this, open] { open(LessonEditor::AskBlankDraft(this), {}); });
    connect(items_.newLessonFromGis, &QAction::triggered, this, [this, open] { open(GisLayersDialog::Ask(this), {}); });
    // The lesson open here, or one chosen when none is.
    connect(items_.editLesson, &QAction::triggered, this, [this, open] {
        QString path = QString::fromStdString(sim_.lesson.LessonPath);
        if (path.isEmpty() || !sim_.lesson.Bytes.empty())
            path = AskLessonToOpen(this, "Edit Lesson", LessonFolder(QString::fromStdString(sim_.programDir)));
        if (path.isEmpty()) return;
        open(LessonEditor::OpenDraft(path, this), path);
    });
}

}  // namespace torvex
