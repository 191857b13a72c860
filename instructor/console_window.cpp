// The instructor's console window.
#include "instructor/console_window.h"

#include <QCloseEvent>
#include <algorithm>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QNetworkInterface>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

#include "exercise/qt/console_server.h"
#include "instructor/class_view.h"
#include "instructor/inject_panel.h"
#include "instructor/seat_map_view.h"
#include "instructor/seat_table.h"
#include "ui/qt/about.h"
#include "ui/qt/lesson_file_dialog.h"

namespace torvex {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }

// What a trainee types: an interface's address, or when listening everywhere the first outside one.
QString ReachableAddress(const QHostAddress& listen) {
    if (listen != QHostAddress::Any && listen != QHostAddress::AnyIPv4) return listen.toString();
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) return a.toString();
    return "127.0.0.1";
}
}  // namespace

QString DefaultRecordsDir(const QString& lessonPath, const QString& code) {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(data).filePath("torvex/records/" + QFileInfo(lessonPath).completeBaseName() + "-" + code);
}

ConsoleWindow::ConsoleWindow(ConsoleOptions options, QWidget* parent)
    : QMainWindow(parent), options_(std::move(options)) {
    setWindowTitle("Torvex Instructor");
    tabs_ = new QTabWidget;
    tabs_->addTab(BuildSeatsTab(), "Seats");
    classView_ = new ClassView(*this);
    tabs_->addTab(classView_, "Class");
    setCentralWidget(tabs_);
    connect(tabs_, &QTabWidget::currentChanged, this, [this] { QTimer::singleShot(0, this, &ConsoleWindow::FitScreen); });
    BuildMenus();
    refresh_ = new QTimer(this);
    refresh_->setInterval(100);
    connect(refresh_, &QTimer::timeout, this, &ConsoleWindow::Refresh);
    refresh_->start();
    resize(1024, 768);
    UpdateExerciseLine();
}

ConsoleWindow::~ConsoleWindow() = default;

// The window never grows past the screen it is on: a page whose contents ask for more scrolls or
// wraps inside it instead.
void ConsoleWindow::FitScreen() {
    const QScreen* on = screen();
    if (!on || isMaximized() || isFullScreen()) return;
    const QRect free = on->availableGeometry();
    const QSize frame = frameGeometry().size() - size();
    const int w = std::min(width(), free.width() - frame.width());
    const int h = std::min(height(), free.height() - frame.height());
    if (w != width() || h != height()) resize(w, h);
    // Kept on the screen: a frame past its top or left edge is moved in.
    const QRect at = frameGeometry();
    if (at.top() < free.top() || at.left() < free.left() || at.bottom() > free.bottom())
        move(std::max(free.left(), std::min(at.left(), free.right() - at.width())),
             std::max(free.top(), std::min(at.top(), free.bottom() - frame.height() - h)));
}

void ConsoleWindow::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    QTimer::singleShot(0, this, &ConsoleWindow::FitScreen);
    // Again once the window manager has put its frame around the window, which the first did not see.
    QTimer::singleShot(400, this, &ConsoleWindow::FitScreen);
    QTimer::singleShot(0, this, &ConsoleWindow::ShareWidth);
}

void ConsoleWindow::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    // Once laid out, in the loop's next turn, the splitter has its new width to share.
    QTimer::singleShot(0, this, &ConsoleWindow::ShareWidth);
}

// Seven tenths for the table, whose columns then all show at 1024 pixels, the rest for the map,
// until the instructor moves the divider.
void ConsoleWindow::ShareWidth() {
    if (splitMoved_) return;
    const int w = split_->width();
    split_->setSizes({w * 7 / 10, w - w * 7 / 10});
}

void ConsoleWindow::closeEvent(QCloseEvent* e) {
    // The window's close box asks as Quit does; a script's quit or a signal in the terminal does not.
    if (e->spontaneous() && !ConfirmClose()) {
        e->ignore();
        return;
    }
    if (server_) server_->Close();
    QMainWindow::closeEvent(e);
}

