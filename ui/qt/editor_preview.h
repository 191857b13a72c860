// The lesson editor's live preview: the unfought fire run again on a worker after every edit that
// changes it, drawn over the map as isochrones with the area at each, and the dock that controls it.
#pragma once

#include <QObject>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPainterPath>

#include "app/preview.h"
#include "ui/qt/lesson_editor.h"

class QCheckBox;
class QDockWidget;
class QLabel;
class QSpinBox;
class QTableWidget;
class QThread;

namespace torvex {

class EditorPreview : public QObject, public EditorOverlay {
    Q_OBJECT
public:
    // Adds its dock (Preview on/off, step, time, the isochrones' table) to the editor.
    EditorPreview(LessonEditor& editor, const std::string& programDir);
    ~EditorPreview() override;

    void LessonChanged(const LessonFile& lesson) override;
    void Paint(QPainter& p, double cellPixels) override;
    // "fire arrives at H:MM" or "not reached by H:MM" in the preview shown; empty with none.
    QString CellNote(int x, int y) const override;
    // The minute the preview's fire first reaches a cell on the map's edge; none when it does not.
    std::optional<int32_t> EdgeMinute() const { return edgeMinute_; }

    // What the map now draws: none while off, before the first preview or after a refusal.
    const PreviewResult* Shown() const { return shown_ ? &*shown_ : nullptr; }
    bool Running() const { return !workers_.empty(); }
    QCheckBox* OnBox() const { return on_; }
    QSpinBox* StepBox() const { return step_; }
    QSpinBox* HoursBox() const { return hours_; }
    QTableWidget* AreaTable() const { return table_; }
    QLabel* StateText() const { return state_; }
    // Stops whatever runs (the editor hidden or closing); the next edit or Show starts again.
    void CancelAll();

signals:
    // A preview finished and is drawn (or refused: StateText says why).
    void previewShown();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Start();
    void Finished(uint64_t generation, bool ok, PreviewResult result, const QString& error);
    void FillTable();

    LessonEditor& editor_;
    std::string programDir_;
    std::vector<CancelFlag> flags_;       // of the previews still running; a newer one sets the older ones'
    std::optional<LessonFile> lesson_;  // the lesson as it stands, for a rerun on a control's change
    std::vector<uint8_t> lessonBytes_;  // its file's bytes, to tell a real change
    std::optional<PreviewResult> shown_;
    std::vector<QPainterPath> outlines_;  // one per isochrone, in cells
    std::optional<int32_t> edgeMinute_;   // of the preview shown
    std::vector<QThread*> workers_;       // older ones are cancelled and end at their next pass
    uint64_t generation_ = 0;             // of the newest preview asked for; older results are dropped
    bool stale_ = false;                  // an edit came while hidden

    QDockWidget* dock_ = nullptr;
    QCheckBox* on_ = nullptr;
    QSpinBox* step_ = nullptr;
    QSpinBox* hours_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* state_ = nullptr;
};

}  // namespace torvex
