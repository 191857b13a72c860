// The console's side of the network.
#include "exercise/qt/console_server.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "base/plain_text.h"

namespace torvex {

namespace {
// A connection that has not said hello by then is closed: a port scanner or a stuck program.
constexpr int kHelloDeadlineMs = 10000;
// Bytes taken from one connection at a time, and the time handling messages may hold the loop.
constexpr qint64 kReadChunk = 1 << 20;
constexpr qint64 kDrainSliceMs = 8;

QString Q(const std::string& s) { return QString::fromStdString(s); }

QString Injects(size_t n) { return n == 0 ? QString("no injects") : QString("%1 inject%2").arg(n).arg(n == 1 ? "" : "s"); }

// "wind 25 mi/h from 270°": the timeline's words without their "Inject: ".
QString What(const Inject& inject) {
    QString text = Q(DescribeInject(inject));
    if (text.startsWith("Inject: ")) text.remove(0, 8);
    return text;
}
}  // namespace

QString RandomJoinCode() {
    static constexpr char kLetters[] = "ACDEFGHJKMNPQRTUVWXYZ234679";
    QString code;
    for (int i = 0; i < 6; ++i)
        code += QChar(kLetters[QRandomGenerator::global()->bounded(int(sizeof(kLetters) - 1))]);
    return code;
}

ConsoleServer::ConsoleServer(QString code, QString lessonName, QByteArray lessonBytes,
                             const MapPicture& lessonPicture, std::optional<double> timeRatio, QObject* parent)
    : QObject(parent), server_(new QTcpServer(this)), code_(std::move(code)), lessonName_(std::move(lessonName)),
      digest_(QString::fromLatin1(QCryptographicHash::hash(lessonBytes, QCryptographicHash::Sha256).toHex())),
      lessonBase64_(lessonBytes.toBase64()), timeRatio_(timeRatio),
      book_(code_.toStdString(), digest_.toStdString(), lessonPicture) {
    // A file's name may hold what no seat takes in a name it shows.
    book_.SetLessonName(std::string(CutUtf8(PlainTextOf(lessonName_.toStdString()), exercise::kMaxLessonName)));
    connect(server_, &QTcpServer::newConnection, this, &ConsoleServer::Accept);
}

ConsoleServer::~ConsoleServer() {
    for (auto& [id, c] : connections_) {
        c->socket->disconnect(this);
        delete c->socket;
    }
}

bool ConsoleServer::Listen(const QHostAddress& address, quint16 port, QString* error) {
    if (server_->listen(address, port)) return true;
    if (error) *error = server_->errorString();
    return false;
}

quint16 ConsoleServer::Port() const { return server_->serverPort(); }
bool ConsoleServer::Listening() const { return server_->isListening(); }

void ConsoleServer::Accept() {
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        auto c = std::make_unique<Connection>();
        c->socket = socket;
        c->id = nextId_++;
        c->address = socket->peerAddress().toString() + ":" + QString::number(socket->peerPort());
        const uint64_t id = c->id;
        connections_[id] = std::move(c);
        // Unread data stays with the operating system, which slows the seat down, rather than with us.
        socket->setReadBufferSize(kReadChunk);
        connect(socket, &QTcpSocket::readyRead, this, [this, id] { Read(id); });
        // Queued: a fault closes the socket from inside its own read handler, which must not see
        // its connection go away under it.
        connect(socket, &QTcpSocket::disconnected, this, [this, id] { Gone(id); }, Qt::QueuedConnection);
        QTimer::singleShot(kHelloDeadlineMs, this, [this, id] {
            auto it = connections_.find(id);
            if (it != connections_.end() && !it->second->order.GotHello())
                Fault(*it->second, "no hello within 10 seconds");
        });
    }
}

QString ConsoleServer::Who(const Connection& c) const {
    const int seat = book_.SeatOf(c.id);
    if (seat >= 0) return Q(book_.Seats()[seat].name) + " (" + c.address + ")";
    return c.address;
}

