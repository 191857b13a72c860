// A trainee's seat in an exercise: the bookkeeping between the console's lines and the run.
#include "exercise/seat.h"

#include <algorithm>

#include "app/exact_point.h"
#include "app/sim.h"
#include "base/common.h"
#include "base/formats.h"
#include "base/plain_text.h"

namespace torvex::exercise {

Seat::Seat(std::string name, std::string code) : name_(std::move(name)), code_(std::move(code)) {}

void Seat::Send(const SeatMessage& m) {
    if (connected_ && send) send(Line(m));
}

void Seat::Connected() {
    connected_ = true;
    order_.Connected();
    Hello h;
    h.code = code_;
    h.name = name_;
    if (!lessonDigest_.empty()) h.lessonDigest = lessonDigest_;
    h.lastInject = order_.LastInject();
    // A console that restarted gives the seat back its number, so a trainee's "seat N" stays true.
    if (h.lessonDigest && seatNumber_ > 0) h.seat = seatNumber_;
    Send(h);
}

void Seat::Disconnected() {
    connected_ = false;
    order_.Connected();
}

SeatState Seat::StateOf(const Sim& sim) const {
    const std::string& s = sim.run.RunState;
    if (s == "RUN") return SeatState::Running;
    if (s == "PAUSE") return SeatState::Paused;
    return everRan_ ? SeatState::Stopped : SeatState::Waiting;
}

void Seat::Answer(const Sim& sim, uint32_t id, const std::string& effect) {
    Applied a;
    a.id = id;
    a.minute = std::max(0, sim.clock.ShownElapsed);
    a.point = PointNow(sim);
    if (!a.point.Set()) a.point = {ExactPoint::BetweenPasses, sim.yield.steps, 0, 0};
    a.effect = effect;
    answers_[id] = a;
    Send(a);
}

void Seat::Take(Sim& sim, const Inject& inject) {
    std::string why;
    if (everRan_ && StateOf(sim) == SeatState::Stopped)
        Answer(sim, inject.id, "refused: the run has stopped");
    else if (!CheckInject(sim, inject, &why))
        Answer(sim, inject.id, "refused: " + why);
    else
        QueueInject(sim, inject);
}

SeatEvent Seat::Receive(std::string_view line, Sim& sim) {
    SeatEvent e;
    auto fault = [&](std::string why) {
        e.kind = SeatEvent::Fault;
        e.reason = std::move(why);
        return e;
    };
    std::string why;
    std::optional<ConsoleMessage> m = ParseConsoleMessage(line, &why);
    if (!m) return fault(why);
    const SeatOrder::Verdict verdict = order_.Judge(*m, &why);
    if (verdict == SeatOrder::Fault) return fault(why);
    if (sim.run.RunStarted) everRan_ = true;

    if (auto* w = std::get_if<Welcome>(&*m)) {
        if (lessonDigest_.empty() && !w->lessonBase64) return fault("welcome without the lesson");
        // A console with another lesson will not take this run back: the same as its refusal, so the
        // seat stops trying and keeps its record rather than running on for nobody.
        if (!lessonDigest_.empty() && w->lessonDigest != lessonDigest_) {
            e.kind = SeatEvent::Refused;
            e.reason = "Different lesson";
            return e;
        }
        // A console cannot hold paint this seat never sent; taken at its word, the seat would send none
        // until its run had painted that much.
        if (w->paintFrom > paintSentMost_)
            return fault("welcome: paint_from " + std::to_string(w->paintFrom) + ", but this seat has sent " +
                         std::to_string(paintSentMost_) + " paint records");
        seatNumber_ = w->seat;
        consoleState_ = w->state;
        paintSent_ = w->paintFrom;
        // A return: the console may have missed answers and the record sent on the last connection.
        for (const auto& [id, answer] : answers_) Send(answer);
        if (record_ && !acked_) Send(RecordMessage{record_->digest, record_->text, {}});
        statusDue_ = true;
        e.kind = SeatEvent::Welcomed;
        e.welcome = std::move(*w);
        return e;
    }
    if (auto* r = std::get_if<Refuse>(&*m)) {
        e.kind = SeatEvent::Refused;
        e.reason = r->reason;
        return e;
    }
    if (auto* b = std::get_if<Bye>(&*m)) {
        e.kind = SeatEvent::Bye;
        e.reason = b->reason;
        return e;
    }
    if (auto* inject = std::get_if<InjectMessage>(&*m)) {
        if (verdict == SeatOrder::Repeat) {
            // Answered again, never carried out again.
            if (auto it = answers_.find(inject->id); it != answers_.end()) Send(it->second);
            return e;
        }
        order_.Took(inject->id);
        if (!inject->unknownKind.empty()) {
            Answer(sim, inject->id, "refused: this seat does not know the inject kind \"" + inject->unknownKind +
                                        "\" (an older program than the console's)");
            return e;
        }
        if (!inject->refusal.empty()) {
            Answer(sim, inject->id, "refused: " + inject->refusal);
            return e;
        }
        if (!everRan_ && !sim.run.RunStarted) {
            held_.push_back(inject->inject);
        } else {
            Take(sim, inject->inject);
            // A paused run sits between two passes: the end is carried out by the next one, so the run
            // resumes for it. The record then names that pass's clean point, as for a running seat.
            if (StateOf(sim) == SeatState::Paused && EndQueued(sim)) e.kind = SeatEvent::Resume;
        }
        return e;
    }
    if (std::holds_alternative<RecordAck>(*m)) {
        acked_ = true;
        e.kind = SeatEvent::Acked;
        return e;
    }
    if (std::holds_alternative<Start>(*m)) {
        consoleState_ = ExerciseState::Running;
        e.kind = SeatEvent::Start;
    } else if (std::holds_alternative<Pause>(*m)) {
        consoleState_ = ExerciseState::Paused;
        e.kind = SeatEvent::Pause;
    } else if (std::holds_alternative<Resume>(*m)) {
        consoleState_ = ExerciseState::Running;
        e.kind = SeatEvent::Resume;
    }
    return e;
}

namespace {
// Called up and not yet arrived, as a delay inject judges it: on the resource list with its arrival time.
bool OnItsWay(const Resource& r, int32_t minute) {
    return r.Activity.empty() && r.BusyUntil > minute && r.BusyUntil < 32767;
}
}  // namespace

bool Seat::EndQueued(const Sim& sim) {
    const auto& pending = sim.injects.pending;
    return std::any_of(pending.begin(), pending.end(), [](const Inject& i) { return i.kind == Inject::End; });
}

Status Seat::StatusNow(const Sim& sim, std::string_view messageLine) const {
    Status s;
    s.state = StateOf(sim);
    // Every figure is the panel's as the last clock update left it: the run's time moves on during
    // the fire step after it, and the panel does not show that until the next pass.
    const ClockState& c = sim.clock;
    s.day = c.ShownDayText;
    s.time = c.ShownTimeText;
    s.minute = std::max(0, c.ShownElapsed);
    s.elapsed = s.state == SeatState::Waiting ? "" : ElapsedText(s.minute);
    s.hectares = c.ShownArea < 0 ? 0 : c.ShownArea;
    s.cost = c.MinuteHistory.empty() ? 0 : static_cast<int64_t>(c.MinuteHistory.back().cost);
    const auto& roster = sim.roster.Roster;
    for (int j = 1; j <= sim.roster.ResourceCount && j < static_cast<int>(roster.size()); ++j) {
        // Before the arrival on site nothing is there to work, whatever the roster says.
        if (roster[j].Status == "Active" && sim.run.OnSite && !OnItsWay(roster[j], s.minute)) ++s.onSite;
        if (roster[j].Status == "Fatality") ++s.overruns;
    }
    // The message line may show a lesson's texts, which no rule holds: the console takes only plain text.
    s.message = std::string(CutUtf8(PlainTextOf(messageLine), kMaxMessageLine));
    s.windSpeed = std::max<int32_t>(0, MphToKph(sim.run.WindSpeed));
    s.windDirection = std::clamp<int32_t>(sim.run.WindDirection, 0, 360);
    return s;
}

void Seat::SendStatus(const Sim& sim, std::string_view messageLine) {
    Status s = StatusNow(sim, messageLine);
    statusMinute_ = s.minute;
    statusState_ = s.state;
    statusDue_ = false;
    // The paint log counts from 1; the console counts from 0.
    const PaintLogState& log = sim.paint;
    const int64_t count = log.count;
    do {
        Status part = s;
        if (paintSent_ < count) {
            const int64_t n = std::min<int64_t>(count - paintSent_, static_cast<int64_t>(kMaxPaintRecords));
            part.hasPaint = true;
            part.paintFrom = paintSent_;
            part.paint.reserve(static_cast<size_t>(n));
            for (int64_t i = 0; i < n; ++i) {
                const PaintRecord& r = log.PaintLog[static_cast<size_t>(paintSent_ + i + 1)];
                part.paint.push_back({r.x, r.y, WireColour(r.colour) & 0xFFFFFFu});
            }
            paintSent_ += n;
            paintSentMost_ = std::max(paintSentMost_, paintSent_);
        }
        Send(part);
    } while (paintSent_ < count);
}

void Seat::Tick(Sim& sim, std::string_view messageLine) {
    if (sim.run.RunStarted) everRan_ = true;
    if (everRan_ && sim.run.RunState == "RUN" && !held_.empty()) {
        std::vector<Inject> held = std::move(held_);
        held_.clear();
        for (const Inject& inject : held) Take(sim, inject);
    }
    const auto& applied = sim.injects.applied;
    if (applied.size() < appliedSeen_) appliedSeen_ = 0;  // a fresh run
    for (; appliedSeen_ < applied.size(); ++appliedSeen_) {
        const AppliedInject& a = applied[appliedSeen_];
        Applied m;
        m.id = a.inject.id;
        m.minute = a.minute;
        m.point = {ExactPoint::BetweenPasses, a.afterStep, 0, 0};
        m.effect = a.effect.empty() ? "done" : a.effect;
        if (m.id == 0) continue;  // not the console's
        answers_[m.id] = m;
        Send(m);
    }
    if (!Welcomed()) return;
    const SeatState state = StateOf(sim);
    if (statusDue_ || state != statusState_ || (state != SeatState::Waiting && sim.clock.ShownElapsed != statusMinute_))
        SendStatus(sim, messageLine);
}

void Seat::NoteState(const Sim& sim, std::string_view messageLine) {
    if (sim.run.RunStarted) everRan_ = true;
    if (Welcomed() && StateOf(sim) != statusState_) SendStatus(sim, messageLine);
}

void Seat::KeepRecord(std::string text, std::string digest) {
    record_ = Kept{std::move(text), std::move(digest)};
    acked_ = false;
    order_.SentRecord(record_->digest);
    if (Welcomed()) Send(RecordMessage{record_->digest, record_->text, {}});
}

std::string Seat::RecordText(const nlohmann::ordered_json& record) const {
    nlohmann::ordered_json j = record;
    j["trainee"] = name_;
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

const std::string& Seat::Record() const {
    static const std::string none;
    return record_ ? record_->text : none;
}

}  // namespace torvex::exercise
