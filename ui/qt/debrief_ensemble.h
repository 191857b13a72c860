// The debrief's "How sure?" page: the plan and the unfought fire under varied weather, run on worker
// threads while the window stays in use, with the spread of the figures and the burn-probability maps.
#pragma once

#include <QWidget>
#include <atomic>
#include <memory>
#include <thread>

#include "review/ensemble.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace torvex {

class Recorder;
struct Sim;

class EnsemblePage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultVariants = 50;
    // in: the lesson and the run's recorded actions; jobs 0: one worker per core.
    explicit EnsemblePage(EnsembleInput in, int jobs = 0, QWidget* parent = nullptr);
    // Stops the workers after the variants they are running (each a fraction of a second).
    ~EnsemblePage() override;
    // The page for the window's stopped run: its lesson and its record. Null when the lesson cannot be
    // read again.
    static EnsemblePage* ForRun(const Sim& sim, const Recorder& record);

    // The last finished ensemble, for the saved review; null before.
    std::shared_ptr<const EnsembleStory> Result() const { return result_; }
    QPushButton* RunButton() const { return run_; }
    QSpinBox* Variants() const { return count_; }
    QProgressBar* Progress() const { return progress_; }
    QLabel* Figures() const { return figures_; }
    QLabel* PlanMap() const { return planMap_; }
    QLabel* UnfoughtMap() const { return unfoughtMap_; }

    // What the page's workers are doing, kept past the page so that a test sees what a close left.
    struct Work {
        std::atomic<bool> running{false};  // the ensemble's thread has not ended
        std::atomic<int> variantsDone{0};  // in the last run
    };
    std::shared_ptr<const Work> WorkState() const { return work_; }

signals:
    // A run of the ensemble finished (failed: the figures label says why).
    void finished();

private:
    void Start();
    void Show(std::shared_ptr<const EnsembleStory> story);
    void Fail(const QString& why);
    void Join();

    EnsembleInput in_;
    int jobs_;
    QSpinBox* count_ = nullptr;
    QPushButton* run_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* figures_ = nullptr;
    QLabel* planMap_ = nullptr;
    QLabel* unfoughtMap_ = nullptr;
    std::shared_ptr<const EnsembleStory> result_;
    std::atomic<bool> cancel_{false};
    std::shared_ptr<Work> work_ = std::make_shared<Work>();
    std::thread worker_;
};

}  // namespace torvex
