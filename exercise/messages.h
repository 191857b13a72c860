// The exercise protocol's messages (docs/exercise-protocol.md): each as a type with a builder and a
// checked reader. What a seat reads and what the console reads are read apart, so neither takes the
// other's messages. A reader ignores fields it does not know: the protocol grows by adding them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/exact_point.h"
#include "driver/inject.h"
#include "exercise/framer.h"

namespace torvex::exercise {

constexpr int kProtocolVersion = 1;
constexpr uint16_t kDefaultPort = 47474;
constexpr size_t kMaxPaintRecords = 20000;                 // of one status
constexpr size_t kMaxSeatBacklogBytes = size_t{16} << 20;  // unsent to one seat before it is closed
constexpr int kMaxJsonDepth = 32;                          // nesting of one message, given to the shared JSON parse
constexpr size_t kMaxNameChars = 40;
constexpr size_t kMaxLessonName = 255;                     // bytes of welcome's lesson_name
constexpr size_t kMaxMessageLine = 2000;                   // bytes of status's message: an inject's and more
constexpr int kReconnectMs = 2000;
constexpr double kMinTimeRatio = 1, kMaxTimeRatio = 100000;

enum class ExerciseState : uint8_t { Waiting, Running, Paused, Ended };  // the console's, in welcome
enum class SeatState : uint8_t { Waiting, Running, Paused, Stopped };    // a seat's run, in status
const char* StateWord(ExerciseState s);
const char* StateWord(SeatState s);

// A picture pixel painted on a seat's map; colour 0xRRGGBB, x and y may lie off the picture.
struct PaintDot {
    int16_t x = 0, y = 0;
    uint32_t colour = 0;
    bool operator==(const PaintDot&) const = default;
};
// The map picture's colours hold red in the lowest byte; the wire holds it in the highest.
uint32_t WireColour(uint32_t pictureColour);
uint32_t PictureColour(uint32_t wireColour);

// ---- seat to console
struct Hello {
    std::string code, name;
    std::optional<std::string> lessonDigest;  // hex; none on a first join
    uint32_t lastInject = 0;
    std::optional<int32_t> seat;  // on a return: the number the console gave; a console may ignore it
};
struct Status {
    SeatState state = SeatState::Waiting;
    std::string day, time, elapsed;  // the panel's texts
    int32_t minute = 0;              // elapsed minutes shown
    double hectares = 0;             // to the tenth, as shown
    int64_t cost = 0;                // dollars, as shown
    int32_t onSite = 0, overruns = 0;
    std::string message;             // the message line
    int32_t windSpeed = 0;           // km/h, as shown
    int32_t windDirection = 0;       // degrees
    bool hasPaint = false;
    int64_t paintFrom = 0;           // index of paint[0] in the seat's paint log (0-based)
    std::vector<PaintDot> paint;
};
struct Applied {
    uint32_t id = 0;
    int32_t minute = 0;
    ExactPoint point;
    std::string effect;  // "done", "no effect: ...", "refused: ..."
};
struct RecordMessage {
    std::string digest;       // SHA-256 hex of recordText
    std::string recordText;   // the after-action record, compact JSON text as sent
    nlohmann::ordered_json record;  // the same, parsed (filled by the parser only)
};
using SeatMessage = std::variant<Hello, Status, Applied, RecordMessage>;

// ---- console to seat
struct Welcome {
    int32_t seat = 0;
    std::string lessonName;
    std::optional<std::string> lessonBase64;  // the lesson file's bytes, on a first join only
    std::string lessonDigest;
    std::optional<double> timeRatio;
    int64_t paintFrom = 0;
    ExerciseState state = ExerciseState::Waiting;
};
struct Refuse {
    std::string reason;
};
struct Start {};
struct Pause {};
struct Resume {};
struct InjectMessage {
    InjectMessage() = default;
    InjectMessage(uint32_t id_, Inject inject_) : id(id_), inject(std::move(inject_)) {}
    uint32_t id = 0;
    Inject inject;
    // A kind of inject a newer console sends that this version does not know (read only; `inject`
    // is then empty). The seat answers it as refused rather than closing over it, so that the
    // console does not send it again on every return.
    std::string unknownKind;
    // Why the seat refuses an inject it cannot check against its lesson though the console may send
    // it (read only; `inject` holds it as sent): a resource named past the 40 bytes an inject carries.
    std::string refusal;
};
struct RecordAck {
    std::string digest;
};
struct Bye {
    std::string reason;
};
using ConsoleMessage = std::variant<Welcome, Refuse, Start, Pause, Resume, InjectMessage, RecordAck, Bye>;

// The message's type word ("hello", "inject", ...).
const char* TypeWord(const SeatMessage& m);
const char* TypeWord(const ConsoleMessage& m);

// One message as its line, the line feed included. A builder writes what it is given; the console
// and the seat check their own values before (the parsers of the other side refuse them otherwise).
std::string Line(const SeatMessage& m);
std::string Line(const ConsoleMessage& m);

// A line (without its line feed) as the seat reads it: a message of the console, or nothing and the
// one-line reason the connection closes with. Fields it does not know are ignored; an unknown type
// is refused.
std::optional<ConsoleMessage> ParseConsoleMessage(std::string_view line, std::string* error);
// A line as the console reads it: a message of a seat.
std::optional<SeatMessage> ParseSeatMessage(std::string_view line, std::string* error);

// The protocol's own value checks, shared by the builders' callers.
bool ValidCode(std::string_view code);
// Blanks around removed; empty when it is no valid name: 1 to 40 characters of plain text
// (base/plain_text.h).
std::string CleanName(std::string_view name, std::string* error = nullptr);
bool ValidDigest(std::string_view hex);

}  // namespace torvex::exercise
