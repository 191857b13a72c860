// The lesson editor window: map, tools and palette, conditions with the live behaviour table,
// resources and script tables with their checks, undo for every edit, saving and trying.
#include "ui/qt/lesson_editor.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolTip>
#include <QUndoCommand>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "base/fuel_names.h"
#include "behaviour/adapter.h"
#include "display/ground_view.h"
#include "display/map_image.h"
#include "display/small_windows.h"
#include "lesson/startup.h"
#include "authoring/field_tables.h"
#include "authoring/fuel_behaviour_table.h"
#include "authoring/fuel_codes.h"
#include "authoring/input_error.h"
#include "authoring/texts.h"
#include "ui/qt/class_cell_delegate.h"
#include "ui/qt/lesson_file_dialog.h"

namespace torvex {

using lessontool::CellPoint;
using lessontool::LessonDraft;
using lessontool::MapEdit;

namespace {

// Where a save dialog opens: beside the lesson's own file, or, for a lesson not saved yet, in the
// user's documents rather than wherever the program happened to be started.
QString SaveStart(const QString& path) {
    if (!path.isEmpty() && QFileInfo(QFileInfo(path).absolutePath()).isWritable()) return path;
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString folder = !docs.isEmpty() && QDir(docs).exists() ? docs : QDir::homePath();
    return QDir(folder).filePath(path.isEmpty() ? "New Lesson.fgl" : QFileInfo(path).fileName());
}

// What the chosen tool wants from the mouse, beside the tools.
QString ToolHint(LessonEditor::Tool t) {
    switch (t) {
    case LessonEditor::Tool::Brush: return " Brush: click or drag to paint the chosen fuel ";
    case LessonEditor::Tool::Line: return " Line: press at one end, release at the other ";
    case LessonEditor::Tool::Freehand: return " Freehand: drag a line one cell wide ";
    case LessonEditor::Tool::Polygon: return " Polygon: click the corners, double-click to close ";
    case LessonEditor::Tool::Flood: return " Flood fill: click a cell to fill the area of its fuel ";
    case LessonEditor::Tool::Ignition: return " Ignition: click to place a fire, or to move the chosen one ";
    case LessonEditor::Tool::Pan: return " Pan: drag to move the map ";
    }
    return {};
}

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

QColor CodeColour(int code) {
    const auto& c = lessontool::FuelColours()[static_cast<size_t>(code)];
    return QColor(c.r, c.g, c.b);
}

QIcon Swatch(int code) {
    QPixmap swatch(14, 14);
    swatch.fill(CodeColour(code));
    QPainter p(&swatch);
    p.setPen(QColor(120, 120, 120));
    p.drawRect(0, 0, 13, 13);
    return QIcon(swatch);
}

QString CodeName(int code) {
    if (code >= 1 && code <= lessontool::kHighestCode) return QString::fromUtf8(LegendCaptions()[static_cast<size_t>(code - 1)]);
    if (const char* name = ScottBurganName(code)) return QString::fromUtf8(name);
    return "No fuel";
}

// The codes a map may be painted with: the 13 models, water, road or rock, then the 40 models.
std::vector<int> PaletteCodes() {
    std::vector<int> codes;
    for (int code = 1; code <= lessontool::kHighestCode; ++code) codes.push_back(code);
    for (const StandardFuelModel& m : ScottBurganModels()) codes.push_back(m.code);
    return codes;
}

// A map edit on the undo stack. It is made before it is pushed, so the first redo does nothing.
class MapCommand : public QUndoCommand {
public:
    MapCommand(LessonEditor& editor, MapEdit edit, std::function<void()> changed, const QString& text)
        : QUndoCommand(text), editor_(editor), edit_(std::move(edit)), changed_(std::move(changed)) {}
    void undo() override {
        editor_.Draft().Undo(edit_);
        changed_();
    }
    void redo() override {
        if (first_) {
            first_ = false;
            return;
        }
        editor_.Draft().Redo(edit_);
        changed_();
    }

private:
    LessonEditor& editor_;
    MapEdit edit_;
    std::function<void()> changed_;
    bool first_ = true;
};

class RecordsCommand : public QUndoCommand {
public:
    RecordsCommand(LessonEditor& editor, LessonEditor::Records before, LessonEditor::Records after, const QString& text)
        : QUndoCommand(text), editor_(editor), before_(std::move(before)), after_(std::move(after)) {}
    void undo() override { editor_.SetRecords(before_); }
    void redo() override { editor_.SetRecords(after_); }

private:
    LessonEditor& editor_;
    LessonEditor::Records before_, after_;
};

QTableWidget* MakeTable(const QStringList& headers) {
    auto* t = new QTableWidget(0, static_cast<int>(headers.size()));
    t->setHorizontalHeaderLabels(headers);
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    t->horizontalHeader()->setStretchLastSection(true);
    t->verticalHeader()->setDefaultSectionSize(22);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    return t;
}

void SetCell(QTableWidget* t, int row, int column, const QString& text, bool editable = true) {
    auto* item = new QTableWidgetItem(text);
    if (!editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    t->setItem(row, column, item);
}

QString CellString(QTableWidget* t, int row, int column) {
    const QTableWidgetItem* i = t->item(row, column);
    return i ? i->text() : QString();
}

// A whole number from a table cell within the file's 16-bit range; none when it is not one.
std::optional<int16_t> Whole16(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < -32768 || v > 32767) return std::nullopt;
    return static_cast<int16_t>(v);
}

// A fixed-width text from a cell: blank-padded to width, none when it does not fit.
std::optional<std::string> Fixed(const QString& text, int width) {
    const std::string s = S(text);
    if (static_cast<int>(s.size()) > width) return std::nullopt;
    return lessontool::PadTo(s, width);
}

QString TooLong(int width) { return QString("The lesson file holds at most %1 characters here").arg(width); }
QString NotWhole(const QString& text) {
    return QString("\"%1\" is no whole number from -32768 to 32767").arg(text.trimmed());
}

// After the last event due at or before it, so that the script reads as a timeline and its first
// event, the clock's start, stays the earliest.
void InsertInTime(std::vector<ScenarioEvent>& events, const ScenarioEvent& e) {
    size_t at = events.size();
    while (at > 0 && events[at - 1].EventTime > e.EventTime) --at;
    events.insert(events.begin() + static_cast<ptrdiff_t>(at), e);
}

// A panel that scrolls when the window is smaller than its contents, rather than holding the
// window at their size.
QScrollArea* Scrolled(QWidget* w, Qt::ScrollBarPolicy horizontal = Qt::ScrollBarAsNeeded) {
    auto* area = new QScrollArea;
    area->setWidget(w);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(horizontal);
    if (horizontal == Qt::ScrollBarAlwaysOff) area->setMinimumWidth(w->sizeHint().width() + 16);
    return area;
}

// The lesson's classes by name, as the roster's Class cell offers them.
QStringList ClassNames(const std::vector<ResourceClass>& classes) {
    QStringList names;
    for (const ResourceClass& c : classes) names << QString::fromStdString(lessontool::TrimRight(c.ClassName));
    return names;
}

constexpr int kClassColumns = 8;  // name, category, kind, rate, units, drop length, endurance, check
constexpr int kResourceColumns = 8;  // name, class, status, delay, note, drop cost, hourly, check
enum EventColumn { kTime, kWord, kX, kY, kWindDir, kWindSpeed, kResource, kPermanent, kDuration, kWhy, kEventColumns };

}  // namespace

bool LessonEditor::Records::operator==(const Records& o) const {
    auto sameConditions = [](const InitialConditions& a, const InitialConditions& b) {
        for (const auto& f : lessontool::ConditionFieldList())
            if (a.*f.member != b.*f.member) return false;
        return true;
    };
    auto sameClass = [](const ResourceClass& a, const ResourceClass& b) {
        return a.ClassName == b.ClassName && a.Category == b.Category && a.AirKind == b.AirKind &&
               a.AirSpareText == b.AirSpareText && a.Endurance == b.Endurance && a.AirSpareValue == b.AirSpareValue &&
               a.DropLength == b.DropLength && a.GroundKind == b.GroundKind && a.RateUnits == b.RateUnits &&
               a.ProductionRate == b.ProductionRate;
    };
    auto sameResource = [](const LessonResource& a, const LessonResource& b) {
        return a.Name == b.Name && a.ClassName == b.ClassName && a.InitialStatus == b.InitialStatus &&
               a.CallupDelay == b.CallupDelay && a.ResourceNote == b.ResourceNote && a.DropCost == b.DropCost &&
               a.HourlyCost == b.HourlyCost;
    };
    auto sameEvent = [](const ScenarioEvent& a, const ScenarioEvent& b) {
        return a.Done == b.Done && a.EventTime == b.EventTime && a.EventType == b.EventType && a.IgniteX == b.IgniteX &&
               a.IgniteY == b.IgniteY && a.NewWindDirection == b.NewWindDirection &&
               a.NewWindSpeed == b.NewWindSpeed && a.ResourceName == b.ResourceName && a.Permanent == b.Permanent &&
               a.Duration == b.Duration;
    };
    return sameConditions(conditions, o.conditions) &&
           std::equal(classes.begin(), classes.end(), o.classes.begin(), o.classes.end(), sameClass) &&
           std::equal(resources.begin(), resources.end(), o.resources.begin(), o.resources.end(), sameResource) &&
           std::equal(events.begin(), events.end(), o.events.begin(), o.events.end(), sameEvent);
}

LessonEditor::LessonEditor(const std::string& programDir, LessonDraft draft, QString path, QWidget* parent)
    : QMainWindow(parent), draft_(std::move(draft)), path_(std::move(path)) {
    setObjectName("frmLessonEditor");
    setAttribute(Qt::WA_DeleteOnClose);
    sim_ = std::make_unique<Sim>(ui_, wall_);
    sim_->programDir = programDir;
    LoadFuelMapConfig(*sim_);
    undo_ = new QUndoStack(this);

    map_ = new EditorMap(*this);
    scroll_ = new QScrollArea;
    scroll_->setWidget(map_);
    scroll_->setAlignment(Qt::AlignCenter);
    // The map scrolls rather than holding the window wider than a laptop's screen.
    scroll_->setMinimumSize(200, 200);

    auto* side = new QTabWidget;
    side->setObjectName("editorTabs");
    side->addTab(Scrolled(BuildConditions()), "&Conditions");
    side->addTab(Scrolled(BuildResources()), "&Resources");
    side->addTab(Scrolled(BuildScript()), "&Script");

    auto* split = new QSplitter;
    split->setObjectName("editorSplit");
    split->addWidget(Scrolled(BuildPalette(), Qt::ScrollBarAlwaysOff));
    split->addWidget(scroll_);
    split->addWidget(side);
    split->setStretchFactor(1, 3);
    split->setStretchFactor(2, 2);
    split->setChildrenCollapsible(false);
    split->setSizes({170, MapPicture::kSize + 24, 480});
    setCentralWidget(split);

    status_ = new QLabel;
    status_->setObjectName("lblEditorCell");
    checkLine_ = new QLabel;
    checkLine_->setObjectName("lblEditorCheck");
    statusBar()->addWidget(status_, 1);
    statusBar()->addPermanentWidget(checkLine_);
    BuildMenus();

    connect(undo_, &QUndoStack::cleanChanged, this, [this] { UpdateTitle(); });
    MapChanged();
    RecordsChanged();
    UpdateTitle();
    FitScreen();
}

void LessonEditor::FitScreen() {
    // Never larger than the screen it opens on: a window wider than a 1366 x 768 laptop hid the
    // preview's areas and the status bar where a refused save says why.
    QSize want(1400, 860);
    if (const QScreen* s = screen()) want = want.boundedTo(s->availableGeometry().size() - QSize(16, 40));
    resize(want.expandedTo(minimumSizeHint()));
    // The whole map at the trainee's scale first; the tabs take what is left and scroll.
    if (auto* split = findChild<QSplitter*>("editorSplit")) {
        const int palette = split->widget(0)->minimumSizeHint().width();
        split->setSizes({palette, MapPicture::kSize + 24, std::max(300, width() - palette - MapPicture::kSize - 24 - 260)});
    }
}

LessonEditor::~LessonEditor() {
    // The preview's workers end before the widgets they report to. The stack, a child, would be
    // cleared only once this editor's members are gone, and a stack with unsaved edits then tells
    // cleanChanged to the title of an editor half destroyed: it goes first, unheard.
    overlay_.reset();
    undo_->disconnect(this);
    delete undo_;
}

void LessonEditor::BuildMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    QAction* save = file->addAction("&Save", this, [this] { Save(); });
    save->setShortcut(QKeySequence::Save);
    QAction* saveAs = file->addAction("Save &As...", this, [this] {
        const QString p = AskLessonToSave(this, "Save Lesson As", SaveStart(path_));
        if (!p.isEmpty()) SaveAs(p);
    });
    saveAs->setShortcut(QKeySequence::SaveAs);
    QAction* description = file->addAction("Save the JSON &Description Too");
    description->setCheckable(true);
    description->setObjectName("actSaveDescription");
    connect(description, &QAction::toggled, this, [this](bool on) { saveDescription_ = on; });
    fromRasters_ = file->addAction("New from &GIS Layers...", this, [this] {
        if (!rasterSource_ || !AskToKeepEdits()) return;
        if (auto d = rasterSource_(this)) ReplaceDraft(std::move(*d), {});
    });
    fromRasters_->setVisible(false);
    file->addSeparator();
    tryIt_ = file->addAction("&Try It", this, [this] {
        if (Save()) emit tryLesson(path_);
    });
    tryIt_->setObjectName("actTryIt");
    tryIt_->setShortcut(QKeySequence("F5"));
    useInExercise_ = file->addAction("&Use in Exercise", this, [this] {
        if (Save()) emit useInExercise(path_);
    });
    useInExercise_->setObjectName("actUseInExercise");
    useInExercise_->setVisible(false);  // the console shows it
    file->addSeparator();
    file->addAction("&Close", QKeySequence::Close, this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu("&Edit");
    QAction* undo = undo_->createUndoAction(this, "&Undo");
    undo->setShortcuts({QKeySequence::Undo});
    QAction* redo = undo_->createRedoAction(this, "&Redo");
    redo->setShortcuts({QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")});
    edit->addAction(undo);
    edit->addAction(redo);

    QMenu* view = menuBar()->addMenu("&View");
    QAction* in = view->addAction("Zoom &In", this, [this] { map_->SetZoom(map_->Zoom() + 1); });
    in->setShortcuts({QKeySequence::ZoomIn, QKeySequence("Ctrl+=")});
    QAction* out = view->addAction("Zoom &Out", this, [this] { map_->SetZoom(map_->Zoom() - 1); });
    out->setShortcut(QKeySequence::ZoomOut);

    QToolBar* bar = addToolBar("Tools");
    bar->setObjectName("editorTools");
    tools_ = new QActionGroup(this);
    const std::pair<Tool, const char*> tools[] = {{Tool::Brush, "&Brush"},     {Tool::Line, "&Line"},
                                                  {Tool::Freehand, "&Freehand"}, {Tool::Polygon, "&Polygon"},
                                                  {Tool::Flood, "Fl&ood Fill"}, {Tool::Ignition, "&Ignition"},
                                                  {Tool::Pan, "P&an"}};
    for (const auto& [t, name] : tools) {
        QAction* a = bar->addAction(name);
        a->setCheckable(true);
        a->setChecked(t == tool_);
        a->setData(static_cast<int>(t));
        tools_->addAction(a);
        connect(a, &QAction::triggered, this, [this, t = t] { SetTool(t); });
    }
    bar->addSeparator();
    bar->addWidget(new QLabel(" Brush size "));
    auto* size = new QSpinBox;
    size->setObjectName("spnBrushSize");
    size->setRange(1, 41);
    size->setSingleStep(2);
    size->setValue(brushSize_);
    size->setSuffix(" cells");
    connect(size, &QSpinBox::valueChanged, this, [this](int v) { brushSize_ = v; });
    bar->addWidget(size);
    bar->addSeparator();
    toolHint_ = new QLabel;
    toolHint_->setObjectName("lblToolHint");
    bar->addWidget(toolHint_);
    SetTool(tool_);
}

QWidget* LessonEditor::BuildPalette() {
    auto* box = new QWidget;
    box->setObjectName("editorPalette");
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    layout->addWidget(new QLabel("<b>Fuel</b>"));
    auto* group = new QActionGroup(box);
    for (const int code : PaletteCodes()) {
        // The 40 models' names are long: cut to keep the palette narrow, the whole name in the tooltip.
        auto* b = new QPushButton;
        b->setText(b->fontMetrics().elidedText(CodeName(code), Qt::ElideRight, 110));
        b->setObjectName(QString("fuel%1").arg(code));
        b->setCheckable(true);
        b->setChecked(code == fuel_);
        b->setAutoExclusive(true);
        b->setIcon(Swatch(code));
        b->setStyleSheet("QPushButton { text-align: left; padding: 2px 6px; }"
                         "QPushButton:checked { background: #f0c040; font-weight: bold; }");
        b->setToolTip(code <= 13 ? QString("Fuel model %1").arg(code)
                      : code > lessontool::kHighestCode
                          ? QString("%1 (Scott and Burgan fuel model, code %2)").arg(CodeName(code)).arg(code)
                          : CodeName(code));
        connect(b, &QPushButton::clicked, this, [this, code] { fuel_ = static_cast<uint8_t>(code); });
        layout->addWidget(b);
    }
    (void)group;
    layout->addStretch();
    // The 40 models make the list longer than a window is tall.
    auto* scroll = new QScrollArea;
    scroll->setWidget(box);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumWidth(box->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width() + 4);
    return scroll;
}

QWidget* LessonEditor::BuildConditions() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    for (const auto& f : lessontool::ConditionFieldList()) {
        if (std::string(f.name) == "ConditionsSet") continue;  // always set in a lesson the editor makes
        auto* box = new QSpinBox;
        box->setObjectName(QString("cond") + f.name);
        box->setRange(f.min, f.max);
        if (*f.unit) box->setSuffix(QString(" ") + f.unit);
        box->setKeyboardTracking(false);
        const auto member = f.member;
        const QString label = Q(f.label);
        box->setToolTip(label);
        connect(box, &QSpinBox::valueChanged, this, [this, member, label](int v) {
            if (filling_ || draft_.Conditions().*member == v) return;
            EditRecords("Set " + label, [&](Records& r) {
                r.conditions.*member = static_cast<int16_t>(v);
                r.conditions.ConditionsSet = 1;
            });
        });
        form->addRow(Q(f.label), box);
        conditionBoxes_.push_back({f.name, box});
    }
    layout->addLayout(form);
    layout->addWidget(new QLabel("<b>Fire behaviour of the fuels on the map</b> (flat ground, starting wind)"));
    behaviour_ = MakeTable({"Fuel", "Cells", "Head rate m/min", "Flame m", "Intensity class"});
    behaviour_->setObjectName("tblBehaviour");
    behaviour_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(behaviour_, 1);
    return page;
}

QWidget* LessonEditor::BuildResources() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel("<b>Classes</b>"));
    classes_ = MakeTable({"Class", "Category", "Kind", "Rate", "Rate units", "Drop length m", "Endurance", "Check"});
    classes_->setObjectName("tblClasses");
    layout->addWidget(classes_, 1);
    auto* classButtons = new QGridLayout;
    auto* addGround = new QPushButton("Add Ground Class");
    auto* addAir = new QPushButton("Add Air Class");
    auto* removeClass = new QPushButton("Remove Class");
    auto* copy = new QPushButton("Copy Classes from Lesson...");
    copy->setObjectName("cmdCopyClasses");
    classButtons->addWidget(addGround, 0, 0);
    classButtons->addWidget(addAir, 0, 1);
    classButtons->addWidget(removeClass, 0, 2);
    classButtons->addWidget(copy, 1, 0, 1, 2);
    layout->addLayout(classButtons);
    connect(addGround, &QPushButton::clicked, this, [this] {
        EditRecords("Add class", [](Records& r) {
            ResourceClass c;
            c.ClassName = lessontool::PadTo("Class " + std::to_string(r.classes.size() + 1), 32);
            c.Category = lessontool::PadTo("Ground", 10);
            c.AirKind = c.AirSpareText = lessontool::PadTo("", 10);
            c.GroundKind = lessontool::PadTo("Crew", 10);
            c.RateUnits = lessontool::PadTo("chains/hr", 10);
            c.ProductionRate = 20;
            r.classes.push_back(c);
        });
    });
    connect(addAir, &QPushButton::clicked, this, [this] {
        EditRecords("Add class", [](Records& r) {
            ResourceClass c;
            c.ClassName = lessontool::PadTo("Class " + std::to_string(r.classes.size() + 1), 32);
            c.Category = lessontool::PadTo("Air", 10);
            c.AirKind = lessontool::PadTo("Tanker", 10);
            c.AirSpareText = c.GroundKind = c.RateUnits = lessontool::PadTo("", 10);
            c.Endurance = 120;
            c.DropLength = 200;
            r.classes.push_back(c);
        });
    });
    connect(removeClass, &QPushButton::clicked, this, [this] {
        const int row = classes_->currentRow();
        if (row < 0) return;
        EditRecords("Remove class", [row](Records& r) {
            if (row < static_cast<int>(r.classes.size())) r.classes.erase(r.classes.begin() + row);
        });
    });
    connect(copy, &QPushButton::clicked, this, [this] {
        const QString p = AskLessonToOpen(this, "Copy Classes from Lesson", LessonFolder(Q(sim_->programDir)));
        if (!p.isEmpty()) CopyClassesFrom(p);
    });

