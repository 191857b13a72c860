// The debrief's "Why" page: a bar chart (Qt Charts) of the hectares each action saved, a table, and
// the map with where the fire crossed or went round each line.
#include "ui/qt/debrief_why.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QImage>
#include <QLabel>
#include <QMetaObject>
#include <QPainter>
#include <QPixmap>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "base/formats.h"
#include "review/why_html.h"

namespace torvex {

namespace {

const QColor kCrossed(0x00, 0xe5, 0xff);
const QColor kRound(0xff, 0x38, 0xe0);

}  // namespace

DebriefWhy::DebriefWhy(WhatIfInput input, RunStory story, MapPicture end, int jobs, QWidget* parent)
    : QWidget(parent), input_(std::move(input)), story_(std::move(story)), end_(std::move(end)), jobs_(jobs) {
    setObjectName("pgWhy");
    auto* page = new QVBoxLayout(this);
    status_ = new QLabel(this);
    status_->setObjectName("lblWhy");
    status_->setWordWrap(true);
    status_->setText(input_.effects.empty()
                         ? "No action to weigh: the trainee did nothing that changed the run."
                         : QString("Each action is taken out in turn and the run retold without it, to the same "
                                   "stop minute: %1 runs.")
                               .arg(input_.effects.size()));
    page->addWidget(status_);

    auto* row = new QHBoxLayout;
    auto* chart = new QChart;
    chart->setTitle("Hectares saved by each action");
    chart->legend()->hide();
    chart_ = new QChartView(chart, this);
    chart_->setObjectName("chtSaved");
    chart_->setRenderHint(QPainter::Antialiasing);
    chart_->setMinimumSize(360, 240);
    row->addWidget(chart_, 3);
    auto* side = new QVBoxLayout;
    map_ = new QLabel(this);
    map_->setObjectName("picWhyMap");
    map_->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    side->addWidget(map_, 1);
    auto* key = new QLabel(
        QString("<span style=\"background:%1\">&nbsp;&nbsp;&nbsp;</span> the fire crossed the line (its cells burned "
                "after it was drawn)<br><span style=\"background:%2\">&nbsp;&nbsp;&nbsp;</span> the fire went round "
                "it (cells beyond its end)<br>yellow: lines and drops as laid; black: burned")
            .arg(kCrossed.name(), kRound.name()),
        this);
    key->setObjectName("lblWhyKey");
    key->setWordWrap(true);
    side->addWidget(key);
    row->addLayout(side, 2);
    page->addLayout(row, 3);

    table_ = new QTableWidget(static_cast<int>(input_.effects.size()), 6, this);
    table_->setObjectName("lvwWhy");
    table_->setHorizontalHeaderLabels({"Time", "Action", "Hectares saved", "Cost saved", "Alone", "Without it"});
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setMinimumHeight(120);
    for (size_t i = 0; i < input_.effects.size(); ++i) {
        const size_t entry = input_.effects[i].entry;
        if (entry >= story_.timeline.size()) continue;
        const RecordEntry& e = story_.timeline[entry];
        const int r = static_cast<int>(i);
        table_->setItem(r, 0, new QTableWidgetItem(QString::fromStdString(ClockText(story_.startTime, e.minute))));
        table_->setItem(r, 1, new QTableWidgetItem(QString::fromStdString(e.text)));
        table_->setItem(r, 2, new QTableWidgetItem("..."));
        table_->setItem(r, 3, new QTableWidgetItem("..."));
        table_->setItem(r, 4, new QTableWidgetItem("..."));
        table_->setItem(r, 5, new QTableWidgetItem(""));
    }
    table_->resizeColumnsToContents();
    page->addWidget(table_, 2);
    ShowMap();
}

DebriefWhy::~DebriefWhy() {
    cancel_ = true;
    if (worker_.joinable()) worker_.join();
}

void DebriefWhy::Start() {
    if (started_) return;
    started_ = true;
    if (input_.effects.empty()) {
        Finish(true, {}, QString());
        return;
    }
    status_->setText(status_->text() + " Working...");
    // The worker owns nothing of the page but the copy it reads; the answer is a queued call, run
    // by the window's thread (dropped if the page is gone by then: the destructor waited for it).
    worker_ = std::thread([this] {
        std::vector<ActionEffect> out;
        std::string error;
        const bool ok = RunWhatIf(input_, jobs_, out, &error, &cancel_);
        if (cancel_) return;
        QMetaObject::invokeMethod(
            this, [this, ok, out, error] { Finish(ok, out, QString::fromStdString(error)); }, Qt::QueuedConnection);
    });
}

void DebriefWhy::Finish(bool ok, const std::vector<ActionEffect>& effects, const QString& error) {
    if (worker_.joinable()) worker_.join();
    done_ = true;
    if (!ok) {
        status_->setText("The actions could not be weighed: " + error);
        return;
    }
    effects_ = effects;
    int refused = 0;
    bool together = false;
    for (size_t i = 0; i < effects_.size(); ++i) {
        const ActionEffect& e = effects_[i];
        const int r = static_cast<int>(i);
        table_->setItem(r, 2, new QTableWidgetItem(QString::fromStdString(SavedHectaresText(e.hectaresSaved))));
        table_->setItem(r, 3, new QTableWidgetItem(QString::fromStdString(SavedCostText(e.costSaved))));
        table_->setItem(r, 4, new QTableWidgetItem(QString::fromStdString(AloneText(e))));
        QStringList note;
        for (const std::string& more : {RefusedText(e), OverrunText(e), ThroughText(e)})
            if (!more.empty()) note << QString::fromStdString(more);
        table_->setItem(r, 5, new QTableWidgetItem(note.join("; ")));
        refused += e.refused;
        together = together || e.WorkedTogether();
    }
    table_->resizeColumnsToContents();
    if (!effects_.empty())
        status_->setText(QString("Each action was taken out in turn and the run retold without it, to the same stop "
                                 "minute: what that run burned and cost, less this run, is what the action saved (a "
                                 "negative cost saved is what it cost; what a resource overrun by fire was not billed "
                                 "after it is no saving, and is said apart). Each was also played alone, with its "
                                 "resource's call-up, against none of the actions (\"Alone\").%1%2")
                             .arg(together ? " Where the two ways differ, the actions worked together." : "",
                                  refused ? " A later action that needed the one taken out could not be done in "
                                            "that run (see \"Without it\")."
                                          : ""));
    ShowChart();
    emit analysed(effects_);
}

void DebriefWhy::ShowChart() {
    QChart* chart = chart_->chart();
    auto* set = new QBarSet("Hectares saved");
    set->setColor(QColor(0x26, 0xa2, 0x69));
    QStringList names;
    double lo = 0, hi = 1;
    // The first action at the top, as in the timeline.
    for (auto it = effects_.rbegin(); it != effects_.rend(); ++it) {
        const RecordEntry& e = story_.timeline[it->entry];
        QString name = QString::fromStdString(ClockText(story_.startTime, e.minute) + " " + e.text);
        if (name.size() > 40) name = name.left(38) + "...";
        // Two actions may read alike; the axis needs each name once.
        while (names.contains(name)) name += " ";
        names << name;
        *set << it->hectaresSaved;
        lo = std::min(lo, it->hectaresSaved);
        hi = std::max(hi, it->hectaresSaved);
    }
    auto* series = new QHorizontalBarSeries;
    series->append(set);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsFormat("@value");
    chart->addSeries(series);
    auto* y = new QBarCategoryAxis;
    y->append(names);
    auto* x = new QValueAxis;
    x->setTitleText("hectares saved");
    x->setRange(lo < 0 ? lo * 1.15 : 0, hi * 1.15);
    // Round ticks, each printed as it is: whole numbers alone would read 0 0 1 1 1 on a short axis.
    x->applyNiceNumbers();
    x->setLabelFormat("%g");
    chart->addAxis(y, Qt::AlignLeft);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(y);
    series->attachAxis(x);
}

void DebriefWhy::ShowMap() {
    PixelBox box;
    if (!LinesBox(input_.effects, box)) {
        map_->setText("No line was laid.");
        return;
    }
    QImage image(MapPicture::kSize, MapPicture::kSize, QImage::Format_RGB32);
    for (int y = 0; y < MapPicture::kSize; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < MapPicture::kSize; ++x) {
            const uint32_t c = end_.pixels[static_cast<size_t>(y) * MapPicture::kSize + x];
            row[x] = qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
        }
    }
    {
        QPainter p(&image);
        for (const ActionEffect& e : input_.effects) {
            for (const auto& c : e.crossed) p.fillRect(c[0] * 2, c[1] * 2, 2, 2, kCrossed);
            for (const auto& c : e.round) p.fillRect(c[0] * 2, c[1] * 2, 2, 2, kRound);
        }
    }
    const QImage part = image.copy(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
    const int side = std::max(part.width(), part.height());
    const double scale = std::min(3.0, 360.0 / side);
    QPixmap shown = QPixmap::fromImage(part.scaled(static_cast<int>(part.width() * scale),
                                                   static_cast<int>(part.height() * scale), Qt::KeepAspectRatio,
                                                   Qt::FastTransformation));
    {
        QPainter p(&shown);
        QFont f = p.font();
        f.setPointSize(8);
        p.setFont(f);
        for (const ActionEffect& e : input_.effects) {
            if (e.line.empty() || e.entry >= story_.timeline.size()) continue;
            // Beside the line's middle: lines often start close together, at the fire's edge.
            const QPointF at(((e.line.front()[0] + e.line.back()[0]) / 2.0 - box.x0) * scale + 4,
                             ((e.line.front()[1] + e.line.back()[1]) / 2.0 - box.y0) * scale);
            const QString name = QString::fromStdString(story_.timeline[e.entry].action.resource);
            p.setPen(Qt::black);
            p.drawText(at + QPointF(1, 1), name);
            p.setPen(Qt::white);
            p.drawText(at, name);
        }
    }
    map_->setPixmap(shown);
    map_->setToolTip("Where the fire got through the lines: cyan, cells of a line that burned after it was drawn "
                     "(crossed); magenta, cells just beyond a line's end that burned after it was drawn (went round)");
}

}  // namespace torvex
