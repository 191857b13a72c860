// The debrief after a run: a window of its own with pages. The first tells what happened (headline,
// score against the unfought fire, charts of the minutes and the timeline); a click on a row or a
// chart point takes the replay to where that minute can be seen. Other pages hang on with AddPage.
#pragma once

#include <QRect>
#include <QSize>
#include <QWidget>
#include <functional>

#include "review/story.h"

class QChartView;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace torvex {

// Where a window of `want` (frame included) opens on the screen's available area `avail` beside
// `main` (its frame): in the largest of the strips around it that holds at least `least`, shrunk to
// fit; when none does, at full size where it covers the least of the main window, above all of its
// menu. Always whole on the screen.
QRect PlaceBeside(const QRect& avail, const QRect& main, QSize want, QSize least);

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
    // Opens at most the screen's available area, beside the given window where there is room (PlaceBeside).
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
    // The charts' tooltips: a curve's point names its day, clock and figure and what happened in that
    // minute; a mark (numbered as in the timeline) names its entry.
    QString PointTip(int32_t minute, double value, bool cost) const;
    QString MarkTip(size_t entry) const;

signals:
    // The Save... button: the main window asks for the name, the date and the file.
    void saveRequested();

private:
    QChartView* MakeChart(const char* name, const QString& title, const QString& unit, bool cost);
    // "day 1, 13:20 (0 hr 41)" of an elapsed minute.
    QString When(int32_t minute) const;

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
