// The lesson editor's live preview: a worker thread per preview, the newest one drawn.
#include "ui/qt/editor_preview.h"

#include <QCheckBox>
#include <QDockWidget>
#include <QEvent>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QSpinBox>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>
#include <cmath>

#include "base/formats.h"

namespace torvex {

namespace {

struct Outlined {
    PreviewResult result;
    std::vector<QPainterPath> outlines;
    std::optional<int32_t> edgeMinute;
};

// The whole minute by which a cell lit at `arrival` is inside its isochrone.
int32_t ByMinute(float arrival) { return static_cast<int32_t>(std::ceil(arrival)); }

// When the fire first reaches the map's outermost cells: past then, the map cuts it short.
std::optional<int32_t> FirstEdgeMinute(const ArrivalGrid& g) {
    float first = ArrivalGrid::kNone;
    auto see = [&](int x, int y) {
        const float a = g.At(x, y);
        if (a != ArrivalGrid::kNone && (first == ArrivalGrid::kNone || a < first)) first = a;
    };
    for (int x = 0; x < g.width; ++x) see(x, 0), see(x, g.height - 1);
    for (int y = 0; y < g.height; ++y) see(0, y), see(g.width - 1, y);
    if (first == ArrivalGrid::kNone) return std::nullopt;
    return ByMinute(first);
}

QPainterPath Rings(const std::vector<std::vector<GridCorner>>& rings) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);  // holes are rings of their own
    for (const auto& ring : rings) {
        if (ring.empty()) continue;
        path.moveTo(ring.front().x, ring.front().y);
        for (size_t i = 1; i < ring.size(); ++i) path.lineTo(ring[i].x, ring[i].y);
        path.closeSubpath();
    }
    return path;
}

// Early isochrones pale yellow, the last deep red, so the fire's growth reads from the colour.
QColor IsochroneColour(size_t i, size_t count) {
    const double t = count > 1 ? double(i) / double(count - 1) : 1.0;
    return QColor::fromHsvF(static_cast<float>(0.16 * (1 - t)), static_cast<float>(0.8 + 0.2 * t), 1.0f);
}

QString FireTime(int32_t minute) { return QString("%1:%2").arg(minute / 60).arg(minute % 60, 2, 10, QChar('0')); }

QString Hectares(double ha) { return ha < 10 ? QString::number(ha, 'f', 1) : QString::number(std::lround(ha)); }

}  // namespace

EditorPreview::EditorPreview(LessonEditor& editor, const std::string& programDir)
    : editor_(editor), programDir_(programDir) {
    dock_ = new QDockWidget("Fire Preview", &editor);
    dock_->setObjectName("dockFirePreview");
    dock_->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    on_ = new QCheckBox("&Preview the unfought fire");
    on_->setObjectName("chkPreview");
    on_->setChecked(true);
    column->addWidget(on_);
    auto* form = new QFormLayout;
    step_ = new QSpinBox;
    step_->setObjectName("spnPreviewStep");
    step_->setRange(5, 240);
    step_->setSingleStep(5);
    step_->setValue(30);
    step_->setSuffix(" min");
    form->addRow("Isochrone &every", step_);
    hours_ = new QSpinBox;
    hours_->setObjectName("spnPreviewHours");
    hours_->setRange(1, 48);
    hours_->setValue(8);
    hours_->setSuffix(" h");
    form->addRow("&Up to", hours_);
    column->addLayout(form);
    // The isochrone is the ground the fire has reached by its minute; the trainee's panel counts a
    // cell still burning as half burned, so it shows less while the edge burns: both are given.
    table_ = new QTableWidget(0, 3);
    table_->setObjectName("tblPreviewAreas");
    table_->setHorizontalHeaderLabels({"After", "Reached (ha)", "Panel (ha)"});
    table_->horizontalHeaderItem(1)->setToolTip("The area inside the isochrone: every cell the fire has reached");
    table_->horizontalHeaderItem(2)->setToolTip(
        "The burned area the trainee's panel shows at that minute (cells still burning count half)");
    table_->verticalHeader()->hide();
    // The figures' columns as wide as their headers: right-aligned, they lost their first digits.
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    column->addWidget(table_, 1);
    state_ = new QLabel;
    state_->setObjectName("lblPreviewState");
    state_->setWordWrap(true);
    column->addWidget(state_);
    dock_->setWidget(body);
    dock_->setMinimumWidth(250);
    editor.addDockWidget(Qt::RightDockWidgetArea, dock_);

    connect(on_, &QCheckBox::toggled, this, [this] { Start(); });
    connect(step_, &QSpinBox::valueChanged, this, [this] { Start(); });
    connect(hours_, &QSpinBox::valueChanged, this, [this] { Start(); });
    editor.installEventFilter(this);
}