// Reading only takes the bytes; the messages are handled by Drain, a slice at a time, so that thirty
// seats reporting at once never hold the window for long. A connection with messages waiting is not
// read further: its seat waits in the network, not in our memory.
void ConsoleServer::Read(uint64_t id) {
    auto it = connections_.find(id);
    if (it == connections_.end()) return;
    Connection& c = *it->second;
    if (c.closing || c.queued) return;
    const QByteArray bytes = c.socket->read(kReadChunk);
    bytesIn_ += bytes.size();
    if (!c.framer.Feed(bytes.constData(), static_cast<size_t>(bytes.size()))) {
        Fault(c, Q(c.framer.Fault()));
        return;
    }
    c.queued = true;
    ready_.push_back(id);
    if (!draining_) {
        draining_ = true;
        QTimer::singleShot(0, this, &ConsoleServer::Drain);
    }
}

void ConsoleServer::Drain() {
    QElapsedTimer slice;
    slice.start();
    while (!ready_.empty() && slice.elapsed() < kDrainSliceMs) {
        const uint64_t id = ready_.front();
        ready_.pop_front();
        auto it = connections_.find(id);
        if (it == connections_.end()) continue;
        Connection& c = *it->second;
        std::string line;
        if (!c.closing && c.framer.Next(line)) {
            Handle(c, line);
            ready_.push_back(id);  // round robin: one message of each seat in turn
            continue;
        }
        c.queued = false;
        if (!c.closing && c.socket->bytesAvailable() > 0) Read(id);
    }
    draining_ = !ready_.empty();
    if (draining_) QTimer::singleShot(0, this, &ConsoleServer::Drain);
}

