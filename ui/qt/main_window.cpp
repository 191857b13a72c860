// frmAttack: the main window with every control at its design place, the layout rule and its handlers.
#include "ui/qt/main_window.h"

#include "ui/qt/exercise_seat.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QWheelEvent>
#include <QGuiApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/run_control.h"
#include "app/sim.h"
#include "review/story.h"
#include "review/what_if.h"
#include "base/common.h"
#include "driver/paint_log.h"
#include "lesson/lesson.h"
#include "resources/deploy.h"
#include "review/report_html.h"
#include "ui/qt/about.h"
#include "ui/qt/debrief_attempts.h"
#include "ui/qt/debrief_ensemble.h"
#include "ui/qt/debrief_why.h"
#include "ui/qt/icons.h"
#include "ui/qt/map_widget.h"
#include "ui/qt/qt_ui.h"
#include "ui/qt/small_windows.h"

namespace torvex {

namespace {

const QColor kDesktopColour(58, 110, 165);
const QColor kMessageGrey(192, 192, 192);

const char* const kExerciseOwnsTheRun =
    "In an exercise the instructor runs the lesson: File > Leave Exercise... to run it on your own";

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
    Wire();
    resize(kDesignClientWidth, kDesignClientHeight + menuBar()->sizeHint().height());
}

// The debrief is a window of its own, not a child: it goes with this one.
MainWindow::~MainWindow() { delete debrief_; }

void MainWindow::BuildMenus() {
    fileMenu_ = menuBar()->addMenu("&File");
    fileMenu_->setObjectName("mnuFile");
    QAction* open = fileMenu_->addAction("&Open Lesson");
    open->setObjectName("mnuOpen");
    QAction* join = fileMenu_->addAction("&Join Exercise...");
    join->setObjectName("mnuJoin");
    fileMenu_->addSeparator();
    QAction* reset = fileMenu_->addAction("&Reset");
    reset->setObjectName("mnuReset");
    fileMenu_->addSeparator();
    QAction* saveDebrief = fileMenu_->addAction("Save &Debrief...");
    saveDebrief->setObjectName("mnuSaveDebrief");
    fileMenu_->addSeparator();
    QAction* exit = fileMenu_->addAction("E&xit");
    exit->setObjectName("mnuExit");
    showMenu_ = menuBar()->addMenu("&Show");
    showMenu_->setObjectName("mnuShow");
    QAction* legend = showMenu_->addAction("&Legend");
    legend->setObjectName("mnuLegend");
    QAction* initCond = showMenu_->addAction("&Initial Conditions");
    initCond->setObjectName("mnuInitCond");
    QAction* debrief = showMenu_->addAction("&Debrief");
    debrief->setObjectName("mnuDebrief");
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
        connect(a, &QAction::triggered, this, [this] {
            wantHillshade_ = hillshade_->isChecked();
            wantContours_ = contours_->isChecked();
            ApplyGroundView();
        });
    }
    // The review is offered once a run has stopped and while its paint log is there.
    connect(fileMenu_, &QMenu::aboutToShow, this, [this, saveDebrief] { saveDebrief->setEnabled(DebriefAvailable()); });
    connect(showMenu_, &QMenu::aboutToShow, this, [this, debrief] { debrief->setEnabled(DebriefAvailable()); });
    connect(debrief, &QAction::triggered, this, [this] { OpenDebrief(); });
    connect(saveDebrief, &QAction::triggered, this, [this] { AskAndSaveDebrief(this); });

