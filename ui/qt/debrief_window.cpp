// The debrief after a run: a window of pages; the first holds the headline, score, charts (Qt Charts)
// and timeline, linked to the replay.
#include "ui/qt/debrief_window.h"

#include <QChart>
#include <QChartView>
#include <QColor>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScatterSeries>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolTip>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "base/formats.h"
#include "review/svg_chart.h"
#include "review/why_html.h"

namespace torvex {

namespace {

QString Money(double v) { return QString::fromStdString(CostText(static_cast<int32_t>(std::lround(v)))); }
QString Hectares(double v) { return QString::number(v, 'f', 1) + " ha"; }
QString Elapsed(int32_t minute) { return QString::fromStdString(ElapsedText(minute)); }
QString At(int32_t startTime, int32_t minute) {
    return QString("%1 (%2)").arg(QString::fromStdString(ClockText(startTime, minute)), Elapsed(minute));
}
QString Count(int n, const char* one, const char* many) { return QString("%1 %2").arg(n).arg(n == 1 ? one : many); }

QString HeadlineText(const Headline& h, int32_t startTime) {
    QString t = QString("<b>Hectares burned</b> %1 &nbsp; <b>Total cost</b> %2 &nbsp; <b>Run ended</b> %3, %4")
                    .arg(Hectares(h.shownHectares), Money(h.cost), At(startTime, h.shownMinute),
                         QString::fromStdString(h.stop.empty() ? "Simulation Stopped" : h.stop).toHtmlEscaped());
    if (h.containedMinute >= 0)
        t += QString("<br><b>Contained</b> %1: no cell burning and none lit again; cost then %2")
                 .arg(At(startTime, h.containedMinute), Money(h.costAtContainment));
    else
        t += "<br><b>Contained</b> not by the end of the run: the fire could still spread";
    // Replay stops at the fire's last change; the run, its clock and its costs went on.
    if (h.replayEnd < h.shownMinute)
        t += QString("<br><b>Replay ends</b> %1, the fire's last change: the map did not change after that minute")
                 .arg(At(startTime, h.replayEnd));
    QStringList overrun;
    for (const std::string& n : h.overrun) overrun << QString::fromStdString(n).toHtmlEscaped();
    t += "<br><b>Resources overrun</b> " + (overrun.isEmpty() ? QString("none") : overrun.join(", "));
    QStringList line;
    for (const auto& [name, metres] : h.fireline)
        line << QString("%1: %2 m").arg(QString::fromStdString(name).toHtmlEscaped()).arg(metres);
    if (!line.isEmpty()) t += "<br><b>Fireline built</b> " + line.join(", ");
    QStringList drops;
    for (const auto& [name, n] : h.drops)
        drops << QString("%1: %2").arg(QString::fromStdString(name).toHtmlEscaped(), Count(n, "drop", "drops"));
    if (!drops.isEmpty()) t += "<br><b>Drops</b> " + drops.join(", ");
    return t;
}

QString ScoreText(const Headline& h, const Baseline& b) {
    const double saved = HectaresSaved(h, b);
    const double perHa = CostPerHectareSaved(h, b);
    QString t = QString("<b>Unfought fire</b> %1 &nbsp; <b>Hectares saved</b> %2 &nbsp; <b>Cost per hectare saved</b> %3")
                    .arg(Hectares(b.shownHectares), Hectares(saved), perHa > 0 ? Money(perHa) : QString("none saved"));
    t += QString("<br><small>The score: %1 (%2) over the hectares saved against the unfought fire, which costs "
                 "nothing; lower is better.</small>")
             .arg(h.containedMinute >= 0 ? "the cost at containment" : "the cost at the end, the fire not being contained",
                  Money(ScoredCost(h)));
    return t;
}

// Over elapsed hours, as the report's charts.
QLineSeries* Curve(const std::vector<MinuteRecord>& minutes, bool cost, const QString& name) {
    auto* s = new QLineSeries;
    s->setName(name);
    for (size_t m = 1; m < minutes.size(); ++m)
        s->append(static_cast<double>(m) / 60, cost ? minutes[m].cost : minutes[m].area);
    return s;
}

// The marks' colours by kind, those of the report's: the trainee's, an instructor's, the stop, the lesson's.
const char* EntryColour(const RecordEntry& e) {
    return e.kind == RecordEntry::Action   ? "#1a5fb4"
           : e.kind == RecordEntry::Inject ? "#613583"
           : e.kind == RecordEntry::Stop   ? "#a51d2d"
                                           : "#8a5a00";
}

}  // namespace

DebriefWindow::DebriefWindow(RunStory story, Baseline unfought, std::function<int(int)> goToMinute, QWidget* parent)
    : QWidget(parent, Qt::Window),
      story_(std::move(story)),
      unfought_(std::move(unfought)),
      goToMinute_(std::move(goToMinute)) {
    setWindowTitle(kCaption);
    setObjectName("frmDebrief");
    auto* layout = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    pages_->setObjectName("tabPages");
    layout->addWidget(pages_, 1);

    // The first page scrolls rather than leaving anything off a small screen.
    auto* first = new QWidget;
    first->setObjectName("pgHappened");
    auto* page = new QVBoxLayout(first);
    course_ = new QLabel(first);
    course_->setObjectName("lblCourse");
    course_->hide();
    headline_ = new QLabel(HeadlineText(story_.headline, story_.startTime), first);
    headline_->setObjectName("lblHeadline");
    headline_->setWordWrap(true);
    score_ = new QLabel(ScoreText(story_.headline, unfought_), first);
    score_->setObjectName("lblScore");
    score_->setWordWrap(true);
    page->addWidget(course_);
    page->addWidget(headline_);
    page->addWidget(score_);

    auto* charts = new QHBoxLayout;
    area_ = MakeChart("chtHectares", "Hectares burned", "hectares", false);
    cost_ = MakeChart("chtCost", "Cost", "dollars", true);
    charts->addWidget(area_);
    charts->addWidget(cost_);
    page->addLayout(charts, 3);

    timeline_ = new QTableWidget(static_cast<int>(story_.timeline.size()), 3, first);
    timeline_->setObjectName("lvwTimeline");
    timeline_->setHorizontalHeaderLabels({"Time", "Elapsed", "What happened"});
    timeline_->horizontalHeader()->setStretchLastSection(true);
    timeline_->verticalHeader()->hide();
    timeline_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    timeline_->setSelectionBehavior(QAbstractItemView::SelectRows);
    timeline_->setMinimumHeight(140);
    for (size_t i = 0; i < story_.timeline.size(); ++i) {
        const RecordEntry& e = story_.timeline[i];
        const int row = static_cast<int>(i);
        timeline_->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(ClockText(story_.startTime, e.minute))));
        timeline_->setItem(row, 1, new QTableWidgetItem(QString("%1 hr %2").arg(e.minute / 60).arg(e.minute % 60)));
        QString text = QString::fromStdString(e.text);
        // The stop's row says where replay ends when the fire changed last well before it.
        if (e.kind == RecordEntry::Stop && story_.headline.replayEnd < e.minute)
            text += QString(" (the map did not change after %1, where replay ends)")
                        .arg(QString::fromStdString(ClockText(story_.startTime, story_.headline.replayEnd)));
        auto* what = new QTableWidgetItem(text);
        // The instructor's injects stand out from what the trainee did and the lesson's own events.
        if (e.kind == RecordEntry::Inject) what->setForeground(QColor(0x61, 0x35, 0x83));
        timeline_->setItem(row, 2, what);
    }
    timeline_->resizeColumnsToContents();
    connect(timeline_, &QTableWidget::cellClicked, this, [this](int row, int) {
        if (row < 0 || row >= static_cast<int>(story_.timeline.size())) return;
        const RecordEntry& e = story_.timeline[row];
        GoTo(e.minute, QString::fromStdString(e.text));
    });
    page->addWidget(timeline_, 2);

    auto* scroll = new QScrollArea;
    scroll->setObjectName("scrHappened");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(first);
    pages_->addTab(scroll, "What happened");

    auto* buttons = new QHBoxLayout;
    replay_ = new QLabel(this);
    replay_->setObjectName("lblReplay");
    replay_->setWordWrap(true);
    buttons->addWidget(replay_, 1);
    save_ = new QPushButton("Save...", this);
    save_->setObjectName("cmdSave");
    save_->setToolTip("Save the review as a page, with the record of the run beside it");
    auto* close = new QPushButton("Close", this);
    close->setObjectName("cmdClose");
    buttons->addWidget(save_);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(save_, &QPushButton::clicked, this, &DebriefWindow::saveRequested);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    resize(1000, 720);
}

