// What every lesson editor carries wherever it is opened: the live preview and GIS layers as a source.
#pragma once

#include <string>

namespace torvex {

class LessonEditor;
class EditorPreview;

// The preview's dock and overlay, and File > New from GIS Layers...; returns the preview (owned by
// the editor).
EditorPreview& CompleteLessonEditor(LessonEditor& editor, const std::string& programDir);

}  // namespace torvex
