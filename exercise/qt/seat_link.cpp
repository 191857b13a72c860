// A seat's connection to the console.
#include "exercise/qt/seat_link.h"

#include <QCryptographicHash>

namespace torvex::exercise {

namespace {
// A connection that neither opens nor fails (a lost SYN) is given up on after this and tried again.
constexpr int kConnectLimitMs = 5000;
// Failed tries in a row before the trainee is told nobody answers: one may be a console restarting.
constexpr int kTellAfterTries = 2;
}  // namespace

bool ParseAddress(const QString& text, QString* host, quint16* port, QString* error) {
    const QString t = text.trimmed();
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    const int colon = t.lastIndexOf(':');
    // A bare IPv6 address holds colons of its own; only "[addr]:port" or "host:port" name a port.
    const bool named = colon >= 0 && (t.count(':') == 1 || (t.startsWith('[') && t.lastIndexOf(']') < colon));
    // The console may listen on any port: a guessed default would only wait on a port nobody uses.
    if (!named || colon == t.size() - 1)
        return fail("'" + t + "' has no port: give the console's address as HOST:PORT, e.g. 192.168.1.20:" +
                    QString::number(kDefaultPort));
    QString h = t.left(colon);
    bool ok = false;
    const int p = t.mid(colon + 1).toInt(&ok);
    if (!ok || p < 1 || p > 65535) return fail("the port of '" + t + "' is not a number from 1 to 65535");
    if (h.startsWith('[') && h.endsWith(']')) h = h.mid(1, h.size() - 2);
    if (h.isEmpty()) return fail("no host in '" + t + "'");
    *host = h;
    *port = static_cast<quint16>(p);
    return true;
}

std::string Sha256Hex(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

SeatLink::SeatLink(Seat& seat, Sim& sim, QObject* parent) : QObject(parent), seat_(seat), sim_(sim) {
    socket_ = new QTcpSocket(this);
    retry_.setSingleShot(true);
    retry_.setInterval(kReconnectMs);
    connectLimit_.setSingleShot(true);
    connectLimit_.setInterval(kConnectLimitMs);
    connect(&retry_, &QTimer::timeout, this, &SeatLink::Connect);
    connect(&connectLimit_, &QTimer::timeout, this, [this] {
        if (state_ != Link::Connecting && state_ != Link::Reconnecting) return;
        TryFailed();
        Drop({}, true);
    });
    connect(socket_, &QTcpSocket::connected, this, &SeatLink::OnConnected);
    connect(socket_, &QTcpSocket::disconnected, this, &SeatLink::OnDisconnected);
    connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        // A refused or failed connect never reaches "disconnected".
        if (socket_->state() == QAbstractSocket::UnconnectedState) OnDisconnected();
    });
    connect(socket_, &QTcpSocket::readyRead, this, &SeatLink::OnReadyRead);
    seat_.send = [this](const std::string& line) {
        if (socket_->state() == QAbstractSocket::ConnectedState)
            socket_->write(line.data(), static_cast<qint64>(line.size()));
    };
}

SeatLink::~SeatLink() {
    seat_.send = nullptr;
    socket_->disconnect(this);
    socket_->abort();
}

QString SeatLink::StateText() const {
    switch (state_) {
        case Link::Connecting: return "connecting";
        case Link::Connected: return "connected";
        case Link::Reconnecting: return "reconnecting";
        case Link::Closed: return "closed";
        default: return "not joined";
    }
}

void SeatLink::SetState(Link s) {
    if (s == state_) return;
    state_ = s;
    emit stateChanged(StateText());
}

void SeatLink::Join(const QString& host, quint16 port) {
    host_ = host;
    port_ = port;
    everWelcomed_ = false;
    Connect();
}

void SeatLink::TryFailed() {
    if (reached_ || failedTry_) return;
    failedTry_ = true;
    if (++failedTries_ != kTellAfterTries) return;
    const QString at = host_.contains(':') ? "[" + host_ + "]" : host_;
    emit unanswered(QString("Nobody answers at %1:%2; trying again every %3 s")
                        .arg(at)
                        .arg(port_)
                        .arg(kReconnectMs / 1000));
}

void SeatLink::Connect() {
    reached_ = failedTry_ = false;
    framer_.Reset();
    socket_->abort();
    SetState(everWelcomed_ ? Link::Reconnecting : Link::Connecting);
    connectLimit_.start();
    socket_->connectToHost(host_, port_);
}

void SeatLink::Close() {
    retry_.stop();
    connectLimit_.stop();
    SetState(Link::Closed);  // before the abort: its disconnected() schedules no retry
    seat_.Disconnected();
    socket_->abort();
}

void SeatLink::OnConnected() {
    connectLimit_.stop();
    reached_ = true;
    failedTries_ = 0;
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    seat_.Connected();
}

void SeatLink::OnDisconnected() {
    if (state_ == Link::Closed || state_ == Link::Idle) return;
    if (retry_.isActive()) return;
    connectLimit_.stop();
    TryFailed();
    seat_.Disconnected();
    SetState(everWelcomed_ ? Link::Reconnecting : Link::Connecting);
    retry_.start();
}

void SeatLink::Drop(const QString& reason, bool tryAgain) {
    if (!reason.isEmpty()) emit problem(reason);
    if (!tryAgain) {
        Close();
        return;
    }
    seat_.Disconnected();
    socket_->abort();  // emits disconnected only when it was connected; OnDisconnected schedules the retry
    if (!retry_.isActive()) {
        SetState(everWelcomed_ ? Link::Reconnecting : Link::Connecting);
        retry_.start();
    }
}

void SeatLink::OnReadyRead() {
    const QByteArray bytes = socket_->readAll();
    if (!framer_.Feed(bytes.constData(), static_cast<size_t>(bytes.size()))) {
        Drop(QString::fromStdString(framer_.Fault()), true);
        return;
    }
    std::string line;
    while (state_ != Link::Closed && socket_->state() == QAbstractSocket::ConnectedState && framer_.Next(line)) {
        SeatEvent e = seat_.Receive(line, sim_);
        if (e.kind == SeatEvent::Nothing) continue;
        if (e.kind == SeatEvent::Fault) {
            Drop(QString::fromStdString(e.reason), true);
            return;
        }
        QByteArray lesson;
        std::string digest;
        if (e.kind == SeatEvent::Welcomed && e.welcome.lessonBase64) {
            auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(*e.welcome.lessonBase64),
                                                          QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded) {
                Drop("welcome: \"lesson\" is not base64", true);
                return;
            }
            lesson = *decoded;
            digest = Sha256Hex(lesson);
            if (digest != e.welcome.lessonDigest) {
                Drop("welcome: the lesson's bytes do not match its digest", true);
                return;
            }
        }
        if (e.kind == SeatEvent::Welcomed) {
            everWelcomed_ = true;
            SetState(Link::Connected);
        }
        const bool ok = !onEvent || onEvent(e, lesson);
        if (e.kind == SeatEvent::Welcomed && !digest.empty()) {
            if (!ok) {
                Close();
                return;
            }
            seat_.LessonTaken(digest);
        }
        if (e.kind == SeatEvent::Refused || e.kind == SeatEvent::Bye) {
            Close();
            return;
        }
    }
}

}  // namespace torvex::exercise