void DebriefWindow::AddPage(QWidget* page, const QString& title) {
    // Every page scrolls, so that none holds the window taller than the room beside the main window.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(page);
    pages_->addTab(scroll, title);
}

void DebriefWindow::SetEffects(const std::vector<ActionEffect>& effects) {
    story_.effects = effects;
    if (effects.empty()) return;
    const int column = timeline_->columnCount();
    timeline_->setColumnCount(column + 1);
    timeline_->setHorizontalHeaderItem(column, new QTableWidgetItem("Saved"));
    timeline_->horizontalHeader()->setStretchLastSection(true);
    for (const ActionEffect& e : effects) {
        if (e.entry >= story_.timeline.size()) continue;
        timeline_->setItem(static_cast<int>(e.entry), column,
                           new QTableWidgetItem(QString::fromStdString(SavedHectaresText(e.hectaresSaved) + ", " +
                                                                       SavedCostText(e.costSaved))));
    }
    timeline_->resizeColumnsToContents();
}

void DebriefWindow::SetCourseRecord(const std::string& trainee, const std::string& date) {
    story_.trainee = trainee;
    story_.date = date;
    QStringList parts;
    if (!trainee.empty()) parts << "<b>Trainee</b> " + QString::fromStdString(trainee).toHtmlEscaped();
    if (!date.empty()) parts << "<b>Date</b> " + QString::fromStdString(date).toHtmlEscaped();
    course_->setText(parts.join(" &nbsp; "));
    course_->setVisible(!parts.isEmpty());
}

