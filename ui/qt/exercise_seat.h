// The window's seat in an exercise: File > Join Exercise..., the lesson from the console, Play held
// until the console's start, the console's pause, resume and injects, the status and the record.
#pragma once

#include <QDialog>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

#include "exercise/qt/seat_link.h"
#include "exercise/seat.h"

class QLineEdit;

namespace torvex {

struct Sim;
class MainWindow;

// Asks for the console's address, the join code and the trainee's name.
class JoinDialog : public QDialog {
    Q_OBJECT
public:
    explicit JoinDialog(QWidget* parent = nullptr);
    QString Address() const;
    QString Code() const;
    QString Name() const;
    void Fill(const QString& address, const QString& code, const QString& name);

private:
    void Check();
    QLineEdit* address_;
    QLineEdit* code_;
    QLineEdit* name_;
};

class ExerciseSeat : public QObject {
    Q_OBJECT
public:
    ExerciseSeat(Sim& sim, MainWindow& window);
    ~ExerciseSeat() override;

    // Shows the dialog and joins with its answers.
    void AskAndJoin();
    // Joins at once; false with a one-line reason when the values are not valid.
    bool Join(const QString& address, const QString& code, const QString& name, QString* error);
    // Leaves the exercise (another lesson opened, the window closed).
    void Leave();

    bool Joined() const { return link_ != nullptr; }
    // Play belongs to the console while joined and until its start.
    bool HoldsPlay() const;
    // Told after every pass of the loop.
    void AfterPass();
    exercise::Seat* Seat() const { return seat_.get(); }
    exercise::SeatLink* Link() const { return link_.get(); }
    // "Exercise: connected", "Exercise: reconnecting", ... ; empty when not joined.
    QString StatusText() const;

private:
    bool OnEvent(const exercise::SeatEvent& e, const QByteArray& lesson);
    void ShowState();

    Sim& sim_;
    MainWindow& window_;
    std::unique_ptr<exercise::Seat> seat_;
    std::unique_ptr<exercise::SeatLink> link_;
    QString lessonName_;
    QString lastAddress_, lastCode_, lastName_;  // the last join's answers, offered again by the dialog
    bool started_ = false;      // the console's start came
    bool recordKept_ = false;   // this run's record is with the seat
    QTimer stateWatch_;         // while joined: a change of the run's state goes out at once
};

}  // namespace torvex