    layout->addWidget(new QLabel("<b>Roster</b>"));
    resources_ = MakeTable({"Name", "Class", "Initial status", "Call-up delay min", "Note", "Drop cost $",
                            "Hourly cost $", "Check"});
    resources_->setObjectName("tblResources");
    resources_->setItemDelegateForColumn(1, new ClassCellDelegate([this] { return ClassNames(draft_.Classes()); }, resources_));
    layout->addWidget(resources_, 1);
    auto* resourceButtons = new QHBoxLayout;
    auto* addResource = new QPushButton("Add Resource");
    auto* removeResource = new QPushButton("Remove Resource");
    resourceButtons->addWidget(addResource);
    resourceButtons->addWidget(removeResource);
    resourceButtons->addStretch();
    layout->addLayout(resourceButtons);
    connect(addResource, &QPushButton::clicked, this, [this] {
        EditRecords("Add resource", [](Records& r) {
            LessonResource x;
            x.Name = "Resource " + std::to_string(r.resources.size() + 1);
            x.ClassName = r.classes.empty() ? lessontool::PadTo("", 32) : r.classes.front().ClassName;
            x.InitialStatus = lessontool::PadTo("Active", 10);
            x.ResourceNote = lessontool::PadTo("", 10);
            x.HourlyCost = 500;
            r.resources.push_back(x);
        });
    });
    connect(removeResource, &QPushButton::clicked, this, [this] {
        const int row = resources_->currentRow();
        if (row < 0) return;
        EditRecords("Remove resource", [row](Records& r) {
            if (row < static_cast<int>(r.resources.size())) r.resources.erase(r.resources.begin() + row);
        });
    });
    connect(classes_, &QTableWidget::cellChanged, this, &LessonEditor::ClassEdited);
    connect(resources_, &QTableWidget::cellChanged, this, &LessonEditor::ResourceEdited);
    return page;
}

