// "New from GIS Layers...": the overview, the dragged window and the draft built from it.
#include "ui/qt/gis_layers_dialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>
#include <exception>

#include "authoring/fuel_map_bitmap.h"
#include "display/output_files.h"
#include "authoring/lesson_build.h"
#include "authoring/lesson_description.h"

namespace torvex {

namespace {

// With the fields, the summary and the buttons, the dialog fits a 1366 x 768 screen.
constexpr int kOverviewW = 540, kOverviewH = 330;

QImage OverviewImage(const gis::RasterOverview& o) {
    QImage image(o.width, o.height, QImage::Format_RGB32);
    for (int y = 0; y < o.height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < o.width; ++x) {
            const lessontool::Colour c = o.pixels[static_cast<size_t>(y) * o.width + x];
            row[x] = qRgb(c.r, c.g, c.b);
        }
    }
    return image;
}

// Opens at its own size where the screen has room and never larger than the screen: at 811 x 824 a
// laptop's 768 rows hid the buttons, and maximising did not shrink it.
void FitScreen(QDialog& d) {
    QSize want = d.sizeHint().expandedTo(QSize(880, 760));
    const QScreen* s = d.screen();
    if (s) want = want.boundedTo(s->availableGeometry().size() - QSize(16, 40));
    d.resize(want.expandedTo(d.minimumSizeHint()));
}

// The raster's own cell size as the box shows it, rounded up so that every step above it is larger.
double OwnCellShown(double metres) { return std::ceil(metres * 10 - 1e-6) / 10; }

QString OneLine(const std::exception& e) { return QString::fromStdString(e.what()).split('\n').first(); }

}  // namespace

OverviewView::OverviewView(GisLayersDialog& dialog) : dialog_(dialog) {
    setObjectName("viewRasterOverview");
    setMinimumSize(kOverviewW, kOverviewH);
    setCursor(Qt::OpenHandCursor);
}

void OverviewView::SetImage(QImage image) {
    image_ = std::move(image);
    update();
}

QSize OverviewView::sizeHint() const { return {kOverviewW, kOverviewH}; }

QPointF OverviewView::Origin() const {
    return {(width() - image_.width()) / 2.0, (height() - image_.height()) / 2.0};
}

QPointF OverviewView::ToOverview(QPointF p) const { return p - Origin(); }

void OverviewView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (image_.isNull()) {
        p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, "Choose a fuel raster or a landscape file");
        return;
    }
    const QPointF o = Origin();
    p.drawImage(o, image_);
    const auto& overview = dialog_.Overview();
    if (!overview) return;
    const auto [x, y] = dialog_.Centre();
    const auto r = overview->WindowRect(x, y, dialog_.CellSize().value_or(overview->rasterCellM.value_or(30)));
    const QRectF window(o.x() + r[0], o.y() + r[1], r[2] - r[0], r[3] - r[1]);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(window, QColor(255, 255, 255, 50));
    p.setPen(QPen(Qt::black, 3));
    p.drawRect(window);
    p.setPen(QPen(Qt::white, 1.5, Qt::DashLine));
    p.drawRect(window);
}

void OverviewView::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    setCursor(Qt::ClosedHandCursor);
    const QPointF at = ToOverview(e->position());
    dialog_.DragTo(at.x(), at.y());
}

void OverviewView::mouseMoveEvent(QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton)) return;
    const QPointF at = ToOverview(e->position());
    dialog_.DragTo(at.x(), at.y());
}

void OverviewView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    setCursor(Qt::OpenHandCursor);
    dialog_.RefreshSummary();
}