QString ConsoleWindow::CloseWarning() const {
    if (!server_) return {};
    QStringList lines;
    const size_t seats = server_->Book().Seats().size();
    if (seats > 0 && server_->Book().Stage() != exercise::ExerciseState::Ended)
        lines << QString("The exercise has not ended. Its %1 seat%2 go%3 on without the console; started again "
                         "with the same lesson, port and code, the console takes them back.")
                     .arg(seats)
                     .arg(seats == 1 ? "" : "s", seats == 1 ? "es" : "");
    return lines.join("\n\n");
}

bool ConsoleWindow::ConfirmClose() {
    const QString warning = CloseWarning();
    if (warning.isEmpty()) return true;
    QMessageBox box(QMessageBox::Warning, "Close the Console", warning, QMessageBox::NoButton, this);
    QPushButton* close = box.addButton("Close", QMessageBox::DestructiveRole);
    box.setDefaultButton(box.addButton(QMessageBox::Cancel));
    box.exec();
    return box.clickedButton() == close;
}

void ConsoleWindow::BuildMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    QAction* open = file->addAction("&Open Lesson...", this, [this] {
        const QString path = AskLessonToOpen(this, "Open Lesson", LessonFolder(options_.programDir));
        if (!path.isEmpty()) OpenLesson(path);
    });
    open->setShortcut(QKeySequence::Open);
    file->addAction("&New Lesson...", this, [this] { OpenLessonEditor(LessonFrom::Blank); })->setObjectName("mnuNewLesson");
    file->addAction("New Lesson from &GIS Layers...", this, [this] { OpenLessonEditor(LessonFrom::GisLayers); })
        ->setObjectName("mnuNewLessonFromGis");
    file->addAction("&Edit Lesson...", this, [this] { OpenLessonEditor(LessonFrom::Existing); })->setObjectName("mnuEditLesson");
    file->addSeparator();
    file->addAction("Save Class &Report...", this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, "Save Class Report", "class-report.html", "HTML (*.html)");
        if (path.isEmpty()) return;
        // A name typed without an extension still makes a page a browser opens.
        SaveClassReport(QFileInfo(path).suffix().isEmpty() ? path + ".html" : path);
    });
    file->addAction("Save Re&cords...", this, [this] {
        const QString dir = QFileDialog::getExistingDirectory(this, "Save Records");
        if (!dir.isEmpty()) SaveRecords(dir);
    });
    file->addSeparator();
    file->addAction("&Quit", QKeySequence::Quit, this, [this] {
        if (ConfirmClose()) close();
    });
    menuBar()->addMenu("&Help")->addAction("&About the Console", this, [this] {
        ShowAbout(this, "Torvex Instructor's Console", "The instructor's console of a Torvex class exercise.");
    });
}

QWidget* ConsoleWindow::BuildSeatsTab() {
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(6, 6, 6, 6);

    // The exercise: lesson, where it listens, the code, and the controls of every seat.
    auto* exercise = new QGroupBox("Exercise");
    auto* ex = new QVBoxLayout(exercise);
    ex->addLayout(BuildSetupRow());
    ex->addLayout(BuildJoinRow());
    outer->addWidget(exercise);

    // Seats and the log on the left; the selected seat's map and the injects on the right.
    split_ = new QSplitter(Qt::Horizontal);
    split_->addWidget(BuildSeatsAndLog());
    split_->addWidget(BuildLivePane());
    // The table keeps its columns at 1024 pixels; the map takes its share of a wider window.
    split_->setStretchFactor(0, 7);
    split_->setStretchFactor(1, 3);
    outer->addWidget(split_, 1);
    connect(split_, &QSplitter::splitterMoved, this, [this] { splitMoved_ = true; });
    return page;
}

