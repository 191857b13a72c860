// The lesson editor: a window of its own in which an instructor paints a lesson's ground, sets its
// conditions, resources and script, and saves it as torvex-lesson build would make it.
#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/sim.h"
#include "authoring/lesson_draft.h"
#include "ui/clock.h"
#include "ui/ui.h"

class QAction;
class QActionGroup;
class QLabel;
class QMessageBox;
class QPainter;
class QScrollArea;
class QSpinBox;
class QTableWidget;
class QUndoStack;

namespace torvex {

class EditorMap;

// What the editor draws over its map and is told of every change of the lesson (the live preview
// of the unfought fire plugs in here). Called on the window's thread.
class EditorOverlay {
public:
    virtual ~EditorOverlay() = default;
    // The lesson as it now stands, after any edit that may change the fire.
    virtual void LessonChanged(const LessonFile& lesson) = 0;
    // Drawn over the map; one cell is `cellPixels` wide.
    virtual void Paint(QPainter& p, double cellPixels) = 0;
    // What it knows of one cell, for the status bar beside the cell's fuel; empty for nothing.
    virtual QString CellNote(int x, int y) const { return {}; }
    // Asks the editor to draw again (set by the editor).
    std::function<void()> repaint;
};

// Where a lesson's map can come from besides a blank map and a lesson file (GIS rasters): asked
// for a draft, none when the instructor cancelled.
using DraftSource = std::function<std::optional<lessontool::LessonDraft>(QWidget* over)>;

class LessonEditor : public QMainWindow {
    Q_OBJECT
public:
    enum class Tool { Brush, Line, Freehand, Polygon, Flood, Ignition, Pan };

    // programDir: the program's data folder (fuel textures); path: the lesson file the draft was
    // opened from, empty for a new lesson.
    LessonEditor(const std::string& programDir, lessontool::LessonDraft draft, QString path = {},
                 QWidget* parent = nullptr);
    ~LessonEditor() override;

    // File > New Lesson...: asks for the fuel and cell size of a blank map; none when cancelled.
    static std::optional<lessontool::LessonDraft> AskBlankDraft(QWidget* over);
    // A lesson file opened for editing; none (the reason told in a message box over `over`) when it
    // cannot be read.
    static std::optional<lessontool::LessonDraft> OpenDraft(const QString& path, QWidget* over);

    lessontool::LessonDraft& Draft() { return draft_; }
    const QString& Path() const { return path_; }
    QUndoStack& Undo() { return *undo_; }
    EditorMap& MapView() { return *map_; }

    void SetTool(Tool t);
    Tool CurrentTool() const { return tool_; }
    void SetFuel(uint8_t code);
    uint8_t CurrentFuel() const { return fuel_; }
    void SetBrushSize(int cells);
    // A map edit made and pushed on the undo stack (what the mouse tools end in).
    void ApplyMapEdit(lessontool::MapEdit edit, const QString& text);

    // Records changed as one undoable step: f edits a copy of the draft's records.
    struct Records {
        InitialConditions conditions;
        std::vector<ResourceClass> classes;
        std::vector<LessonResource> resources;
        std::vector<ScenarioEvent> events;
        bool operator==(const Records&) const;
    };
    Records CurrentRecords() const;
    void EditRecords(const QString& text, const std::function<void(Records&)>& f);
    void SetRecords(const Records& r);  // for the undo stack

    // Script rows: an event of the word at `minute` (the event's other fields 0 or blank).
    void AddEvent(const std::string& word, int32_t minute);
    // The Ignition tool's click: the selected IGNITE event moves there, or a new one is made.
    void PlaceIgnition(lessontool::CellPoint c);
    // Classes copied from another lesson file (those whose name is not here yet); false with a
    // message when it cannot be read.
    bool CopyClassesFrom(const QString& lessonPath);

    // Save (to Path(), or asks where when there is none) and Save As; true when written. A refusal
    // of the lesson check is shown and marked on the rows it concerns.
    bool Save();
    bool SaveAs(const QString& path);
    void SetSaveDescription(bool on);
    // The findings of the last check (after every edit), for the rows' marks.
    const std::vector<lessontool::Finding>& Findings() const { return findings_; }