void ConsoleServer::Handle(Connection& c, const std::string& line) {
    std::string error;
    std::optional<exercise::SeatMessage> m = exercise::ParseSeatMessage(line, &error);
    if (!m && !c.order.GotHello() && error.rfind("hello: ", 0) == 0) {
        // A hello the console cannot take (a name it refuses, a code of the wrong form) is answered as
        // any refused join is, so that the program joining can tell its trainee why and not try again.
        emit Logged(QString("Refused %1: %2").arg(c.address, Q(error)));
        Send(c, exercise::Refuse{std::string(CutUtf8(PlainTextOf(error), 500))});
        c.closing = true;
        c.socket->disconnectFromHost();
        return;
    }
    if (!m) return Fault(c, Q(error));
    if (line.size() + 1 > exercise::kMaxSmallMessageBytes && std::holds_alternative<exercise::Status>(*m))
        return Fault(c, "status of " + Q(exercise::SizeText(line.size() + 1)) + ", more than 1 MiB");
    if (!c.order.Judge(*m, &error)) return Fault(c, Q(error));

    if (auto* hello = std::get_if<exercise::Hello>(&*m)) {
        const exercise::HelloAnswer a = book_.Hello(c.id, c.address.toStdString(), hello->code, hello->name,
                                                    hello->lessonDigest, hello->lastInject, hello->seat);
        if (!a.refuse.empty()) {
            QString why = Q(a.refuse);
            const int known = book_.SeatNamed(hello->name);
            if (a.refuse == exercise::kRefuseRecorded && known >= 0)
                why += QString(" (seat %1's run ended and its record is kept; another run needs another name)")
                           .arg(book_.Seats()[known].number);
            emit Logged(QString("Refused %1 (%2): %3").arg(Q(hello->name), c.address, why));
            Send(c, exercise::Refuse{a.refuse});
            c.closing = true;
            c.socket->disconnectFromHost();
            return;
        }
        QString takenFrom;  // the address of the connection this one took the seat from
        if (a.replaced) {
            auto old = connections_.find(a.replaced);
            if (old != connections_.end() && old->second.get() != &c) {
                takenFrom = old->second->address;
                old->second->closing = true;
                Send(*old->second, exercise::Bye{a.sendLesson ? "Seat taken over by another program joining as " + hello->name
                                                              : std::string("Seat taken over by a new connection")});
                old->second->socket->disconnectFromHost();
            }
        }
        const exercise::ConsoleSeat& s = book_.Seats()[a.seat];
        exercise::Welcome w;
        w.seat = s.number;
        w.lessonName = book_.LessonName();
        if (a.sendLesson) w.lessonBase64 = lessonBase64_.toStdString();
        w.lessonDigest = digest_.toStdString();
        w.timeRatio = timeRatio_;
        w.paintFrom = a.paintFrom;
        w.state = book_.Stage();
        c.order.Welcomed(w);
        // Answers to injects of an earlier connection (or console) may come on this one.
        c.order.SentInject(book_.LastInjectId(a.seat));
        Send(c, w);
        for (const Inject& inject : a.resend) {
            c.order.SentInject(inject.id);
            Send(c, exercise::InjectMessage{inject.id, inject});
        }
        // No record_ack goes out unasked: a returning seat sends its record again until it has one,
        // and an ack for a record its program never sent would close its connection.
        const QString name = Q(s.name);
        if (a.sendLesson && !takenFrom.isEmpty()) {
            // The seat was still connected: either its program was restarted before the old
            // connection closed, or two trainees are using one name.
            emit Logged(QString("Seat %1 (%2) taken over: a new program joining as %2 from %3; the connection from %4 "
                                "was closed. If two trainees use the name %2, give one of them another name")
                            .arg(s.number)
                            .arg(name, c.address, takenFrom));
        } else if (a.newRun) {
            emit Logged(QString("%1 joined seat %2 again from %3 with a new program").arg(name).arg(s.number).arg(c.address));
        } else {
            QString how = takenFrom.isEmpty()
                              ? QString("%1 joined seat %2 from %3").arg(name).arg(s.number).arg(c.address)
                              : QString("%1 took over seat %2 from %3").arg(name).arg(s.number).arg(c.address);
            if (!a.sendLesson) how += ", returning";
            if (!takenFrom.isEmpty()) how += QString("; the earlier connection from %1 was closed").arg(takenFrom);
            if (a.numberTaken)
                how += QString("; it had seat %1, which another seat now holds").arg(a.numberTaken);
            if (!a.resend.empty()) how += QString("; %1 sent again").arg(Injects(a.resend.size()));
            emit Logged(how);
        }
        if (a.newRun) {
            // Taken over while connected, the earlier program may still be running: its run is only
            // no longer followed.
            if (a.lostMinute >= 0)
                emit Logged(QString("%1: the earlier run on seat %2, to minute %3 with %4, %5; a new run begins "
                                    "at minute 0%6")
                                .arg(name)
                                .arg(s.number)
                                .arg(a.lostMinute)
                                .arg(Injects(a.lostInjects))
                                .arg(takenFrom.isEmpty() ? QString("was lost with its program")
                                                         : QString("is no longer followed"))
                                .arg(a.lostInjects ? QString(", and those injects are not sent again") : QString()));
            else if (a.lostInjects)
                emit Logged(QString("%1: the earlier program had not started its run; its %2 are not sent again")
                                .arg(name, Injects(a.lostInjects)));
        }
        emit SeatChanged(a.seat);
        return;
    }
    const int seat = book_.SeatOf(c.id);
    if (seat < 0) return Fault(c, "message from a connection without a seat");
    if (auto* st = std::get_if<exercise::Status>(&*m)) {
        if (!book_.TakeStatus(seat, *st, &error)) return Fault(c, Q(error));
        emit SeatChanged(seat);
        if (st->state == exercise::SeatState::Stopped && book_.Seats()[seat].heldRecord)
            TakeRecord(c, seat, *book_.TakeHeldRecord(seat));
    } else if (auto* ap = std::get_if<exercise::Applied>(&*m)) {
        bool fresh = false;
        error.clear();
        if (!book_.Applied(seat, ap->id, ap->minute, ap->point, ap->effect, &fresh, &error)) return Fault(c, Q(error));
        if (!fresh) {
            if (!error.empty()) emit Logged(QString("%1: %2").arg(Q(book_.Seats()[seat].name), Q(error)));
            return;
        }
        const auto& injects = book_.Seats()[seat].injects;
        QString what = QString("inject %1").arg(ap->id);
        for (const exercise::SentInject& si : injects)
            if (si.inject.id == ap->id) what = What(si.inject);
        emit Logged(QString("%1: %2 applied at minute %3: %4").arg(Q(book_.Seats()[seat].name), what).arg(ap->minute).arg(Q(ap->effect)));
        emit SeatChanged(seat);
    } else if (auto* rec = std::get_if<exercise::RecordMessage>(&*m)) {
        TakeRecord(c, seat, *rec);
    }
}

