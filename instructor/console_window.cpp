// The instructor's console window.
#include "instructor/console_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QNetworkInterface>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <limits>

#include "driver/inject.h"
#include "instructor/class_view.h"
#include "exercise/qt/console_server.h"
#include "base/formats.h"
#include "instructor/seat_map_view.h"
#include "ui/qt/about.h"

namespace torvex {

namespace {
constexpr int kThumb = 64;
enum Column { ColMap, ColName, ColConnection, ColState, ColClock, ColHectares, ColCost, ColOnSite, ColOverruns, ColCount };

QString Q(const std::string& s) { return QString::fromStdString(s); }


// What a trainee types: an interface's address, or when listening everywhere the first outside one.
QString ReachableAddress(const QHostAddress& listen) {
    if (listen != QHostAddress::Any && listen != QHostAddress::AnyIPv4) return listen.toString();
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) return a.toString();
    return "127.0.0.1";
}
}  // namespace

ConsoleWindow::ConsoleWindow(ConsoleOptions options, QWidget* parent)
    : QMainWindow(parent), options_(std::move(options)) {
    setWindowTitle("Torvex Instructor");
    tabs_ = new QTabWidget;
    tabs_->addTab(BuildSeatsTab(), "Seats");
    classView_ = new ClassView(*this);
    tabs_->addTab(classView_, "Class");
    setCentralWidget(tabs_);
    BuildMenus();
    refresh_ = new QTimer(this);
    refresh_->setInterval(100);
    connect(refresh_, &QTimer::timeout, this, &ConsoleWindow::Refresh);
    refresh_->start();
    resize(1024, 768);
    UpdateExerciseLine();
}

ConsoleWindow::~ConsoleWindow() = default;