QHBoxLayout* ConsoleWindow::BuildSetupRow() {
    auto* setup = new QHBoxLayout;
    lessonLabel_ = new QLabel("No lesson: File > Open Lesson...");
    setup->addWidget(lessonLabel_, 1);
    setup->addWidget(new QLabel("Interface"));
    interface_ = new QComboBox;
    interface_->addItem("All interfaces", QString());
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol) interface_->addItem(a.toString(), a.toString());
    if (!options_.listen.isEmpty()) {
        int at = interface_->findData(options_.listen);
        if (at < 0) {
            interface_->addItem(options_.listen, options_.listen);
            at = interface_->count() - 1;
        }
        interface_->setCurrentIndex(at);
    }
    setup->addWidget(interface_);
    setup->addWidget(new QLabel("Port"));
    port_ = new QSpinBox;
    port_->setRange(0, 65535);
    port_->setValue(options_.port);
    setup->addWidget(port_);
    setup->addWidget(new QLabel("Code"));
    code_ = new QLineEdit(options_.code.isEmpty() ? RandomJoinCode() : options_.code);
    code_->setMaxLength(12);
    code_->setFixedWidth(110);
    // Codes are upper case: what is typed turns to it at once, not only at Start Exercise.
    connect(code_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int at = code_->cursorPosition();
        code_->setText(text.toUpper());
        code_->setCursorPosition(at);
    });
    setup->addWidget(code_);
    startExercise_ = new QPushButton("Start Exercise");
    startExercise_->setEnabled(false);
    connect(startExercise_, &QPushButton::clicked, this, [this] { StartExercise(); });
    setup->addWidget(startExercise_);
    return setup;
}

QHBoxLayout* ConsoleWindow::BuildJoinRow() {
    auto* joinRow = new QHBoxLayout;
    joinLine_ = new QLabel;
    QFont big = joinLine_->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    joinLine_->setFont(big);
    joinLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    joinRow->addWidget(joinLine_, 1);
    startAll_ = new QPushButton("Start All");
    pauseAll_ = new QPushButton("Pause All");
    resumeAll_ = new QPushButton("Resume All");
    end_ = new QPushButton("End Exercise");
    for (QPushButton* b : {startAll_, pauseAll_, resumeAll_, end_}) {
        b->setEnabled(false);
        joinRow->addWidget(b);
    }
    connect(startAll_, &QPushButton::clicked, this, [this] { server_->StartAll(); });
    connect(pauseAll_, &QPushButton::clicked, this, [this] { server_->PauseAll(); });
    connect(resumeAll_, &QPushButton::clicked, this, [this] { server_->ResumeAll(); });
    connect(end_, &QPushButton::clicked, this, [this] {
        // Open dialogs of this kind run the event loop, so seats are still served while it asks.
        if (QMessageBox::question(this, "End Exercise", "End the exercise for every seat?") == QMessageBox::Yes)
            server_->EndExercise();
    });
    return joinRow;
}

QWidget* ConsoleWindow::BuildSeatsAndLog() {
    auto* leftSplit = new QSplitter(Qt::Vertical);
    table_ = new SeatTable;
    connect(table_, &SeatTable::SeatSelected, this, &ConsoleWindow::SelectSeat);
    connect(table_, &SeatTable::RemoveAsked, this, &ConsoleWindow::RemoveSeat);
    leftSplit->addWidget(table_);
    log_ = new QPlainTextEdit;
    log_->setObjectName("txtLog");
    log_->setReadOnly(true);
    log_->setMaximumBlockCount(5000);
    leftSplit->addWidget(log_);
    leftSplit->setStretchFactor(0, 3);
    leftSplit->setStretchFactor(1, 1);
    return leftSplit;
}

QWidget* ConsoleWindow::BuildLivePane() {
    auto* right = new QWidget;
    auto* rv = new QVBoxLayout(right);
    rv->setContentsMargins(0, 0, 0, 0);
    liveCaption_ = new QLabel("No seat selected");
    liveCaption_->setMinimumWidth(1);  // a long caption is cut, it does not widen the panel
    rv->addWidget(liveCaption_);
    live_ = new SeatMapView;
    rv->addWidget(live_, 1);
    injects_ = new InjectPanel(*this);
    injects_->AimWith(*live_);
    rv->addWidget(injects_);
    return right;
}