QWidget* LessonEditor::BuildScript() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel("Times are clock times (13:05, or day 2 01:30). Place an ignition with the "
                                 "Ignition tool: click the map."));
    events_ = MakeTable({"Time", "Event", "Cell x", "Cell y", "Wind from deg", "Wind mi/h", "Resource", "Permanent",
                         "Minutes", "Check"});
    events_->setObjectName("tblEvents");
    layout->addWidget(events_, 1);
    // Two rows, so that the script's buttons do not widen the panel over the map.
    auto* buttons = new QGridLayout;
    int placed = 0;
    for (const std::string& word : lessontool::EventWords()) {
        auto* b = new QPushButton(Q("Add " + word));
        connect(b, &QPushButton::clicked, this, [this, word] {
            const auto& ev = draft_.Events();
            AddEvent(word, ev.empty() ? 13 * 60 : ev.back().EventTime + (word == "IGNITE" ? 0 : 30));
        });
        buttons->addWidget(b, placed / 3, placed % 3);
        ++placed;
    }
    auto* remove = new QPushButton("Remove Event");
    connect(remove, &QPushButton::clicked, this, [this] {
        const int row = events_->currentRow();
        if (row < 0) return;
        EditRecords("Remove event", [row](Records& r) {
            if (row < static_cast<int>(r.events.size())) r.events.erase(r.events.begin() + row);
        });
    });
    buttons->addWidget(remove, placed / 3, placed % 3);
    layout->addLayout(buttons);
    connect(events_, &QTableWidget::cellChanged, this, &LessonEditor::EventEdited);
    return page;
}

