// The file dialogs the lesson editor and its callers ask for lesson files with: named filters and
// a lesson's own type in the Type column, wherever the system's MIME database has none for .fgl.
#pragma once

#include <QString>
#include <memory>

class QFileDialog;
class QWidget;

namespace torvex {

inline constexpr const char* kLessonFilter = "Torvex lessons (*.fgl)";

// Lesson files in the dialog's Type column as "Torvex lesson" (every dialog that lists them).
void TypeLessonFiles(QFileDialog& dialog);

// A Qt file dialog (not the platform's) over `parent`, starting at `start` (a folder or a file),
// showing lesson files as "Torvex lesson"; `save` asks for a name to save under.
std::unique_ptr<QFileDialog> MakeLessonDialog(QWidget* parent, const QString& title, const QString& start, bool save);

// Where a lesson to open is looked for: the folder a lesson was last chosen from in this session,
// else the program's lessons/ folder, else the program's own.
QString LessonFolder(const QString& programDir);
// The folder of a lesson chosen, for LessonFolder after it (kept with the application, not on disk);
// an empty name forgets it.
void RememberLessonFolder(const QString& lessonFile);

// The lesson chosen, empty when cancelled; a name saved under ends in .fgl. An opened lesson's folder
// is remembered.
QString AskLessonToOpen(QWidget* parent, const QString& title, const QString& start = {});
QString AskLessonToSave(QWidget* parent, const QString& title, const QString& start);

}  // namespace torvex