QRect PlaceBeside(const QRect& avail, const QRect& main, QSize want, QSize least) {
    want = want.boundedTo(avail.size());
    least = least.boundedTo(want);
    // Beside: the largest window, down to `least`, that one of the four strips around the main window holds.
    QRect best;
    auto strip = [&](const QRect& room, bool across) {
        if (room.width() < least.width() || room.height() < least.height()) return;
        const QSize size = want.boundedTo(room.size());
        if (best.isValid() && size.width() * size.height() <= best.width() * best.height()) return;
        // Against the main window, level with its top (or its left edge above and below it).
        QPoint at = room.topLeft();
        if (across) {
            at.setX(room.left() > main.left() ? room.left() : room.right() + 1 - size.width());
            at.setY(std::clamp(main.top(), room.top(), room.bottom() + 1 - size.height()));
        } else {
            at.setX(std::clamp(main.left(), room.left(), room.right() + 1 - size.width()));
            at.setY(room.top() > main.top() ? room.top() : room.bottom() + 1 - size.height());
        }
        best = QRect(at, size);
    };
    if (main.isValid()) {
        strip(QRect(QPoint(main.right() + 1, avail.top()), avail.bottomRight()), true);
        strip(QRect(avail.topLeft(), QPoint(main.left() - 1, avail.bottom())), true);
        strip(QRect(QPoint(avail.left(), main.bottom() + 1), avail.bottomRight()), false);
        strip(QRect(avail.topLeft(), QPoint(avail.right(), main.top() - 1)), false);
    }
    if (best.isValid()) return best;
    // No room beside: where it covers the least of the main window, its top (title, menu and the run
    // and replay controls) weighing most; shrunk to leave that top free where `least` still fits under it.
    const QRect menu(main.topLeft(), QSize(main.width(), std::min(main.height(), 90)));
    auto covered = [&](const QRect& r) {
        const QRect all = r.intersected(main), top = r.intersected(menu);
        return static_cast<long long>(all.width()) * all.height() + 4LL * top.width() * top.height();
    };
    QRect chosen;
    long long fewest = -1;
    auto tryAt = [&](QSize size) {
        const int x1 = avail.right() + 1 - size.width(), y1 = avail.bottom() + 1 - size.height();
        for (int x : {x1, avail.left(), main.right() + 1, main.left() - size.width()})
            for (int y : {main.top(), avail.top(), y1, menu.bottom() + 1, main.bottom() + 1, main.top() - size.height()}) {
                const QRect r(QPoint(std::clamp(x, avail.left(), x1), std::clamp(y, avail.top(), y1)), size);
                const long long c = covered(r);
                if (fewest < 0 || c < fewest) fewest = c, chosen = r;
            }
    };
    tryAt(want);
    const int under = avail.bottom() - menu.bottom();
    if (main.isValid() && under >= least.height() && under < want.height())
        tryAt(QSize(want.width(), under));
    return chosen;
}