QSpinBox* LessonEditor::ConditionBox(const std::string& field) const {
    for (const auto& [name, box] : conditionBoxes_)
        if (name == field) return box;
    return nullptr;
}

void LessonEditor::SetTool(Tool t) {
    tool_ = t;
    for (QAction* a : tools_->actions()) a->setChecked(a->data().toInt() == static_cast<int>(t));
    map_->setCursor(t == Tool::Pan ? Qt::OpenHandCursor : Qt::CrossCursor);
    if (toolHint_) toolHint_->setText(ToolHint(t));
}

void LessonEditor::SetFuel(uint8_t code) {
    fuel_ = code;
    if (auto* b = findChild<QPushButton*>(QString("fuel%1").arg(code))) b->setChecked(true);
}

void LessonEditor::SetBrushSize(int cells) {
    brushSize_ = std::max(1, cells);
    if (auto* s = findChild<QSpinBox*>("spnBrushSize")) s->setValue(brushSize_);
}

void LessonEditor::ApplyMapEdit(MapEdit edit, const QString& text) {
    if (edit.Empty()) return;
    MapChanged();
    undo_->push(new MapCommand(*this, std::move(edit), [this] { MapChanged(); }, text));
}

LessonEditor::Records LessonEditor::CurrentRecords() const {
    return {draft_.Conditions(), draft_.Classes(), draft_.Resources(), draft_.Events()};
}

void LessonEditor::EditRecords(const QString& text, const std::function<void(Records&)>& f) {
    Records before = CurrentRecords();
    Records after = before;
    f(after);
    if (after == before) {
        RecordsChanged();  // a refused cell edit shows the value it keeps
        return;
    }
    undo_->push(new RecordsCommand(*this, std::move(before), std::move(after), text));
}

void LessonEditor::SetRecords(const Records& r) {
    draft_.Conditions() = r.conditions;
    draft_.Classes() = r.classes;
    draft_.Resources() = r.resources;
    draft_.Events() = r.events;
    RecordsChanged();
}

void LessonEditor::AddEvent(const std::string& word, int32_t minute) {
    EditRecords(Q("Add " + word), [&](Records& r) {
        ScenarioEvent e;
        e.EventTime = minute;
        e.EventType = word;
        if (word == "WIND CHANGE") {
            e.NewWindDirection = r.conditions.StartWindDirection;
            e.NewWindSpeed = r.conditions.StartWindSpeed;
        }
        if (word == "IGNITE") {
            e.IgniteX = e.IgniteY = lessontool::kMapSide / 2;
        }
        if (word == "INJURY/FAILURE" && !r.resources.empty()) {
            e.ResourceName = r.resources.front().Name;
            e.Duration = 30;
        }
        InsertInTime(r.events, e);
    });
}

void LessonEditor::PlaceIgnition(CellPoint c) {
    if (!LessonDraft::OnMap(c.x, c.y)) return;
    const int row = events_->currentRow();
    const auto& ev = draft_.Events();
    if (row >= 0 && row < static_cast<int>(ev.size()) && lessontool::Upper(ev[static_cast<size_t>(row)].EventType) == "IGNITE") {
        EditRecords("Move ignition", [&](Records& r) {
            r.events[static_cast<size_t>(row)].IgniteX = static_cast<int16_t>(c.x);
            r.events[static_cast<size_t>(row)].IgniteY = static_cast<int16_t>(c.y);
        });
        return;
    }
    const int32_t minute = ev.empty() ? 13 * 60 : ev.front().EventTime;
    EditRecords("Place ignition", [&](Records& r) {
        ScenarioEvent e;
        e.EventTime = minute;
        e.EventType = "IGNITE";
        e.IgniteX = static_cast<int16_t>(c.x);
        e.IgniteY = static_cast<int16_t>(c.y);
        InsertInTime(r.events, e);
    });
}

bool LessonEditor::CopyClassesFrom(const QString& lessonPath) {
    std::optional<LessonDraft> other = OpenDraft(lessonPath, this);
    if (!other) return false;
    EditRecords("Copy classes", [&](Records& r) {
        for (const ResourceClass& c : other->Classes()) {
            const bool have = std::any_of(r.classes.begin(), r.classes.end(),
                                          [&](const ResourceClass& x) { return x.ClassName == c.ClassName; });
            if (!have && r.classes.size() < static_cast<size_t>(kMaxClasses)) r.classes.push_back(c);
        }
    });
    return true;
}