void ConsoleWindow::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // Two thirds for the table, whose columns then all show at 1024 pixels, the rest for the map.
    // Once laid out, in the loop's next turn, the splitter has its width to share.
    if (!sized_)
        QTimer::singleShot(0, this, [this] {
            const int w = split_->width();
            split_->setSizes({w * 2 / 3, w - w * 2 / 3});
        });
    sized_ = true;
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
    if (unsavedRecords_ > 0)
        lines << QString("%1 seat record%2 came in and %3 not saved (File > Save Records...). The seats have "
                         "let go of them: closing the console loses them.")
                     .arg(unsavedRecords_)
                     .arg(unsavedRecords_ == 1 ? "" : "s", unsavedRecords_ == 1 ? "is" : "are");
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
        const QString path = QFileDialog::getOpenFileName(this, "Open Lesson", QDir::currentPath(), "Lessons (*.fgl)");
        if (!path.isEmpty()) OpenLesson(path);
    });
    open->setShortcut(QKeySequence::Open);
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
    ex->addLayout(setup);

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
    ex->addLayout(joinRow);
    outer->addWidget(exercise);

    // Seats and the log on the left; the selected seat's map and the injects on the right.
    auto* split = split_ = new QSplitter(Qt::Horizontal);
    auto* leftSplit = new QSplitter(Qt::Vertical);
    table_ = new QTableWidget(0, ColCount);
    table_->setObjectName("tblSeats");
    table_->setHorizontalHeaderLabels(
        {"Map", "Seat", "Link", "State", "Clock", "Hectares", "Cost", "On site", "Overruns"});
    table_->verticalHeader()->setDefaultSectionSize(kThumb + 4);
    table_->verticalHeader()->setVisible(false);
    table_->setIconSize(QSize(kThumb, kThumb));
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Widths fixed from typical texts: fitting the columns to their contents would measure every
    // row again at each of the many changes a class of seats makes each second.
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table_->horizontalHeader()->setStretchLastSection(true);
    {
        const QFontMetrics fm(table_->font());
        const char* widest[ColCount] = {"", "30  Dara Quinn", "dropped", "running", "13:59 (1 hr 00)",
                                        "Hectares", "$12,345", "On site", "Overruns"};
        table_->setColumnWidth(ColMap, kThumb + 8);
        for (int c = 1; c < ColCount; ++c) table_->setColumnWidth(c, fm.horizontalAdvance(widest[c]) + 10);
    }
    connect(table_, &QTableWidget::itemSelectionChanged, this, [this] {
        const auto rows = table_->selectionModel()->selectedRows();
        if (!rows.isEmpty()) SelectSeat(rows.first().row());
    });
    leftSplit->addWidget(table_);
    log_ = new QPlainTextEdit;
    log_->setObjectName("txtLog");
    log_->setReadOnly(true);
    log_->setMaximumBlockCount(5000);
    leftSplit->addWidget(log_);
    leftSplit->setStretchFactor(0, 3);
    leftSplit->setStretchFactor(1, 1);
    split->addWidget(leftSplit);

    auto* right = new QWidget;
    auto* rv = new QVBoxLayout(right);
    rv->setContentsMargins(0, 0, 0, 0);
    liveCaption_ = new QLabel("No seat selected");
    liveCaption_->setMinimumWidth(1);  // a long caption is cut, it does not widen the panel
    rv->addWidget(liveCaption_);
    live_ = new SeatMapView;
    live_->onCellClicked = [this](int x, int y) {
        spotX_->setValue(x);
        spotY_->setValue(y);
        kind_->setCurrentIndex(0);
        live_->MarkCell(x, y);
    };
    rv->addWidget(live_, 1);

    auto* injectBox = new QGroupBox("Inject");
    auto* iv = new QVBoxLayout(injectBox);
    auto* target = new QHBoxLayout;
    toSelected_ = new QRadioButton("This seat");
    toSelected_->setToolTip("The seat selected in the table");
    toAll_ = new QRadioButton("All");
    toAll_->setObjectName("optAll");
    toAll_->setToolTip("Every seat of the exercise");
    toSelected_->setChecked(true);
    kind_ = new QComboBox;
    kind_->setObjectName("cmbInjectKind");
    kind_->addItems({"Spot fire", "Wind change", "Failure", "Delayed arrival", "Message"});
    target->addWidget(kind_);
    target->addWidget(toSelected_);
    target->addWidget(toAll_);
    target->addStretch();
    send_ = new QPushButton("Send");
    send_->setObjectName("cmdSend");
    send_->setEnabled(false);
    connect(send_, &QPushButton::clicked, this, &ConsoleWindow::SendFromPanel);
    target->addWidget(send_);
    iv->addLayout(target);
    kindPage_ = new QStackedWidget;
    auto spin = [](int lo, int hi, int value, const QString& suffix = {}) {
        auto* s = new QSpinBox;
        s->setRange(lo, hi);
        s->setValue(value);
        s->setSuffix(suffix);
        return s;
    };
    auto row = [this](std::initializer_list<QWidget*> widgets) {
        auto* w = new QWidget;
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        for (QWidget* x : widgets) h->addWidget(x);
        h->addStretch();
        kindPage_->addWidget(w);
    };
    spotX_ = spin(0, 255, 128);
    spotY_ = spin(0, 255, 128);
    spotX_->setToolTip("Click the map to choose the cell");
    spotY_->setToolTip("Click the map to choose the cell");
    row({new QLabel("Cell x"), spotX_, new QLabel("y"), spotY_});
    windSpeed_ = spin(0, kInjectMaxWindSpeed, 20, " mi/h");
    windDirection_ = spin(0, 360, 270, "°");
    row({new QLabel("Speed"), windSpeed_, new QLabel("from"), windDirection_});
    failResource_ = new QComboBox;
    // From 0, so that a 0 typed stays in the box and Send says why it is refused, rather than the box
    // putting the last value back without a word.
    failMinutes_ = spin(0, kInjectMaxMinutes, 60, " min");
    failMinutes_->setObjectName("spnFailMinutes");
    failMinutes_->setToolTip(QString("1 to %1 minutes, or Permanent").arg(kInjectMaxMinutes));
    permanent_ = new QCheckBox("Permanent");
    connect(permanent_, &QCheckBox::toggled, failMinutes_, &QWidget::setDisabled);
    row({failResource_, failMinutes_, permanent_});
    delayResource_ = new QComboBox;
    // Roster names can be long: the combos do not widen the panel for them.
    for (QComboBox* c : {failResource_, delayResource_}) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(10);
    }
    delayMinutes_ = spin(0, kInjectMaxMinutes, 30, " min");
    delayMinutes_->setObjectName("spnDelayMinutes");
    delayMinutes_->setToolTip(QString("1 to %1 minutes").arg(kInjectMaxMinutes));
    row({delayResource_, new QLabel("by"), delayMinutes_});
    // The limit is in bytes of UTF-8, as the seat counts them, not in characters: the box shows the
    // count and Send refuses a longer text rather than cutting it.
    message_ = new QLineEdit;
    message_->setObjectName("txtMessage");
    message_->setPlaceholderText("Radio: ...");
    messageBytes_ = new QLabel;
    messageBytes_->setObjectName("lblMessageBytes");
    const auto countBytes = [this](const QString& text) {
        const qsizetype bytes = text.toUtf8().size();
        messageBytes_->setText(QString("%1/%2 bytes").arg(bytes).arg(kInjectMaxText));
        messageBytes_->setStyleSheet(bytes > static_cast<qsizetype>(kInjectMaxText) ? "color: #c00000" : "");
    };
    connect(message_, &QLineEdit::textChanged, this, countBytes);
    countBytes({});
    {
        auto* w = new QWidget;
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(message_);
        h->addWidget(messageBytes_);
        kindPage_->addWidget(w);
    }
    connect(kind_, &QComboBox::currentIndexChanged, kindPage_, &QStackedWidget::setCurrentIndex);
    iv->addWidget(kindPage_);
    rv->addWidget(injectBox);
    split->addWidget(right);
    // The table keeps its columns at 1024 pixels; the map takes its share of a wider window.
    split->setStretchFactor(0, 7);
    split->setStretchFactor(1, 3);
    outer->addWidget(split, 1);
    return page;
}

