// The console's book of an exercise's seats.
#include "exercise/console.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <unistd.h>

#include "base/json_fields.h"
#include "base/plain_text.h"
#include "exercise/messages.h"

namespace torvex::exercise {

std::optional<RecordStop> StopOfRecord(const nlohmann::ordered_json& record) {
    std::string ignored;
    const OrderedJsonFields top(record, &ignored, Wording::WhatItMustBe);
    const nlohmann::ordered_json* actions = top.IsObject() ? top.Find("actions") : nullptr;
    if (!actions || !actions->is_array() || actions->empty()) return std::nullopt;
    // After the stop nothing more happens in a run, so the stop is the record's last entry.
    const OrderedJsonFields last(actions->back(), &ignored, Wording::WhatItMustBe);
    if (!last.IsObject()) return std::nullopt;
    double minute = 0;
    if (!last.Number("minute", 0, 1e9, minute)) return std::nullopt;
    RecordStop stop;
    stop.minute = static_cast<int32_t>(std::floor(minute));
    std::string word;
    if (last.Has("note")) {
        if (!last.Text("note", {1, 100}, word)) return std::nullopt;
        if (word != "Fire Stopped" && word != "Simulation Stopped" && word != "Simulation Terminated") return std::nullopt;
        stop.why = word;
        return stop;
    }
    if (last.Has("do") && last.Text("do", {1, 20}, word) && word == "stop") {
        stop.why = "Simulation Stopped";
        return stop;
    }
    return std::nullopt;
}

namespace {

// A text of the record as the log may show it: plain and short, whatever the seat sent.
std::string Shown(const std::string& text) {
    const std::string plain = PlainTextOf(text);
    const std::string_view cut = CutUtf8(plain, 60);
    return "\"" + std::string(cut) + (cut.size() < plain.size() ? "...\"" : "\"");
}

}  // namespace

// A record is saved under its seat and ranked under its "trainee" on its "lesson": one that names
// another trainee would be ranked as somebody else, and one of another lesson could never be ranked.
std::string RecordIdentityFault(const nlohmann::ordered_json& record, const std::string& seatName,
                                const std::string& lessonName) {
    if (!record.is_object()) return "it is not a JSON object";
    const auto trainee = record.find("trainee");
    if (trainee == record.end() || !trainee->is_string()) return "it names no trainee";
    const std::string& who = trainee->get_ref<const std::string&>();
    if (CleanName(who) != seatName)
        return "it names the trainee " + Shown(who) + ", not this seat's " + Shown(seatName);
    const auto lesson = record.find("lesson");
    if (lesson == record.end() || !lesson->is_string()) return "it names no lesson";
    const std::string& which = lesson->get_ref<const std::string&>();
    if (which != lessonName) return "it was recorded on lesson " + Shown(which) + ", not " + Shown(lessonName);
    return {};
}

std::string RecordFileName(int number, const std::string& name) {
    std::string safe;
    for (char c : name) {
        const bool keep = std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
        if (keep) safe += c;
        else if (safe.empty() || safe.back() != '-') safe += '-';
    }
    char head[32];
    std::snprintf(head, sizeof head, "seat-%02d-", number);
    return head + safe + ".json";
}

std::string RecordFolderFault(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path want = fs::absolute(fs::path(dir), ec).lexically_normal();
    if (ec) return dir + " cannot be used: " + ec.message();
    if (!want.has_filename() && want.has_parent_path()) want = want.parent_path();  // "records/"
    // The folder itself, or the nearest one above it that is there, which would hold what is made.
    fs::path at = want;
    while (!fs::exists(at, ec) && at != at.parent_path()) at = at.parent_path();
    const std::string above = at == want ? "" : "cannot make the folder " + dir + ": " + at.string();
    if (!fs::is_directory(at, ec)) return above.empty() ? dir + " is a file, not a folder" : above + " is a file";
    if (::access(at.c_str(), W_OK | X_OK) != 0)
        return above.empty() ? "the folder " + dir + " cannot be written" : above + " cannot be written";
    return {};
}

bool SaveRecordFile(const std::string& dir, int number, const std::string& name, const std::string& bytes,
                    std::string* path, std::string* error) {
    namespace fs = std::filesystem;
    const fs::path file = fs::path(dir) / RecordFileName(number, name);
    if (path) *path = file.string();
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return fail("cannot make the folder " + dir + ": " + ec.message());
    // Staged and renamed: a full disk or a crash leaves the earlier file, never half a record.
    const fs::path part = file.string() + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out << '\n';
        out.flush();
        if (!out) {
            fs::remove(part, ec);
            return fail("cannot write " + part.string());
        }
    }
    fs::rename(part, file, ec);
    if (ec) {
        fs::remove(part, ec);
        return fail("cannot write " + file.string() + ": " + ec.message());
    }
    return true;
}

