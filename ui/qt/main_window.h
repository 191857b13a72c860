// frmAttack: the main window with every control at its design place, the layout rule and its handlers
// (built in main_window_build.cpp, run in main_window.cpp).
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "review/attempts.h"
#include "app/recorder.h"
#include "review/story.h"
#include "display/layout.h"
#include "lesson/startup.h"
#include "ui/qt/debrief_window.h"
#include "ui/qt/small_windows.h"
#include "ui/ui.h"

class QAbstractButton;
class QAction;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QCheckBox;
class QScrollBar;
class QToolButton;
class QWheelEvent;

namespace torvex {

struct Sim;
class MapWidget;
class ExerciseSeat;

// A label that reports clicks (picFuel).
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    std::function<void()> onClick;

protected:
    void mousePressEvent(QMouseEvent*) override {
        if (onClick) onClick();
    }
};

class MainWindow : public QMainWindow, public StartupWindow {
    Q_OBJECT
public:
    explicit MainWindow(Sim& sim);
    ~MainWindow() override;

    // The load handler; runs once, before the window is first shown.
    void Load();
    bool Loaded() const { return loaded_; }

    // The widget standing for a control (the spin control is the pair of arrows' box).
    QWidget* Widget(Control c) const { return controls_[static_cast<size_t>(c)]; }
    QAction* ShowMenuAction() const;
    // View > Hillshade and View > Contour Lines: the relief over the map of a lesson with terrain.
    QAction* HillshadeAction() const { return hillshade_; }
    QAction* ContoursAction() const { return contours_; }
    // A lesson was loaded: the relief follows its ground (on for terrain, none for a flat lesson).
    void LessonGroundChanged();
    // A lesson was loaded: the last run's active fuel is no longer shown, as a new run's start clears it.
    void ForgetShownFuel();
    // A picture of this lesson's map with the relief the map shows now (the debrief's and the saved
    // review's pictures, so that they look as the map did).
    MapPicture AsShown(const MapPicture& picture) const;
    MapWidget* Map() const { return picAir_; }
    QWidget* Viewport() const { return picture1_; }
    QScrollBar* HScroll() const { return hScroll_; }
    QScrollBar* VScroll() const { return vScroll_; }
    QWidget* Client() const { return centralWidget(); }
    QToolButton* ReplayBackArrow() const { return replayBack_; }
    QToolButton* ReplayForwardArrow() const { return replayForward_; }
    QWidget* Frame1() const { return frame1_; }
    // The Resource frame's intent line.
    QLineEdit* Intent() const { return txtIntent_; }
    QLabel* Message() const { return lblMsg_; }
    QMenu* FileMenu() const { return fileMenu_; }
    // The after-action record of the current or last run.
    Recorder& Record() { return recorder_; }
    // The seat in an exercise (File > Join Exercise...).
    ExerciseSeat& Exercise() { return *exercise_; }
    // Play as the trainee's click runs it (the console's start).
    void PressPlay();
    // A lesson received from a console, opened as Open Lesson opens a file.
    void OpenReceivedLesson(std::vector<uint8_t> bytes, const std::string& name);
    // Told after every pass of the loop: the record, and the Debrief button once a run has stopped.
    void AfterPass();
    // A stopped run with its record and its paint log still there.
    bool DebriefAvailable() const;
    void OpenDebrief();
    DebriefWindow* Debrief() const { return debrief_; }
    // The HTML review (charts, timeline, maps) at path, and the recorded actions beside it. trainee and
    // date go on the page (and on the open debrief) and nowhere else.
    bool SaveDebrief(const std::string& path, std::string* error, const std::string& trainee = {},
                     const std::string& date = {});
    // Save Debrief as the trainee asks for it: the name and the date, then the file, from the
    // documents folder. over: the window the dialogs stand over.
    void AskAndSaveDebrief(QWidget* over);
    // Try Again From Here: the lesson restarted, this run's record told again exactly and unpaced
    // until the simulation time reaches `minute`, then the run handed to the trainee, paused, and
    // recorded as a branch of this one. False with the reason when it cannot start.
    bool TryAgainFrom(int minute, std::string* error);
    bool TellingAgain() const { return retelling_ != nullptr; }
    // An earlier attempt at this lesson run, kept for the debrief's comparison and beside the saved review.
    struct EarlierAttempt {
        RunStory story;
        nlohmann::ordered_json record;
        std::string digest;      // "sha256:..." of the record file's text
        int32_t stopMinute = 0;  // the panel's elapsed minute at its stop
        bool scored = false;
        Baseline unfought;       // to its stop, once the debrief needed it
    };
    const std::vector<EarlierAttempt>& EarlierAttempts() const { return attempts_; }
    QPushButton* TryAgainButton() const { return cmdTryAgain_; }

    // Replay mode at an elapsed minute (clamped to the replay's range); the minute replay shows then,
    // -1 when there is no replay.
    int ReplayTo(int minute);