    // A lesson opened or reset prepares a fresh run: the last one's record has nothing to replay any more.
    // Joined, the same item leaves: joining again would start the seat afresh and lose its run.
    connect(fileMenu_, &QMenu::aboutToShow, this,
            [this, join] { join->setText(exercise_->Joined() ? "&Leave Exercise..." : "&Join Exercise..."); });
    connect(join, &QAction::triggered, this, [this] {
        if (!exercise_->Joined()) {
            exercise_->AskAndJoin();
        } else if (AskToLeaveExercise("Leaving")) {
            exercise_->Leave();
            sim_.ui.SetText(Control::lblMsg, "You left the exercise");
        }
    });
    connect(open, &QAction::triggered, this, [this] {
        // A lesson of one's own leaves the exercise.
        if (exercise_->Joined()) {
            if (!AskToLeaveExercise("Opening a lesson of your own")) return;
            exercise_->Leave();
        }
        OpenLesson(sim_);
        if (sim_.paint.count == 0) ForgetRun();
    });
    connect(reset, &QAction::triggered, this, [this] {
        if (exercise_->Joined()) {
            sim_.ui.SetText(Control::lblMsg, kExerciseOwnsTheRun);
            return;
        }
        ResetLesson(sim_);
        if (sim_.paint.count == 0) ForgetRun();
    });
    connect(exit, &QAction::triggered, this, [this] { close(); });
    connect(legend, &QAction::triggered, this, [this] { OpenLegend(); });
    connect(initCond, &QAction::triggered, this, [this] { OpenInitialConditions(); });

    QMenu* help = menuBar()->addMenu("&Help");
    help->setObjectName("mnuHelp");
    QAction* about = help->addAction("&About Torvex");
    about->setObjectName("mnuAbout");
    connect(about, &QAction::triggered, this,
            [this] { ShowAbout(this, "Torvex", "A training simulator for wildland fire suppression."); });
}

QAction* MainWindow::ShowMenuAction() const { return showMenu_->menuAction(); }

void MainWindow::LessonGroundChanged() {
    const bool terrain = sim_.terrain.Present();
    hillshade_->setEnabled(terrain);
    contours_->setEnabled(terrain);
    hillshade_->setChecked(terrain && wantHillshade_);
    contours_->setChecked(terrain && wantContours_);
    ApplyGroundView();
}

MapPicture MainWindow::AsShown(const MapPicture& picture) const {
    return ShownPicture(picAir_->Ground(), sim_.display.Ground, picture);
}

void MainWindow::ApplyGroundView() {
    picAir_->SetGroundView(MakeGroundView(sim_.terrain, hillshade_->isChecked(), contours_->isChecked()),
                           &sim_.display.Ground);
}

bool MainWindow::AskToLeaveExercise(const QString& doing) {
    if (!exercise_->Joined()) return true;
    const exercise::Seat* seat = exercise_->Seat();
    QString lost;
    if (seat && seat->HasRecord() && seat->RecordAcked())
        lost = "The instructor has the record of your run.";
    else if (exercise_->HoldsPlay())
        lost = "The instructor will see your seat as dropped.";
    else
        lost = "The instructor will not get the record of your run: the class debrief will not show it.";
    QMessageBox box(QMessageBox::Question, "Leave Exercise", doing + " leaves the exercise. " + lost,
                    QMessageBox::NoButton, this);
    box.setObjectName("dlgLeaveExercise");
    QPushButton* leave = box.addButton("Leave", QMessageBox::AcceptRole);
    leave->setObjectName("cmdLeave");
    QPushButton* stay = box.addButton("Stay", QMessageBox::RejectRole);
    stay->setObjectName("cmdStay");
    box.setDefaultButton(stay);
    box.setEscapeButton(stay);
    box.exec();
    return box.clickedButton() == leave;
}

void MainWindow::ForgetRun() {
    recorder_.Forget();
    attempts_.clear();
    if (debrief_) debrief_->close();
    cmdDebrief_->hide();
}

void MainWindow::PressPlay() {
    recorder_.Handle(sim_, TraineeInput::Play, [this] { PlayClicked(sim_, true); });
    if (recorder_.Running()) attempts_.clear();
    if (recorder_.Running() && debrief_) debrief_->close();
}

void MainWindow::OpenReceivedLesson(std::vector<uint8_t> bytes, const std::string& name) {
    OpenLessonBytes(sim_, std::move(bytes), name);
    if (sim_.paint.count == 0) ForgetRun();
}

