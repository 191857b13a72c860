// The window's seat in an exercise.
#include "ui/qt/exercise_seat.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/run_control.h"
#include "app/sim.h"
#include "exercise/protocol.h"
#include "ui/qt/main_window.h"

namespace torvex {

using exercise::SeatEvent;

JoinDialog::JoinDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("dlgJoin");
    setWindowTitle("Join Exercise");
    address_ = new QLineEdit(QString("127.0.0.1:%1").arg(exercise::kDefaultPort), this);
    address_->setObjectName("txtAddress");
    code_ = new QLineEdit(this);
    code_->setObjectName("txtCode");
    code_->setMaxLength(12);
    name_ = new QLineEdit(this);
    name_->setObjectName("txtName");
    name_->setMaxLength(40);
    auto* form = new QFormLayout;
    form->addRow("Console &address:", address_);
    form->addRow("Join &code:", code_);
    form->addRow("Your &name:", name_);
    auto* note = new QLabel("The instructor reads out the address and the code.", this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText("Join");
    connect(buttons, &QDialogButtonBox::accepted, this, &JoinDialog::Check);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(form);
    layout->addWidget(buttons);
    code_->setFocus();
}

QString JoinDialog::Address() const { return address_->text().trimmed(); }
QString JoinDialog::Code() const { return code_->text().trimmed().toUpper(); }
QString JoinDialog::Name() const { return name_->text(); }

void JoinDialog::Fill(const QString& address, const QString& code, const QString& name) {
    address_->setText(address);
    code_->setText(code);
    name_->setText(name);
}

void JoinDialog::Check() {
    QString host, why;
    quint16 port = 0;
    std::string error;
    if (!exercise::ParseAddress(Address(), &host, &port, &why)) {
        QMessageBox::warning(this, "Join Exercise", "The address: " + why + ".");
        address_->setFocus();
    } else if (!exercise::ValidCode(Code().toStdString())) {
        QMessageBox::warning(this, "Join Exercise", "The join code is 4 to 12 letters and digits (2 to 9).");
        code_->setFocus();
    } else if (exercise::CleanName(Name().toStdString(), &error).empty()) {
        QMessageBox::warning(this, "Join Exercise", "Your name: " + QString::fromStdString(error) + ".");
        name_->setFocus();
    } else {
        accept();
    }
}

ExerciseSeat::ExerciseSeat(Sim& sim, MainWindow& window) : QObject(&window), sim_(sim), window_(window) {
    // A pause or resume, the console's or the trainee's, is reported at once: the pass after a resume
    // waits for its pace, up to a simulated minute.
    stateWatch_.setInterval(200);
    connect(&stateWatch_, &QTimer::timeout, this, [this] {
        if (seat_) seat_->NoteState(sim_, window_.Message()->text().toStdString());
    });
}

ExerciseSeat::~ExerciseSeat() {
    // The window is going: close the connection without touching it.
    if (!link_) return;
    link_->disconnect(this);
    link_->Close();
}

void ExerciseSeat::AskAndJoin() {
    JoinDialog dialog(&window_);
    if (!lastAddress_.isEmpty()) dialog.Fill(lastAddress_, lastCode_, lastName_);
    if (dialog.exec() != QDialog::Accepted) return;
    QString error;
    if (!Join(dialog.Address(), dialog.Code(), dialog.Name(), &error))
        QMessageBox::warning(&window_, "Join Exercise", error);
}

bool ExerciseSeat::Join(const QString& address, const QString& typedCode, const QString& name, QString* error) {
    // The case is not part of the code: a script's join takes it as the dialog does.
    const QString code = typedCode.trimmed().toUpper();
    // A refused seat is tried again with a corrected field: the dialog shows the rest as they were.
    lastAddress_ = address.trimmed();
    lastCode_ = code;
    lastName_ = name;
    QString host;
    quint16 port = 0;
    if (!exercise::ParseAddress(address, &host, &port, error)) return false;
    std::string why;
    const std::string trainee = exercise::CleanName(name.toStdString(), &why);
    if (trainee.empty() || !exercise::ValidCode(code.toStdString())) {
        if (error) *error = trainee.empty() ? QString::fromStdString(why) : "the join code is not valid";
        return false;
    }
    Leave();
    seat_ = std::make_unique<exercise::Seat>(trainee, code.toStdString());
    link_ = std::make_unique<exercise::SeatLink>(*seat_, sim_);
    link_->onEvent = [this](const SeatEvent& e, const QByteArray& lesson) { return OnEvent(e, lesson); };
    connect(link_.get(), &exercise::SeatLink::stateChanged, this, [this] { ShowState(); });
    connect(link_.get(), &exercise::SeatLink::problem, this, [this](const QString& why) {
        sim_.ui.SetText(Control::lblMsg, "Exercise: the connection was closed (" + why.toStdString() + ")");
    });
    connect(link_.get(), &exercise::SeatLink::unanswered, this,
            [this](const QString& text) { sim_.ui.SetText(Control::lblMsg, "Exercise: " + text.toStdString()); });
    started_ = recordKept_ = false;
    lessonName_.clear();
    sim_.ui.SetText(Control::lblMsg, "Joining the exercise at " + address.toStdString() + "...");
    link_->Join(host, port);
    stateWatch_.start();
    return true;
}

void ExerciseSeat::Leave() {
    if (!link_) return;
    stateWatch_.stop();
    link_->Close();
    link_.reset();
    seat_.reset();
    sim_.timeRatio = 0;
    started_ = false;
    ShowState();
}

bool ExerciseSeat::HoldsPlay() const { return link_ && !started_; }

QString ExerciseSeat::StatusText() const {
    if (!link_) return {};
    return "Exercise: " + link_->StateText();
}

void ExerciseSeat::ShowState() {
    QString title = "Torvex";
    if (!lessonName_.isEmpty()) title += " - " + lessonName_;
    if (link_) title += " - " + StatusText();
    window_.setWindowTitle(title);
}

bool ExerciseSeat::OnEvent(const SeatEvent& e, const QByteArray& lesson) {
    switch (e.kind) {
        case SeatEvent::Welcomed: {
            if (!lesson.isEmpty()) {
                std::vector<uint8_t> bytes(lesson.begin(), lesson.end());
                window_.OpenReceivedLesson(bytes, e.welcome.lessonName);
                // Refused bytes were named in the loader's message box; the seat leaves.
                if (!sim_.fire.Stepping && sim_.lesson.Bytes != bytes) return false;
                lessonName_ = QString::fromStdString(e.welcome.lessonName);
                window_.Record().SetTrainee(seat_->Name());
                sim_.timeRatio = e.welcome.timeRatio.value_or(0);
                sim_.ui.SetText(Control::lblMsg, "Joined as seat " + std::to_string(e.welcome.seat) +
                                                     ": the instructor starts the exercise");
            }
            ShowState();
            if (e.welcome.state == exercise::ExerciseState::Running) {
                if (!started_) {
                    started_ = true;
                    window_.PressPlay();
                } else if (sim_.run.RunState == "PAUSE") {
                    PauseClicked(sim_);
                    sim_.ui.SetPressed(Control::btnPause, false);
                }
            } else if (e.welcome.state == exercise::ExerciseState::Paused && started_ && sim_.run.RunState == "RUN") {
                PauseClicked(sim_);
                sim_.ui.SetPressed(Control::btnPause, true);
            }
            return true;
        }
        case SeatEvent::Refused: {
            // The link closes once this returns; the box waits for that rather than nesting in it.
            QString why = QString::fromStdString(e.reason);
            // A return refused leaves a run going in the window: say whose it is now.
            if (started_) why += ".\nYour run goes on here, outside the exercise";
            sim_.ui.SetText(Control::lblMsg, "Exercise: refused (" + e.reason + ")");
            QMetaObject::invokeMethod(
                this,
                [this, why] {
                    Leave();
                    QMessageBox::warning(&window_, "Join Exercise", "The console refused the seat: " + why);
                },
                Qt::QueuedConnection);
            return true;
        }
        case SeatEvent::Start:
            if (!started_) {
                started_ = true;
                window_.PressPlay();
            }
            return true;
        case SeatEvent::Pause:
            if (sim_.run.RunState == "RUN" && !exercise::Seat::EndQueued(sim_)) {
                PauseClicked(sim_);
                sim_.ui.SetPressed(Control::btnPause, true);
            }
            seat_->NoteState(sim_, window_.Message()->text().toStdString());
            return true;
        case SeatEvent::Resume:
            if (sim_.run.RunState == "PAUSE") {
                PauseClicked(sim_);
                sim_.ui.SetPressed(Control::btnPause, false);
            }
            seat_->NoteState(sim_, window_.Message()->text().toStdString());
            return true;
        case SeatEvent::Bye:
            sim_.ui.SetText(Control::lblMsg, "Exercise: the console said goodbye (" + e.reason + ")");
            return true;
        default: return true;
    }
}

void ExerciseSeat::AfterPass() {
    if (!seat_) return;
    seat_->Tick(sim_, window_.Message()->text().toStdString());
    // The run the console started has stopped: its record goes to the console.
    Recorder& record = window_.Record();
    if (started_ && !recordKept_ && record.HasRun() && !record.Running() && sim_.run.RunState == "STOP") {
        recordKept_ = true;
        const std::string text = seat_->RecordText(record.Json());
        seat_->KeepRecord(text, exercise::Sha256Hex(QByteArray::fromStdString(text)));
    }
}

}  // namespace torvex