void ConsoleWindow::Log(const QString& line) {
    const QString stamped = QTime::currentTime().toString("HH:mm:ss") + "  " + line;
    log_->appendPlainText(stamped);
    std::fprintf(stdout, "torvex-instructor: %s\n", qPrintable(line));
    std::fflush(stdout);
}

bool ConsoleWindow::OpenLesson(const QString& path, QString* why) {
    auto fail = [&](const QString& line) {
        Log(line);
        if (why) *why = line;
        return false;
    };
    if (server_) return fail("The exercise is running: a new lesson needs a new console");
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return fail("Cannot read " + path + ": " + f.errorString());
    QByteArray bytes = f.readAll();
    auto sim = std::make_unique<Sim>(ui_, wall_);
    sim->programDir = options_.programDir.toStdString();
    sim->unpaced = true;
    std::string error;
    if (!LoadHeadlessLesson(*sim, ui_, path.toStdString(), &error)) return fail("Cannot open " + path + ": " + Q(error));
    sim_ = std::move(sim);
    relief_ = {MakeGroundView(sim_->terrain, true, false), &sim_->display.Ground};
    lessonPath_ = path;
    lessonBytes_ = std::move(bytes);
    lessonLabel_->setText("Lesson: " + QFileInfo(path).fileName());
    startExercise_->setEnabled(true);
    injects_->FillRoster(*sim_);
    Log("Lesson " + QFileInfo(path).fileName() + " opened");
    return true;
}

QHostAddress ConsoleWindow::ListenAddress() const {
    const QString a = interface_->currentData().toString();
    return a.isEmpty() ? QHostAddress(QHostAddress::AnyIPv4) : QHostAddress(a);
}

bool ConsoleWindow::StartExercise() {
    if (server_) return true;
    if (!sim_) {
        Log("Open a lesson first");
        return false;
    }
    const QString code = code_->text().trimmed().toUpper();
    if (!exercise::ValidCode(code.toStdString())) {
        Log("The code must be 4 to 12 characters of A-Z and 2-9");
        return false;
    }
    const QString records = options_.recordsDir.isEmpty() ? DefaultRecordsDir(lessonPath_, code) : options_.recordsDir;
    if (const std::string fault = exercise::RecordFolderFault(records.toStdString()); !fault.empty()) {
        Log("Cannot keep the records: " + Q(fault));
        return false;
    }
    auto server = std::make_unique<ConsoleServer>(code, QFileInfo(lessonPath_).fileName(), lessonBytes_,
                                                  sim_->picture, options_.timeRatio);
    QString error;
    const QHostAddress at = ListenAddress();
    if (at.isNull()) {
        Log("Not an address to listen on: " + interface_->currentText());
        return false;
    }
    if (!server->Listen(at, static_cast<quint16>(port_->value()), &error)) {
        Log("Cannot listen on " + at.toString() + ":" + QString::number(port_->value()) + ": " + error);
        return false;
    }
    server_ = std::move(server);
    server_->SetRecordFolder(records);
    connect(server_.get(), &ConsoleServer::Logged, this, &ConsoleWindow::Log);
    connect(server_.get(), &ConsoleServer::SeatChanged, this, [this](int seat) {
        dirty_.insert(seat);
        if (seat == selected_) liveDirty_ = true;
    });
    connect(server_.get(), &ConsoleServer::RecordArrived, classView_, &ClassView::RecordArrived);
    code_->setText(code);
    for (QWidget* w : {static_cast<QWidget*>(interface_), static_cast<QWidget*>(port_),
                       static_cast<QWidget*>(code_), static_cast<QWidget*>(startExercise_)})
        w->setEnabled(false);
    injects_->EnableSend();
    UpdateButtons();
    Log(QString("Listening on %1:%2, code %3").arg(at.toString()).arg(server_->Port()).arg(code));
    // A record is confirmed to its seat only once it is on disk here, so closing never loses one.
    Log("Each record is saved as it comes in, in " + server_->RecordFolder());
    UpdateExerciseLine();
    return true;
}