EditorPreview::~EditorPreview() {
    CancelAll();
    // Each ends at its next pass; waiting here keeps a worker from telling a preview that is gone.
    for (QThread* t : workers_) {
        t->wait();
        delete t;
    }
}

void EditorPreview::CancelAll() {
    for (const CancelFlag& f : flags_) f->store(true);
    flags_.clear();
    if (!workers_.empty()) stale_ = true;
}

bool EditorPreview::eventFilter(QObject* watched, QEvent* e) {
    if (watched == &editor_) {
        if (e->type() == QEvent::Hide) CancelAll();
        else if (e->type() == QEvent::Show && stale_) Start();
    }
    return QObject::eventFilter(watched, e);
}

void EditorPreview::LessonChanged(const LessonFile& lesson) {
    // The editor tells of every refill of its tables too: a lesson that is byte for byte the one
    // already running or drawn keeps that preview rather than starting it again.
    std::vector<uint8_t> bytes = SerialiseLesson(lesson);
    if (lesson_ && bytes == lessonBytes_ && !stale_ && (Running() || shown_)) return;
    lesson_ = lesson;
    lessonBytes_ = std::move(bytes);
    Start();
}

void EditorPreview::Start() {
    ++generation_;
    for (const CancelFlag& f : flags_) f->store(true);
    flags_.clear();
    if (!on_->isChecked() || !lesson_) {
        shown_.reset();
        outlines_.clear();
        edgeMinute_.reset();
        FillTable();
        state_->setText(on_->isChecked() ? "" : "Preview off");
        if (repaint) repaint();
        return;
    }
    if (!editor_.isVisible()) {
        stale_ = true;
        return;
    }
    stale_ = false;
    state_->setText("Running the fire...");

    PreviewOptions options;
    options.untilMinute = hours_->value() * 60;
    options.stepMinutes = step_->value();
    CancelFlag cancel = std::make_shared<std::atomic<bool>>(false);
    flags_.push_back(cancel);
    const uint64_t generation = generation_;
    QThread* worker = QThread::create([this, lesson = *lesson_, options, cancel, generation, dir = programDir_] {
        Outlined out;
        std::string error;
        const bool ok = RunPreview(lesson, dir, options, cancel, out.result, &error);
        if (!ok && error == "cancelled") return;
        if (ok) {
            for (const Isochrone& i : out.result.isochrones)
                out.outlines.push_back(Rings(IsochroneOutlines(out.result.arrival, static_cast<float>(i.minute))));
            out.edgeMinute = FirstEdgeMinute(out.result.arrival);
        }
        QMetaObject::invokeMethod(
            this,
            [this, generation, ok, out = std::move(out), why = QString::fromStdString(error)]() mutable {
                if (generation != generation_) return;
                outlines_ = std::move(out.outlines);
                edgeMinute_ = out.edgeMinute;
                Finished(generation, ok, std::move(out.result), why);
            },
            Qt::QueuedConnection);
    });
    workers_.push_back(worker);
    connect(worker, &QThread::finished, this, [this, worker] {
        std::erase(workers_, worker);
        worker->deleteLater();
    });
    worker->start(QThread::LowPriority);
}

