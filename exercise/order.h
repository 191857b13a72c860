// The exercise protocol's order: what each side takes on one connection, and when (welcome first,
// injects once and in turn, paint where the console's count stands, a record_ack only for a record sent).
#pragma once

#include <cstdint>
#include <string>

#include "exercise/messages.h"

namespace torvex::exercise {

// The order a seat keeps on one connection (and the inject ids over all of them).
class SeatOrder {
public:
    enum Verdict { Take, Repeat, Fault };
    // A new connection: hello goes out, welcome is awaited.
    void Connected();
    // Judges a parsed message. Repeat: an inject already taken (answered again, not carried out).
    Verdict Judge(const ConsoleMessage& m, std::string* error);
    // The seat has carried out (or refused) inject id; only one above LastInject is taken next.
    void Took(uint32_t id) { lastInject_ = id > lastInject_ ? id : lastInject_; }
    uint32_t LastInject() const { return lastInject_; }
    void SentRecord(const std::string& digest) { recordDigest_ = digest; }
    bool Welcomed() const { return welcomed_; }

private:
    bool welcomed_ = false;
    uint32_t lastInject_ = 0;
    std::string recordDigest_;
};

// The order the console keeps on one seat's connection. On a seat's return, a fresh one is told
// the highest inject id sent to the seat before (SentInject), and Welcomed with the paint held.
class ConsoleOrder {
public:
    // Judges a parsed message of the seat: false with the reason the connection closes with. An
    // accepted status's paint moves the count held.
    bool Judge(const SeatMessage& m, std::string* error);
    // The console answered the hello with this welcome (paint_from is the count it holds).
    void Welcomed(const Welcome& w);
    void SentInject(uint32_t id) { lastInjectSent_ = id > lastInjectSent_ ? id : lastInjectSent_; }
    bool GotHello() const { return hello_; }
    bool IsWelcomed() const { return welcomed_; }
    int64_t PaintHeld() const { return paintHeld_; }

private:
    bool hello_ = false, welcomed_ = false;
    uint32_t lastInjectSent_ = 0;
    int64_t paintHeld_ = 0;
};

}  // namespace torvex::exercise