    // Widgets, for the tests and the console.
    QTableWidget* ClassTable() const { return classes_; }
    QTableWidget* ResourceTable() const { return resources_; }
    QTableWidget* EventTable() const { return events_; }
    QTableWidget* BehaviourTable() const { return behaviour_; }
    QSpinBox* ConditionBox(const std::string& field) const;
    QLabel* StatusText() const { return status_; }
    // The list of a refused save's reasons, none before the first refusal.
    QMessageBox* RefusalBox() const { return refusal_; }
    QAction* TryItAction() const { return tryIt_; }
    QAction* UseInExerciseAction() const { return useInExercise_; }

    void SetOverlay(std::unique_ptr<EditorOverlay> overlay);
    // Adds File > "New from GIS Layers..." whose draft replaces this one (unsaved edits asked first).
    void SetRasterSource(DraftSource source);

    // The status bar's words for a cell: its place, fuel and, with terrain, elevation, slope, aspect.
    QString CellText(lessontool::CellPoint c) const;

signals:
    // The saved lesson to be opened in the trainee window ("Try It") / made the exercise's lesson.
    void tryLesson(const QString& path);
    void useInExercise(const QString& path);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    friend class EditorMap;
    void BuildMenus();
    void FitScreen();
    QString FindingPlace(const std::string& findingText) const;  // "Script, row 3 (14:00 ...): why"
    void ShowRefusal(const QStringList& listed);
    QWidget* BuildConditions();
    QWidget* BuildResources();
    QWidget* BuildScript();
    QWidget* BuildPalette();
    void MapChanged();       // picture, behaviour table, checks, overlay
    void PictureChanged();   // the picture alone, while a drag goes on
    void RecordsChanged();   // tables, behaviour table, checks
    void Recheck();
    void FillConditions();
    void FillClasses();
    void FillResources();
    void FillEvents();
    void FillBehaviour();
    void MarkFindings();
    void ClassEdited(int row, int column);
    void ResourceEdited(int row, int column);
    void EventEdited(int row, int column);
    void UpdateTitle();
    bool AskToKeepEdits();  // true when the window may go on (saved or discarded)
    void HoverCell(lessontool::CellPoint c);
    void RefuseCell(QTableWidget* table, int row, int column, const QString& why);
    void ReplaceDraft(lessontool::LessonDraft d, const QString& path);

    NullUi ui_;
    SystemClock wall_;
    std::unique_ptr<Sim> sim_;  // the map picture with the trainee's textures
    lessontool::LessonDraft draft_;
    QString path_;
    bool saveDescription_ = false;
    Tool tool_ = Tool::Brush;
    uint8_t fuel_ = 1;
    int brushSize_ = 3;
    bool filling_ = false;  // tables being refilled: their change signals are not edits
    std::vector<lessontool::Finding> findings_;
    std::unique_ptr<EditorOverlay> overlay_;
    DraftSource rasterSource_;

    QUndoStack* undo_ = nullptr;
    EditorMap* map_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* checkLine_ = nullptr;
    QLabel* toolHint_ = nullptr;
    QTableWidget* classes_ = nullptr;
    QTableWidget* resources_ = nullptr;
    QTableWidget* events_ = nullptr;
    QTableWidget* behaviour_ = nullptr;
    std::vector<std::pair<std::string, QSpinBox*>> conditionBoxes_;
    QAction* tryIt_ = nullptr;
    QAction* useInExercise_ = nullptr;
    QAction* fromRasters_ = nullptr;
    QMessageBox* refusal_ = nullptr;
    QActionGroup* tools_ = nullptr;
};

// The editor's map: the picture the trainee sees, zoomed, with the tools' mouse.
class EditorMap : public QWidget {
    Q_OBJECT
public:
    explicit EditorMap(LessonEditor& editor);
    void SetPicture(const QImage& picture);
    void SetZoom(int cellPixels);  // 1..16 screen pixels per cell
    int Zoom() const { return cellPixels_; }
    lessontool::CellPoint CellAt(QPoint p) const;
    lessontool::CellPoint Hover() const { return hover_; }  // the cell under the cursor, off the map when none
    QPoint CellCentre(lessontool::CellPoint c) const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    void FinishStroke();
    LessonEditor& editor_;
    QImage picture_;
    int cellPixels_ = 2;  // the trainee's own scale: the whole map at once
    bool pressed_ = false;
    QPoint panFrom_;
    lessontool::MapEdit stroke_;  // the brush or freehand drag so far: one undo step
    std::vector<lessontool::CellPoint> points_;  // line start, freehand path, polygon corners
    lessontool::CellPoint hover_{-1, -1};
};

}  // namespace torvex
