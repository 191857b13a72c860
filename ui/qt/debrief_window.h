// The debrief after a run: headline, score against the unfought fire, charts of the minutes and the
// timeline; a click on a row or a chart point takes the replay to that minute.
#pragma once

#include <QDialog>
#include <functional>

#include "app/story.h"

class QChartView;
class QLabel;
class QTableWidget;

namespace torvex {

class DebriefWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Debrief";
    // goToMinute: moves the main window's replay to an elapsed minute.
    DebriefWindow(RunStory story, Baseline unfought, std::function<void(int)> goToMinute, QWidget* parent = nullptr);

    QTableWidget* Timeline() const { return timeline_; }
    QChartView* AreaChart() const { return area_; }
    QChartView* CostChart() const { return cost_; }
    QLabel* Headline() const { return headline_; }
    QLabel* Score() const { return score_; }

private:
    QChartView* MakeChart(const char* name, const QString& title, const QString& unit, bool cost);

    RunStory story_;
    Baseline unfought_;
    std::function<void(int)> goToMinute_;
    QLabel* headline_ = nullptr;
    QLabel* score_ = nullptr;
    QChartView* area_ = nullptr;
    QChartView* cost_ = nullptr;
    QTableWidget* timeline_ = nullptr;
};

}  // namespace torvex