void LessonEditor::MapChanged() {
    PictureChanged();
    FillBehaviour();
    Recheck();
    if (overlay_) overlay_->LessonChanged(draft_.Lesson());
}

void LessonEditor::PictureChanged() {
    // The cell under a still cursor has changed under it too.
    HoverCell(map_->Hover());
    const LessonFile lesson = draft_.Lesson();
    MakeAir(*sim_, "", &lesson.MapBitmap);
    const MapPicture shown = draft_.Ground().Present()
                                 ? ShownPicture(MakeGroundView(draft_.Ground(), true, false), sim_->display.Ground,
                                                sim_->picture)
                                 : sim_->picture;
    QImage image(MapPicture::kSize, MapPicture::kSize, QImage::Format_RGB32);
    for (int y = 0; y < MapPicture::kSize; ++y) {
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < MapPicture::kSize; ++x) {
            const uint32_t c = shown.pixels[static_cast<size_t>(y) * MapPicture::kSize + x];
            dst[x] = 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
        }
    }
    map_->SetPicture(image);
}

void LessonEditor::RecordsChanged() {
    filling_ = true;
    FillConditions();
    FillClasses();
    FillResources();
    FillEvents();
    filling_ = false;
    FillBehaviour();
    Recheck();
    map_->update();
    if (overlay_) overlay_->LessonChanged(draft_.Lesson());
}

void LessonEditor::Recheck() {
    findings_ = draft_.Check();
    int errors = 0, warnings = 0;
    for (const auto& f : findings_) (f.error ? errors : warnings)++;
    auto count = [](int n, const char* one, const char* many) { return QString("%1 %2").arg(n).arg(n == 1 ? one : many); };
    checkLine_->setText(errors + warnings == 0
                            ? "Lesson check: ready to save"
                            : "Lesson check: " + count(errors, "refusal", "refusals") + ", " +
                                  count(warnings, "warning", "warnings") + " (point here to read them)");
    QStringList all;
    for (const auto& f : findings_) all << Q((f.error ? "refused: " : "warning: ") + f.text);
    checkLine_->setToolTip(all.join("\n"));
    MarkFindings();
}

void LessonEditor::FillConditions() {
    for (const auto& f : lessontool::ConditionFieldList())
        if (QSpinBox* box = ConditionBox(f.name)) box->setValue(draft_.Conditions().*f.member);
}

void LessonEditor::FillClasses() {
    const auto& cs = draft_.Classes();
    classes_->setRowCount(static_cast<int>(cs.size()));
    for (int i = 0; i < static_cast<int>(cs.size()); ++i) {
        const ResourceClass& c = cs[static_cast<size_t>(i)];
        const bool air = Trim(c.Category) == "Air";
        SetCell(classes_, i, 0, Q(lessontool::TrimRight(c.ClassName)));
        SetCell(classes_, i, 1, Q(lessontool::TrimRight(c.Category)));
        SetCell(classes_, i, 2, Q(lessontool::TrimRight(air ? c.AirKind : c.GroundKind)));
        SetCell(classes_, i, 3, air ? QString() : QString::number(c.ProductionRate), !air);
        SetCell(classes_, i, 4, air ? QString() : Q(lessontool::TrimRight(c.RateUnits)), !air);
        SetCell(classes_, i, 5, air ? QString::number(c.DropLength) : QString(), air);
        SetCell(classes_, i, 6, air ? QString::number(c.Endurance) : QString(), air);
        SetCell(classes_, i, 7, {}, false);
    }
}

void LessonEditor::FillResources() {
    const auto& rs = draft_.Resources();
    resources_->setRowCount(static_cast<int>(rs.size()));
    for (int i = 0; i < static_cast<int>(rs.size()); ++i) {
        const LessonResource& r = rs[static_cast<size_t>(i)];
        SetCell(resources_, i, 0, Q(r.Name));
        SetCell(resources_, i, 1, Q(lessontool::TrimRight(r.ClassName)));
        SetCell(resources_, i, 2, Q(lessontool::TrimRight(r.InitialStatus)));
        SetCell(resources_, i, 3, QString::number(r.CallupDelay));
        SetCell(resources_, i, 4, Q(lessontool::TrimRight(r.ResourceNote)));
        SetCell(resources_, i, 5, QString::number(r.DropCost));
        SetCell(resources_, i, 6, QString::number(r.HourlyCost));
        SetCell(resources_, i, 7, {}, false);
    }
}

void LessonEditor::FillEvents() {
    const auto& es = draft_.Events();
    events_->setRowCount(static_cast<int>(es.size()));
    for (int i = 0; i < static_cast<int>(es.size()); ++i) {
        const ScenarioEvent& e = es[static_cast<size_t>(i)];
        const std::string word = lessontool::Upper(e.EventType);
        const bool ignite = word == "IGNITE", wind = word == "WIND CHANGE", injury = word == "INJURY/FAILURE";
        SetCell(events_, i, kTime, Q(lessontool::ClockText(e.EventTime)));
        SetCell(events_, i, kWord, Q(e.EventType));
        SetCell(events_, i, kX, ignite ? QString::number(e.IgniteX) : QString(), ignite);
        SetCell(events_, i, kY, ignite ? QString::number(e.IgniteY) : QString(), ignite);
        SetCell(events_, i, kWindDir, wind ? QString::number(e.NewWindDirection) : QString(), wind);
        SetCell(events_, i, kWindSpeed, wind ? QString::number(e.NewWindSpeed) : QString(), wind);
        SetCell(events_, i, kResource, injury ? Q(e.ResourceName) : QString(), injury);
        SetCell(events_, i, kPermanent, injury ? (e.Permanent ? "yes" : "no") : QString(), injury);
        SetCell(events_, i, kDuration, injury ? QString::number(e.Duration) : QString(), injury);
        SetCell(events_, i, kWhy, {}, false);
    }
}

void LessonEditor::FillBehaviour() {
    const auto rows = lessontool::FuelBehaviourOnMap(draft_.Map(), draft_.Conditions());
    behaviour_->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const auto& r = rows[static_cast<size_t>(i)];
        SetCell(behaviour_, i, 0, QString("%1 %2").arg(r.model).arg(CodeName(r.model)), false);
        SetCell(behaviour_, i, 1, QString::number(r.cells), false);
        SetCell(behaviour_, i, 2, QString::number(static_cast<double>(r.headRate), 'f', 1), false);
        SetCell(behaviour_, i, 3, QString::number(static_cast<double>(r.flameLength), 'f', 1), false);
        SetCell(behaviour_, i, 4, QString("%1: %2").arg(r.intensityClass).arg(lessontool::IntensityMeaning(r.intensityClass)),
                false);
    }
}

