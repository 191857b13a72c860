// The debrief after a run: a window of its own with pages. The first tells what happened (headline,
// score against the unfought fire, charts of the minutes and the timeline); a click on a row or a
// chart point takes the replay to where that minute can be seen. Other pages hang on with AddPage.
#pragma once

#include <QWidget>
#include <functional>

#include "review/story.h"

class QChartView;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace torvex {

class DebriefWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Debrief";
    // goToMinute: moves the main window's replay to an elapsed minute and returns the minute replay
    // shows then (-1 when it did not move).
    DebriefWindow(RunStory story, Baseline unfought, std::function<int(int)> goToMinute, QWidget* parent = nullptr);

    // Another page after those already there; the window owns it from now on.
    void AddPage(QWidget* page, const QString& title);
    // The trainee's name and the date given when the review was saved, shown on the first page.
    void SetCourseRecord(const std::string& trainee, const std::string& date);
    // What each action saved, once weighed: kept in the story and shown in the timeline's "Saved" column.
    void SetEffects(const std::vector<ActionEffect>& effects);
    // Opens at most the screen's available area, beside the given window where there is room.
    void FitToScreen(const QWidget* beside);

    const RunStory& Story() const { return story_; }
    const Baseline& Unfought() const { return unfought_; }
    QTabWidget* Pages() const { return pages_; }
    QPushButton* SaveButton() const { return save_; }
    QTableWidget* Timeline() const { return timeline_; }
    QChartView* AreaChart() const { return area_; }
    QChartView* CostChart() const { return cost_; }
    QLabel* Headline() const { return headline_; }
    QLabel* Score() const { return score_; }
    QLabel* CourseRecord() const { return course_; }
    // Which minute the replay shows after a row or a point was clicked.
    QLabel* ReplayStatus() const { return replay_; }

signals:
    // The Save... button: the main window asks for the name, the date and the file.
    void saveRequested();

private:
    QChartView* MakeChart(const char* name, const QString& title, const QString& unit, bool cost);
    void GoTo(int minute, const QString& what);

    RunStory story_;
    Baseline unfought_;
    std::function<int(int)> goToMinute_;
    QTabWidget* pages_ = nullptr;
    QLabel* headline_ = nullptr;
    QLabel* score_ = nullptr;
    QLabel* course_ = nullptr;
    QLabel* replay_ = nullptr;
    QChartView* area_ = nullptr;
    QChartView* cost_ = nullptr;
    QTableWidget* timeline_ = nullptr;
    QPushButton* save_ = nullptr;
};

}  // namespace torvex