ExerciseBook::ExerciseBook(std::string code, std::string lessonDigest, const MapPicture& lessonPicture, size_t maxSeats)
    : code_(std::move(code)), lessonDigest_(std::move(lessonDigest)), lessonPicture_(lessonPicture),
      maxSeats_(maxSeats) {}

int ExerciseBook::SeatOf(uint64_t connection) const {
    if (connection == 0) return -1;
    for (size_t i = 0; i < seats_.size(); ++i)
        if (seats_[i].connection == connection) return static_cast<int>(i);
    return -1;
}

int ExerciseBook::SeatNamed(const std::string& name) const {
    for (size_t i = 0; i < seats_.size(); ++i)
        if (seats_[i].name == name) return static_cast<int>(i);
    return -1;
}

bool ExerciseBook::NumberFree(int32_t number) const {
    return std::none_of(seats_.begin(), seats_.end(), [&](const ConsoleSeat& s) { return s.number == number; });
}

// Above every number given, so that a newcomer does not take the number of a seat still on its way
// back to a restarted console.
int32_t ExerciseBook::NextNumber() const {
    int32_t top = 0;
    for (const ConsoleSeat& s : seats_) top = std::max(top, s.number);
    return top + 1;
}

HelloAnswer ExerciseBook::Hello(uint64_t connection, const std::string& address, const std::string& code,
                                const std::string& name, const std::optional<std::string>& lessonDigest, uint32_t lastInject,
                                std::optional<int32_t> number) {
    HelloAnswer a;
    if (code != code_) {
        a.refuse = "Wrong code";
        return a;
    }
    if (lessonDigest && *lessonDigest != lessonDigest_) {
        a.refuse = "Different lesson";
        return a;
    }
    int seat = SeatNamed(name);
    if (seat < 0) {
        // A seat already running our lesson is one coming back to a restarted console: it keeps its
        // place even once the exercise has ended, so that its record still comes in.
        if (stage_ == ExerciseState::Ended && !lessonDigest) {
            a.refuse = "Exercise ended";
            return a;
        }
        if (seats_.size() >= maxSeats_) {
            a.refuse = "Exercise full";
            return a;
        }
        ConsoleSeat s;
        s.number = NextNumber();
        // Only a return names a number; one this console could not have given is not taken.
        if (lessonDigest && number && *number <= static_cast<int32_t>(maxSeats_)) {
            if (NumberFree(*number)) s.number = *number;
            else a.numberTaken = *number;
        }
        s.name = name;
        s.cameBack = lessonDigest.has_value();
        s.map.pixels = lessonPicture_.pixels;
        seats_.push_back(std::move(s));
        seat = static_cast<int>(seats_.size()) - 1;
    } else if (!lessonDigest) {
        // A fresh program under a known name. Once the exercise has ended no new run begins, and a
        // run whose record is in is never replaced by another under the same name.
        if (stage_ == ExerciseState::Ended) {
            a.refuse = "Exercise ended";
            return a;
        }
        if (!seats_[seat].record.empty()) {
            a.refuse = kRefuseRecorded;
            return a;
        }
    }
    ConsoleSeat& s = seats_[seat];
    a.seat = seat;
    a.replaced = s.connection;
    s.connection = connection;
    s.address = address;
    a.sendLesson = !lessonDigest;
    if (a.sendLesson) s.cameBack = false;
    if (a.sendLesson && (s.reported || !s.injects.empty())) {
        // The same name with a fresh program: its run starts over, and so do its map and its
        // injects (those of the run it left belong to that run's minutes, and their ids would skip
        // ahead of the new run's numbering).
        a.newRun = true;
        a.lostMinute = s.reported && s.figures.state != SeatState::Waiting ? s.figures.minute : -1;
        a.lostInjects = s.injects.size();
        s.map.pixels = lessonPicture_.pixels;
        s.paintHeld = 0;
        s.mapMinute = -1;
        s.curve.clear();
        s.injects.clear();
        s.lastTaken = 0;
        s.reported = false;
        s.figures = Status{};
        s.heldRecord.reset();
    }
    a.paintFrom = s.paintHeld;
    s.lastTaken = std::max(s.lastTaken, lastInject);
    for (const SentInject& si : s.injects)
        if (si.inject.id > lastInject) a.resend.push_back(si.inject);
    return a;
}

