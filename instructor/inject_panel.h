// The console's Inject panel: the kind of inject and its values, the seat it goes to, the spot fire
// aimed by a click on the live map, and the sending, checked on the lesson, through the console's server.
#pragma once

#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;

namespace torvex {

class ConsoleWindow;
class SeatMapView;
struct Inject;
struct Sim;

class InjectPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit InjectPanel(ConsoleWindow& console);

    // A click on the map aims the spot fire at its cell and marks the cell there.
    void AimWith(SeatMapView& map);
    // The lesson's roster in the failure's and the delay's boxes.
    void FillRoster(const Sim& lesson);
    // Send works once the exercise listens.
    void EnableSend();
    // To one seat (its index) or to all (-1), checked on the lesson first. False with the reason logged.
    bool Send(int seat, const Inject& inject);

private:
    // The kind, this seat or all, and Send.
    QHBoxLayout* BuildTargetRow();
    // A page of values for each kind, in the kind box's order.
    QStackedWidget* BuildPages();
    void AddMessagePage();
    // Send pressed: the inject the panel shows, to the seat it names.
    void SendShown();

    ConsoleWindow& console_;
    QRadioButton* toSelected_ = nullptr;
    QRadioButton* toAll_ = nullptr;
    QComboBox* kind_ = nullptr;
    QStackedWidget* kindPage_ = nullptr;
    QSpinBox *spotX_ = nullptr, *spotY_ = nullptr, *windSpeed_ = nullptr, *windDirection_ = nullptr;
    QComboBox *failResource_ = nullptr, *delayResource_ = nullptr;
    QSpinBox *failMinutes_ = nullptr, *delayMinutes_ = nullptr;
    QCheckBox* permanent_ = nullptr;
    QLineEdit* message_ = nullptr;
    QLabel* messageBytes_ = nullptr;
    QPushButton* send_ = nullptr;
};

}  // namespace torvex