void ConsoleWindow::UpdateExerciseLine() {
    if (!server_) {
        joinLine_->setText(sim_ ? "Press Start Exercise to let seats join" : "");
        return;
    }
    joinLine_->setText(QString("Join %1:%2   Code %3")
                           .arg(ReachableAddress(ListenAddress()))
                           .arg(server_->Port())
                           .arg(server_->Code()));
}

// The controls that fit where the exercise stands; it may change under them, as when a restarted
// console learns from its seats that they are running.
void ConsoleWindow::UpdateButtons() {
    const exercise::ExerciseState stage = server_->Book().Stage();
    startAll_->setEnabled(stage == exercise::ExerciseState::Waiting);
    pauseAll_->setEnabled(stage == exercise::ExerciseState::Running);
    resumeAll_->setEnabled(stage == exercise::ExerciseState::Paused);
    end_->setEnabled(stage != exercise::ExerciseState::Ended);
}

void ConsoleWindow::SelectSeat(int seat) {
    if (!server_ || seat < 0 || seat >= static_cast<int>(server_->Book().Seats().size())) return;
    selected_ = seat;
    if (table_->currentRow() != seat) table_->selectRow(seat);
    liveDirty_ = true;
    live_->MarkCell(-1, -1);
    Refresh();
}

void ConsoleWindow::Refresh() {
    if (!server_) return;
    const auto& seats = server_->Book().Seats();
    const int from = table_->Grow(static_cast<int>(seats.size()));
    if (from < table_->rowCount()) {
        for (int r = from; r < table_->rowCount(); ++r) dirty_.insert(r);
        if (selected_ < 0) SelectSeat(0);
    }
    for (int seat : dirty_) table_->ShowSeat(seat, seats[seat], &relief_);
    dirty_.clear();
    UpdateButtons();
    if (liveDirty_ && selected_ >= 0) {
        const exercise::ConsoleSeat& s = seats[selected_];
        live_->Show(&s.map, &relief_);
        liveCaption_->setText(s.reported && !s.figures.day.empty() ? QString("Seat %1, %2: day %3, %4 (%5)")
                                               .arg(s.number)
                                               .arg(Q(s.name), Q(s.figures.day), Q(s.figures.time), Q(s.figures.elapsed))
                                         : QString("Seat %1, %2: waiting").arg(s.number).arg(Q(s.name)));
        liveDirty_ = false;
    }
}

const std::vector<int>& ConsoleWindow::ThumbnailMinutes() const { return table_->ThumbnailMinutes(); }

bool ConsoleWindow::RemoveSeat(int seat) {
    if (!server_) return false;
    QString why;
    if (!server_->RemoveSeat(seat, &why)) {
        Log("Not removed: " + why);
        return false;
    }
    // The rows after it moved up: every row is shown again.
    table_->Clear();
    dirty_.clear();
    if (selected_ == seat) {
        selected_ = -1;
        live_->Show(nullptr, &relief_);
        liveCaption_->setText("No seat selected");
    } else if (selected_ > seat) {
        --selected_;
    }
    Refresh();
    if (selected_ >= 0) SelectSeat(selected_);
    return true;
}

bool ConsoleWindow::Inject(int seat, const torvex::Inject& inject) { return injects_->Send(seat, inject); }

bool ConsoleWindow::SaveRecords(const QString& dir) {
    if (!server_) return false;
    if (!QDir().mkpath(dir)) {
        Log("Cannot save the records: cannot make the folder " + dir);
        return false;
    }
    int saved = 0;
    for (const exercise::ConsoleSeat& s : server_->Book().Seats()) {
        if (s.record.empty()) continue;
        std::string path, error;
        if (!exercise::SaveRecordFile(dir.toStdString(), s.number, s.name, s.record, &path, &error)) {
            Log("Cannot save the records: " + Q(error));
            return false;
        }
        ++saved;
    }
    Log(QString("Saved %1 records in %2").arg(saved).arg(dir));
    return true;
}

bool ConsoleWindow::SaveClassReport(const QString& path) {
    QString error;
    if (!classView_->SaveReport(path, &error)) {
        Log("Cannot write the class report " + path + ": " + error);
        return false;
    }
    Log("Class report saved as " + path);
    return true;
}

}  // namespace torvex