    // Opened windows (null until opened, or once closed and reopened they are rebuilt).
    FuelLegendWindow* Legend() const { return legend_; }
    ActiveFuelWindow* ActiveFuel() const { return activeFuel_; }
    InitCondWindow* InitCond() const { return initCond_; }
    void OpenLegend();
    void OpenInitialConditions();
    void OpenActiveFuel();

    // The layout rule for the current client size.
    void ApplyLayout();
    // What the window manager's frame adds around the window (nothing until it is shown).
    QSize FrameExtra() const;
    // What the menu bar takes of the window above the client area.
    QSize MenuExtra() const;
    // Outer size limits for the frame the window has now.
    SizeLimits OuterLimits() const;

    // StartupWindow
    void InstallSizeLimits() override;
    bool DisplayTooSmall() override;
    void MoveToCornerAtMinimumSize() override;
    void SetScrollSteps(int small, int large) override;

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // ---- construction (main_window_build.cpp) ----
    void BuildMenus();
    void BuildControls();
    // Run control, and the replay controls and the Debrief button that take their place once a run has stopped.
    void BuildRunControls(QWidget* client);
    // The clock, hectares and cost, and the wind under them.
    void BuildStatusPanels(QWidget* client);
    // Frame1: the deployment buttons over the active-fuel picture.
    void BuildResourceButtons(QWidget* client);
    // The Resource panel that covers the picture while a deployment is open, and its intent line.
    void BuildResourcePanel();
    // The map's viewport, its scroll bars and the message line.
    void BuildMapArea(QWidget* client);

    // ---- behaviour (main_window.cpp) ----
    void WireMenus();
    // File > New Lesson... and Edit Lesson...: the lesson editor, whose Try It opens here (main_window_editor.cpp).
    void WireLessonEditor();
    // Play, Pause and Stop, replay's controls, Debrief and Try Again From Here.
    void WireRunControls();
    // The deployment buttons, the Resource panel and the active-fuel picture.
    void WireDeployment();
    // Presses and drags on the map, and its scroll bars.
    void WireMap();
    // A trainee's input, run through the recorder, which notes what it changed in the run.
    void AsTrainee(TraineeInput in, const std::function<void()>& handler, float x = 0, float y = 0);
    // The map shows the relief the View menu asks for.
    void ApplyGroundView();
    void ApplySizeLimits();
    void WheelScroll(const QWheelEvent& e);
    void RemoveSizeLimits();
    void SetControl(Control c, QWidget* w) { controls_[static_cast<size_t>(c)] = w; }
    // Joined, whatever would end the seat asks first; doing: what would ("Closing Torvex"). True to go on.
    bool AskToLeaveExercise(const QString& doing);
    // A fresh run was prepared: the last one's record and debrief go.
    void ForgetRun();
    // The told part is over: the trainee's from here (or the run ended before the minute).
    void EndTelling();
    // This run's story for the debrief and the page, with the attempts compared when there were several.
    RunStory StoryWithAttempts(bool pictures, std::string* error);

    Sim& sim_;
    std::array<QWidget*, static_cast<size_t>(Control::Count)> controls_{};
    QMenu* fileMenu_ = nullptr;
    QMenu* showMenu_ = nullptr;
    // The menus' items, built in one place and wired in another.
    struct MenuItems {
        QAction *open = nullptr, *join = nullptr, *reset = nullptr, *saveDebrief = nullptr, *exit = nullptr;
        QAction *newLesson = nullptr, *newLessonFromGis = nullptr, *editLesson = nullptr;
        QAction *legend = nullptr, *initCond = nullptr, *debrief = nullptr;
    } items_;
    QAction* hillshade_ = nullptr;
    QAction* contours_ = nullptr;
    // The trainee's last choices, kept for the next lesson with terrain.
    bool wantHillshade_ = true, wantContours_ = false;
    QWidget* picture1_ = nullptr;
    QWidget* inside_ = nullptr;  // Picture1 within its border: picAir's parent
    MapWidget* picAir_ = nullptr;
    QScrollBar* hScroll_ = nullptr;
    QScrollBar* vScroll_ = nullptr;
    QLabel* lblMsg_ = nullptr;
    QWidget* frame1_ = nullptr;
    QToolButton* replayBack_ = nullptr;
    QToolButton* replayForward_ = nullptr;
    bool barsShown_ = false;
    bool loaded_ = false;
    bool limitsInstalled_ = false;
    QPoint wheelRest_;  // wheel turns not yet a whole step
    QPointer<FuelLegendWindow> legend_;
    QPointer<ActiveFuelWindow> activeFuel_;
    QPointer<InitCondWindow> initCond_;
    QPointer<DebriefWindow> debrief_;
    QPushButton* cmdDebrief_ = nullptr;
    QLineEdit* txtIntent_ = nullptr;
    QPushButton* cmdTryAgain_ = nullptr;
    std::unique_ptr<Retelling> retelling_;
    std::vector<EarlierAttempt> attempts_;
    Recorder recorder_;
    ExerciseSeat* exercise_ = nullptr;
};

}  // namespace torvex