void LessonEditor::MarkFindings() {
    const bool was = filling_;
    filling_ = true;
    auto mark = [&](QTableWidget* t, const std::string& prefix, int checkColumn) {
        for (int row = 0; row < t->rowCount(); ++row) {
            const std::string here = prefix + "[" + std::to_string(row) + "]";
            QStringList said;
            bool refused = false;
            for (const auto& f : findings_) {
                if (f.text.rfind(here, 0) != 0 || (f.text.size() > here.size() && f.text[here.size()] != '.' &&
                                                   f.text[here.size()] != ':'))
                    continue;
                const size_t colon = f.text.find(": ");
                said << Q(colon == std::string::npos ? f.text : f.text.substr(colon + 2));
                refused = refused || f.error;
            }
            QTableWidgetItem* item = t->item(row, checkColumn);
            if (!item) continue;
            item->setText(said.isEmpty() ? "ok" : said.join("; "));
            item->setToolTip(said.join("\n"));
            item->setForeground(said.isEmpty() ? QColor(0, 110, 0) : refused ? QColor(190, 0, 0) : QColor(170, 100, 0));
        }
    };
    mark(classes_, "classes", kClassColumns - 1);
    mark(resources_, "resources", kResourceColumns - 1);
    mark(events_, "events", kWhy);
    filling_ = was;
    // A condition the check refuses is framed in red on its own box, with why, as the rows are.
    for (const auto& f : lessontool::ConditionFieldList()) {
        QSpinBox* box = ConditionBox(f.name);
        if (!box) continue;
        const std::string here = std::string("conditions.") + f.name + ": ";
        QStringList said;
        bool refused = false;
        for (const auto& finding : findings_)
            if (finding.text.rfind(here, 0) == 0) {
                said << Q(finding.text.substr(here.size()));
                refused = refused || finding.error;
            }
        box->setProperty("refused", refused);
        box->setStyleSheet(said.isEmpty() ? QString()
                           : refused      ? "QSpinBox { border: 2px solid #c00000; }"
                                          : "QSpinBox { border: 2px solid #c08000; }");
        box->setToolTip(said.isEmpty() ? Q(f.label) : Q(f.label) + ": " + said.join("; "));
    }
}

void LessonEditor::ClassEdited(int row, int column) {
    if (filling_ || row < 0 || row >= static_cast<int>(draft_.Classes().size())) return;
    const QString text = CellString(classes_, row, column);
    QString refused;
    EditRecords("Edit class", [&](Records& r) {
        ResourceClass& c = r.classes[static_cast<size_t>(row)];
        const bool air = Trim(c.Category) == "Air";
        auto fixed = [&](std::string& field, int width) {
            if (auto v = Fixed(text, width)) field = *v;
            else refused = TooLong(width);
        };
        auto whole = [&](int16_t& field) {
            if (auto v = Whole16(text)) field = *v;
            else refused = NotWhole(text);
        };
        switch (column) {
        case 0: {
            const std::string before = c.ClassName;
            fixed(c.ClassName, 32);
            // The roster follows its class's new name.
            for (LessonResource& x : r.resources)
                if (x.ClassName == before) x.ClassName = c.ClassName;
            break;
        }
        case 1: fixed(c.Category, 10); break;
        case 2: fixed(air ? c.AirKind : c.GroundKind, 10); break;
        case 3: whole(c.ProductionRate); break;
        case 4: fixed(c.RateUnits, 10); break;
        case 5: whole(c.DropLength); break;
        case 6: whole(c.Endurance); break;
        default: break;
        }
    });
    if (!refused.isEmpty()) RefuseCell(classes_, row, column, refused);
}

void LessonEditor::ResourceEdited(int row, int column) {
    if (filling_ || row < 0 || row >= static_cast<int>(draft_.Resources().size())) return;
    const QString text = CellString(resources_, row, column);
    QString refused;
    EditRecords("Edit resource", [&](Records& r) {
        LessonResource& x = r.resources[static_cast<size_t>(row)];
        auto fixed = [&](std::string& field, int width) {
            if (auto v = Fixed(text, width)) field = *v;
            else refused = TooLong(width);
        };
        auto whole = [&](int16_t& field) {
            if (auto v = Whole16(text)) field = *v;
            else refused = NotWhole(text);
        };
        switch (column) {
        case 0: {
            const std::string before = x.Name;
            x.Name = S(text);
            for (ScenarioEvent& e : r.events)
                if (e.ResourceName == before) e.ResourceName = x.Name;
            break;
        }
        case 1: fixed(x.ClassName, 32); break;
        case 2: fixed(x.InitialStatus, 10); break;
        case 3: whole(x.CallupDelay); break;
        case 4: fixed(x.ResourceNote, 10); break;
        case 5: whole(x.DropCost); break;
        case 6: whole(x.HourlyCost); break;
        default: break;
        }
    });
    if (!refused.isEmpty()) RefuseCell(resources_, row, column, refused);
}

void LessonEditor::EventEdited(int row, int column) {
    if (filling_ || row < 0 || row >= static_cast<int>(draft_.Events().size())) return;
    const QString text = CellString(events_, row, column);
    bool refused = false;
    EditRecords("Edit event", [&](Records& r) {
        ScenarioEvent& e = r.events[static_cast<size_t>(row)];
        auto whole = [&](int16_t& field) {
            if (auto v = Whole16(text)) field = *v;
            else refused = true;
        };
        switch (column) {
        case kTime:
            if (auto m = lessontool::ParseClock(S(text))) {
                e.EventTime = *m;
                // Back into time order; events due together keep their order, which is the run's.
                std::stable_sort(r.events.begin(), r.events.end(),
                                 [](const ScenarioEvent& a, const ScenarioEvent& b) { return a.EventTime < b.EventTime; });
            } else {
                refused = true;
            }
            break;
        case kWord: {
            const std::string word = lessontool::Upper(S(text.trimmed()));
            const auto& words = lessontool::EventWords();
            if (std::find(words.begin(), words.end(), word) != words.end()) e.EventType = word;
            else refused = true;
            break;
        }
        case kX: whole(e.IgniteX); break;
        case kY: whole(e.IgniteY); break;
        case kWindDir: whole(e.NewWindDirection); break;
        case kWindSpeed: whole(e.NewWindSpeed); break;
        case kResource: e.ResourceName = S(text); break;
        case kPermanent: e.Permanent = text.trimmed().toLower().startsWith('y') ? 1 : 0; break;
        case kDuration: whole(e.Duration); break;
        default: break;
        }
    });
    if (refused)
        RefuseCell(events_, row, column,
                   column == kTime ? QString("\"%1\" is no clock time: give hours 0-23 and minutes 0-59, as 13:05 "
                                             "or day 2 01:30")
                                         .arg(text.trimmed())
                   : column == kWord
                       ? "An event is IGNITE, ARRIVAL, WIND CHANGE, INJURY/FAILURE or END OF SIMULATION"
                       : QString("\"%1\" is no whole number from -32768 to 32767").arg(text.trimmed()));
}

void LessonEditor::RefuseCell(QTableWidget* table, int row, int column, const QString& why) {
    // The cell went back to the value it keeps; it says why there, where the instructor looks.
    statusBar()->showMessage(why, 8000);
    QTableWidgetItem* item = table->item(row, column);
    if (!item) return;
    const bool was = filling_;
    filling_ = true;
    item->setToolTip(why);
    item->setBackground(QColor(255, 210, 210));
    filling_ = was;
    const QRect at = table->visualItemRect(item);
    QToolTip::showText(table->viewport()->mapToGlobal(at.bottomLeft()), why, table->viewport(), at, 8000);
}

QString LessonEditor::CellText(CellPoint c) const {
    if (!LessonDraft::OnMap(c.x, c.y)) return {};
    const int code = draft_.Fuel(c.x, c.y);
    QString s = QString("Cell %1, %2: %3").arg(c.x).arg(c.y).arg(CodeName(code));
    if (code >= 1 && code <= 13) s += QString(" (fuel model %1)").arg(code);
    s += Q(GroundText(draft_.Ground(), c.x, c.y));
    return s;
}

