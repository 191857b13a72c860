// Lesson file dialogs: named filters and a type of their own for lesson files.
#include "ui/qt/lesson_file_dialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>

namespace torvex {

namespace {

// Without a MIME type for .fgl (the program run before it is installed, or a database not yet
// updated) the Type column showed whatever the database guessed, garbled or "unknown".
class LessonIcons : public QFileIconProvider {
public:
    QString type(const QFileInfo& info) const override {
        if (info.isFile() && info.suffix().compare("fgl", Qt::CaseInsensitive) == 0) return "Torvex lesson";
        return QFileIconProvider::type(info);
    }
};

// The session's last lesson folder lives with the application object, so that it goes with the session.
constexpr const char* kLastFolder = "torvexLastLessonFolder";

}  // namespace

QString LessonFolder(const QString& programDir) {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        const QString last = app->property(kLastFolder).toString();
        if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
    }
    const QString lessons = QDir(programDir).filePath("lessons");
    return QFileInfo(lessons).isDir() ? lessons : programDir;
}

void RememberLessonFolder(const QString& lessonFile) {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->setProperty(kLastFolder, lessonFile.isEmpty() ? QString() : QFileInfo(lessonFile).absolutePath());
}

void TypeLessonFiles(QFileDialog& dialog) {
    auto* icons = new LessonIcons;
    dialog.setIconProvider(icons);
    // The dialog does not own its icon provider.
    QObject::connect(&dialog, &QObject::destroyed, [icons] { delete icons; });
}

std::unique_ptr<QFileDialog> MakeLessonDialog(QWidget* parent, const QString& title, const QString& start, bool save) {
    auto dialog = std::make_unique<QFileDialog>(parent, title);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    TypeLessonFiles(*dialog);
    dialog->setNameFilter(kLessonFilter);
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save) dialog->setDefaultSuffix("fgl");
    if (!start.isEmpty()) {
        const QFileInfo at(start);
        if (at.isDir()) {
            dialog->setDirectory(start);
        } else {
            dialog->setDirectory(at.absolutePath());
            dialog->selectFile(at.fileName());
        }
    }
    return dialog;
}

QString AskLessonToOpen(QWidget* parent, const QString& title, const QString& start) {
    auto dialog = MakeLessonDialog(parent, title, start, false);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
    RememberLessonFolder(dialog->selectedFiles().front());
    return dialog->selectedFiles().front();
}

QString AskLessonToSave(QWidget* parent, const QString& title, const QString& start) {
    auto dialog = MakeLessonDialog(parent, title, start, true);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
    QString p = dialog->selectedFiles().front();
    if (!p.endsWith(".fgl")) p += ".fgl";
    return p;
}

}  // namespace torvex
