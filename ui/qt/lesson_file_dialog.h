// The file dialogs the lesson editor and its callers ask for lesson files with: named filters and
// a lesson's own type in the Type column, wherever the system's MIME database has none for .fgl.
#pragma once

#include <QString>
#include <memory>

class QFileDialog;
class QWidget;

namespace torvex {

inline constexpr const char* kLessonFilter = "Torvex lessons (*.fgl)";

// A Qt file dialog (not the platform's) over `parent`, starting at `start` (a folder or a file),
// showing lesson files as "Torvex lesson"; `save` asks for a name to save under.
std::unique_ptr<QFileDialog> MakeLessonDialog(QWidget* parent, const QString& title, const QString& start, bool save);

// The lesson chosen, empty when cancelled; a name saved under ends in .fgl.
QString AskLessonToOpen(QWidget* parent, const QString& title, const QString& start = {});
QString AskLessonToSave(QWidget* parent, const QString& title, const QString& start);

}  // namespace torvex