void ConsoleWindow::Log(const QString& line) {
    const QString stamped = QTime::currentTime().toString("HH:mm:ss") + "  " + line;
    log_->appendPlainText(stamped);
    std::fprintf(stdout, "torvex-instructor: %s\n", qPrintable(line));
    std::fflush(stdout);
}

bool ConsoleWindow::OpenLesson(const QString& path) {
    if (server_) {
        Log("The exercise is running: a new lesson needs a new console");
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        Log("Cannot read " + path + ": " + f.errorString());
        return false;
    }
    QByteArray bytes = f.readAll();
    auto sim = std::make_unique<Sim>(ui_, wall_);
    sim->programDir = options_.programDir.toStdString();
    sim->unpaced = true;
    std::string error;
    if (!LoadHeadlessLesson(*sim, ui_, path.toStdString(), &error)) {
        Log("Cannot open " + path + ": " + Q(error));
        return false;
    }
    sim_ = std::move(sim);
    relief_ = {MakeGroundView(sim_->terrain, true, false), &sim_->display.Ground};
    lessonPath_ = path;
    lessonBytes_ = std::move(bytes);
    lessonLabel_->setText("Lesson: " + QFileInfo(path).fileName());
    startExercise_->setEnabled(true);
    FillRosterCombos();
    Log("Lesson " + QFileInfo(path).fileName() + " opened");
    return true;
}

