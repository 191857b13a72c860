// A trainee's seat in an exercise, without the connection: what it has taken from the console, what
// it has sent, the status it reports and the record it keeps until the console confirms it. The
// window and the window-less trainee drive it alike; the network glue only moves its lines.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exercise/protocol.h"

namespace torvex {
struct Sim;
}

namespace torvex::exercise {

// What a console message asks of the run, once the seat has done its own part.
struct SeatEvent {
    enum Kind : uint8_t {
        Nothing,   // taken, nothing for the run to do (an inject queued, a repeat answered)
        Welcomed,  // welcome: a first join loads welcome.lessonBase64 and calls LessonTaken
        Refused,   // refuse, or a return welcomed with another lesson: reason; the connection ends and is not tried again
        Start,
        Pause,
        Resume,   // also: an end came while paused; the next pass carries it out
        Acked,     // the record is confirmed
        Bye,       // reason; the run goes on
        Fault,     // reason: the connection is closed with it
    };
    Kind kind = Nothing;
    Welcome welcome;
    std::string reason;
};

class Seat {
public:
    Seat(std::string name, std::string code);
    Seat(const Seat&) = delete;
    Seat& operator=(const Seat&) = delete;

    // Where lines go; called only while a connection is up.
    std::function<void(const std::string& line)> send;

    // A connection is up: says hello.
    void Connected();
    void Disconnected();
    // One line from the console. Injects are checked against the run and queued (or answered as
    // refused) here; the rest is for the caller.
    SeatEvent Receive(std::string_view line, Sim& sim);
    // The lesson of the first welcome was loaded; its digest is what a return names.
    void LessonTaken(const std::string& digest) { lessonDigest_ = digest; }
    // After every pass (and while idle): answers for the injects carried out, and a status on every
    // new minute shown and every change of state. messageLine: the window's message line.
    // Injects that came before the run started are queued once it has (Play prepares a fresh run).
    void Tick(Sim& sim, std::string_view messageLine);
    // Right after the run's state changed (a pause, a resume): a status at once, not after the pass.
    void NoteState(const Sim& sim, std::string_view messageLine);
    // The run has stopped: its record (compact JSON) and the SHA-256 of the text, kept until acknowledged.
    void KeepRecord(std::string text, std::string digest);

    // The record as the recorder wrote it, with "trainee" set to this seat's name.
    std::string RecordText(const nlohmann::ordered_json& record) const;

    Status StatusNow(const Sim& sim, std::string_view messageLine) const;
    // The console's end is queued for the next pass: a pause would hold it back for good, so the run is
    // not paused (and a paused one resumes) while it waits.
    static bool EndQueued(const Sim& sim);

    const std::string& Name() const { return name_; }
    const std::string& Code() const { return code_; }
    bool Connected_() const { return connected_; }
    bool Welcomed() const { return connected_ && order_.Welcomed(); }
    uint32_t LastInject() const { return order_.LastInject(); }
    bool HasLesson() const { return !lessonDigest_.empty(); }
    int32_t SeatNumber() const { return seatNumber_; }
    bool HasRecord() const { return record_.has_value(); }
    bool RecordAcked() const { return acked_; }
    const std::string& Record() const;
    int64_t PaintSent() const { return paintSent_; }
    ExerciseState ConsoleState() const { return consoleState_; }

private:
    void Send(const SeatMessage& m);
    void Answer(const Sim& sim, uint32_t id, const std::string& effect);
    void Take(Sim& sim, const Inject& inject);
    void SendStatus(const Sim& sim, std::string_view messageLine);
    SeatState StateOf(const Sim& sim) const;

    std::string name_, code_;
    std::string lessonDigest_;
    SeatOrder order_;
    bool connected_ = false;
    int32_t seatNumber_ = 0;
    ExerciseState consoleState_ = ExerciseState::Waiting;
    int64_t paintSent_ = 0;        // paint records the console holds
    int64_t paintSentMost_ = 0;    // paint records ever sent: no console can hold more
    size_t appliedSeen_ = 0;       // entries of the run's applied injects answered
    std::map<uint32_t, Applied> answers_;  // every inject answered, by id
    std::vector<Inject> held_;     // taken before the run started
    bool everRan_ = false;
    bool statusDue_ = false;
    int32_t statusMinute_ = -1;
    SeatState statusState_ = SeatState::Waiting;
    struct Kept {
        std::string text, digest;
    };
    std::optional<Kept> record_;
    bool acked_ = false;
};

}  // namespace torvex::exercise
