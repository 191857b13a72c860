// The debrief's attempts page: curves, figures and the first action that differs.
#include "ui/qt/debrief_attempts.h"

#include <QChart>
#include <QChartView>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>

#include "base/formats.h"

namespace torvex {

namespace {

QString Text(const std::string& s) { return QString::fromStdString(s); }

QString Capitalised(const std::string& s) {
    QString t = Text(s);
    if (!t.isEmpty()) t[0] = t[0].toUpper();
    return t;
}

}  // namespace

DebriefAttempts::DebriefAttempts(const RunStory& story, QWidget* parent) : QWidget(parent) {
    setObjectName("pagAttempts");
    auto* page = new QVBoxLayout(this);
    const auto& attempts = story.attempts;

    auto* chart = new QChart;
    chart->setTitle("Hectares burned, attempt by attempt");
    auto* x = new QValueAxis;
    x->setTitleText("elapsed minutes");
    x->setLabelFormat("%d");
    auto* y = new QValueAxis;
    y->setTitleText("hectares");
    y->setLabelFormat("%.0f");
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    double top = 1;
    for (const AttemptSummary& a : attempts) {
        auto* curve = new QLineSeries;
        curve->setName(Capitalised(a.label) +
                       (a.fromMinute >= 0 ? Text(" (from " + ElapsedText(a.fromMinute) + ")") : QString()));
        for (size_t m = 1; m < a.minutes.size(); ++m) {
            const double shown = ShownHectares(a.minutes[m].area);
            curve->append(static_cast<double>(m), shown);
            top = std::max(top, shown);
        }
        chart->addSeries(curve);
        curve->attachAxis(x);
        curve->attachAxis(y);
    }
    y->setRange(0, top * 1.05);
    x->applyNiceNumbers();
    y->applyNiceNumbers();
    chart_ = new QChartView(chart, this);
    chart_->setObjectName("chtAttempts");
    chart_->setRenderHint(QPainter::Antialiasing);
    chart_->setMinimumSize(320, 220);
    page->addWidget(chart_, 3);

    table_ = new QTableWidget(static_cast<int>(attempts.size()), 6, this);
    table_->setObjectName("lvwAttempts");
    table_->setHorizontalHeaderLabels({"Attempt", "Told again to", "Stopped", "Hectares", "Cost", "Hectares saved"});
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setStretchLastSection(true);
    for (size_t i = 0; i < attempts.size(); ++i) {
        const AttemptSummary& a = attempts[i];
        const int row = static_cast<int>(i);
        const QString cells[] = {
            Capitalised(a.label),
            a.fromMinute >= 0 ? Text(ElapsedText(a.fromMinute)) : QString("-"),
            Text(a.headline.stop + ", " + ElapsedText(a.headline.shownMinute)),
            Text(HectaresText(a.headline.shownHectares)),
            Text(CostText(a.headline.cost)),
            a.scored ? Text(HectaresText(a.savedHectares)) : QString("-"),
        };
        for (int c = 0; c < 6; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c >= 3) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table_->setItem(row, c, item);
        }
    }
    table_->resizeColumnsToContents();
    table_->setMinimumHeight(60 + 24 * static_cast<int>(attempts.size()));
    page->addWidget(table_, 1);

    difference_ = new QLabel(this);
    difference_->setObjectName("lblFirstDifference");
    difference_->setWordWrap(true);
    difference_->setText(story.firstDifference.empty()
                             ? QString("The last attempt did the same as the one before it.")
                             : Text("First action that differs, at " + story.firstDifference));
    page->addWidget(difference_);
    auto* score = new QLabel(
        "Hectares saved: the unfought fire to the attempt's own stop, less the attempt's hectares, as the panel "
        "shows them.",
        this);
    score->setWordWrap(true);
    page->addWidget(score);
}

}  // namespace torvex
