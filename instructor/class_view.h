// The class debrief in the console: the seats' records retold on the lesson and ranked beside the
// unfought fire, their hectare curves over its curve, their final maps side by side, and any
// seat's own debrief.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "review/class_report.h"

class QChartView;
class QLabel;
class QPushButton;
class QTableWidget;
class QGridLayout;
class QTemporaryDir;

namespace torvex {

class ConsoleWindow;

class ClassView : public QWidget {
    Q_OBJECT
public:
    explicit ClassView(ConsoleWindow& console);
    ~ClassView() override;

    // A seat's record came in: the class is retold when it is next looked at.
    void RecordArrived(int seat);
    // Retells the records unless that is done for the records held now; the work runs beside the
    // window and `done` is told on the window's thread when the results are shown.
    void Update(std::function<void()> done = {});
    bool Busy() const { return busy_; }
    bool Current() const { return built_ == records_ && !busy_; }
    const ClassResults& Results() const { return results_; }
    // Writes the class report of the results shown; false with the reason.
    bool SaveReport(const QString& path, QString* error);
    // Opens the seat's own after-action report (the record retold by torvex-run, in the browser).
    void OpenDebrief(int row);
    // Hands a written page to the desktop's browser and says in the log what came of it.
    void ShowPage(const QString& name, const QString& page);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Show();
    void Said(const QString& line);

    ConsoleWindow& console_;
    QLabel* status_ = nullptr;
    QTableWidget* ranking_ = nullptr;
    QChartView* chart_ = nullptr;
    QGridLayout* maps_ = nullptr;
    QPushButton* debrief_ = nullptr;
    ClassResults results_;
    std::vector<SeatRecord> shownRecords_;
    int records_ = 0, built_ = -1;
    bool busy_ = false;
    std::vector<std::function<void()>> waiting_;
    std::unique_ptr<QTemporaryDir> pages_;
};

}  // namespace torvex