void MainWindow::AfterPass() {
    // The told actions go on the new attempt's record as torvex-run's record takes them.
    if (retelling_) retelling_->NoteApplied(sim_, recorder_);
    recorder_.AfterPass(sim_);
    if (retelling_ && (sim_.run.RunState != "RUN" || retelling_->Reached(sim_))) EndTelling();
    exercise_->AfterPass();
    const bool offered = DebriefAvailable();
    if (cmdDebrief_->isVisible() != offered) {
        cmdDebrief_->setVisible(offered);
        if (offered) cmdDebrief_->raise();
    }
    // Offered in replay, from the minute it shows.
    const bool again = offered && Widget(Control::spnReplay)->isEnabled() && !exercise_->Joined();
    if (cmdTryAgain_->isVisible() != again) {
        cmdTryAgain_->setVisible(again);
        if (again) cmdTryAgain_->raise();
    }
}

namespace {

std::string Digest(const nlohmann::ordered_json& record) {
    const QByteArray text = QByteArray::fromStdString(record.dump(1) + "\n");
    return "sha256:" + QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex().toStdString();
}

std::string AttemptName(size_t index) { return index == 0 ? "first attempt" : "attempt " + std::to_string(index + 1); }

}  // namespace

bool MainWindow::TryAgainFrom(int minute, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    auto* qt = dynamic_cast<QtUi*>(&sim_.ui);
    if (!DebriefAvailable() || retelling_ || !qt) return fail("There is no stopped run to try again.");
    if (exercise_->Joined()) return fail("In an exercise the instructor starts every run.");
    minute = std::clamp(minute, 0, std::max(sim_.paint.ReplayLastMinute, 0));
    EarlierAttempt earlier;
    earlier.story = TellRun(sim_, recorder_, "the window", false);
    earlier.record = recorder_.Json();
    earlier.digest = Digest(earlier.record);
    earlier.stopMinute = Round32(sim_.run.SimTime);
    auto telling = std::make_unique<Retelling>();
    if (debrief_) debrief_->close();
    if (!telling->Begin(sim_, earlier.record, minute, error)) return false;
    attempts_.push_back(std::move(earlier));
    recorder_.Start(sim_);
    recorder_.SetBranch(minute, attempts_.back().digest);
    retelling_ = std::move(telling);
    // Nothing of the trainee's may come between the told actions: the window waits until it is told.
    centralWidget()->setEnabled(false);
    menuBar()->setEnabled(false);
    qt->onEvents = [this] {
        if (retelling_) retelling_->AtEvents(sim_);
    };
    sim_.ui.SetText(Control::lblMsg, "Telling the " + AttemptName(attempts_.size() - 1) + " again to " +
                                         ElapsedText(minute) + "...");
    if (retelling_->Reached(sim_)) EndTelling();
    return true;
}

void MainWindow::EndTelling() {
    if (auto* qt = dynamic_cast<QtUi*>(&sim_.ui)) qt->onEvents = nullptr;
    const int32_t minute = retelling_->Minute();
    const bool ended = sim_.run.RunState != "RUN";
    retelling_->HandOver(sim_);
    retelling_.reset();
    centralWidget()->setEnabled(true);
    menuBar()->setEnabled(true);
    if (ended) {
        sim_.ui.SetText(Control::lblMsg, "The run ended before " + ElapsedText(minute) + ": nothing is left to try from there");
        return;
    }
    // Paused: the trainee looks at where the run stands before the clock goes on.
    sim_.ui.SetPressed(Control::btnPause, true);
    sim_.ui.SetText(Control::lblMsg, "Your attempt from " + ElapsedText(minute) + " is paused: press Pause to go on");
    sim_.ui.RefreshMap();
}