void DebriefWindow::FitToScreen(const QWidget* beside) {
    QScreen* screen = beside && beside->screen() ? beside->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // The frame is not known before the window is shown; leave room for a usual one.
    const QSize frame(16, 40);
    const QRect avail = screen->availableGeometry();
    const QSize least = QSize(560, 420).expandedTo(minimumSizeHint()).expandedTo(minimumSize());
    const QRect at = PlaceBeside(avail, beside ? beside->frameGeometry() : QRect(), size() + frame, least + frame);
    resize((at.size() - frame).expandedTo(least));
    // Kept whole on the screen even if the window would not shrink as far as asked.
    const QSize whole = size() + frame;
    move(std::clamp(at.x(), avail.left(), std::max(avail.left(), avail.right() + 1 - whole.width())),
         std::clamp(at.y(), avail.top(), std::max(avail.top(), avail.bottom() + 1 - whole.height())));
}

void DebriefWindow::GoTo(int minute, const QString& what) {
    if (!goToMinute_) return;
    // Replay minute m shows what stood before m; what was done at m shows from m + 1 on.
    const int shown = goToMinute_(minute + 1);
    if (shown < 0) {
        replay_->setText("Replay is not available.");
        return;
    }
    const QString at = QString::fromStdString(ClockText(story_.startTime, shown));
    const QString when = QString::fromStdString(ClockText(story_.startTime, minute));
    const QString subject = what.isEmpty() ? when : when + " " + what;
    if (shown > minute)
        replay_->setText(QString("Replay shows %1, the minute after %2.").arg(at, subject));
    else
        replay_->setText(QString("Replay shows %1, its last minute: the map did not change after it (%2).").arg(at, subject));
}

QString DebriefWindow::When(int32_t minute) const {
    const int32_t at = story_.startTime + minute;
    return QString::fromStdString("day " + DayText(at) + ", " + TimeText(at) + " (" + ElapsedText(minute) + ")");
}

QString DebriefWindow::PointTip(int32_t minute, double value, bool cost) const {
    QString tip = When(minute) + ": " + (cost ? Money(value) : Hectares(ShownHectares(static_cast<float>(value))));
    // What happened in that minute, by its number on the chart and in the timeline.
    for (size_t i = 0; i < story_.timeline.size(); ++i)
        if (story_.timeline[i].minute == minute)
            tip += QString("\n%1: %2").arg(i + 1).arg(QString::fromStdString(story_.timeline[i].text));
    return tip;
}

QString DebriefWindow::MarkTip(size_t entry) const {
    if (entry >= story_.timeline.size()) return QString();
    const RecordEntry& e = story_.timeline[entry];
    return QString("%1: %2 %3").arg(entry + 1).arg(When(e.minute), QString::fromStdString(e.text));
}