void EditorPreview::Finished(uint64_t generation, bool ok, PreviewResult result, const QString& error) {
    if (generation != generation_) return;  // an edit came since: its own preview follows
    flags_.clear();
    if (!ok) {
        shown_.reset();
        outlines_.clear();
        edgeMinute_.reset();
        state_->setText("No preview: " + error);
    } else if (result.isochrones.empty() || result.isochrones.back().cells == 0) {
        // A lesson being made often has no fire yet: say what to do rather than list empty areas.
        shown_ = std::move(result);
        outlines_.clear();
        state_->setText("Nothing burns yet: place an ignition on fuel with the Ignition tool.");
    } else {
        shown_ = std::move(result);
        const QString end = !shown_->Ended()
                                ? QString("The fire still burns at %1.").arg(FireTime(hours_->value() * 60))
                                : QString("The run ends at %1: %2.")
                                      .arg(FireTime(shown_->endMinute))
                                      .arg(QString::fromStdString(shown_->stop));
        state_->setText(end);
    }
    FillTable();
    if (repaint) repaint();
    emit previewShown();
}

void EditorPreview::FillTable() {
    const size_t n = shown_ && !outlines_.empty() ? shown_->isochrones.size() : 0;
    table_->setRowCount(static_cast<int>(n));
    for (size_t i = 0; i < n; ++i) {
        const Isochrone& iso = shown_->isochrones[i];
        // The last row of a run that ends first says so: nothing is shown past the lesson's end.
        const bool end = i + 1 == n && shown_->Ended() && iso.minute == shown_->endMinute;
        auto* time = new QTableWidgetItem(end ? "run ends at " + FireTime(iso.minute) : FireTime(iso.minute));
        time->setData(Qt::DecorationRole, IsochroneColour(i, n));
        auto* area = new QTableWidgetItem(Hectares(iso.hectares));
        area->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        const double panel = i < shown_->panelHectares.size() ? shown_->panelHectares[i] : 0;
        auto* shownArea = new QTableWidgetItem(QString::fromStdString(HectaresText(panel)));  // as the panel writes it
        shownArea->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table_->setItem(static_cast<int>(i), 0, time);
        table_->setItem(static_cast<int>(i), 1, area);
        table_->setItem(static_cast<int>(i), 2, shownArea);
    }
    // Below the isochrones, once the fire meets the map's edge: the lesson's ground ends there.
    table_->clearSpans();
    if (n > 0 && edgeMinute_ && *edgeMinute_ <= shown_->isochrones.back().minute) {
        const int row = static_cast<int>(n);
        table_->setRowCount(row + 1);
        auto* edge = new QTableWidgetItem("reaches the map's edge at " + FireTime(*edgeMinute_));
        edge->setForeground(QColor(170, 0, 0));
        table_->setItem(row, 0, edge);
        table_->setSpan(row, 0, 1, 3);
    }
}

QString EditorPreview::CellNote(int x, int y) const {
    if (!shown_ || outlines_.empty() || x < 0 || y < 0 || x >= shown_->arrival.width || y >= shown_->arrival.height)
        return {};
    const int32_t last = shown_->isochrones.back().minute;
    const float a = shown_->arrival.At(x, y);
    if (a == ArrivalGrid::kNone || ByMinute(a) > last) return "not reached by " + FireTime(last);
    return "fire arrives at " + FireTime(ByMinute(a));
}

void EditorPreview::Paint(QPainter& p, double cellPixels) {
    if (!shown_ || outlines_.empty()) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(cellPixels, cellPixels);
    p.setBrush(Qt::NoBrush);
    // A dark edge under each line keeps it readable on any fuel's colour.
    const size_t n = outlines_.size();
    for (size_t i = n; i-- > 0;) {
        const double width = i + 1 == n ? 2.5 : 1.5;
        QPen under(QColor(0, 0, 0, 150), width + 1.5);
        under.setCosmetic(true);
        p.setPen(under);
        p.drawPath(outlines_[i]);
        QPen line(IsochroneColour(i, n), width);
        line.setCosmetic(true);
        p.setPen(line);
        p.drawPath(outlines_[i]);
    }
    p.restore();
}

}  // namespace torvex
