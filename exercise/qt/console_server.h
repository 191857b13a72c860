// The console's side of the network: listens, reads each seat's messages through the protocol's
// framer and checked parser, keeps the exercise's book and answers. A fault closes only its own
// connection; nothing here ever waits for a seat.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <deque>
#include <map>
#include <memory>
#include <optional>

#include "exercise/console.h"
#include "exercise/protocol.h"

class QTcpServer;
class QTcpSocket;

namespace torvex {

class ConsoleServer : public QObject {
    Q_OBJECT
public:
    // lessonBytes: the lesson file as the seats get it; lessonPicture: its map before any run.
    ConsoleServer(QString code, QString lessonName, QByteArray lessonBytes, const MapPicture& lessonPicture,
                  std::optional<double> timeRatio, QObject* parent = nullptr);
    ~ConsoleServer() override;

    bool Listen(const QHostAddress& address, quint16 port, QString* error);
    // Where each record is saved as it comes, before the seat is told it may let go of it. Without
    // a folder no record is confirmed.
    void SetRecordFolder(const QString& dir) { recordFolder_ = dir; }
    const QString& RecordFolder() const { return recordFolder_; }
    quint16 Port() const;
    bool Listening() const;

    const exercise::ExerciseBook& Book() const { return book_; }
    const QString& Code() const { return code_; }
    const QString& LessonDigest() const { return digest_; }

    // Start, pause and resume every seat; End sends every seat the end inject.
    void StartAll();
    void PauseAll();
    void ResumeAll();
    void EndExercise();
    // The console closes: every seat is told (its run goes on) and what is still unsent goes out
    // as far as the network takes it now.
    void Close();
    // seat -1: every seat (those that join later do not get it). False with the reason when a
    // value is out of range; nothing is sent then.
    bool SendInject(int seat, const Inject& inject, QString* error);
    // Takes a seat that has gone off the exercise (ExerciseBook::Remove); false with the reason.
    bool RemoveSeat(int seat, QString* error);

    // Bytes read and written over all connections (the load figures).
    qint64 BytesIn() const { return bytesIn_; }
    qint64 BytesOut() const { return bytesOut_; }

signals:
    void Logged(const QString& line);
    void SeatChanged(int seat);       // joined, dropped, reported
    void RecordArrived(int seat);

private:
    struct Connection {
        QTcpSocket* socket = nullptr;
        uint64_t id = 0;
        QString address;
        exercise::LineFramer framer;
        exercise::ConsoleOrder order;
        bool closing = false;
        bool queued = false;   // has messages waiting in ready_
    };

    void Accept();
    void Read(uint64_t id);
    void Drain();
    void Handle(Connection& c, const std::string& line);
    void Fault(Connection& c, const QString& reason);
    // A record judged against the seat's status, saved, and only then confirmed.
    void TakeRecord(Connection& c, int seat, const exercise::RecordMessage& record);
    void Gone(uint64_t id);
    void Send(Connection& c, const exercise::ConsoleMessage& m);
    void SendInjectTo(int seat, const Inject& inject);
    Connection* SeatConnection(int seat);
    QString Who(const Connection& c) const;
    void Broadcast(const exercise::ConsoleMessage& m);

    QTcpServer* server_ = nullptr;
    QString code_, lessonName_, digest_, recordFolder_;
    QByteArray lessonBase64_;
    std::optional<double> timeRatio_;
    exercise::ExerciseBook book_;
    std::map<uint64_t, std::unique_ptr<Connection>> connections_;
    uint64_t nextId_ = 1;
    std::deque<uint64_t> ready_;  // connections with messages to handle, in turn
    bool draining_ = false;
    qint64 bytesIn_ = 0, bytesOut_ = 0;
};

// A join code of 6 characters from A-Z and 2-9 without the look-alikes (0/O, 1/I/L, 5/S, 8/B).
QString RandomJoinCode();

}  // namespace torvex