void ConsoleServer::TakeRecord(Connection& c, int seat, const exercise::RecordMessage& rec) {
    const QString name = Q(book_.Seats()[seat].name);
    std::string why;
    using Verdict = exercise::ExerciseBook::RecordVerdict;
    switch (book_.JudgeRecord(seat, rec, &why)) {
        case Verdict::Hold:
            emit Logged(QString("%1: record held until the seat's status says its run stopped (%2)").arg(name, Q(why)));
            return;
        case Verdict::Refuse:
            // Not confirmed either: the seat keeps it, and the instructor can still ask for it.
            emit Logged(QString("%1: record refused: %2; it is not kept, confirmed or ranked").arg(name, Q(why)));
            return;
        case Verdict::Take: break;
    }
    const exercise::ConsoleSeat& s = book_.Seats()[seat];
    const bool again = !s.record.empty() && s.recordDigest == rec.digest;
    QString saved;
    if (!again) {
        std::string path, error;
        if (recordFolder_.isEmpty()) error = "no folder to save records in";
        if (error.empty() &&
            exercise::SaveRecordFile(recordFolder_.toStdString(), s.number, s.name, rec.recordText, &path, &error))
            saved = Q(path);
        if (saved.isEmpty()) {
            emit Logged(QString("%1: record received but not saved (%2): not confirmed, the seat keeps it")
                            .arg(name, Q(error)));
            return;
        }
    }
    const auto news = book_.Record(seat, rec.recordText, rec.digest);
    Send(c, exercise::RecordAck{rec.digest});
    using News = exercise::ExerciseBook::RecordNews;
    if (news == News::Again) return;  // sent again after a return: already in
    const QString size = Q(exercise::SizeText(rec.recordText.size()));
    emit Logged(news == News::First
                    ? QString("%1: record received (%2), saved as %3").arg(name, size, saved)
                    : QString("%1: a new record (%2) replaces the earlier one of this seat, saved as %3").arg(name, size, saved));
    emit RecordArrived(seat);
    emit SeatChanged(seat);
}

void ConsoleServer::Fault(Connection& c, const QString& reason) {
    if (c.closing) return;
    emit Logged(QString("Closed %1: %2").arg(Who(c), reason));
    c.closing = true;
    // Nothing more is read from it; what it sent is dropped with it.
    c.socket->abort();
}

void ConsoleServer::Gone(uint64_t id) {
    auto it = connections_.find(id);
    if (it == connections_.end()) return;
    const int seat = book_.SeatOf(id);
    if (seat >= 0) {
        if (!it->second->closing) emit Logged(QString("%1 disconnected").arg(Who(*it->second)));
        book_.Dropped(id);
        emit SeatChanged(seat);
    }
    it->second->socket->deleteLater();
    connections_.erase(it);
}

void ConsoleServer::Send(Connection& c, const exercise::ConsoleMessage& m) {
    if (c.socket->state() != QAbstractSocket::ConnectedState) return;
    const std::string line = exercise::Line(m);
    c.socket->write(line.data(), static_cast<qint64>(line.size()));
    bytesOut_ += static_cast<qint64>(line.size());
    if (c.socket->bytesToWrite() > static_cast<qint64>(exercise::kMaxSeatBacklogBytes))
        Fault(c, "stopped reading (more than 16 MiB unsent)");
}

ConsoleServer::Connection* ConsoleServer::SeatConnection(int seat) {
    const uint64_t id = book_.Seats()[seat].connection;
    auto it = connections_.find(id);
    if (it == connections_.end() || it->second->closing) return nullptr;
    return it->second.get();
}