RunStory MainWindow::StoryWithAttempts(bool pictures, std::string* error) {
    RunStory story = TellRun(sim_, recorder_, "the window", pictures);
    if (attempts_.empty()) return story;
    for (size_t i = 0; i < attempts_.size(); ++i) {
        EarlierAttempt& a = attempts_[i];
        if (!a.scored) a.scored = RunUnfought(sim_, a.stopMinute, a.unfought, error);
        story.attempts.push_back(SummariseAttempt(a.story, a.scored ? &a.unfought : nullptr, AttemptName(i)));
        story.attempts.back().digest = a.digest;
        if (i > 0) {
            story.attempts.back().fromMinute = a.record["branch"].value("from_minute", -1);
            story.attempts.back().of = a.record["branch"].value("of", std::string());
        }
    }
    Baseline unfought;
    const bool scored = RunUnfought(sim_, Round32(sim_.run.SimTime), unfought, error);
    story.attempts.push_back(SummariseAttempt(story, scored ? &unfought : nullptr, AttemptName(attempts_.size())));
    story.attempts.back().fromMinute = recorder_.BranchFrom();
    story.attempts.back().of = attempts_.back().digest;
    story.attempts.back().digest = Digest(recorder_.Json());
    story.firstDifference =
        FirstDifferentAction(attempts_.back().story, AttemptName(attempts_.size() - 1), story, AttemptName(attempts_.size()));
    return story;
}

bool MainWindow::DebriefAvailable() const {
    return recorder_.HasRun() && !recorder_.Running() && sim_.run.RunState == "STOP" && sim_.paint.count > 0;
}

void MainWindow::OpenDebrief() {
    if (!DebriefAvailable()) return;
    if (debrief_) debrief_->close();
    Baseline unfought;
    std::string error;
    // The same lesson without any action, to the same minute: the score's yardstick.
    if (!RunUnfought(sim_, Round32(sim_.run.SimTime), unfought, &error)) {
        QMessageBox::warning(this, "Torvex", QString::fromStdString(error));
        return;
    }
    // A window of its own, so that the main window and its menus can come in front of it.
    RunStory story = StoryWithAttempts(false, &error);
    const bool several = !story.attempts.empty();
    debrief_ = new DebriefWindow(std::move(story), std::move(unfought), [this](int minute) { return ReplayTo(minute); });
    if (several) debrief_->AddPage(new DebriefAttempts(debrief_->Story()), "Attempts");
    debrief_->setAttribute(Qt::WA_DeleteOnClose);
    connect(debrief_, &DebriefWindow::saveRequested, this, [this] { AskAndSaveDebrief(debrief_); });
    // What each action did: weighed on worker threads from the moment the debrief opens.
    auto* why = new DebriefWhy(WhatIfFrom(sim_, recorder_), debrief_->Story(), AsShown(EndPicture(sim_)));
    connect(why, &DebriefWhy::analysed, debrief_, &DebriefWindow::SetEffects);
    debrief_->AddPage(why, "Why");
    why->Start();
    if (EnsemblePage* page = EnsemblePage::ForRun(sim_, recorder_)) debrief_->AddPage(page, "How sure?");
    debrief_->FitToScreen(this);
    debrief_->show();
}

void MainWindow::AskAndSaveDebrief(QWidget* over) {
    if (!DebriefAvailable()) return;
    if (!over) over = this;
    // For the course records: on the page only, never kept anywhere else.
    std::string trainee = debrief_ ? debrief_->Story().trainee : std::string();
    if (trainee.empty()) trainee = recorder_.Trainee();
    std::string date = debrief_ && !debrief_->Story().date.empty()
                           ? debrief_->Story().date
                           : QDate::currentDate().toString(Qt::ISODate).toStdString();
    {
        QDialog ask(over);
        ask.setObjectName("frmCourseRecord");
        ask.setWindowTitle("Save Debrief");
        auto* form = new QFormLayout(&ask);
        auto* note = new QLabel("For the course records, both may be left empty:", &ask);
        form->addRow(note);
        auto* name = new QLineEdit(QString::fromStdString(trainee), &ask);
        name->setObjectName("txtTrainee");
        auto* day = new QLineEdit(QString::fromStdString(date), &ask);
        day->setObjectName("txtDate");
        form->addRow("Trainee's name:", name);
        form->addRow("Date:", day);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &ask);
        form->addRow(buttons);
        connect(buttons, &QDialogButtonBox::accepted, &ask, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, &ask, &QDialog::reject);
        if (ask.exec() != QDialog::Accepted) return;
        trainee = name->text().trimmed().toStdString();
        date = day->text().trimmed().toStdString();
    }
    // Qt's own dialog, as for Open Lesson: a desktop's native one keeps a recent-files list, and the
    // only files this writes are the two the trainee names.
    KeepNoSettings();
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
    QFileDialog dialog(over, "Save Debrief", folder, "Debrief (*.html)");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("html");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString path = dialog.selectedFiles().first();
    std::string error;
    if (!SaveDebrief(path.toStdString(), &error, trainee, date))
        QMessageBox::warning(over, "Torvex", QString::fromStdString(error));
}