GisLayersDialog::GisLayersDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("dlgGisLayers");
    setWindowTitle("New Lesson from GIS Layers");

    auto* files = new QGridLayout;
    rasters_ = new QRadioButton("Fuel &raster, elevation optional");
    landscape_ = new QRadioButton("&Landscape file (.lcp)");
    rasters_->setChecked(true);
    auto* kind = new QButtonGroup(this);
    kind->addButton(rasters_);
    kind->addButton(landscape_);
    fuels_ = new QLineEdit;
    fuels_->setObjectName("txtFuelRaster");
    fuels_->setPlaceholderText("FBFM13 or FBFM40 codes: GeoTIFF, .asc, any raster GDAL reads");
    elevation_ = new QLineEdit;
    elevation_->setObjectName("txtElevationRaster");
    elevation_->setPlaceholderText("none: a flat lesson");
    lcp_ = new QLineEdit;
    lcp_->setObjectName("txtLandscape");
    const QString rasterFilter = "Rasters (*.tif *.tiff *.asc *.img *.vrt);;All files (*)";
    auto browse = [this](QLineEdit* field, const QString& title, const QString& filter) {
        auto* b = new QPushButton("Browse...");
        connect(b, &QPushButton::clicked, this, [=, this] { Browse(field, title, filter); });
        return b;
    };
    files->addWidget(rasters_, 0, 0, 1, 3);
    files->addWidget(new QLabel("Fuels:"), 1, 0);
    files->addWidget(fuels_, 1, 1);
    files->addWidget(browse(fuels_, "Fuel Raster", rasterFilter), 1, 2);
    files->addWidget(new QLabel("Elevation:"), 2, 0);
    files->addWidget(elevation_, 2, 1);
    files->addWidget(browse(elevation_, "Elevation Raster", rasterFilter), 2, 2);
    files->addWidget(landscape_, 3, 0, 1, 3);
    files->addWidget(new QLabel("Landscape:"), 4, 0);
    files->addWidget(lcp_, 4, 1);
    files->addWidget(browse(lcp_, "Landscape File", "Landscape files (*.lcp);;All files (*)"), 4, 2);
    for (QLineEdit* f : {fuels_, elevation_, lcp_}) connect(f, &QLineEdit::editingFinished, this, [this] { LoadFromFields(); });
    connect(rasters_, &QRadioButton::toggled, this, [this] { LoadFromFields(); });

    view_ = new OverviewView(*this);
    cell_ = new QDoubleSpinBox;
    cell_->setObjectName("spnGisCellSize");
    cell_->setRange(0, 500);
    cell_->setDecimals(1);
    cell_->setSuffix(" m");
    cell_->setSpecialValueText("the raster's own");
    connect(cell_, &QDoubleSpinBox::valueChanged, this, [this] {
        if (!overview_) return;
        // The window keeps its middle as it grows or shrinks, moved in where it would leave the raster.
        const auto [px, py] = overview_->Pixel(centre_.first, centre_.second);
        DragTo(px, py);
        RefreshSummary();
    });
    auto* cellRow = new QFormLayout;
    cellRow->addRow("&Cell size:", cell_);

    summary_ = new QPlainTextEdit;
    summary_->setObjectName("txtRecodingSummary");
    summary_->setReadOnly(true);
    summary_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    summary_->setLineWrapMode(QPlainTextEdit::NoWrap);
    summary_->setMinimumHeight(110);
    message_ = new QLabel;
    message_->setObjectName("lblGisMessage");
    message_->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    take_ = buttons->addButton("&Take This Window", QDialogButtonBox::AcceptRole);
    take_->setEnabled(false);
    // The same window as a description torvex-lesson build takes, to keep beside the rasters.
    saveDescription_ = buttons->addButton("Save &Description...", QDialogButtonBox::ActionRole);
    saveDescription_->setObjectName("cmdGisSaveDescription");
    saveDescription_->setEnabled(false);
    connect(saveDescription_, &QPushButton::clicked, this, [this] {
        const QString folder = QFileInfo(QString::fromStdString(source_.fuels)).absolutePath();
        QString p = QFileDialog::getSaveFileName(this, "Save Lesson Description", folder + "/lesson.json",
                                                 "Lesson descriptions (*.json)", nullptr, QFileDialog::DontUseNativeDialog);
        if (p.isEmpty()) return;
        if (!p.endsWith(".json")) p += ".json";
        SaveDescription(p);
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(take_, &QPushButton::clicked, this, [this] {
        taken_ = Build();
        if (taken_) accept();
    });

    // The summary's columns are wide: it goes under the overview at full width, unwrapped.
    auto* right = new QVBoxLayout;
    right->addLayout(cellRow);
    auto* hint = new QLabel("Drag the 256 x 256 window over the map to the ground of the lesson. The window "
                            "keeps to the raster; the summary below says what its fuels become.");
    hint->setWordWrap(true);
    right->addWidget(hint);
    right->addStretch();
    auto* middle = new QHBoxLayout;
    // The overview scrolls on a short screen rather than pushing the buttons below it.
    auto* overviewArea = new QScrollArea;
    overviewArea->setObjectName("scrRasterOverview");
    overviewArea->setWidget(view_);
    overviewArea->setWidgetResizable(true);
    overviewArea->setAlignment(Qt::AlignCenter);
    overviewArea->setMinimumSize(240, 160);
    middle->addWidget(overviewArea, 3);
    middle->addLayout(right, 1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(files);
    all->addLayout(middle, 1);
    all->addWidget(new QLabel("What the window's fuels become:"));
    all->addWidget(summary_, 1);
    all->addWidget(message_);
    all->addWidget(buttons);
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
    FitScreen(*this);
}

void GisLayersDialog::keyPressEvent(QKeyEvent* e) {
    // Enter in a path field loads the layers; it must not take a window the instructor has not seen.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && qobject_cast<QLineEdit*>(focusWidget())) {
        LoadFromFields();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

std::optional<lessontool::LessonDraft> GisLayersDialog::Ask(QWidget* over) {
    GisLayersDialog d(over);
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    return std::move(d.taken_);
}

void GisLayersDialog::Browse(QLineEdit* field, const QString& title, const QString& filter) {
    const QString path = QFileDialog::getOpenFileName(this, title, field->text(), filter, nullptr,
                                                      QFileDialog::DontUseNativeDialog);
    if (path.isEmpty()) return;
    field->setText(path);
    (field == lcp_ ? landscape_ : rasters_)->setChecked(true);
    LoadFromFields();
}

gis::OverviewSource GisLayersDialog::FromFields() const {
    if (landscape_->isChecked()) return {lcp_->text().trimmed().toStdString(), "", true};
    return {fuels_->text().trimmed().toStdString(), elevation_->text().trimmed().toStdString(), false};
}

void GisLayersDialog::LoadFromFields() {
    const gis::OverviewSource s = FromFields();
    if (s.fuels.empty() || (s.fuels == source_.fuels && s.elevation == source_.elevation && s.landscape == source_.landscape &&
                            overview_))
        return;
    SetSource(s);
}

void GisLayersDialog::ShowError(const QString& text) {
    message_->setText(text);
    message_->setStyleSheet(text.isEmpty() ? "" : "color: #b00020;");
}

bool GisLayersDialog::SetSource(const gis::OverviewSource& source) {
    try {
        gis::RasterOverview o = gis::MakeOverview(source, kOverviewW, kOverviewH);
        overview_ = std::move(o);
    } catch (const std::exception& e) {
        ShowError(OneLine(e));
        return false;
    }
    source_ = source;
    view_->SetImage(OverviewImage(*overview_));
    // A raster in degrees has no cells of its own in metres: a size must be picked.
    cell_->blockSignals(true);
    // The raster's own is the smallest; stepping up goes on from it. A raster in degrees has none to show.
    cell_->setSpecialValueText(overview_->rasterCellM ? "the raster's own" : "");
    cell_->setMinimum(overview_->rasterCellM ? OwnCellShown(*overview_->rasterCellM) : 1);
    cell_->setValue(overview_->rasterCellM ? cell_->minimum() : 30);
    cell_->blockSignals(false);
    ShowError({});
    DragTo(overview_->width / 2.0, overview_->height / 2.0);
    RefreshSummary();
    return true;
}

std::optional<double> GisLayersDialog::CellSize() const {
    if (cell_->value() <= 0 || (overview_ && overview_->rasterCellM && cell_->value() <= cell_->minimum()))
        return std::nullopt;
    return cell_->value();
}

void GisLayersDialog::DragTo(double px, double py) {
    if (!overview_) return;
    const double cellM = CellSize().value_or(overview_->rasterCellM.value_or(30));
    centre_ = overview_->WindowCentre(px, py, cellM);
    built_.reset();
    take_->setEnabled(false);
    view_->update();
}

void GisLayersDialog::RefreshSummary() {
    if (!overview_) return;
    built_.reset();
    try {
        // The window built here is the one taken, and the summary is what torvex-lesson build
        // prints of it: the recoding, the elevations' line and any warning about them.
        lessontool::BuiltLesson built = lessontool::BuildLesson(Description(), {});
        std::string said = built.recoding ? lessontool::RecodingSummary("map", *built.recoding,
                                                                         lessontool::BitmapCellSize(built.lesson.MapBitmap))
                                          : "";
        if (said.empty()) said = "Every cell keeps its code: nothing is recoded.\n";
        said += built.elevationSaid;
        if (!built.elevationWarning.empty()) said += "warning: " + built.elevationWarning + "\n";
        summary_->setPlainText(QString::fromStdString(said));
        ShowError({});
        built_ = std::move(built);
    } catch (const std::exception& e) {
        summary_->clear();
        ShowError(OneLine(e));
    }
    // The window is taken only once its summary has been shown.
    take_->setEnabled(built_.has_value());
    saveDescription_->setEnabled(built_.has_value());
}

nlohmann::json GisLayersDialog::Description(const std::filesystem::path& savedIn) const {
    const auto blank = lessontool::LessonDraft::Blank(1, 30.0f).Lesson();
    nlohmann::json doc = nlohmann::json::parse(lessontool::DumpJson(lessontool::LessonToJson(blank, "")));
    doc.erase("map");
    const nlohmann::json window = gis::WindowDescription(source_, centre_, CellSize(), savedIn);
    for (auto it = window.begin(); it != window.end(); ++it) doc[it.key()] = *it;
    return doc;
}

std::optional<lessontool::LessonDraft> GisLayersDialog::Build() {
    if (!built_) return std::nullopt;
    try {
        return lessontool::LessonDraft::FromLesson(built_->lesson, built_->trailer);
    } catch (const std::exception& e) {
        ShowError(OneLine(e));
        return std::nullopt;
    }
}

bool GisLayersDialog::SaveDescription(const QString& path) {
    const std::filesystem::path file = path.toStdString();
    const std::string text = Description(file.parent_path()).dump(2) + "\n";
    OutputFiles out;
    out.Input(source_.fuels, "the fuel raster");
    if (!source_.elevation.empty()) out.Input(source_.elevation, "the elevation raster");
    std::string why;
    if (!out.Write(file.string(), text, &why) || !out.Commit(&why)) {
        ShowError(QString::fromStdString(why));
        return false;
    }
    return true;
}

}  // namespace torvex
