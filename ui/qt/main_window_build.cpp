// frmAttack's construction: the menus, every control at its design place, the layout rule that places
// the map, its bars and the message line for the client size, and the window's size limits.
#include "ui/qt/main_window.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>

#include "app/actions.h"
#include "app/sim.h"
#include "ui/qt/exercise_seat.h"
#include "ui/qt/icons.h"
#include "ui/qt/map_widget.h"

namespace torvex {

namespace {

const QColor kDesktopColour(58, 110, 165);
const QColor kMessageGrey(192, 192, 192);

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QRect place,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter, bool bordered = false) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(place);
    l->setAlignment(align);
    if (bordered) {
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setLineWidth(1);
    }
    return l;
}

QLabel* Bordered(QWidget* parent, const char* name, QRect place, Qt::Alignment align, const QString& text = {}) {
    return MakeLabel(parent, name, text, place, align | Qt::AlignVCenter, true);
}

QToolButton* Ribbon(QWidget* parent, const char* name, ButtonPicture picture, QRect place, const char* tip) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setCheckable(true);
    b->setIcon(ButtonIcon(picture));
    b->setIconSize(QSize(19, 19));
    b->setGeometry(place);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QGroupBox* Frame(QWidget* parent, const char* name, QRect place, const QString& title = {}) {
    auto* f = new QGroupBox(title, parent);
    f->setObjectName(name);
    f->setGeometry(place);
    return f;
}

}  // namespace

MainWindow::MainWindow(Sim& sim) : sim_(sim) {
    setObjectName("frmAttack");
    setWindowTitle("Torvex");
    setWindowIcon(WindowIcon());
    // A sizable border without a maximise box.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    exercise_ = new ExerciseSeat(sim, *this);
    BuildMenus();
    BuildControls();
    WireMenus();
    WireRunControls();
    WireDeployment();
    WireMap();
    resize(kDesignClientWidth, kDesignClientHeight + menuBar()->sizeHint().height());
}

// The debrief is a window of its own, not a child: it goes with this one.
MainWindow::~MainWindow() { delete debrief_; }

void MainWindow::BuildMenus() {
    fileMenu_ = menuBar()->addMenu("&File");
    fileMenu_->setObjectName("mnuFile");
    items_.open = fileMenu_->addAction("&Open Lesson");
    items_.open->setObjectName("mnuOpen");
    items_.newLesson = fileMenu_->addAction("&New Lesson...");
    items_.newLesson->setObjectName("mnuNewLesson");
    items_.newLessonFromGis = fileMenu_->addAction("New Lesson from &GIS Layers...");
    items_.newLessonFromGis->setObjectName("mnuNewLessonFromGis");
    items_.editLesson = fileMenu_->addAction("&Edit Lesson...");
    items_.editLesson->setObjectName("mnuEditLesson");
    items_.join = fileMenu_->addAction("&Join Exercise...");
    items_.join->setObjectName("mnuJoin");
    fileMenu_->addSeparator();
    items_.reset = fileMenu_->addAction("&Reset");
    items_.reset->setObjectName("mnuReset");
    fileMenu_->addSeparator();
    items_.saveDebrief = fileMenu_->addAction("Save &Debrief...");
    items_.saveDebrief->setObjectName("mnuSaveDebrief");
    fileMenu_->addSeparator();
    items_.exit = fileMenu_->addAction("E&xit");
    items_.exit->setObjectName("mnuExit");
    showMenu_ = menuBar()->addMenu("&Show");
    showMenu_->setObjectName("mnuShow");
    items_.legend = showMenu_->addAction("&Legend");
    items_.legend->setObjectName("mnuLegend");
    items_.initCond = showMenu_->addAction("&Initial Conditions");
    items_.initCond->setObjectName("mnuInitCond");
    items_.debrief = showMenu_->addAction("&Debrief");
    items_.debrief->setObjectName("mnuDebrief");
    showMenu_->menuAction()->setEnabled(false);  // until a lesson is loaded
    QMenu* view = menuBar()->addMenu("&View");
    view->setObjectName("mnuView");
    hillshade_ = view->addAction("&Hillshade");
    hillshade_->setObjectName("mnuHillshade");
    contours_ = view->addAction("&Contour Lines");
    contours_->setObjectName("mnuContours");
    for (QAction* a : {hillshade_, contours_}) {
        a->setCheckable(true);
        a->setEnabled(false);  // until a lesson with terrain is loaded
    }
}

QAction* MainWindow::ShowMenuAction() const { return showMenu_->menuAction(); }

