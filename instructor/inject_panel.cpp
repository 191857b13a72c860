// The console's Inject panel: what the instructor sends into the seats' runs, from the panel or a script.
#include "instructor/inject_panel.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <initializer_list>
#include <string>

#include "app/sim.h"
#include "driver/inject.h"
#include "exercise/qt/console_server.h"
#include "instructor/console_window.h"
#include "instructor/seat_map_view.h"

namespace torvex {

InjectPanel::InjectPanel(ConsoleWindow& console) : QGroupBox("Inject"), console_(console) {
    auto* v = new QVBoxLayout(this);
    v->addLayout(BuildTargetRow());
    v->addWidget(BuildPages());
}

QHBoxLayout* InjectPanel::BuildTargetRow() {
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
    connect(send_, &QPushButton::clicked, this, &InjectPanel::SendShown);
    target->addWidget(send_);
    return target;
}

QStackedWidget* InjectPanel::BuildPages() {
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
    {
        // The resource on a line of its own, the panel's width: a roster name shows whole beside
        // nothing else, where sharing a line with the minutes cut it.
        auto* w = new QWidget;
        auto* v = new QVBoxLayout(w);
        v->setContentsMargins(0, 0, 0, 0);
        v->addWidget(failResource_);
        auto* h = new QHBoxLayout;
        h->addWidget(failMinutes_);
        h->addWidget(permanent_);
        h->addStretch();
        v->addLayout(h);
        kindPage_->addWidget(w);
    }
    delayResource_ = new QComboBox;
    // Roster names can be long: the combos do not widen the panel for them, and their lists show
    // each name whole.
    for (QComboBox* c : {failResource_, delayResource_}) {
        c->setObjectName(c == failResource_ ? "cmbFailResource" : "cmbDelayResource");
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(10);
        c->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(c, &QComboBox::currentTextChanged, c, &QWidget::setToolTip);
    }
    delayMinutes_ = spin(0, kInjectMaxMinutes, 30, " min");
    delayMinutes_->setObjectName("spnDelayMinutes");
    delayMinutes_->setToolTip(QString("1 to %1 minutes").arg(kInjectMaxMinutes));
    row({delayResource_, new QLabel("by"), delayMinutes_});
    AddMessagePage();
    connect(kind_, &QComboBox::currentIndexChanged, kindPage_, &QStackedWidget::setCurrentIndex);
    return kindPage_;
}

// The limit is in bytes of UTF-8, as the seat counts them, not in characters: the box shows the count
// and Send refuses a longer text rather than cutting it.
void InjectPanel::AddMessagePage() {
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
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(message_);
    h->addWidget(messageBytes_);
    kindPage_->addWidget(w);
}

void InjectPanel::AimWith(SeatMapView& map) {
    map.onCellClicked = [this, &map](int x, int y) {
        spotX_->setValue(x);
        spotY_->setValue(y);
        kind_->setCurrentIndex(0);
        map.MarkCell(x, y);
    };
}

void InjectPanel::FillRoster(const Sim& lesson) {
    failResource_->clear();
    delayResource_->clear();
    for (int i = 1; i <= lesson.roster.ResourceCount; ++i) {
        const QString name = QString::fromStdString(lesson.roster.Roster[i].Name);
        failResource_->addItem(name);
        delayResource_->addItem(name);
    }
    for (QComboBox* c : {failResource_, delayResource_})
        c->view()->setMinimumWidth(c->view()->sizeHintForColumn(0) + 24);
}

void InjectPanel::EnableSend() { send_->setEnabled(true); }

bool InjectPanel::Send(int seat, const Inject& inject) {
    ConsoleServer* server = console_.Server();
    if (!server) {
        console_.Log("Start the exercise first");
        return false;
    }
    std::string error;
    if (!CheckInject(*console_.LessonSim(), inject, &error)) {
        console_.Log("Inject not sent: " + QString::fromStdString(error));
        return false;
    }
    if (seat < 0 && server->Book().Seats().empty()) {
        console_.Log("Inject not sent: no seat has joined yet");
        return false;
    }
    QString why;
    if (!server->SendInject(seat, inject, &why)) {
        console_.Log("Inject not sent: " + why);
        return false;
    }
    return true;
}

void InjectPanel::SendShown() {
    Inject in;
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
            console_.Log(QString("Failure not sent: give 1 to %1 minutes, or tick Permanent").arg(kInjectMaxMinutes));
            return;
        }
        break;
    case 3:
        in.kind = Inject::Delay;
        in.resource = delayResource_->currentText().toStdString();
        in.minutes = static_cast<int16_t>(delayMinutes_->value());
        if (in.minutes < 1) {
            console_.Log(QString("Delay not sent: a delay is 1 to %1 minutes").arg(kInjectMaxMinutes));
            return;
        }
        break;
    default:
        in.kind = Inject::Message;
        in.text = message_->text().toStdString();
        if (in.text.empty()) {
            console_.Log("Type the message first");
            return;
        }
        if (in.text.size() > kInjectMaxText) {
            console_.Log(QString("Message not sent: it takes %1 bytes, and a message may take at most %2 "
                                 "(letters such as é take 2 bytes, some signs 3 or 4)")
                             .arg(in.text.size())
                             .arg(kInjectMaxText));
            return;
        }
        break;
    }
    if (toSelected_->isChecked() && console_.SelectedSeat() < 0) {
        console_.Log("Select a seat, or send to all seats");
        return;
    }
    Send(toAll_->isChecked() ? -1 : console_.SelectedSeat(), in);
}

}  // namespace torvex
