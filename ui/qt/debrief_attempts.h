// The debrief's page comparing the attempts at one run (Try Again From Here): their hectare curves,
// their figures and score, and the first action in which the last differs from the one before it.
#pragma once

#include <QWidget>

#include "review/story.h"

class QChartView;
class QLabel;
class QTableWidget;

namespace torvex {

class DebriefAttempts : public QWidget {
    Q_OBJECT
public:
    // story: the run's story with its attempts (first first, this run last).
    explicit DebriefAttempts(const RunStory& story, QWidget* parent = nullptr);

    QChartView* Chart() const { return chart_; }
    QTableWidget* Table() const { return table_; }
    QLabel* Difference() const { return difference_; }

private:
    QChartView* chart_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* difference_ = nullptr;
};

}  // namespace torvex