bool MainWindow::SaveDebrief(const std::string& path, std::string* error, const std::string& trainee,
                             const std::string& date) {
    if (!DebriefAvailable()) {
        if (error) *error = "There is no stopped run to debrief.";
        return false;
    }
    Baseline unfought;
    if (!RunUnfought(sim_, Round32(sim_.run.SimTime), unfought, error)) return false;
    RunStory story = StoryWithAttempts(true, error);
    // What each action saved: as the debrief weighed it, or weighed now.
    if (debrief_ && !debrief_->Story().effects.empty() && debrief_->Story().timeline.size() == story.timeline.size())
        story.effects = debrief_->Story().effects;
    else if (!AnalyseActions(sim_, recorder_, 0, story, error))
        return false;
    story.trainee = trainee;
    story.date = date;
    // The page's maps as the trainee saw the map.
    for (StoryPicture& p : story.pictures) p.picture = AsShown(p.picture);
    unfought.picture = AsShown(unfought.picture);
    if (const EnsemblePage* page = debrief_ ? debrief_->findChild<EnsemblePage*>() : nullptr) story.ensemble = page->Result();
    if (!WriteReport(story, &unfought, nullptr, path, error)) return false;
    if (debrief_) debrief_->SetCourseRecord(trainee, date);
    // The recorded actions beside the page, for torvex-run to retell or to change and compare.
    std::filesystem::path actions(path);
    actions.replace_extension(".actions.json");
    std::ofstream out(actions, std::ios::trunc);
    out << recorder_.Json().dump(1) << "\n";
    out.close();
    if (!out) {
        if (error) *error = "cannot write " + actions.string();
        return false;
    }
    // The earlier attempts stay available beside it: "review.attempt-1.actions.json", ...
    for (size_t i = 0; i < attempts_.size(); ++i) {
        std::filesystem::path earlier(path);
        earlier.replace_extension(".attempt-" + std::to_string(i + 1) + ".actions.json");
        std::ofstream e(earlier, std::ios::trunc);
        e << attempts_[i].record.dump(1) << "\n";
        e.close();
        if (!e) {
            if (error) *error = "cannot write " + earlier.string();
            return false;
        }
    }
    return true;
}

int MainWindow::ReplayTo(int minute) {
    if (sim_.run.RunState != "STOP" || Widget(Control::cmdReplay)->isHidden()) return -1;
    if (!Widget(Control::spnReplay)->isEnabled()) StartReplay(sim_);
    minute = std::clamp(minute, 0, std::max(sim_.paint.ReplayLastMinute, 0));
    while (sim_.paint.ReplayMinute > minute) ReplayBack(sim_);
    while (sim_.paint.ReplayMinute < minute) ReplayForward(sim_);
    ReplayForward(sim_);  // shows the panel even when the minute was already there
    if (sim_.paint.ReplayMinute > minute) ReplayBack(sim_);
    sim_.ui.RefreshMap();
    return sim_.paint.ReplayMinute;
}

void MainWindow::BuildControls() {
    auto* client = new QWidget(this);
    client->setObjectName("client");
    setCentralWidget(client);
    client->installEventFilter(this);

    // Run control, and the replay controls that take their place once a run has stopped.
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
    connect(cmdDebrief_, &QPushButton::clicked, this, [this] { OpenDebrief(); });

    // Status panel.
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

    // Deployment buttons, the active-fuel picture and the Resource frame that covers it.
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
    connect(cmdTryAgain_, &QPushButton::clicked, this, [this] {
        std::string error;
        if (!TryAgainFrom(sim_.paint.ReplayMinute, &error))
            QMessageBox::warning(this, "Torvex", QString::fromStdString(error));
    });
    auto* picFuel = new ClickLabel(frame1_);
    picFuel->setObjectName("picFuel");
    picFuel->setGeometry(0, 44, 121, 111);
    picFuel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picFuel->onClick = [this] { OpenActiveFuel(); };
    picFuel->setToolTip("Active fuel: click for a larger photograph");
    SetControl(Control::picFuel, picFuel);
    MakeLabel(picFuel, "lblFuel", "Active Fuel", {24, 94, 65, 17}, Qt::AlignCenter)->setAutoFillBackground(true);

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

    // The map viewport, its scroll bars and the message line; the layout rule places them.
    // Its one-pixel border takes the two pixels the layout leaves beside and below a fitting map, so
    // no desktop shows there; the map lies in the area inside the border.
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
    SetControl(Control::frmAttack, this);
}

