// A seat's connection to the console: the TCP socket, the line framing and the reconnection, for the
// window and the window-less trainee alike. Everything runs in the caller's event loop; nothing
// blocks it.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>
#include <functional>

#include "exercise/protocol.h"
#include "exercise/seat.h"

namespace torvex {
struct Sim;
}

namespace torvex::exercise {

// "HOST:PORT" or "[IPv6]:PORT"; false with a one-line reason (a missing port is one).
bool ParseAddress(const QString& text, QString* host, quint16* port, QString* error);

// SHA-256 of bytes in lower-case hex, the protocol's digests.
std::string Sha256Hex(const QByteArray& bytes);

class SeatLink : public QObject {
    Q_OBJECT
public:
    // The seat and the run it acts on outlive the link.
    SeatLink(Seat& seat, Sim& sim, QObject* parent = nullptr);
    ~SeatLink() override;

    // Connects, and after every drop tries again every 2 s, until Close, a refusal or a bye.
    void Join(const QString& host, quint16 port);
    // Ends the connection and the tries.
    void Close();

    enum class Link : uint8_t { Idle, Connecting, Connected, Reconnecting, Closed };
    Link State() const { return state_; }
    // "connecting", "connected", "reconnecting", "closed".
    QString StateText() const;

    // Called for every event of the console but Nothing, in the event loop. For a welcome of a
    // first join, lesson holds the checked bytes: return false when they cannot be loaded (the
    // link closes and tries no more); on true the seat takes the lesson's digest.
    std::function<bool(const SeatEvent& e, const QByteArray& lesson)> onEvent;

signals:
    void stateChanged(const QString& state);
    // A fault of the console's (or of the connection) the link closed on: one line.
    void problem(const QString& reason);
    // Tries keep failing (nothing listens, or nothing answers): once per run of failures, one line.
    void unanswered(const QString& text);

private:
    void Connect();
    void OnConnected();
    void OnDisconnected();
    void OnReadyRead();
    void Drop(const QString& reason, bool tryAgain);
    void SetState(Link s);
    void TryFailed();

    Seat& seat_;
    Sim& sim_;
    QTcpSocket* socket_ = nullptr;
    QTimer retry_, connectLimit_;
    LineFramer framer_;
    QString host_;
    quint16 port_ = 0;
    Link state_ = Link::Idle;
    bool everWelcomed_ = false;
    bool reached_ = false;    // this try's connection opened
    bool failedTry_ = false;  // this try is counted as failed
    int failedTries_ = 0;   // tries in a row that never opened
};

}  // namespace torvex::exercise
