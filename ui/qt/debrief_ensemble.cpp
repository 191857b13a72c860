// The debrief's "How sure?" page: the ensemble runs on a thread of its own (which starts the
// workers), and its progress and result come back to the window as queued calls.
#include "ui/qt/debrief_ensemble.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <tuple>

#include "app/recorder.h"
#include "app/sim.h"

namespace torvex {

namespace {

QPixmap MapPixmap(const MapPicture& p, int side) {
    // 0x00BBGGRR in memory order is red, green, blue, unused: Qt's RGBX8888.
    QImage image(reinterpret_cast<const uchar*>(p.pixels.data()), MapPicture::kSize, MapPicture::kSize,
                 MapPicture::kSize * 4, QImage::Format_RGBX8888);
    return QPixmap::fromImage(image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QString Colour(uint32_t c) {
    return QString("#%1%2%3")
        .arg(c & 0xFF, 2, 16, QChar('0'))
        .arg((c >> 8) & 0xFF, 2, 16, QChar('0'))
        .arg((c >> 16) & 0xFF, 2, 16, QChar('0'));
}

QString FiguresText(const EnsembleResult& r) {
    QString t = QString("<p>%1 variants (seed %2). Each figure is one variant's: 10 % of them came out at or below "
                        "the first, half at or below the median, 90 % at or below the last.</p>"
                        "<table cellspacing=\"0\" cellpadding=\"4\"><tr><th></th><th align=\"right\">10 %</th>"
                        "<th align=\"right\">Median</th><th align=\"right\">90 %</th></tr>")
                    .arg(r.variants.size())
                    .arg(r.seed);
    for (const auto& [figure, caption] : SpreadCaptions()) {
        const SpreadFigures s = Spread(r, figure);
        t += QString("<tr><td>%1</td><td align=\"right\">%2</td><td align=\"right\"><b>%3</b></td>"
                     "<td align=\"right\">%4</td></tr>")
                 .arg(QString::fromStdString(caption), QString::fromStdString(FigureText(figure, s.p10)),
                      QString::fromStdString(FigureText(figure, s.median)),
                      QString::fromStdString(FigureText(figure, s.p90)));
    }
    t += "</table>";
    int refused = 0;
    for (const VariantResult& v : r.variants) refused += v.skipped > 0;
    if (refused) t += QString("<p>In %1 of the variants an action could not be carried out at its minute.</p>").arg(refused);
    QString key;
    for (const auto& [colour, text] : ProbabilityKey())
        key += QString("<span style=\"background:%1\">&nbsp;&nbsp;&nbsp;&nbsp;</span> %2 &nbsp; ")
                   .arg(Colour(colour), QString::fromStdString(text).toHtmlEscaped());
    t += "<p>How often each cell burned: " + key + "of the variants.</p>";
    return t;
}

}  // namespace

EnsemblePage::EnsemblePage(EnsembleInput in, int jobs, QWidget* parent)
    : QWidget(parent), in_(std::move(in)), jobs_(jobs) {
    setObjectName("pageHowSure");
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QString::fromStdString(
        "The same plan and the unfought fire, run again under other weather near the lesson's: " + SpreadDescription() +
        ". The actions are carried out at their minutes. The window stays in use while they run."));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel("Variants:"));
    count_ = new QSpinBox;
    count_->setObjectName("spnVariants");
    count_->setRange(2, 1000);
    count_->setValue(kDefaultVariants);
    controls->addWidget(count_);
    run_ = new QPushButton("How sure?");
    run_->setObjectName("cmdHowSure");
    controls->addWidget(run_);
    progress_ = new QProgressBar;
    progress_->setObjectName("barHowSure");
    progress_->setVisible(false);
    controls->addWidget(progress_, 1);
    controls->addStretch();
    layout->addLayout(controls);

    figures_ = new QLabel;
    figures_->setObjectName("lblHowSure");
    figures_->setWordWrap(true);
    figures_->setTextFormat(Qt::RichText);
    layout->addWidget(figures_);