void MainWindow::Wire() {
    auto ribbon = [this](Control c) { return static_cast<QToolButton*>(Widget(c)); };
    // The trainee's handlers run through the recorder, which notes what each changed in the run.
    auto rec = [this](TraineeInput in, std::function<void()> fn, float x = 0, float y = 0) {
        recorder_.Handle(sim_, in, fn, x, y);
    };
    connect(ribbon(Control::btnPlay), &QToolButton::clicked, this, [this, rec](bool on) {
        // In an exercise the run starts with the console's start, for every seat alike.
        if (on && exercise_->HoldsPlay()) {
            sim_.ui.SetPressed(Control::btnPlay, false);
            sim_.ui.SetText(Control::lblMsg, "Waiting for the instructor to start the exercise");
            return;
        }
        rec(TraineeInput::Play, [this, on] { PlayClicked(sim_, on); });
        // A new run: the last one's debrief would take its rows' minutes to this run's replay, and
        // its attempts are no longer this run's.
        if (recorder_.Running()) attempts_.clear();
        if (recorder_.Running() && debrief_) debrief_->close();
    });
    connect(ribbon(Control::btnPause), &QToolButton::clicked, this, [this](bool) { PauseClicked(sim_); });
    connect(ribbon(Control::btnStop), &QToolButton::clicked, this,
            [this, rec](bool on) { rec(TraineeInput::Stop, [this, on] { StopClicked(sim_, on); }); });
    connect(static_cast<QPushButton*>(Widget(Control::cmdReplay)), &QPushButton::clicked, this,
            [this] { StartReplay(sim_); });

    connect(replayBack_, &QToolButton::clicked, this, [this] { ReplayBack(sim_); });
    connect(replayForward_, &QToolButton::clicked, this, [this] { ReplayForward(sim_); });

    const std::pair<Control, DeployKind> deploy[] = {{Control::btnHel, DeployKind::Helicopter},
                                                     {Control::btnAT, DeployKind::Tanker},
                                                     {Control::btnBull, DeployKind::Equipment},
                                                     {Control::btnCrew, DeployKind::Crew}};
    for (auto [c, kind] : deploy)
        connect(ribbon(c), &QToolButton::clicked, this, [this, rec, kind = kind](bool on) {
            const bool open = !sim_.deploy.DeployMode.empty();
            rec(TraineeInput::DeployButton, [this, kind, on] { DeployButtonClicked(sim_, kind, on); });
            // A new deployment starts with what was typed in the list, if anything.
            if (!open && !sim_.deploy.DeployMode.empty()) txtIntent_->setText(QString::fromStdString(recorder_.Intent()));
        });
    connect(static_cast<QCheckBox*>(Widget(Control::chkBurn)), &QCheckBox::clicked, this,
            [this] { BurnOutClicked(sim_); });
    connect(static_cast<QPushButton*>(Widget(Control::cmdOK)), &QPushButton::clicked, this,
            [this, rec] {
                recorder_.SetIntent(txtIntent_->text().toStdString());
                rec(TraineeInput::Accept, [this] { AcceptClicked(sim_); });
                if (sim_.deploy.DeployMode.empty()) {
                    txtIntent_->clear();
                    recorder_.SetIntent({});
                }
            });
    connect(static_cast<QPushButton*>(Widget(Control::cmdCancel)), &QPushButton::clicked, this, [this, rec] {
        rec(TraineeInput::Cancel, [this] { CancelClicked(sim_); });
        txtIntent_->clear();
        recorder_.SetIntent({});
    });

    picAir_->onPress = [this, rec](float x, float y) {
        rec(TraineeInput::MapDown, [this, x, y] { MapMouseDown(sim_, x, y); }, x, y);
    };
    picAir_->onMove = [this](float x, float y) { MapMouseMove(sim_, x, y); };
    picAir_->onRelease = [this, rec](float x, float y) {
        rec(TraineeInput::MapUp, [this, x, y] { MapMouseUp(sim_, x, y); }, x, y);
    };

    // The viewport shows the map shifted by the bars' values.
    connect(hScroll_, &QScrollBar::valueChanged, this, [this](int u) { picAir_->move(MapOffset(u), picAir_->y()); });
    connect(vScroll_, &QScrollBar::valueChanged, this, [this](int v) { picAir_->move(picAir_->x(), MapOffset(v)); });
}

