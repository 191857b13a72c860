// The debrief's "Why" page: what each action did. The run is retold without each action on worker
// threads while the window goes on; the result comes back to the window's thread as a queued call.
#pragma once

#include <QWidget>
#include <atomic>
#include <thread>
#include <vector>

#include "review/story.h"
#include "review/what_if.h"
#include "base/picture.h"

class QChartView;
class QLabel;
class QTableWidget;

namespace torvex {

class DebriefWhy : public QWidget {
    Q_OBJECT
public:
    // input: the stopped run's copy (WhatIfFrom); story: the timeline that names the actions; end:
    // the map as the run left it. jobs: worker threads, 0 for one per hardware thread.
    DebriefWhy(WhatIfInput input, RunStory story, MapPicture end, int jobs = 0, QWidget* parent = nullptr);
    // A page closed before the retellings end stops them and waits for its threads.
    ~DebriefWhy() override;

    // Starts the retellings once; the page stays usable meanwhile.
    void Start();
    bool Done() const { return done_; }
    const std::vector<ActionEffect>& Effects() const { return effects_; }

    QLabel* Status() const { return status_; }
    QChartView* Chart() const { return chart_; }
    QLabel* Map() const { return map_; }
    QTableWidget* Table() const { return table_; }

signals:
    // On the window's thread, once the retellings are done.
    void analysed(const std::vector<ActionEffect>& effects);

private:
    void Finish(bool ok, const std::vector<ActionEffect>& effects, const QString& error);
    void ShowChart();
    void ShowMap();

    WhatIfInput input_;
    RunStory story_;
    MapPicture end_;
    int jobs_ = 0;
    std::vector<ActionEffect> effects_;
    bool started_ = false, done_ = false;
    std::atomic<bool> cancel_{false};
    std::thread worker_;
    QLabel* status_ = nullptr;
    QChartView* chart_ = nullptr;
    QLabel* map_ = nullptr;
    QTableWidget* table_ = nullptr;
};

}  // namespace torvex
