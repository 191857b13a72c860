// frmAttack's behaviour: the menus' and controls' handlers (run control, replay, deployment through the
// recorder), the exercise's questions, Try Again From Here, the debrief and its saved review, the map's
// wheel and the small windows.
#include "ui/qt/main_window.h"

#include "ui/qt/exercise_seat.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCryptographicHash>
#include <QDate>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/run_control.h"
#include "app/sim.h"
#include "review/story.h"
#include "review/what_if.h"
#include "base/common.h"
#include "display/output_files.h"
#include "driver/paint_log.h"
#include "lesson/lesson.h"
#include "resources/deploy.h"
#include "review/report_html.h"
#include "ui/qt/about.h"
#include "ui/qt/debrief_attempts.h"
#include "ui/qt/debrief_ensemble.h"
#include "ui/qt/debrief_why.h"
#include "ui/qt/map_widget.h"
#include "ui/qt/qt_ui.h"
#include "ui/qt/small_windows.h"

namespace torvex {

namespace {

const char* const kExerciseOwnsTheRun =
    "In an exercise the instructor runs the lesson: File > Leave Exercise... to run it on your own";

}  // namespace

void MainWindow::WireMenus() {
    for (QAction* a : {hillshade_, contours_})
        connect(a, &QAction::triggered, this, [this] {
            wantHillshade_ = hillshade_->isChecked();
            wantContours_ = contours_->isChecked();
            ApplyGroundView();
        });
    // The review is offered once a run has stopped and while its paint log is there.
    connect(fileMenu_, &QMenu::aboutToShow, this, [this] { items_.saveDebrief->setEnabled(DebriefAvailable()); });
    connect(showMenu_, &QMenu::aboutToShow, this, [this] { items_.debrief->setEnabled(DebriefAvailable()); });
    connect(items_.debrief, &QAction::triggered, this, [this] { OpenDebrief(); });
    connect(items_.saveDebrief, &QAction::triggered, this, [this] { AskAndSaveDebrief(this); });

    // A lesson opened or reset prepares a fresh run: the last one's record has nothing to replay any more.
    // Joined, the same item leaves: joining again would start the seat afresh and lose its run.
    connect(fileMenu_, &QMenu::aboutToShow, this,
            [this] { items_.join->setText(exercise_->Joined() ? "&Leave Exercise..." : "&Join Exercise..."); });
    connect(items_.join, &QAction::triggered, this, [this] {
        if (!exercise_->Joined()) {
            exercise_->AskAndJoin();
        } else if (AskToLeaveExercise("Leaving")) {
            exercise_->Leave();
            sim_.ui.SetText(Control::lblMsg, "You left the exercise");
        }
    });
    connect(items_.open, &QAction::triggered, this, [this] {
        // A lesson of one's own leaves the exercise.
        if (exercise_->Joined()) {
            if (!AskToLeaveExercise("Opening a lesson of your own")) return;
            exercise_->Leave();
        }
        OpenLesson(sim_);
        if (sim_.paint.count == 0) ForgetRun();
    });
    connect(items_.reset, &QAction::triggered, this, [this] {
        if (exercise_->Joined()) {
            sim_.ui.SetText(Control::lblMsg, kExerciseOwnsTheRun);
            return;
        }
        ResetLesson(sim_);
        if (sim_.paint.count == 0) ForgetRun();
    });
    connect(items_.exit, &QAction::triggered, this, [this] { close(); });
    WireLessonEditor();
    connect(items_.legend, &QAction::triggered, this, [this] { OpenLegend(); });
    connect(items_.initCond, &QAction::triggered, this, [this] { OpenInitialConditions(); });

    QMenu* help = menuBar()->addMenu("&Help");
    help->setObjectName("mnuHelp");
    QAction* about = help->addAction("&About Torvex");
    about->setObjectName("mnuAbout");
    connect(about, &QAction::triggered, this,
            [this] { ShowAbout(this, "Torvex", "A training simulator for wildland fire suppression."); });
}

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
    // The page and the records beside it are saved together or not at all.
    OutputFiles outputs;
    if (!outputs.WriteWith(
            path, [&](const std::string& s) { return WriteReport(story, &unfought, nullptr, s, error); }, error))
        return false;
    // The recorded actions beside the page, for torvex-run to retell or to change and compare.
    std::filesystem::path actions(path);
    actions.replace_extension(".actions.json");
    if (!outputs.Write(actions.string(), recorder_.Json().dump(1) + "\n", error)) return false;
    // The earlier attempts stay available beside it: "review.attempt-1.actions.json", ...
    for (size_t i = 0; i < attempts_.size(); ++i) {
        std::filesystem::path earlier(path);
        earlier.replace_extension(".attempt-" + std::to_string(i + 1) + ".actions.json");
        if (!outputs.Write(earlier.string(), attempts_[i].record.dump(1) + "\n", error)) return false;
    }
    if (!outputs.Commit(error)) return false;
    if (debrief_) debrief_->SetCourseRecord(trainee, date);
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

// The trainee's handlers run through the recorder, which notes what each changed in the run.
void MainWindow::AsTrainee(TraineeInput in, const std::function<void()>& handler, float x, float y) {
    recorder_.Handle(sim_, in, handler, x, y);
}

void MainWindow::WireRunControls() {
    auto ribbon = [this](Control c) { return static_cast<QToolButton*>(Widget(c)); };
    connect(ribbon(Control::btnPlay), &QToolButton::clicked, this, [this](bool on) {
        // In an exercise the run starts with the console's start, for every seat alike.
        if (on && exercise_->HoldsPlay()) {
            sim_.ui.SetPressed(Control::btnPlay, false);
            sim_.ui.SetText(Control::lblMsg, "Waiting for the instructor to start the exercise");
            return;
        }
        AsTrainee(TraineeInput::Play, [this, on] { PlayClicked(sim_, on); });
        // A new run: the last one's debrief would take its rows' minutes to this run's replay, and
        // its attempts are no longer this run's.
        if (recorder_.Running()) attempts_.clear();
        if (recorder_.Running() && debrief_) debrief_->close();
    });
    connect(ribbon(Control::btnPause), &QToolButton::clicked, this, [this](bool) { PauseClicked(sim_); });
    connect(ribbon(Control::btnStop), &QToolButton::clicked, this,
            [this](bool on) { AsTrainee(TraineeInput::Stop, [this, on] { StopClicked(sim_, on); }); });
    connect(static_cast<QPushButton*>(Widget(Control::cmdReplay)), &QPushButton::clicked, this,
            [this] { StartReplay(sim_); });

    connect(replayBack_, &QToolButton::clicked, this, [this] { ReplayBack(sim_); });
    connect(replayForward_, &QToolButton::clicked, this, [this] { ReplayForward(sim_); });
    connect(cmdDebrief_, &QPushButton::clicked, this, [this] { OpenDebrief(); });
    connect(cmdTryAgain_, &QPushButton::clicked, this, [this] {
        std::string error;
        if (!TryAgainFrom(sim_.paint.ReplayMinute, &error))
            QMessageBox::warning(this, "Torvex", QString::fromStdString(error));
    });
}

void MainWindow::WireDeployment() {
    const std::pair<Control, DeployKind> deploy[] = {{Control::btnHel, DeployKind::Helicopter},
                                                     {Control::btnAT, DeployKind::Tanker},
                                                     {Control::btnBull, DeployKind::Equipment},
                                                     {Control::btnCrew, DeployKind::Crew}};
    for (auto [c, kind] : deploy)
        connect(static_cast<QToolButton*>(Widget(c)), &QToolButton::clicked, this, [this, kind = kind](bool on) {
            const bool open = !sim_.deploy.DeployMode.empty();
            AsTrainee(TraineeInput::DeployButton, [this, kind, on] { DeployButtonClicked(sim_, kind, on); });
            // A new deployment starts with what was typed in the list, if anything.
            if (!open && !sim_.deploy.DeployMode.empty()) txtIntent_->setText(QString::fromStdString(recorder_.Intent()));
        });
    connect(static_cast<QCheckBox*>(Widget(Control::chkBurn)), &QCheckBox::clicked, this,
            [this] { BurnOutClicked(sim_); });
    connect(static_cast<QPushButton*>(Widget(Control::cmdOK)), &QPushButton::clicked, this, [this] {
        recorder_.SetIntent(txtIntent_->text().toStdString());
        AsTrainee(TraineeInput::Accept, [this] { AcceptClicked(sim_); });
        if (sim_.deploy.DeployMode.empty()) {
            txtIntent_->clear();
            recorder_.SetIntent({});
        }
    });
    connect(static_cast<QPushButton*>(Widget(Control::cmdCancel)), &QPushButton::clicked, this, [this] {
        AsTrainee(TraineeInput::Cancel, [this] { CancelClicked(sim_); });
        txtIntent_->clear();
        recorder_.SetIntent({});
    });
    static_cast<ClickLabel*>(Widget(Control::picFuel))->onClick = [this] { OpenActiveFuel(); };
}

void MainWindow::WireMap() {
    picAir_->onPress = [this](float x, float y) {
        AsTrainee(TraineeInput::MapDown, [this, x, y] { MapMouseDown(sim_, x, y); }, x, y);
    };
    picAir_->onMove = [this](float x, float y) { MapMouseMove(sim_, x, y); };
    picAir_->onRelease = [this](float x, float y) {
        AsTrainee(TraineeInput::MapUp, [this, x, y] { MapMouseUp(sim_, x, y); }, x, y);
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

void MainWindow::ForgetShownFuel() {
    // The fire's own ActiveFuel is left to the next run's start; only what the panel shows goes, so
    // that the run's first fuel is shown again whatever it is.
    sim_.clock.ShownFuel = 0;
    sim_.ui.ShowFuelPhoto("");
    if (activeFuel_) activeFuel_->close();
}

void MainWindow::OpenActiveFuel() {
    if (sim_.clock.ShownFuel <= 0) return;
    OpenOrRaise(activeFuel_, sim_, this);
}

}  // namespace torvex