void MainWindow::BuildControls() {
    auto* client = new QWidget(this);
    client->setObjectName("client");
    setCentralWidget(client);
    client->installEventFilter(this);
    BuildRunControls(client);
    BuildStatusPanels(client);
    BuildResourceButtons(client);
    BuildResourcePanel();
    BuildMapArea(client);
    SetControl(Control::frmAttack, this);
}

void MainWindow::BuildRunControls(QWidget* client) {
    SetControl(Control::btnPlay, Ribbon(client, "btnPlay", ButtonPicture::Play, {17, 3, 25, 25}, "Play"));
    SetControl(Control::btnPause, Ribbon(client, "btnPause", ButtonPicture::Pause, {57, 3, 25, 25}, "Pause"));
    SetControl(Control::btnStop, Ribbon(client, "btnStop", ButtonPicture::Stop, {97, 3, 25, 25}, "Stop"));
    auto* replay = new QPushButton("Replay", client);
    replay->setObjectName("cmdReplay");
    replay->setGeometry(17, 7, 49, 17);
    SetControl(Control::cmdReplay, replay);
    auto* spin = new QWidget(client);
    spin->setObjectName("spnReplay");
    spin->setGeometry(81, 4, 41, 23);
    replayBack_ = new QToolButton(spin);
    replayBack_->setObjectName("spnReplayBack");
    replayBack_->setArrowType(Qt::LeftArrow);
    replayBack_->setGeometry(0, 0, 20, 23);
    replayBack_->setAutoRepeat(true);
    replayForward_ = new QToolButton(spin);
    replayForward_->setObjectName("spnReplayForward");
    replayForward_->setArrowType(Qt::RightArrow);
    replayForward_->setGeometry(21, 0, 20, 23);
    replayForward_->setAutoRepeat(true);
    SetControl(Control::spnReplay, spin);
    // The debrief of a stopped run, under the wind panel.
    cmdDebrief_ = new QPushButton("Debrief", client);
    cmdDebrief_->setObjectName("cmdDebrief");
    cmdDebrief_->setGeometry(8, 243, 121, 22);
    cmdDebrief_->hide();
}

void MainWindow::BuildStatusPanels(QWidget* client) {
    QGroupBox* fraSim = Frame(client, "fraSim", {8, 32, 121, 132});
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSizeF(9.75);
    QLabel* day = Bordered(fraSim, "lblDay", {8, 19, 33, 20}, Qt::AlignHCenter, "0");
    QLabel* time = Bordered(fraSim, "lblTime", {56, 19, 57, 20}, Qt::AlignHCenter, "00:00");
    day->setFont(bold);
    time->setFont(bold);
    SetControl(Control::lblDay, day);
    SetControl(Control::lblTime, time);
    MakeLabel(fraSim, "lbltxtDay", "Day", {8, 40, 33, 17}, Qt::AlignCenter);
    MakeLabel(fraSim, "lblTxtTime", "Time", {56, 40, 57, 17}, Qt::AlignCenter);
    MakeLabel(fraSim, "lblTxtElapse", "Elapse", {8, 60, 33, 17});
    SetControl(Control::lblElapse, Bordered(fraSim, "lblElapse", {56, 59, 57, 17}, Qt::AlignRight));
    MakeLabel(fraSim, "lblTxtAcres", "Hectares", {8, 84, 43, 17});
    SetControl(Control::lblAcres, Bordered(fraSim, "lblAcres", {56, 83, 57, 17}, Qt::AlignRight));
    MakeLabel(fraSim, "lbltxtCost", "Cost", {8, 108, 41, 17});
    SetControl(Control::lblCost, Bordered(fraSim, "lblCost", {56, 107, 57, 17}, Qt::AlignRight));

    QGroupBox* fraWind = Frame(client, "fraWind", {8, 169, 121, 70});
    MakeLabel(fraWind, "lblTxtWS", "Speed", {8, 21, 41, 17});
    SetControl(Control::lblWS, Bordered(fraWind, "lblWS", {64, 21, 41, 17}, Qt::AlignLeft));
    MakeLabel(fraWind, "lblTxtWD", "Direction", {8, 45, 49, 17});
    SetControl(Control::lblWD, Bordered(fraWind, "lblWD", {64, 45, 41, 17}, Qt::AlignLeft));
}

