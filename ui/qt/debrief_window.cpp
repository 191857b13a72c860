// The debrief after a run: headline, score, charts (Qt Charts) and timeline, linked to the replay.
#include "ui/qt/debrief_window.h"

#include <QChart>
#include <QChartView>
#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QScatterSeries>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>
#include <cmath>

namespace torvex {

namespace {

QString Money(double v) { return "$" + QString::number(std::round(v), 'f', 0); }
QString Hectares(double v) { return QString::number(v, 'f', 1) + " ha"; }

QString HeadlineText(const Headline& h) {
    QString t = QString("<b>Hectares burned</b> %1 &nbsp; <b>Total cost</b> %2 &nbsp; <b>Ignition to stop</b> %3 h %4 min (%5)")
                    .arg(Hectares(h.hectares), Money(h.cost))
                    .arg(h.minutes / 60)
                    .arg(h.minutes % 60)
                    .arg(QString::fromStdString(h.stop).toHtmlEscaped());
    QStringList overrun;
    for (const std::string& n : h.overrun) overrun << QString::fromStdString(n).toHtmlEscaped();
    t += "<br><b>Resources overrun</b> " + (overrun.isEmpty() ? QString("none") : overrun.join(", "));
    QStringList line;
    for (const auto& [name, metres] : h.fireline)
        line << QString("%1 %2 m").arg(QString::fromStdString(name).toHtmlEscaped()).arg(metres);
    if (!line.isEmpty()) t += "<br><b>Fireline built</b> " + line.join(", ");
    QStringList drops;
    for (const auto& [name, n] : h.drops) drops << QString("%1 %2").arg(QString::fromStdString(name).toHtmlEscaped()).arg(n);
    if (!drops.isEmpty()) t += "<br><b>Drops</b> " + drops.join(", ");
    return t;
}

QString ScoreText(const Headline& h, const Baseline& b) {
    const double saved = static_cast<double>(b.hectares) - h.hectares;
    const double perHa = CostPerHectareSaved(h, b);
    return QString("<b>Unfought fire</b> %1 &nbsp; <b>Hectares saved</b> %2 &nbsp; <b>Cost per hectare saved</b> %3")
        .arg(Hectares(b.hectares), Hectares(saved), perHa > 0 ? Money(perHa) : QString("none saved"));
}

QLineSeries* Curve(const std::vector<MinuteRecord>& minutes, bool cost, const QString& name) {
    auto* s = new QLineSeries;
    s->setName(name);
    for (size_t m = 1; m < minutes.size(); ++m) s->append(static_cast<double>(m), cost ? minutes[m].cost : minutes[m].area);
    return s;
}

}  // namespace

DebriefWindow::DebriefWindow(RunStory story, Baseline unfought, std::function<void(int)> goToMinute, QWidget* parent)
    : QDialog(parent), story_(std::move(story)), unfought_(std::move(unfought)), goToMinute_(std::move(goToMinute)) {
    setWindowTitle(kCaption);
    setObjectName("frmDebrief");
    auto* layout = new QVBoxLayout(this);
    headline_ = new QLabel(HeadlineText(story_.headline), this);
    headline_->setObjectName("lblHeadline");
    headline_->setWordWrap(true);
    score_ = new QLabel(ScoreText(story_.headline, unfought_), this);
    score_->setObjectName("lblScore");
    layout->addWidget(headline_);
    layout->addWidget(score_);

    auto* charts = new QHBoxLayout;
    area_ = MakeChart("chtHectares", "Hectares burned", "hectares", false);
    cost_ = MakeChart("chtCost", "Cost", "dollars", true);
    charts->addWidget(area_);
    charts->addWidget(cost_);
    layout->addLayout(charts, 3);

    timeline_ = new QTableWidget(static_cast<int>(story_.timeline.size()), 3, this);
    timeline_->setObjectName("lvwTimeline");
    timeline_->setHorizontalHeaderLabels({"Time", "Elapsed", "What happened"});
    timeline_->horizontalHeader()->setStretchLastSection(true);
    timeline_->verticalHeader()->hide();
    timeline_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    timeline_->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (size_t i = 0; i < story_.timeline.size(); ++i) {
        const RecordEntry& e = story_.timeline[i];
        const int row = static_cast<int>(i);
        timeline_->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(ClockText(story_.startTime, e.minute))));
        timeline_->setItem(row, 1, new QTableWidgetItem(QString("%1 hr %2").arg(e.minute / 60).arg(e.minute % 60)));
        auto* what = new QTableWidgetItem(QString::fromStdString(e.text));
        // The instructor's injects stand out from what the trainee did and the lesson's own events.
        if (e.kind == RecordEntry::Inject) what->setForeground(QColor(0x61, 0x35, 0x83));
        timeline_->setItem(row, 2, what);
    }
    timeline_->resizeColumnsToContents();
    connect(timeline_, &QTableWidget::cellClicked, this, [this](int row, int) {
        if (row >= 0 && row < static_cast<int>(story_.timeline.size()) && goToMinute_)
            goToMinute_(story_.timeline[row].minute);
    });
    layout->addWidget(timeline_, 2);
    resize(980, 680);
}

QChartView* DebriefWindow::MakeChart(const char* name, const QString& title, const QString& unit, bool cost) {
    auto* chart = new QChart;
    chart->setTitle(title);
    QLineSeries* run = Curve(story_.minutes, cost, "This run");
    chart->addSeries(run);
    double top = 1;
    for (const QPointF& p : run->points()) top = std::max(top, p.y());
    if (!cost) {
        QLineSeries* free = Curve(unfought_.minutes, false, "Unfought fire");
        QPen pen(Qt::gray);
        pen.setStyle(Qt::DashLine);
        pen.setWidth(2);
        free->setPen(pen);
        chart->addSeries(free);
        for (const QPointF& p : free->points()) top = std::max(top, p.y());
    }
    // The events and actions, marked on the time axis.
    auto* marks = new QScatterSeries;
    marks->setName("Events and actions");
    marks->setMarkerSize(9);
    for (const RecordEntry& e : story_.timeline) marks->append(e.minute, 0);
    chart->addSeries(marks);

    auto* x = new QValueAxis;
    x->setTitleText("elapsed minutes");
    x->setLabelFormat("%d");
    auto* y = new QValueAxis;
    y->setTitleText(unit);
    y->setRange(0, top * 1.05);
    y->setLabelFormat("%.0f");
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (QAbstractSeries* s : chart->series()) {
        s->attachAxis(x);
        s->attachAxis(y);
        if (auto* xy = qobject_cast<QXYSeries*>(s))
            connect(xy, &QXYSeries::clicked, this, [this](const QPointF& p) {
                if (goToMinute_) goToMinute_(static_cast<int>(std::lround(p.x())));
            });
    }
    x->applyNiceNumbers();
    y->applyNiceNumbers();
    auto* view = new QChartView(chart, this);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(420, 280);
    return view;
}

}  // namespace torvex
