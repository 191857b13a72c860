// The class debrief in the console.
#include "instructor/class_view.h"

#include <QChart>
#include <QChartView>
#include <QDesktopServices>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QValueAxis>
#include <QVBoxLayout>

#include "exercise/qt/console_server.h"
#include "instructor/console_window.h"
#include "base/formats.h"
#include "display/output_files.h"
#include "review/svg_chart.h"

namespace torvex {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }

QImage RgbImage(const RgbPicture& p) {
    if (p.width <= 0 || p.height <= 0 || p.rgb.size() < size_t(p.width) * p.height * 3) return {};
    return QImage(p.rgb.data(), p.width, p.height, p.width * 3, QImage::Format_RGB888).copy();
}

constexpr int kMapSide = 140, kMapColumns = 3;

enum Column { ColRank, ColSeat, ColHectares, ColCost, ColSaved, ColOverruns, ColStop, ColCount };
}  // namespace

ClassView::ClassView(ConsoleWindow& console) : console_(console) {
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    status_ = new QLabel("No records yet: each seat sends its record when its run stops.");
    // Its line grows with the class's figures: it wraps, it never widens the window.
    status_->setWordWrap(true);
    status_->setMinimumWidth(1);
    top->addWidget(status_, 1);
    debrief_ = new QPushButton("Open Seat's Debrief");
    debrief_->setEnabled(false);
    connect(debrief_, &QPushButton::clicked, this, [this] { OpenDebrief(ranking_->currentRow()); });
    top->addWidget(debrief_);
    outer->addLayout(top);

    // The ranking above; the curves and the final maps side by side below it.
    auto* split = new QSplitter(Qt::Vertical);
    ranking_ = new QTableWidget(0, ColCount);
    ranking_->setHorizontalHeaderLabels({"Rank", "Seat", "Hectares", "Cost", "Saved (ha)", "Overruns", "Stop"});
    ranking_->verticalHeader()->setVisible(false);
    ranking_->setSelectionBehavior(QAbstractItemView::SelectRows);
    ranking_->setSelectionMode(QAbstractItemView::SingleSelection);
    ranking_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ranking_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ranking_->horizontalHeader()->setStretchLastSection(true);
    connect(ranking_, &QTableWidget::itemSelectionChanged, this,
            [this] { debrief_->setEnabled(ranking_->currentRow() >= 0); });
    connect(ranking_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { OpenDebrief(row); });
    split->addWidget(ranking_);
    auto* lower = new QSplitter(Qt::Horizontal);
    chart_ = new QChartView(new QChart);
    chart_->setRenderHint(QPainter::Antialiasing);
    chart_->chart()->setTitle("Hectares burned");
    chart_->chart()->legend()->setAlignment(Qt::AlignRight);
    chart_->setMinimumWidth(300);
    lower->addWidget(chart_);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto* strip = new QWidget;
    maps_ = new QGridLayout(strip);
    maps_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    scroll->setWidget(strip);
    lower->addWidget(scroll);
    lower->setSizes({540, 460});
    split->addWidget(lower);
    split->setSizes({220, 480});
    outer->addWidget(split, 1);
}

ClassView::~ClassView() = default;

void ClassView::RecordArrived(int) {
    ++records_;
    if (isVisible()) Update();
    else status_->setText(QString("New records in: the class is retold when shown."));
}

void ClassView::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    Update();
}

void ClassView::Update(std::function<void()> done) {
    if (done) waiting_.push_back(std::move(done));
    if (busy_) return;
    const ConsoleServer* server = console_.Server();
    if (Current() || !server) {
        for (auto& f : std::exchange(waiting_, {})) f();
        return;
    }
    std::vector<SeatRecord> records;
    for (const exercise::ConsoleSeat& s : server->Book().Seats())
        if (!s.record.empty()) records.push_back({s.name, "seat " + std::to_string(s.number), s.record, {}});
    const int generation = records_;
    if (records.empty()) {
        built_ = generation;
        for (auto& f : std::exchange(waiting_, {})) f();
        return;
    }
    busy_ = true;
    status_->setText(QString("Retelling %1 records on the lesson...").arg(records.size()));
    auto result = std::make_shared<ClassResults>();
    auto error = std::make_shared<std::string>();
    ClassOptions options;
    options.programDir = console_.ProgramDir().toStdString();
    const std::string lesson = console_.LessonPath().toStdString();
    // The retelling takes seconds: it runs beside the window, touching nothing of it, and the
    // results come back through the window's own event queue.
    QThread* worker = QThread::create([result, error, records, options, lesson] {
        if (!BuildClassResults(lesson, records, options, *result, error.get()) && error->empty())
            *error = "the class could not be retold";
    });
    connect(worker, &QThread::finished, this, [this, worker, result, error, records, generation] {
        worker->deleteLater();
        busy_ = false;
        built_ = generation;
        if (!error->empty()) {
            console_.Log("Class view: " + Q(*error));
        } else {
            results_ = *result;
            shownRecords_ = records;
            Show();
        }
        if (records_ != built_) return Update();
        for (auto& f : std::exchange(waiting_, {})) f();
    });
    worker->start();
}