    auto* maps = new QHBoxLayout;
    for (auto [label, caption, name] : {std::tuple{&planMap_, "With the plan", "picPlanBurn"},
                                         std::tuple{&unfoughtMap_, "Unfought fire", "picUnfoughtBurn"}}) {
        auto* column = new QVBoxLayout;
        *label = new QLabel;
        (*label)->setObjectName(name);
        (*label)->setFixedSize(320, 320);
        column->addWidget(*label);
        auto* under = new QLabel(caption);
        column->addWidget(under);
        maps->addLayout(column);
    }
    maps->addStretch();
    layout->addLayout(maps);
    layout->addStretch();
    connect(run_, &QPushButton::clicked, this, &EnsemblePage::Start);
}

EnsemblePage* EnsemblePage::ForRun(const Sim& sim, const Recorder& record) {
    EnsembleInput in;
    std::string error;
    // A received lesson has no file to read again.
    if (sim.lesson.Bytes.empty()) {
        if (!ReadEnsembleLesson(sim.lesson.LessonPath, in, &error)) return nullptr;
    } else {
        in.lesson = sim.lesson.Bytes;
    }
    in.lessonName = sim.lesson.LessonPath;
    in.programDir = sim.programDir;
    if (!ParseActions(record.Json().dump(), in.plan, &error)) return nullptr;
    return new EnsemblePage(std::move(in));
}

EnsemblePage::~EnsemblePage() {
    cancel_ = true;
    Join();
}

void EnsemblePage::Join() {
    if (worker_.joinable()) worker_.join();
}

void EnsemblePage::Start() {
    Join();  // the last run's thread has posted its result and is ending
    cancel_ = false;
    run_->setEnabled(false);
    count_->setEnabled(false);
    progress_->setRange(0, count_->value());
    progress_->setValue(0);
    progress_->setFormat("%v of %m variants");
    progress_->setVisible(true);
    figures_->setText("Running the variants ...");
    EnsembleOptions options;
    options.count = count_->value();
    options.jobs = jobs_;
    options.cancel = &cancel_;
    work_->variantsDone = 0;
    work_->running = true;
    // Told on the workers: the window hears of it in its own turn. A page gone by then drops the call.
    options.progress = [this, work = work_](int done, int) {
        ++work->variantsDone;
        QMetaObject::invokeMethod(this, [this, done] { progress_->setValue(std::max(progress_->value(), done)); },
                                  Qt::QueuedConnection);
    };
    worker_ = std::thread([this, options, work = work_] {
        auto story = std::make_shared<EnsembleStory>();
        std::string error;
        const bool ok = RunEnsemble(in_, options, story->result, &error) && LessonMapPicture(in_, story->map, &error);
        work->running = false;
        if (cancel_) return;
        if (ok) {
            QMetaObject::invokeMethod(this, [this, story] { Show(story); }, Qt::QueuedConnection);
        } else {
            const QString why = QString::fromStdString(error);
            QMetaObject::invokeMethod(this, [this, why] { Fail(why); }, Qt::QueuedConnection);
        }
    });
}

void EnsemblePage::Show(std::shared_ptr<const EnsembleStory> story) {
    result_ = std::move(story);
    const EnsembleResult& r = result_->result;
    figures_->setText(FiguresText(r));
    planMap_->setPixmap(MapPixmap(ProbabilityPicture(result_->map, r, r.planBurned), planMap_->width()));
    unfoughtMap_->setPixmap(MapPixmap(ProbabilityPicture(result_->map, r, r.unfoughtBurned), unfoughtMap_->width()));
    progress_->setVisible(false);
    run_->setEnabled(true);
    count_->setEnabled(true);
    emit finished();
}

void EnsemblePage::Fail(const QString& why) {
    figures_->setText("The variants could not be run: " + why.toHtmlEscaped());
    progress_->setVisible(false);
    run_->setEnabled(true);
    count_->setEnabled(true);
    emit finished();
}

}  // namespace torvex