void ConsoleWindow::FillRosterCombos() {
    failResource_->clear();
    delayResource_->clear();
    for (int i = 1; i <= sim_->roster.ResourceCount; ++i) {
        const QString name = Q(sim_->roster.Roster[i].Name);
        failResource_->addItem(name);
        delayResource_->addItem(name);
    }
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
    connect(server_.get(), &ConsoleServer::Logged, this, &ConsoleWindow::Log);
    connect(server_.get(), &ConsoleServer::SeatChanged, this, [this](int seat) {
        dirty_.insert(seat);
        if (seat == selected_) liveDirty_ = true;
    });
    connect(server_.get(), &ConsoleServer::RecordArrived, classView_, &ClassView::RecordArrived);
    connect(server_.get(), &ConsoleServer::RecordArrived, this, [this] { ++unsavedRecords_; });
    code_->setText(code);
    for (QWidget* w : {static_cast<QWidget*>(interface_), static_cast<QWidget*>(port_),
                       static_cast<QWidget*>(code_), static_cast<QWidget*>(startExercise_)})
        w->setEnabled(false);
    send_->setEnabled(true);
    UpdateButtons();
    Log(QString("Listening on %1:%2, code %3").arg(at.toString()).arg(server_->Port()).arg(code));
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
    if (table_->rowCount() < static_cast<int>(seats.size())) {
        const int from = table_->rowCount();
        table_->setRowCount(static_cast<int>(seats.size()));
        thumbMinute_.resize(seats.size(), -1);
        for (int r = from; r < table_->rowCount(); ++r) {
            for (int c = 0; c < ColCount; ++c) table_->setItem(r, c, new QTableWidgetItem);
            dirty_.insert(r);
        }
        if (selected_ < 0) SelectSeat(0);
    }
    for (int seat : dirty_) RefreshRow(seat);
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

void ConsoleWindow::RefreshRow(int seat) {
    const exercise::ConsoleSeat& s = server_->Book().Seats()[seat];
    const exercise::Status& f = s.figures;
    if (thumbMinute_[seat] != s.mapMinute || table_->item(seat, ColMap)->icon().isNull()) {
        table_->item(seat, ColMap)->setIcon(QIcon(QPixmap::fromImage(PictureThumbnail(s.map, kThumb, &relief_))));
        thumbMinute_[seat] = s.mapMinute;
    }
    table_->item(seat, ColName)->setText(QString("%1  %2").arg(s.number).arg(Q(s.name)));
    // A seat whose record came (and was acknowledged) has done its part when it goes.
    table_->item(seat, ColConnection)->setText(s.connection ? "on" : s.record.empty() ? "dropped" : "left");
    table_->item(seat, ColConnection)->setToolTip(Q(s.address));
    table_->item(seat, ColState)->setText(s.reported ? exercise::StateWord(f.state) : "joined");
    table_->item(seat, ColClock)->setText(s.reported && !f.time.empty() ? Q(f.time) + " (" + Q(f.elapsed) + ")" : "");
    // Written as the trainee's panel writes them, so that the instructor reads the same figures.
    table_->item(seat, ColHectares)->setText(s.reported ? Q(HectaresText(f.hectares)) : "");
    table_->item(seat, ColCost)->setText(
        s.reported ? Q(CostText(static_cast<int32_t>(std::clamp<int64_t>(f.cost, 0, std::numeric_limits<int32_t>::max())))) : "");
    table_->item(seat, ColOnSite)->setText(s.reported ? QString::number(f.onSite) : "");
    table_->item(seat, ColOverruns)->setText(s.reported ? QString::number(f.overruns) : "");
}

bool ConsoleWindow::Inject(int seat, const torvex::Inject& inject) {
    if (!server_) {
        Log("Start the exercise first");
        return false;
    }
    std::string error;
    if (!CheckInject(*sim_, inject, &error)) {
        Log("Inject not sent: " + Q(error));
        return false;
    }
    if (seat < 0 && server_->Book().Seats().empty()) {
        Log("Inject not sent: no seat has joined yet");
        return false;
    }
    QString why;
    if (!server_->SendInject(seat, inject, &why)) {
        Log("Inject not sent: " + why);
        return false;
    }
    return true;
}

void ConsoleWindow::SendFromPanel() {
    torvex::Inject in;
    switch (kind_->currentIndex()) {
    case 0:
        in.kind = Inject::Spot;
        in.x = static_cast<int16_t>(spotX_->value());
        in.y = static_cast<int16_t>(spotY_->value());
        break;
    case 1:
        in.kind = Inject::Wind;
        in.windSpeed = static_cast<int16_t>(windSpeed_->value());
        in.windDirection = static_cast<int16_t>(windDirection_->value());
        break;
    case 2:
        in.kind = Inject::Failure;
        in.resource = failResource_->currentText().toStdString();
        in.permanent = permanent_->isChecked();
        if (!in.permanent) in.minutes = static_cast<int16_t>(failMinutes_->value());
        if (!in.permanent && in.minutes < 1) {
            Log(QString("Failure not sent: give 1 to %1 minutes, or tick Permanent").arg(kInjectMaxMinutes));
            return;
        }
        break;
    case 3:
        in.kind = Inject::Delay;
        in.resource = delayResource_->currentText().toStdString();
        in.minutes = static_cast<int16_t>(delayMinutes_->value());
        if (in.minutes < 1) {
            Log(QString("Delay not sent: a delay is 1 to %1 minutes").arg(kInjectMaxMinutes));
            return;
        }
        break;
    default:
        in.kind = Inject::Message;
        in.text = message_->text().toStdString();
        if (in.text.empty()) {
            Log("Type the message first");
            return;
        }
        if (in.text.size() > kInjectMaxText) {
            Log(QString("Message not sent: it takes %1 bytes, and a message may take at most %2 "
                        "(letters such as é take 2 bytes, some signs 3 or 4)")
                    .arg(in.text.size())
                    .arg(kInjectMaxText));
            return;
        }
        break;
    }
    if (toSelected_->isChecked() && selected_ < 0) {
        Log("Select a seat, or send to all seats");
        return;
    }
    Inject(toAll_->isChecked() ? -1 : selected_, in);
}

bool ConsoleWindow::SaveRecords(const QString& dir) {
    if (!server_) return false;
    QDir().mkpath(dir);
    int saved = 0;
    for (const exercise::ConsoleSeat& s : server_->Book().Seats()) {
        if (s.record.empty()) continue;
        QString name = Q(s.name);
        name.replace(QRegularExpression("[^A-Za-z0-9_-]+"), "-");
        const QString path = QDir(dir).filePath(QString("seat-%1-%2.json").arg(s.number, 2, 10, QChar('0')).arg(name));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            f.write(s.record.data(), static_cast<qint64>(s.record.size())) != static_cast<qint64>(s.record.size())) {
            Log("Cannot write " + path + ": " + f.errorString());
            return false;
        }
        ++saved;
    }
    Log(QString("Saved %1 records in %2").arg(saved).arg(dir));
    unsavedRecords_ = 0;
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