void ExerciseBook::Dropped(uint64_t connection) {
    const int seat = SeatOf(connection);
    if (seat >= 0) seats_[seat].connection = 0;
}

bool ExerciseBook::TakeStatus(int seat, const Status& status, std::string* error) {
    ConsoleSeat& s = seats_.at(seat);
    if (status.hasPaint && status.paintFrom != s.paintHeld) {
        if (error)
            *error = "paint from record " + std::to_string(status.paintFrom) + ", but " +
                     std::to_string(s.paintHeld) + " are held";
        return false;
    }
    for (const PaintDot& p : status.paint) s.map.Set(p.x, p.y, PictureColour(p.colour));
    s.paintHeld += static_cast<int64_t>(status.paint.size());
    s.figures = status;
    s.figures.paint.clear();
    s.figures.hasPaint = false;
    s.reported = true;
    // A console that restarted learns from its returning seats that the exercise had started, so
    // that a seat joining afterwards is started too. A seat that joined fresh says so only falsely.
    if (stage_ == ExerciseState::Waiting && s.cameBack && status.state != SeatState::Waiting)
        stage_ = ExerciseState::Running;
    s.mapMinute = status.minute;
    if (s.curve.empty() || s.curve.back().first < status.minute)
        s.curve.emplace_back(status.minute, status.hectares);
    else if (s.curve.back().first == status.minute)
        s.curve.back().second = status.hectares;
    return true;
}

bool ExerciseBook::Applied(int seat, uint32_t id, int32_t minute, const ExactPoint& point, const std::string& effect,
                           bool* fresh, std::string* error) {
    ConsoleSeat& s = seats_.at(seat);
    if (fresh) *fresh = false;
    for (SentInject& si : s.injects) {
        if (si.inject.id != id) continue;
        // A seat answers again what it had answered when its connection dropped: taken once only. A
        // seat's run carries an inject out once, so an answer that differs is not its run's.
        if (si.applied) {
            if (error && (si.minute != minute || !(si.point == point) || si.effect != effect))
                *error = "a second answer for inject " + std::to_string(id) + " says minute " + std::to_string(minute) +
                         ", " + DescribePoint(point) + ": " + Shown(effect) + "; the first (minute " +
                         std::to_string(si.minute) + ", " + DescribePoint(si.point) + ": " + Shown(si.effect) +
                         ") stands";
            return true;
        }
        si.applied = true;
        si.minute = minute;
        si.point = point;
        si.effect = effect;
        s.lastTaken = std::max(s.lastTaken, id);
        if (fresh) *fresh = true;
        return true;
    }
    // A console that restarted does not know the injects its predecessor sent; their answers may
    // still come, and name ids up to what the seat said it had taken.
    if (id >= 1 && id <= s.lastTaken) return true;
    if (error) *error = "applied for inject " + std::to_string(id) + ", which was never sent";
    return false;
}

