// Scripted console runs: an instructor's steps played into the live console, for demonstrations,
// screenshots, the exercise tests and the load runs.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

namespace torvex {

class ConsoleWindow;

// Steps separated by ";": start | pause | resume | end | wait SECONDS | wait-seats N SECONDS (N seats
// connected) | wait-minute M SECONDS (every reporting seat at elapsed minute M) | wait-records N SECONDS |
// wait-dropped SEAT SECONDS | inject SEAT|all KIND ARGS... | select SEAT | shot FILE | shot-class FILE |
// save-report FILE | save-records DIR | save-maps DIR | latency SECONDS | figures | quit.
// SEAT is a seat's number or its name ("double quotes" around a name with blanks). KIND ARGS:
// spot X Y | wind MPH DEGREES | failure RESOURCE MINUTES|permanent | delay RESOURCE MINUTES | message TEXT.
// A step that cannot be done (a wait that runs out of time, an inject not sent) says so on stderr and
// the script goes on, so that its later steps (end, save-report, quit) still run; the program's status
// is then 1. A script with an unknown step is refused before anything runs.
class ConsoleScript : public QObject {
    Q_OBJECT
public:
    ConsoleScript(const QString& steps, ConsoleWindow& console);
    bool Failed() const { return failed_; }
    // The first step that is none of the steps above, empty when all are known.
    static QString UnknownStep(const QString& steps);

private:
    void Tick();
    bool RunStep(const QString& step);  // false: not done yet, run it again on the next tick
    void Fail(const QString& why);
    bool Shot(const QString& path);
    int SeatArg(const QString& arg);    // index, -1 for "all", -2 unknown

    ConsoleWindow& console_;
    QStringList steps_;
    qsizetype next_ = 0;
    QTimer timer_;
    QElapsedTimer waiting_, settling_;
    bool inStep_ = false, stepDone_ = false, failed_ = false;
};

}  // namespace torvex