void MainWindow::BuildResourceButtons(QWidget* client) {
    frame1_ = new QWidget(client);
    frame1_->setObjectName("Frame1");
    frame1_->setGeometry(8, 249, 121, 155);
    MakeLabel(frame1_, "lblRes", "Resources", {17, 0, 89, 17}, Qt::AlignCenter);
    SetControl(Control::btnHel, Ribbon(frame1_, "btnHel", ButtonPicture::Helicopter, {0, 16, 25, 25}, "Helicopter"));
    SetControl(Control::btnAT, Ribbon(frame1_, "btnAT", ButtonPicture::AirTanker, {32, 16, 25, 25}, "Air tanker"));
    SetControl(Control::btnBull, Ribbon(frame1_, "btnBull", ButtonPicture::Bulldozer, {64, 16, 25, 25}, "Equipment"));
    SetControl(Control::btnCrew, Ribbon(frame1_, "btnCrew", ButtonPicture::Crew, {96, 16, 25, 25}, "Crew"));
    // In replay, over the resource buttons that do nothing once the run has stopped.
    cmdTryAgain_ = new QPushButton("Try Again From Here", frame1_);
    cmdTryAgain_->setObjectName("cmdTryAgain");
    cmdTryAgain_->setToolTip("Start the lesson again, with your actions up to the minute replay shows, then go on yourself");
    cmdTryAgain_->setGeometry(0, 16, 121, 25);
    cmdTryAgain_->hide();
    auto* picFuel = new ClickLabel(frame1_);
    picFuel->setObjectName("picFuel");
    picFuel->setGeometry(0, 44, 121, 111);
    picFuel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picFuel->setToolTip("Active fuel: click for a larger photograph");
    SetControl(Control::picFuel, picFuel);
    MakeLabel(picFuel, "lblFuel", "Active Fuel", {24, 94, 65, 17}, Qt::AlignCenter)->setAutoFillBackground(true);
}

void MainWindow::BuildResourcePanel() {
    QGroupBox* fraRes = Frame(frame1_, "fraRes", {0, 44, 121, 111}, "Resource");
    fraRes->setAutoFillBackground(true);  // covers the photograph while shown
    fraRes->hide();
    SetControl(Control::fraRes, fraRes);
    MakeLabel(fraRes, "lblTxtDist", "Distance", {8, 18, 49, 17});
    SetControl(Control::lblDist, Bordered(fraRes, "lblDist", {64, 18, 41, 17}, Qt::AlignRight));
    auto* burn = new QCheckBox("BurnOut", fraRes);
    burn->setObjectName("chkBurn");
    burn->setGeometry(8, 41, 65, 17);
    SetControl(Control::chkBurn, burn);
    auto* left = new QRadioButton("Left", fraRes);
    left->setObjectName("optBurn0");
    left->setGeometry(16, 62, 49, 17);
    SetControl(Control::optBurnLeft, left);
    auto* right = new QRadioButton(" Right", fraRes);
    right->setObjectName("optBurn1");
    right->setGeometry(64, 62, 49, 17);
    SetControl(Control::optBurnRight, right);
    // What the trainee means by this deployment, kept with it in the record and shown in the review:
    // while the Resource panel is open it stands in the place of the "Resources" caption above it.
    txtIntent_ = new QLineEdit(frame1_);
    txtIntent_->setObjectName("txtIntent");
    txtIntent_->setGeometry(0, 0, 121, 16);
    txtIntent_->hide();
    fraRes->installEventFilter(this);
    txtIntent_->setMaxLength(static_cast<int>(kMaxIntent));
    txtIntent_->setPlaceholderText("Intent (optional)");
    txtIntent_->setToolTip("Intent: what this is meant to do, in one line (optional)");
    auto* ok = new QPushButton("Accept", fraRes);
    ok->setObjectName("cmdOK");
    ok->setGeometry(8, 85, 49, 17);
    SetControl(Control::cmdOK, ok);
    auto* cancel = new QPushButton("Cancel", fraRes);
    cancel->setObjectName("cmdCancel");
    cancel->setGeometry(64, 85, 49, 17);
    SetControl(Control::cmdCancel, cancel);
}

// The layout rule places the viewport, its bars and the message line; these are their design places.
void MainWindow::BuildMapArea(QWidget* client) {
    // The viewport's one-pixel border takes the two pixels the layout leaves beside and below a fitting
    // map, so no desktop shows there; the map lies in the area inside the border.
    auto* viewport = new QFrame(client);
    viewport->setObjectName("Picture1");
    viewport->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    viewport->setLineWidth(1);
    viewport->setGeometry(kViewportLeft, kViewportTop, 681, 593);
    picture1_ = viewport;
    inside_ = new QWidget(viewport);
    inside_->setObjectName("Picture1Inside");
    inside_->setGeometry(viewport->contentsRect());
    inside_->setAutoFillBackground(true);
    QPalette desk = inside_->palette();
    desk.setColor(QPalette::Window, kDesktopColour);
    inside_->setPalette(desk);
    picAir_ = new MapWidget(sim_.picture, inside_);
    for (QWidget* w : {picture1_, inside_, static_cast<QWidget*>(picAir_)}) w->installEventFilter(this);
    picAir_->setObjectName("picAir");
    picAir_->move(0, 0);

    hScroll_ = new QScrollBar(Qt::Horizontal, client);
    hScroll_->setObjectName("HScroll1");
    hScroll_->setGeometry(144, 600, 681, 17);
    vScroll_ = new QScrollBar(Qt::Vertical, client);
    vScroll_->setObjectName("VScroll1");
    vScroll_->setGeometry(824, 8, 17, 593);
    hScroll_->hide();
    vScroll_->hide();

    lblMsg_ = MakeLabel(client, "lblMsg", {}, {144, 616, 681, 17}, Qt::AlignCenter, true);
    lblMsg_->setAutoFillBackground(true);
    QPalette grey = lblMsg_->palette();
    grey.setColor(QPalette::Window, kMessageGrey);
    lblMsg_->setPalette(grey);
    SetControl(Control::lblMsg, lblMsg_);
}

