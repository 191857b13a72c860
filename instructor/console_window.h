// The instructor's console: the exercise's address and code, a row per seat with a live thumbnail
// (seat_table.h), the selected seat's map, the controls and injects (inject_panel.h), the log, and the
// class view.
#pragma once

#include <QHostAddress>
#include <QMainWindow>
#include <QString>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "app/headless.h"
#include "app/sim.h"
#include "instructor/seat_map_view.h"
#include "ui/clock.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QTimer;

namespace torvex {

class ClassView;
class ConsoleServer;
class InjectPanel;
class SeatTable;
struct Inject;

struct ConsoleOptions {
    QString programDir;
    QString lessonPath;
    quint16 port = 47474;
    QString listen;              // empty: every interface
    QString code;                // empty: a random one
    std::optional<double> timeRatio;
    QString recordsDir;          // where records are saved as they come; empty: DefaultRecordsDir
};

// <data folder>/torvex/records/LESSON-CODE: a console started again with the same lesson and code
// saves into the same folder.
QString DefaultRecordsDir(const QString& lessonPath, const QString& code);

class ConsoleWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit ConsoleWindow(ConsoleOptions options, QWidget* parent = nullptr);
    ~ConsoleWindow() override;

    // Loads the lesson into the console's own run (its map picture and roster). False with a message in the
    // log, and in *why.
    bool OpenLesson(const QString& path, QString* why = nullptr);
    // File > New Lesson... (blank), New Lesson from GIS Layers... and Edit Lesson... (the exercise's
    // lesson, or one chosen): the lesson editor, whose Use in Exercise opens the saved lesson here
    // (console_lesson_editor.cpp).
    enum class LessonFrom { Blank, GisLayers, Existing };
    void OpenLessonEditor(LessonFrom from);
    // Listens for seats. False with the reason in the log.
    bool StartExercise();

    ConsoleServer* Server() const { return server_.get(); }
    const QString& ProgramDir() const { return options_.programDir; }
    const QString& LessonPath() const { return lessonPath_; }
    const Sim* LessonSim() const { return sim_.get(); }
    // Every line of the log also goes to standard output (scripts and tests read it there).
    void Log(const QString& line);

    // The seat shown large; -1 none.
    void SelectSeat(int seat);
    int SelectedSeat() const { return selected_; }
    // An inject from the panel or a script: to one seat, or to all (-1). False with the reason logged.
    bool Inject(int seat, const torvex::Inject& inject);
    // The minute of each seat's status last drawn into its thumbnail.
    const std::vector<int>& ThumbnailMinutes() const;
    ClassView* Classes() const { return classView_; }
    QTabWidget* Tabs() const { return tabs_; }
    bool SaveRecords(const QString& dir);
    // Takes a seat that has gone off the table (not one connected, nor one whose record is in).
    // False with the reason logged.
    bool RemoveSeat(int seat);
    bool SaveClassReport(const QString& path);
    // What closing the console now would cost the instructor, for the question asked first; empty
    // when nothing is at stake (no exercise, or one ended: every record confirmed is saved already).
    QString CloseWarning() const;

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void BuildMenus();
    // The Seats tab: the exercise's box over the seats and the log, beside the live map and the injects.
    QWidget* BuildSeatsTab();
    // The lesson, where the exercise listens and its code, and Start Exercise.
    QHBoxLayout* BuildSetupRow();
    // The join line in large type, and the controls of every seat.
    QHBoxLayout* BuildJoinRow();
    // The seat table over the log.
    QWidget* BuildSeatsAndLog();
    // The selected seat's map and caption over the Inject panel.
    QWidget* BuildLivePane();
    void Refresh();
    void FitScreen();
    void ShareWidth();
    void UpdateButtons();
    void UpdateExerciseLine();
    QHostAddress ListenAddress() const;
    // Asks first when closing would cost something (CloseWarning); true to close.
    bool ConfirmClose();

    ConsoleOptions options_;
    HeadlessUi ui_;
    SystemClock wall_;
    std::unique_ptr<Sim> sim_;
    SeatRelief relief_;  // over sim_'s ground
    QString lessonPath_;
    QByteArray lessonBytes_;
    std::unique_ptr<ConsoleServer> server_;

    QTabWidget* tabs_ = nullptr;
    QLabel* lessonLabel_ = nullptr;
    QComboBox* interface_ = nullptr;
    QSpinBox* port_ = nullptr;
    QLineEdit* code_ = nullptr;
    QPushButton* startExercise_ = nullptr;
    QLabel* joinLine_ = nullptr;
    QPushButton *startAll_ = nullptr, *pauseAll_ = nullptr, *resumeAll_ = nullptr, *end_ = nullptr;
    SeatTable* table_ = nullptr;
    SeatMapView* live_ = nullptr;
    QLabel* liveCaption_ = nullptr;
    InjectPanel* injects_ = nullptr;
    QPlainTextEdit* log_ = nullptr;
    ClassView* classView_ = nullptr;
    QTimer* refresh_ = nullptr;
    QSplitter* split_ = nullptr;
    bool splitMoved_ = false;  // the instructor moved the divider: the window keeps it

    std::set<int> dirty_;
    int selected_ = -1;
    bool liveDirty_ = false;
};

}  // namespace torvex
