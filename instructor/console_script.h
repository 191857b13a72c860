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
// connected) | wait-minute M SECONDS (every reporting seat at elapsed minute M) | wait-records N SECONDS (N
// records in, and after an end every seat whose run was going then has its record in) |
// wait-dropped SEAT SECONDS | inject SEAT|all KIND ARGS... | select SEAT | remove SEAT (a seat gone) | shot FILE | shot-class FILE |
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
    // A step as written, its words, and its first argument.
    struct Step {
        const QString& line;
        QStringList words;
        QString arg;
        double Number(int i) const { return i < words.size() ? words[i].toDouble() : 0.0; }
    };
    // Each step's handler: true once it is done, false to run it again on the next tick.
    using Handler = bool (ConsoleScript::*)(const Step& step);
    struct Kind {
        const char* word;
        Handler run;
        bool needsServer;  // only once the exercise listens
    };
    static const Kind* KindOf(const QString& word);

    void Tick();
    bool RunStep(const QString& line);  // false: not done yet, run it again on the next tick
    void Fail(const QString& why);
    bool TimedOut(double seconds) const;
    bool Shot(const QString& path);
    int SeatArg(const QString& arg);    // index, -1 for "all", -2 unknown

    bool Wait(const Step& s);
    bool StartAll(const Step& s);
    bool PauseAll(const Step& s);
    bool ResumeAll(const Step& s);
    bool End(const Step& s);
    bool WaitCount(const Step& s);  // wait-seats, wait-minute, wait-records
    bool WaitDropped(const Step& s);
    bool SaveMaps(const Step& s);
    bool SendInject(const Step& s);
    bool Select(const Step& s);
    bool Remove(const Step& s);
    bool ShotSeats(const Step& s);
    bool ClassStep(const Step& s);  // shot-class, save-report: once the class is retold
    bool SaveRecords(const Step& s);
    bool Latency(const Step& s);
    bool Figures(const Step& s);
    bool Quit(const Step& s);

    ConsoleWindow& console_;
    QStringList steps_;
    qsizetype next_ = 0;
    QTimer timer_;
    QElapsedTimer waiting_, settling_;
    bool inStep_ = false, stepDone_ = false, failed_ = false;
};

}  // namespace torvex