void LessonEditor::HoverCell(CellPoint c) {
    if (!status_) return;
    QString text = CellText(c);
    if (!text.isEmpty() && overlay_) {
        const QString note = overlay_->CellNote(c.x, c.y);
        if (!note.isEmpty()) text += "; " + note;
    }
    status_->setText(text);
}

bool LessonEditor::Save() {
    if (path_.isEmpty()) {
        const QString p = AskLessonToSave(this, "Save Lesson", SaveStart(path_));
        if (p.isEmpty()) return false;
        return SaveAs(p);
    }
    return SaveAs(path_);
}

bool LessonEditor::SaveAs(const QString& path) {
    const LessonDraft::Saved saved = draft_.Save(S(path), saveDescription_);
    findings_ = saved.findings;
    MarkFindings();
    if (!saved.error.empty()) {
        QMessageBox::warning(this, "Lesson not saved", Q(saved.error));
        return false;
    }
    if (!saved.ok) {
        // The refusals stand on their rows and in the check line, and a box lists each with where
        // it is: the status bar alone went unseen, and a refused save looked like nothing happened.
        QStringList why, listed;
        for (const auto& f : saved.findings)
            if (f.error) {
                why << Q(f.text);
                listed << "\u2022 " + FindingPlace(f.text);
            }
        checkLine_->setText("Lesson check: refused, nothing saved");
        statusBar()->showMessage("Not saved: " + why.join("; "), 15000);
        ShowRefusal(listed);
        return false;
    }
    path_ = path;
    undo_->setClean();
    UpdateTitle();
    statusBar()->showMessage("Saved " + path, 4000);
    return true;
}

QString LessonEditor::FindingPlace(const std::string& text) const {
    // "events[2].ResourceName: why" names a record as the file does; the instructor knows the
    // tab and the row.
    const size_t colon = text.find(": ");
    const std::string where = colon == std::string::npos ? std::string() : text.substr(0, colon);
    const QString why = Q(colon == std::string::npos ? text : text.substr(colon + 2));
    auto row = [&](const std::string& prefix) -> int {
        if (where.rfind(prefix + "[", 0) != 0) return -1;
        return std::atoi(where.c_str() + prefix.size() + 1);
    };
    if (where.rfind("conditions.", 0) == 0) {
        for (const auto& f : lessontool::ConditionFieldList())
            if (where == std::string("conditions.") + f.name) return QString("Conditions, %1: %2").arg(Q(f.label), why);
    }
    if (int r = row("events"); r >= 0) {
        const auto& ev = draft_.Events();
        QString what;
        if (r < static_cast<int>(ev.size()))
            what = QString(" (%1 %2)").arg(Q(lessontool::ClockText(ev[static_cast<size_t>(r)].EventTime)),
                                           Q(ev[static_cast<size_t>(r)].EventType));
        return QString("Script, row %1%2: %3").arg(r + 1).arg(what, why);
    }
    if (int r = row("resources"); r >= 0) return QString("Resources, roster row %1: %2").arg(r + 1).arg(why);
    if (int r = row("classes"); r >= 0) return QString("Resources, class row %1: %2").arg(r + 1).arg(why);
    if (where.rfind("map", 0) == 0) return "Map: " + why;
    return Q(text);
}

void LessonEditor::ShowRefusal(const QStringList& listed) {
    if (!refusal_) {
        refusal_ = new QMessageBox(QMessageBox::Warning, "Lesson not saved", {}, QMessageBox::Ok, this);
        refusal_->setObjectName("msgSaveRefused");
        // Not blocking: the instructor mends the rows with the list still in sight.
        refusal_->setWindowModality(Qt::NonModal);
    }
    refusal_->setText(QString("The lesson check refused this lesson, so nothing was saved. Mend %1 and save again:")
                          .arg(listed.size() == 1 ? "this" : "these"));
    refusal_->setInformativeText(listed.join("\n"));
    refusal_->show();
    refusal_->raise();
}

void LessonEditor::SetSaveDescription(bool on) {
    if (auto* a = findChild<QAction*>("actSaveDescription")) a->setChecked(on);
    saveDescription_ = on;
}

void LessonEditor::UpdateTitle() {
    const QString name = path_.isEmpty() ? "New Lesson" : path_;
    setWindowTitle("Torvex Lesson Editor - " + name + "[*]");
    setWindowModified(!undo_->isClean());
}

bool LessonEditor::AskToKeepEdits() {
    if (undo_->isClean()) return true;
    const auto answer = QMessageBox::question(this, "Unsaved lesson", "Save the changes to this lesson first?",
                                              QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                              QMessageBox::Save);
    if (answer == QMessageBox::Cancel) return false;
    if (answer == QMessageBox::Save) return Save();
    return true;
}

void LessonEditor::closeEvent(QCloseEvent* e) {
    if (AskToKeepEdits()) e->accept();
    else e->ignore();
}

void LessonEditor::ReplaceDraft(LessonDraft d, const QString& path) {
    draft_ = std::move(d);
    path_ = path;
    undo_->clear();
    MapChanged();
    RecordsChanged();
    UpdateTitle();
}

void LessonEditor::SetOverlay(std::unique_ptr<EditorOverlay> overlay) {
    overlay_ = std::move(overlay);
    if (!overlay_) return;
    // A new preview also says again what it knows of the cell under the cursor.
    overlay_->repaint = [this] {
        map_->update();
        HoverCell(map_->Hover());
    };
    overlay_->LessonChanged(draft_.Lesson());
}

void LessonEditor::SetRasterSource(DraftSource source) {
    rasterSource_ = std::move(source);
    fromRasters_->setVisible(static_cast<bool>(rasterSource_));
}

std::optional<LessonDraft> LessonEditor::AskBlankDraft(QWidget* over) {
    QDialog dialog(over);
    dialog.setWindowTitle("New Lesson");
    auto* form = new QFormLayout(&dialog);
    auto* fuel = new QComboBox;
    fuel->setObjectName("cboBlankFuel");
    for (const int code : PaletteCodes()) {
        fuel->addItem(Swatch(code), QString("%1 %2").arg(code).arg(CodeName(code)), code);
    }
    auto* cell = new QDoubleSpinBox;
    cell->setObjectName("spnBlankCellSize");
    cell->setRange(1, 1000);
    cell->setDecimals(1);
    cell->setValue(30);
    cell->setSuffix(" m");
    form->addRow("The whole map is", fuel);
    form->addRow("Cell size", cell);
    form->addRow(new QLabel(QString("The map is 256 x 256 cells.")));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return LessonDraft::Blank(static_cast<uint8_t>(fuel->currentData().toInt()), static_cast<float>(cell->value()));
}

std::optional<LessonDraft> LessonEditor::OpenDraft(const QString& path, QWidget* over) {
    try {
        return LessonDraft::Open(S(path));
    } catch (const lessontool::InputError& e) {
        QMessageBox::warning(over, "Lesson not opened", QString::fromStdString(e.what()));
        return std::nullopt;
    }
}

// ------------------------------------------------------------------------------------------------

EditorMap::EditorMap(LessonEditor& editor) : editor_(editor) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    SetZoom(cellPixels_);
}

void EditorMap::SetPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

void EditorMap::SetZoom(int cellPixels) {
    cellPixels_ = std::clamp(cellPixels, 1, 16);
    setFixedSize(lessontool::kMapSide * cellPixels_, lessontool::kMapSide * cellPixels_);
    update();
}

CellPoint EditorMap::CellAt(QPoint p) const {
    return {static_cast<int>(std::floor(p.x() / double(cellPixels_))), static_cast<int>(std::floor(p.y() / double(cellPixels_)))};
}

