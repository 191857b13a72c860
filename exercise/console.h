// The console's book of an exercise: its seats (by name), what each last reported, the injects sent
// to each and taken, and each seat's map drawn from the paint it sent. No sockets here: the console's
// network glue feeds it the messages it has read and sends what it answers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/picture.h"
#include "driver/inject.h"
#include "exercise/protocol.h"

namespace torvex::exercise {

struct SentInject {
    Inject inject;                // inject.id: its number for this seat
    bool applied = false;         // the seat answered `applied`
    int32_t minute = 0;           // the seat's elapsed minute then
    ExactPoint point;             // where its run carried it out
    std::string effect;
};

struct ConsoleSeat {
    int number = 0;               // from 1, in order of first join; a seat back at a restarted console keeps its own
    std::string name;
    uint64_t connection = 0;      // the glue's number of its connection; 0: not connected
    std::string address;          // of the last connection
    bool reported = false;        // a status has come
    Status figures;               // the last status, without its paint
    std::vector<SentInject> injects;  // in id order
    uint32_t lastTaken = 0;       // highest id the seat said it has taken (hello's last_inject)
    MapPicture map;               // the lesson picture with this seat's paint on it
    int64_t paintHeld = 0;        // paint records received and drawn
    int32_t mapMinute = -1;       // minute of the last status whose paint is on the map
    std::vector<std::pair<int32_t, double>> curve;  // (minute, hectares), one per status minute
    std::string record;           // the record as received, empty until one came
    std::string recordDigest;
    // A record that came before the seat's status said its run stopped (a return sends its record
    // first): judged when that status comes.
    std::optional<RecordMessage> heldRecord;
    bool owesRecord = false;      // its run was going when the exercise ended: its record is awaited
    // It first came to this console already running our lesson (a return to a console that
    // restarted): only such a seat's status tells where an exercise this console did not start stands.
    bool cameBack = false;
};

// Where a record says its run stopped: its last entry, a stop note ("Fire Stopped", "Simulation
// Stopped", "Simulation Terminated") or the trainee's stop. Nothing when it ends otherwise.
struct RecordStop {
    int32_t minute = 0;
    std::string why;
};
std::optional<RecordStop> StopOfRecord(const nlohmann::ordered_json& record);

// Why a record is not the run of this seat on this lesson (its "trainee" is not seatName, or its
// "lesson" is not lessonName), or empty when it is.
std::string RecordIdentityFault(const nlohmann::ordered_json& record, const std::string& seatName,
                                const std::string& lessonName);

// A record's file among the saved records: "seat-03-Ana-Ruiz.json".
std::string RecordFileName(int number, const std::string& name);
// Writes bytes to dir/RecordFileName(...) whole or not at all (a staged file renamed over it); the
// folder is made when missing. False with a one-line reason; *path: the file.
bool SaveRecordFile(const std::string& dir, int number, const std::string& name, const std::string& bytes,
                    std::string* path, std::string* error);

// Why records cannot be saved in dir (a file, not a folder; a folder, or the nearest one above a
// folder still to be made, that cannot be written), or empty when they can. Asked before the
// exercise starts, so that a save fails at the start and not at every record.
std::string RecordFolderFault(const std::string& dir);

// The refusal of a fresh program under the name of a seat whose record is in.
inline constexpr const char* kRefuseRecorded = "A run under this name is already recorded";

// What the console answers a hello.
struct HelloAnswer {
    std::string refuse;           // a refusal reason, or empty: welcome
    int seat = -1;                // index into Seats()
    uint64_t replaced = 0;        // an earlier connection of this seat, to close
    bool sendLesson = false;      // the seat has no lesson yet
    int64_t paintFrom = 0;
    std::vector<Inject> resend;   // the injects the seat has not taken, in id order
    // A known name with a fresh program: the seat's earlier run is gone with its program.
    bool newRun = false;
    int32_t lostMinute = -1;      // the minute that run had reported; -1: it had not started
    size_t lostInjects = 0;       // injects sent to it (or kept for it), not sent again
    int32_t numberTaken = 0;      // a returning seat's own number, held by another seat
};

class ExerciseBook {
public:
    // lessonPicture: the map as the lesson draws it before any run.
    ExerciseBook(std::string code, std::string lessonDigest, const MapPicture& lessonPicture, size_t maxSeats = 100);