void ClassView::Show() {
    const ClassResults& r = results_;
    QString unfought;
    if (r.unfought && r.unfoughtFires.size() == 1)
        unfought = QString("the unfought fire reached %1 ha by minute %2").arg(Q(r.unfoughtText)).arg(r.unfoughtMinute);
    else if (r.unfought)
        unfought = QString("each seat is measured against the unfought fire with the injects as it received them "
                           "(%1 such fires, to minute %2)")
                       .arg(r.unfoughtFires.size())
                       .arg(r.unfoughtMinute);
    status_->setText(r.unfought ? QString("%1 seat%2 ranked; %3. Double-click a seat for its own debrief.")
                                      .arg(r.seats.size())
                                      .arg(r.seats.size() == 1 ? "" : "s")
                                      .arg(unfought)
                                : QString("No seat's record could be retold on the lesson."));
    ranking_->setRowCount(static_cast<int>(r.seats.size()));
    for (int i = 0; i < static_cast<int>(r.seats.size()); ++i) {
        const SeatResult& s = r.seats[i];
        QStringList cells;
        if (!s.fault.empty()) {
            cells = {"-", Q(s.name), "", "", "", "", "fault: " + Q(s.fault)};
        } else {
            cells = {QString::number(s.rank),
                     Q(s.name),
                     Q(s.hectaresText),
                     "$" + QLocale(QLocale::English).toString(s.cost),
                     Q(s.savedText),
                     s.overrun.empty() ? "0" : QString("%1 (%2)").arg(s.overrun.size()).arg(Q([&] {
                         std::string all;
                         for (const std::string& n : s.overrun) all += (all.empty() ? "" : ", ") + n;
                         return all;
                     }())),
                     Q(s.stop) + " at " + Q(ElapsedText(s.stopMinute))};
        }
        for (int c = 0; c < ColCount; ++c) ranking_->setItem(i, c, new QTableWidgetItem(cells[c]));
        // What the seat meant by its actions, on its name.
        if (!s.intents.empty()) {
            QString planned = "Planned:";
            for (const std::string& line : s.intents) planned += "\n" + Q(line);
            ranking_->item(i, 1)->setToolTip(planned);
        }
    }

    QChart* chart = chart_->chart();
    chart->removeAllSeries();
    for (QAbstractAxis* a : chart->axes()) chart->removeAxis(a);
    // The time axis as the class page draws it: minutes on a short exercise, hours on a long one.
    size_t longest = 1;
    for (const UnfoughtFire& f : r.unfoughtFires) longest = std::max(longest, f.byMinute.size());
    for (const SeatResult& s : r.seats) longest = std::max(longest, s.hectaresByMinute.size());
    const bool inHours = double(longest) > kMinuteAxisSpan;
    const double perUnit = inHours ? 60.0 : 1.0;
    auto* x = new QValueAxis;
    x->setTitleText(inHours ? "elapsed hours" : "elapsed minutes");
    x->setLabelFormat("%g");
    auto* y = new QValueAxis;
    y->setTitleText("ha");
    y->setLabelFormat("%g");
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    double top = 1, right = 0.1;
    auto add = [&](const QString& name, const std::vector<float>& values, bool dashed, QColor colour = {}) {
        auto* series = new QLineSeries;
        series->setName(name);
        for (size_t m = 0; m < values.size(); ++m) {
            series->append(static_cast<double>(m) / perUnit, values[m]);
            top = std::max(top, double(values[m]));
        }
        right = std::max(right, double(values.size()) / perUnit);
        chart->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
        if (dashed) {
            QPen pen(Qt::black, 2, Qt::DashLine);
            series->setPen(pen);
        } else if (colour.isValid()) {
            series->setPen(QPen(colour, 2));
        }
    };
    // The page's colours: the theme's would repeat every five seats.
    for (size_t k = 0; k < r.seats.size(); ++k)
        if (r.seats[k].fault.empty())
            add(Q(r.seats[k].name), r.seats[k].hectaresByMinute, false, QColor(Q(SeatColour(k))));
    // Each scenario's unfought fire, drawn last so that a seat that did nothing does not hide it: seats
    // that received other injects are scored against their own.
    // One legend entry for them all: with a class paced apart there may be one per seat.
    if (r.unfought)
        for (size_t i = 0; i < r.unfoughtFires.size(); ++i) {
            const UnfoughtFire& f = r.unfoughtFires[i];
            add(r.unfoughtFires.size() == 1 ? "unfought fire" : i == 0 ? "unfought fires" : Q(UnfoughtLabel(r, f)),
                f.byMinute, true);
            if (i > 0)
                for (QLegendMarker* m : chart->legend()->markers(chart->series().back())) m->setVisible(false);
        }
    // The time axis ends where the runs end, ticked at a round step; the hectares get round ticks.
    x->setRange(0, right);
    x->setTickType(QValueAxis::TicksDynamic);
    x->setTickAnchor(0);
    x->setTickInterval(ElapsedStep(double(longest), 8) / perUnit);
    y->setRange(0, top * 1.05);
    y->applyNiceNumbers();

    while (QLayoutItem* item = maps_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    int at = 0;
    for (const SeatResult& s : r.seats) {
        auto* box = new QWidget;
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(2, 2, 2, 2);
        auto* pic = new QLabel;
        const QImage image = RgbImage(s.map);
        if (!image.isNull())
            pic->setPixmap(QPixmap::fromImage(image.scaled(kMapSide, kMapSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        v->addWidget(pic);
        auto* caption = new QLabel(s.fault.empty() ? QString("%1. %2: %3 ha").arg(s.rank).arg(Q(s.name), Q(s.hectaresText))
                                                   : Q(s.name) + ": no figures");
        v->addWidget(caption);
        maps_->addWidget(box, at / kMapColumns, at % kMapColumns);
        box->show();
        ++at;
    }
}

bool ClassView::SaveReport(const QString& path, QString* error) {
    if (results_.seats.empty()) {
        if (error) *error = "no seat has sent its record yet";
        return false;
    }
    std::string why;
    if (!WriteClassReport(results_, path.toStdString(), &why)) {
        if (error) *error = Q(why);
        return false;
    }
    return true;
}

void ClassView::OpenDebrief(int row) {
    if (row < 0 || row >= static_cast<int>(results_.seats.size())) return;
    const SeatResult& seat = results_.seats[row];
    const SeatRecord* record = nullptr;
    for (const SeatRecord& r : shownRecords_)
        if (r.source == seat.source) record = &r;
    if (!record) return;
    // The seat's own report is torvex-run's: its record retold, written as a page, opened in the browser.
    if (!pages_) pages_ = std::make_unique<QTemporaryDir>();  // kept while the console runs: the pages stay readable
    const QString base = pages_->filePath(QString::fromStdString(seat.source).replace(' ', '-'));
    std::string why;
    if (!WriteWholeFile((base + ".json").toStdString(), record->json, &why)) {
        console_.Log(Q(why));
        return;
    }
    auto* p = new QProcess(this);
    const QString page = base + ".html";
    connect(p, &QProcess::finished, this, [this, p, page, name = Q(seat.name)](int code) {
        p->deleteLater();
        if (code != 0) {
            const QString said = "Debrief of " + name + " failed: " + QString::fromLocal8Bit(p->readAllStandardError()).trimmed();
            console_.Log(said);
            status_->setText(said);
            return;
        }
        ShowPage(name, page);
    });
    p->start(QDir(console_.ProgramDir()).filePath("torvex-run"),
             {console_.LessonPath(), "--actions", base + ".json", "--report", page});
    console_.Log("Retelling " + Q(seat.name) + "'s run for the debrief...");
}

// xdg-open says whether a browser took the page; QDesktopServices only whether xdg-open started, so
// a machine without a browser would open nothing without a word.
void ClassView::ShowPage(const QString& name, const QString& page) {
    const QString where = "Debrief of " + name + ": " + page;
    const QString keep = " (removed when the console closes: copy it to keep it)";
    const QString opener = QStandardPaths::findExecutable("xdg-open");
    if (opener.isEmpty()) {
        const bool opened = QDesktopServices::openUrl(QUrl::fromLocalFile(page));
        Said(opened ? where + ", opened in the browser" + keep
                    : where + keep + ". No browser could be started: open the page in a web browser");
        return;
    }
    auto* p = new QProcess(this);
    p->setProcessChannelMode(QProcess::MergedChannels);
    // A browser started by xdg-open itself may keep it running as long as the browser is open: still
    // running after a few seconds, it has opened the page.
    auto* patience = new QTimer(p);
    patience->setSingleShot(true);
    connect(patience, &QTimer::timeout, this, [this, where, keep] { Said(where + ", opened in the browser" + keep); });
    connect(p, &QProcess::finished, this, [this, p, patience, where, keep](int code, QProcess::ExitStatus status) {
        p->deleteLater();
        if (!patience->isActive()) return;
        patience->stop();
        if (status == QProcess::NormalExit && code == 0) {
            Said(where + ", opened in the browser" + keep);
            return;
        }
        const QString out = QString::fromLocal8Bit(p->readAll()).trimmed().section('\n', 0, 0);
        Said(where + keep + ". No browser opened it (" +
             (out.isEmpty() ? QString("xdg-open: status %1").arg(code) : out) +
             "): open the page in a web browser, or choose a default browser for this desktop");
    });
    connect(p, &QProcess::errorOccurred, this, [this, p, patience, where, keep](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart) return;
        patience->stop();
        p->deleteLater();
        Said(where + keep + ". xdg-open could not be started: open the page in a web browser");
    });
    patience->start(4000);
    p->start(opener, {page});
}

void ClassView::Said(const QString& line) {
    console_.Log(line);
    status_->setText(line);
}

}  // namespace torvex