uint32_t ExerciseBook::LastInjectId(int seat) const {
    const ConsoleSeat& s = seats_.at(seat);
    return s.injects.empty() ? s.lastTaken : std::max(s.lastTaken, s.injects.back().inject.id);
}

ExerciseBook::RecordNews ExerciseBook::Record(int seat, std::string bytes, std::string digest) {
    ConsoleSeat& s = seats_.at(seat);
    const RecordNews news = s.record.empty()              ? RecordNews::First
                            : s.recordDigest == digest ? RecordNews::Again
                                                       : RecordNews::Replaces;
    s.record = std::move(bytes);
    s.recordDigest = std::move(digest);
    return news;
}

ExerciseBook::RecordVerdict ExerciseBook::JudgeRecord(int seat, const RecordMessage& record, std::string* why) {
    ConsoleSeat& s = seats_.at(seat);
    auto refuse = [&](std::string text) {
        if (why) *why = std::move(text);
        s.heldRecord.reset();
        return RecordVerdict::Refuse;
    };
    if (const std::string other = RecordIdentityFault(record.record, s.name, lessonName_); !other.empty())
        return refuse(other);
    const std::optional<RecordStop> stop = StopOfRecord(record.record);
    if (!stop) return refuse("it does not end with its run's stop");
    if (!s.reported || s.figures.state != SeatState::Stopped) {
        // A seat sends its stopped status with its record; one coming back may send the record first.
        s.heldRecord = record;
        if (why)
            *why = s.reported ? std::string("its last status says ") + StateWord(s.figures.state) + " at minute " +
                                    std::to_string(s.figures.minute)
                              : std::string("no status has come yet");
        return RecordVerdict::Hold;
    }
    if (stop->minute != s.figures.minute)
        return refuse("it stops at minute " + std::to_string(stop->minute) + " (" + stop->why +
                      "), but the seat's last status says stopped at minute " + std::to_string(s.figures.minute));
    s.heldRecord.reset();
    return RecordVerdict::Take;
}

std::optional<RecordMessage> ExerciseBook::TakeHeldRecord(int seat) {
    ConsoleSeat& s = seats_.at(seat);
    std::optional<RecordMessage> held = std::move(s.heldRecord);
    s.heldRecord.reset();
    return held;
}

void ExerciseBook::End() {
    for (ConsoleSeat& s : seats_)
        if (s.record.empty() && s.reported &&
            (s.figures.state == SeatState::Running || s.figures.state == SeatState::Paused))
            s.owesRecord = true;
    stage_ = ExerciseState::Ended;
}

size_t ExerciseBook::RecordsOwed() const {
    return static_cast<size_t>(
        std::count_if(seats_.begin(), seats_.end(), [](const ConsoleSeat& s) { return s.owesRecord && s.record.empty(); }));
}

size_t ExerciseBook::RecordsIn() const {
    return static_cast<size_t>(
        std::count_if(seats_.begin(), seats_.end(), [](const ConsoleSeat& s) { return !s.record.empty(); }));
}

bool ExerciseBook::Remove(int seat, std::string* why) {
    if (seat < 0 || seat >= static_cast<int>(seats_.size())) {
        if (why) *why = "no such seat";
        return false;
    }
    const ConsoleSeat& s = seats_[seat];
    const std::string which = "seat " + std::to_string(s.number) + " (" + s.name + ")";
    if (s.connection != 0) {
        if (why) *why = which + " is connected: only a seat that has gone can be removed";
        return false;
    }
    if (!s.record.empty()) {
        if (why) *why = which + " has its record in: it is part of the class";
        return false;
    }
    seats_.erase(seats_.begin() + seat);
    return true;
}

Inject ExerciseBook::AddInject(int seat, Inject inject) {
    ConsoleSeat& s = seats_.at(seat);
    // After a restart the seat's own numbering goes on from what it has taken.
    inject.id = LastInjectId(seat) + 1;
    s.injects.push_back(SentInject{inject, false, 0, {}, {}});
    return inject;
}

}  // namespace torvex::exercise
