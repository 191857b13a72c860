// What every lesson editor carries wherever it is opened.
#include "ui/qt/editor_wiring.h"

#include "ui/qt/editor_preview.h"
#include "ui/qt/gis_layers_dialog.h"
#include "ui/qt/lesson_editor.h"

namespace torvex {

EditorPreview& CompleteLessonEditor(LessonEditor& editor, const std::string& programDir) {
    auto preview = std::make_unique<EditorPreview>(editor, programDir);
    EditorPreview& shown = *preview;
    editor.SetOverlay(std::move(preview));
    editor.SetRasterSource([](QWidget* over) { return GisLayersDialog::Ask(over); });
    return shown;
}

}  // namespace torvex