    const std::string& Code() const { return code_; }
    // The lesson's name each welcome gives, which every seat's record carries as its "lesson".
    void SetLessonName(std::string name) { lessonName_ = std::move(name); }
    const std::string& LessonName() const { return lessonName_; }
    ExerciseState Stage() const { return stage_; }
    void SetStage(ExerciseState stage) { stage_ = stage; }
    const std::vector<ConsoleSeat>& Seats() const { return seats_; }
    // The seat of a connection, or -1.
    int SeatOf(uint64_t connection) const;
    int SeatNamed(const std::string& name) const;

    // A hello on a fresh connection. lessonDigest: none on a first join. A returning seat (its name
    // known) takes its seat over; an unknown name with our lesson's digest is a seat coming back to a
    // console that restarted, and gets back its number when it names one that is free.
    HelloAnswer Hello(uint64_t connection, const std::string& address, const std::string& code, const std::string& name,
                      const std::optional<std::string>& lessonDigest, uint32_t lastInject,
                      std::optional<int32_t> number = std::nullopt);
    // The connection closed (either side); the seat stays.
    void Dropped(uint64_t connection);

    // A status: its figures, and its paint drawn on the seat's map. False with the fault when the
    // paint does not follow what is held (the book is then unchanged). A seat that came back (the
    // console restarted under a running class) and whose run has started takes a waiting exercise to
    // running; a seat this console sent the lesson to cannot have started before the instructor did.
    bool TakeStatus(int seat, const Status& status, std::string* error);
    // The seat carried inject `id` out (or refused it). fresh: the first answer for an inject this
    // console sent (answers come again after a return). False when no such inject was sent. An answer
    // again that differs from the first (another minute, point or effect) is not taken, the first
    // stands: true, not fresh, with *error saying how it differs, for the log.
    bool Applied(int seat, uint32_t id, int32_t minute, const ExactPoint& point, const std::string& effect, bool* fresh,
                 std::string* error);
    // The highest inject id the seat has been sent or has taken: what it may answer for.
    uint32_t LastInjectId(int seat) const;
    // The seat's record; a new one replaces an earlier one (a run played again).
    enum class RecordNews { First, Again, Replaces };
    RecordNews Record(int seat, std::string bytes, std::string digest);
    // A record against the seat and its last status. Take: it is this seat's run of our lesson (its
    // "trainee" the seat's name, its "lesson" LessonName()) and stops at the minute the seat last
    // showed, in a status that says stopped. Hold: no status has said the run stopped yet; the record
    // is kept in heldRecord until one does. Refuse: another trainee or lesson, no stop, or another
    // minute (*why says which).
    enum class RecordVerdict { Take, Hold, Refuse };
    RecordVerdict JudgeRecord(int seat, const RecordMessage& record, std::string* why);
    // The record held for a stopped status, taken out of the seat.
    std::optional<RecordMessage> TakeHeldRecord(int seat);

    // The exercise ends: every seat whose run is going owes its record (wait-records waits for them).
    void End();
    // Seats whose run was going at the end and whose record is not in.
    size_t RecordsOwed() const;
    size_t RecordsIn() const;

    // Takes a seat that has gone (dropped, or closed for a fault) off the book: a program that joined
    // and never ran, or left. A connected seat, or one whose record is in, stays: false with *why.
    // Seats after it move up one place.
    bool Remove(int seat, std::string* why);

    // Numbers the inject for the seat and keeps it to send again after a return.
    Inject AddInject(int seat, Inject inject);

private:
    bool NumberFree(int32_t number) const;
    int32_t NextNumber() const;

    std::string code_, lessonDigest_, lessonName_;
    const MapPicture& lessonPicture_;
    size_t maxSeats_;
    ExerciseState stage_ = ExerciseState::Waiting;
    std::vector<ConsoleSeat> seats_;
};

}  // namespace torvex::exercise