void ConsoleServer::Broadcast(const exercise::ConsoleMessage& m) {
    for (size_t i = 0; i < book_.Seats().size(); ++i)
        if (Connection* c = SeatConnection(static_cast<int>(i))) Send(*c, m);
}

void ConsoleServer::StartAll() {
    if (book_.Stage() == exercise::ExerciseState::Ended) return;
    if (book_.Stage() == exercise::ExerciseState::Waiting) book_.SetStage(exercise::ExerciseState::Running);
    Broadcast(exercise::Start{});
    emit Logged("Start sent to every seat");
}

void ConsoleServer::PauseAll() {
    if (book_.Stage() == exercise::ExerciseState::Ended) return;
    book_.SetStage(exercise::ExerciseState::Paused);
    Broadcast(exercise::Pause{});
    emit Logged("Pause sent to every seat");
}

void ConsoleServer::ResumeAll() {
    if (book_.Stage() == exercise::ExerciseState::Ended) return;
    book_.SetStage(exercise::ExerciseState::Running);
    Broadcast(exercise::Resume{});
    emit Logged("Resume sent to every seat");
}

void ConsoleServer::EndExercise() {
    if (book_.Stage() == exercise::ExerciseState::Ended) return;
    Inject end;
    end.kind = Inject::End;
    // A seat whose record is in has stopped already: an end would only wait for it, or be refused.
    for (size_t i = 0; i < book_.Seats().size(); ++i)
        if (book_.Seats()[i].record.empty()) SendInjectTo(static_cast<int>(i), end);
    book_.End();
    emit Logged("End of the exercise sent to every seat still running");
}

void ConsoleServer::Close() {
    server_->close();
    // A seat told goodbye does not come back. Seats of an exercise still going are only let go, as
    // after a drop, so that the console started again takes them back; a seat whose record is in,
    // or any seat once the exercise has ended, has done its part and is told.
    const bool ended = book_.Stage() == exercise::ExerciseState::Ended;
    for (auto& [id, c] : connections_) {
        if (c->closing) continue;
        const int seat = book_.SeatOf(id);
        if (ended || seat < 0 || !book_.Seats()[seat].record.empty()) Send(*c, exercise::Bye{"The console closed"});
        c->closing = true;
        c->socket->flush();
        c->socket->disconnectFromHost();
    }
}

bool ConsoleServer::SendInject(int seat, const Inject& inject, QString* error) {
    // The seat's own checks, before anything goes out: a value it would refuse never leaves.
    Inject checked;
    std::string why;
    if (!ParseInject(InjectJson(inject), checked, &why)) {
        if (error) *error = Q(why);
        return false;
    }
    if (seat >= static_cast<int>(book_.Seats().size())) {
        if (error) *error = "no such seat";
        return false;
    }
    if (seat >= 0) {
        SendInjectTo(seat, checked);
        return true;
    }
    for (size_t i = 0; i < book_.Seats().size(); ++i) SendInjectTo(static_cast<int>(i), checked);
    return true;
}

bool ConsoleServer::RemoveSeat(int seat, QString* error) {
    std::string why;
    const QString who = seat >= 0 && seat < static_cast<int>(book_.Seats().size())
                            ? QString("Seat %1 (%2)").arg(book_.Seats()[seat].number).arg(Q(book_.Seats()[seat].name))
                            : QString();
    if (!book_.Remove(seat, &why)) {
        if (error) *error = Q(why);
        return false;
    }
    emit Logged(who + " removed from the table");
    return true;
}

void ConsoleServer::SendInjectTo(int seat, const Inject& inject) {
    const Inject numbered = book_.AddInject(seat, inject);
    const QString name = Q(book_.Seats()[seat].name);
    if (Connection* c = SeatConnection(seat)) {
        c->order.SentInject(numbered.id);
        Send(*c, exercise::InjectMessage{numbered.id, numbered});
        emit Logged(QString("%1: inject %2 sent: %3").arg(name).arg(numbered.id).arg(What(numbered)));
    } else {
        emit Logged(QString("%1: inject %2 kept until the seat is back: %3").arg(name).arg(numbered.id).arg(What(numbered)));
    }
    emit SeatChanged(seat);
}

}  // namespace torvex