QPoint EditorMap::CellCentre(CellPoint c) const {
    return {c.x * cellPixels_ + cellPixels_ / 2, c.y * cellPixels_ + cellPixels_ / 2};
}

void EditorMap::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(rect(), picture_);
    const double cell = cellPixels_;
    if (editor_.overlay_) editor_.overlay_->Paint(p, cell);
    // The script's ignitions: a ring on each cell.
    p.setRenderHint(QPainter::Antialiasing);
    for (const ScenarioEvent& e : editor_.draft_.Events()) {
        if (lessontool::Upper(e.EventType) != "IGNITE") continue;
        const QPointF c((e.IgniteX + 0.5) * cell, (e.IgniteY + 0.5) * cell);
        p.setPen(QPen(Qt::white, 3));
        p.drawEllipse(c, 6, 6);
        p.setPen(QPen(QColor(220, 0, 0), 2));
        p.drawEllipse(c, 6, 6);
    }
    // What the line and polygon tools have so far.
    if (!points_.empty() && (editor_.tool_ == LessonEditor::Tool::Line || editor_.tool_ == LessonEditor::Tool::Polygon)) {
        p.setPen(QPen(Qt::yellow, 1, Qt::DashLine));
        QPolygon poly;
        for (const CellPoint& c : points_) poly << CellCentre(c);
        if (LessonDraft::OnMap(hover_.x, hover_.y)) poly << CellCentre(hover_);
        p.drawPolyline(poly);
    }
    if (editor_.tool_ == LessonEditor::Tool::Brush && LessonDraft::OnMap(hover_.x, hover_.y)) {
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(Qt::NoBrush);
        const QPointF c((hover_.x + 0.5) * cell, (hover_.y + 0.5) * cell);
        p.drawEllipse(c, editor_.brushSize_ * cell / 2, editor_.brushSize_ * cell / 2);
    }
}

void EditorMap::mousePressEvent(QMouseEvent* e) {
    const CellPoint c = CellAt(e->position().toPoint());
    using T = LessonEditor::Tool;
    const uint8_t fuel = editor_.fuel_;
    LessonDraft& d = editor_.draft_;
    if (e->button() == Qt::MiddleButton || editor_.tool_ == T::Pan) {
        pressed_ = true;
        panFrom_ = e->globalPosition().toPoint();
        setCursor(Qt::ClosedHandCursor);
        return;
    }
    if (e->button() == Qt::RightButton && editor_.tool_ == T::Polygon) {
        FinishStroke();
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    switch (editor_.tool_) {
    case T::Brush: {
        pressed_ = true;
        points_ = {c};
        stroke_ = d.Brush(c, editor_.brushSize_, fuel);
        editor_.PictureChanged();
        break;
    }
    case T::Freehand:
        pressed_ = true;
        points_ = {c};
        stroke_ = d.SetCell(c, fuel);
        editor_.PictureChanged();
        break;
    case T::Line:
        pressed_ = true;
        points_ = {c};
        break;
    case T::Polygon:
        points_.push_back(c);
        update();
        break;
    case T::Flood:
        editor_.ApplyMapEdit(d.Flood(c, fuel), "Flood fill");
        break;
    case T::Ignition:
        editor_.PlaceIgnition(c);
        break;
    case T::Pan: break;
    }
}

void EditorMap::leaveEvent(QEvent*) {
    hover_ = {-1, -1};
    editor_.HoverCell(hover_);
    update();
}

void EditorMap::mouseMoveEvent(QMouseEvent* e) {
    const CellPoint c = CellAt(e->position().toPoint());
    using T = LessonEditor::Tool;
    if (!(c == hover_)) {
        hover_ = c;
        editor_.HoverCell(c);
        if (editor_.tool_ == T::Brush || editor_.tool_ == T::Line || editor_.tool_ == T::Polygon) update();
    }
    if (!pressed_) return;
    if (editor_.tool_ == T::Pan || (e->buttons() & Qt::MiddleButton)) {
        const QPoint now = e->globalPosition().toPoint();
        const QPoint by = now - panFrom_;
        panFrom_ = now;
        if (auto* area = editor_.scroll_) {
            area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->value() - by.x());
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() - by.y());
        }
        return;
    }
    LessonDraft& d = editor_.draft_;
    MapEdit more;
    if (editor_.tool_ == T::Brush && !points_.empty() && !(points_.back() == c)) {
        // Moves come far apart on a fast drag: the brush goes along the whole way between them.
        const CellPoint from = points_.back();
        const int steps = std::max(std::abs(c.x - from.x), std::abs(c.y - from.y));
        for (int i = 1; i <= steps; ++i) {
            const CellPoint at{from.x + static_cast<int>(std::lround((c.x - from.x) * double(i) / steps)),
                               from.y + static_cast<int>(std::lround((c.y - from.y) * double(i) / steps))};
            const MapEdit step = d.Brush(at, editor_.brushSize_, editor_.fuel_);
            more.cells.insert(more.cells.end(), step.cells.begin(), step.cells.end());
        }
        points_.push_back(c);
    } else if (editor_.tool_ == T::Freehand && !(points_.back() == c)) {
        more = d.Line(points_.back(), c, editor_.fuel_);
        points_.push_back(c);
    }
    if (!more.Empty()) {
        stroke_.cells.insert(stroke_.cells.end(), more.cells.begin(), more.cells.end());
        editor_.PictureChanged();
    }
}

void EditorMap::mouseReleaseEvent(QMouseEvent* e) {
    using T = LessonEditor::Tool;
    if (!pressed_) return;
    pressed_ = false;
    if (editor_.tool_ == T::Pan || e->button() == Qt::MiddleButton) {
        setCursor(editor_.tool_ == T::Pan ? Qt::OpenHandCursor : Qt::CrossCursor);
        return;
    }
    if (editor_.tool_ == T::Line && !points_.empty()) {
        const CellPoint c = CellAt(e->position().toPoint());
        editor_.ApplyMapEdit(editor_.draft_.Line(points_.front(), c, editor_.fuel_), "Line");
        points_.clear();
        update();
        return;
    }
    if (editor_.tool_ == T::Brush || editor_.tool_ == T::Freehand) {
        // The drag's cells were painted as it went: one undo step for all of them.
        // The tables, the checks and the overlay follow once, at the end of the drag.
        MapEdit done = std::move(stroke_);
        stroke_ = {};
        points_.clear();
        editor_.MapChanged();
        if (!done.Empty())
            editor_.undo_->push(new MapCommand(editor_, std::move(done), [this] { editor_.MapChanged(); },
                                               editor_.tool_ == T::Brush ? "Brush" : "Freehand line"));
    }
}

void EditorMap::mouseDoubleClickEvent(QMouseEvent* e) {
    if (editor_.tool_ == LessonEditor::Tool::Polygon) {
        FinishStroke();
        return;
    }
    mousePressEvent(e);
}

void EditorMap::FinishStroke() {
    if (points_.size() >= 3) editor_.ApplyMapEdit(editor_.draft_.Polygon(points_, editor_.fuel_), "Polygon");
    points_.clear();
    update();
}

void EditorMap::wheelEvent(QWheelEvent* e) {
    if (!(e->modifiers() & Qt::ControlModifier)) {
        e->ignore();  // the scroll area scrolls
        return;
    }
    SetZoom(cellPixels_ + (e->angleDelta().y() > 0 ? 1 : -1));
    e->accept();
}

}  // namespace torvex