void MainWindow::ApplyLayout() {
    QWidget* client = centralWidget();
    const MainLayout l = LayoutMainWindow(client->width(), client->height(),
                                          ScrollState{barsShown_, hScroll_->value(), vScroll_->value()});
    picture1_->setGeometry(l.viewport.left, l.viewport.top, std::max(0, l.viewport.width),
                           std::max(0, l.viewport.height));
    inside_->setGeometry(static_cast<QFrame*>(picture1_)->contentsRect());
    if (l.barsVisible) {
        hScroll_->setGeometry(l.hBar.left, l.hBar.top, l.hBar.width, l.hBar.height);
        vScroll_->setGeometry(l.vBar.left, l.vBar.top, l.vBar.width, l.vBar.height);
        hScroll_->setRange(0, l.hMax);
        vScroll_->setRange(0, l.vMax);
        hScroll_->setValue(l.hValue);
        vScroll_->setValue(l.vValue);
        hScroll_->show();
        vScroll_->show();
        picAir_->move(MapOffset(hScroll_->value()), MapOffset(vScroll_->value()));
    } else {
        hScroll_->hide();
        vScroll_->hide();
        picAir_->move(0, 0);
    }
    barsShown_ = l.barsVisible;
    lblMsg_->setGeometry(l.message.left, l.message.top, std::max(0, l.message.width), l.message.height);
    frame1_->move(frame1_->x(), l.frame1Top);
    cmdDebrief_->setGeometry(l.debrief.left, l.debrief.top, l.debrief.width, l.debrief.height);
}

// ---- size limits and the small-display test ----

QSize MainWindow::FrameExtra() const {
    if (!isVisible()) return {0, 0};
    return frameGeometry().size() - size();
}

QSize MainWindow::MenuExtra() const {
    // Until the window is shown it is not laid out; the menu bar's own height serves.
    if (!isVisible()) return {0, menuBar()->sizeHint().height()};
    return size() - centralWidget()->size();
}

SizeLimits MainWindow::OuterLimits() const {
    const QSize frame = FrameExtra() + MenuExtra();
    return WindowSizeLimits(frame.width(), frame.height());
}

void MainWindow::ApplySizeLimits() {
    if (!limitsInstalled_) return;
    // Qt's limits are on the window inside the window manager's frame, which the frame then adds:
    // the client sizes hold whatever the frame is, and so do the outer limits for that frame.
    const SizeLimits outer = OuterLimits();
    const QSize extra = FrameExtra();
    setMinimumSize(outer.minWidth - extra.width(), outer.minHeight - extra.height());
    setMaximumSize(outer.maxWidth - extra.width(), outer.maxHeight - extra.height());
}

void MainWindow::RemoveSizeLimits() {
    limitsInstalled_ = false;
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void MainWindow::InstallSizeLimits() {
    limitsInstalled_ = true;
    ApplySizeLimits();
}

bool MainWindow::DisplayTooSmall() {
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) return CheckDisplaySize(std::nullopt, std::nullopt);
    return CheckDisplaySize(s->geometry().width(), s->geometry().height());
}

void MainWindow::MoveToCornerAtMinimumSize() {
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    move(s ? s->geometry().topLeft() : QPoint(0, 0));
    const SizeLimits outer = OuterLimits();
    const QSize extra = FrameExtra();
    resize(outer.minWidth - extra.width(), outer.minHeight - extra.height());
}

void MainWindow::SetScrollSteps(int small, int large) {
    for (QScrollBar* b : {hScroll_, vScroll_}) {
        b->setSingleStep(small);
        b->setPageStep(large);
    }
}

// The menu bar's height is sure only once the window is laid out.
void MainWindow::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    ApplySizeLimits();
}

}  // namespace torvex