void MainWindow::Load() {
    if (loaded_) return;
    loaded_ = true;
    LoadMainWindow(sim_, *this);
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

bool MainWindow::eventFilter(QObject* watched, QEvent* e) {
    if (watched == centralWidget() && e->type() == QEvent::Resize) ApplyLayout();
    if (watched == Widget(Control::fraRes) && (e->type() == QEvent::Show || e->type() == QEvent::Hide)) {
        const bool open = e->type() == QEvent::Show;
        txtIntent_->setVisible(open);
        if (QWidget* caption = frame1_->findChild<QWidget*>("lblRes")) caption->setVisible(!open);
    }
    // A wheel turned over the map or its viewport scrolls the map.
    if ((watched == picture1_ || watched == inside_ || watched == picAir_) && e->type() == QEvent::Wheel &&
        barsShown_) {
        WheelScroll(*static_cast<QWheelEvent*>(e));
        return true;
    }
    return QMainWindow::eventFilter(watched, e);
}

// The wheel moves the map as the bars' small steps do, a few at a notch; with Shift held, or on a
// sideways wheel, it moves across. Fine-grained wheels add up until they make a whole pixel.
void MainWindow::WheelScroll(const QWheelEvent& e) {
    QPoint delta = e.angleDelta();
    if (e.modifiers() & Qt::ShiftModifier) {
        // Some systems already turn a Shift wheel sideways; take whichever way it came.
        delta = QPoint(delta.y() != 0 ? delta.y() : delta.x(), 0);
    }
    wheelRest_ += delta * QApplication::wheelScrollLines();
    constexpr int kNotch = 120;  // eighths of a degree in one notch
    const QPoint steps = wheelRest_ / kNotch;
    wheelRest_ -= steps * kNotch;
    hScroll_->setValue(hScroll_->value() - steps.x() * hScroll_->singleStep());
    vScroll_->setValue(vScroll_->value() - steps.y() * vScroll_->singleStep());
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

void MainWindow::closeEvent(QCloseEvent* e) {
    if (!AskToLeaveExercise("Closing Torvex")) {
        e->ignore();
        return;
    }
    exercise_->Leave();
    if (debrief_) debrief_->close();
    RemoveSizeLimits();
    sim_.run.EndRequested = kTrue;
    e->accept();
}

// ---- the small windows ----

namespace {

// An open window is only brought forward; otherwise it is built anew from the state of this moment.
template <class Window>
void OpenOrRaise(QPointer<Window>& window, Sim& sim, QWidget* parent, bool fitToContents = false) {
    if (window && window->isVisible()) {
        window->raise();
        window->activateWindow();
        return;
    }
    delete window;
    window = new Window(sim, parent);
    if (fitToContents) window->adjustSize();
    CentreOver(window, parent);
    window->show();
}

}  // namespace

void MainWindow::OpenLegend() { OpenOrRaise(legend_, sim_, this); }

void MainWindow::OpenInitialConditions() { OpenOrRaise(initCond_, sim_, this, /*fitToContents=*/true); }

void MainWindow::OpenActiveFuel() {
    if (sim_.clock.ShownFuel <= 0) return;
    OpenOrRaise(activeFuel_, sim_, this);
}

}  // namespace torvex