QChartView* DebriefWindow::MakeChart(const char* name, const QString& title, const QString& unit, bool cost) {
    auto* chart = new QChart;
    chart->setTitle(title);
    auto* view = new QChartView(chart, this);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(320, 220);
    auto* x = new QValueAxis;
    auto* y = new QValueAxis;
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    auto attach = [&](QXYSeries* s) {
        chart->addSeries(s);
        s->attachAxis(x);
        s->attachAxis(y);
        connect(s, &QXYSeries::clicked, this, [this](const QPointF& p) {
            GoTo(static_cast<int>(std::lround(p.x() * 60)), QString());
        });
    };

    QLineSeries* run = Curve(story_.minutes, cost, "This run");
    attach(run);
    double top = 1, end = 1;
    for (const QPointF& p : run->points()) top = std::max(top, p.y()), end = std::max(end, p.x());
    std::vector<QLineSeries*> curves{run};
    if (!cost) {
        QLineSeries* free = Curve(unfought_.minutes, false, "Unfought fire");
        QPen pen(Qt::gray);
        pen.setStyle(Qt::DashLine);
        pen.setWidth(2);
        free->setPen(pen);
        attach(free);
        for (const QPointF& p : free->points()) top = std::max(top, p.y()), end = std::max(end, p.x());
        curves.push_back(free);
    }
    for (QLineSeries* c : curves)
        connect(c, &QXYSeries::hovered, view, [this, view, cost](const QPointF& p, bool on) {
            if (!on) return;
            const QString tip = PointTip(static_cast<int32_t>(std::lround(p.x() * 60)), p.y(), cost);
            view->setToolTip(tip);
            QToolTip::showText(QCursor::pos(), tip, view);
        });

    // Each timeline entry marked on the time axis with its number in the timeline, as in the report;
    // entries too close together to read apart share one mark, "2-4", whose tooltip lists them all.
    for (const RecordEntry& e : story_.timeline) end = std::max(end, e.minute / 60.0);
    const double gap = end / 40;
    for (size_t first = 0; first < story_.timeline.size();) {
        const double at = story_.timeline[first].minute / 60.0;
        size_t last = first;
        while (last + 1 < story_.timeline.size() && story_.timeline[last + 1].minute / 60.0 - at < gap) ++last;
        // The trainee's colour where the group holds an action of theirs: what the marks are mostly read for.
        const RecordEntry* shown = &story_.timeline[first];
        for (size_t i = first; i <= last; ++i)
            if (story_.timeline[i].kind == RecordEntry::Action) shown = &story_.timeline[i];
        const QColor colour(EntryColour(*shown));
        auto* mark = new QScatterSeries;
        mark->setName("Timeline entries, numbered");
        mark->setMarkerSize(7);
        mark->setColor(colour);
        mark->setBorderColor(colour);
        mark->append(at, 0);
        // A label format with no field in it is printed as it is: the entries' numbers.
        mark->setPointLabelsFormat(first == last ? QString::number(first + 1)
                                                 : QString("%1-%2").arg(first + 1).arg(last + 1));
        mark->setPointLabelsVisible(true);
        mark->setPointLabelsClipping(false);
        mark->setPointLabelsColor(colour);
        attach(mark);
        connect(mark, &QXYSeries::hovered, view, [this, view, first, last](const QPointF&, bool on) {
            if (!on) return;
            QStringList tips;
            for (size_t i = first; i <= last; ++i) tips << MarkTip(i);
            view->setToolTip(tips.join("\n"));
            QToolTip::showText(QCursor::pos(), view->toolTip(), view);
        });
        // One key for all the marks.
        if (first > 0)
            for (QLegendMarker* m : chart->legend()->markers(mark)) m->setVisible(false);
        first = last + 1;
    }

    // Elapsed hours: quarter and half hours on a short run, whole hours on a long one.
    const double span = end * 60;
    double step = ElapsedStep(span, 6) / 60;
    if (span <= kMinuteAxisSpan) step = span <= 90 ? 0.25 : span <= 150 ? 0.5 : 1;
    x->setTitleText("elapsed hours");
    x->setRange(0, std::ceil(end / step) * step);
    x->setTickType(QValueAxis::TicksDynamic);
    x->setTickAnchor(0);
    x->setTickInterval(step);
    x->setLabelFormat("%g");
    y->setTitleText(unit);
    y->setRange(0, top * 1.05);
    y->setLabelFormat("%.0f");
    y->applyNiceNumbers();
    return view;
}

}  // namespace torvex
