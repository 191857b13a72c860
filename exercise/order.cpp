// Each side's order of the exercise protocol.
#include "exercise/order.h"

#include <variant>

namespace torvex::exercise {

void SeatOrder::Connected() { welcomed_ = false; }

SeatOrder::Verdict SeatOrder::Judge(const ConsoleMessage& m, std::string* error) {
    auto fault = [&](const std::string& why) {
        if (error) *error = why;
        return Fault;
    };
    const bool welcome = std::holds_alternative<Welcome>(m), refuse = std::holds_alternative<Refuse>(m);
    if (!welcomed_) {
        if (welcome) {
            welcomed_ = true;
            return Take;
        }
        if (refuse) return Take;
        return fault(std::string(TypeWord(m)) + " before welcome");
    }
    if (welcome || refuse) return fault(std::string(TypeWord(m)) + " after welcome");
    if (const auto* inject = std::get_if<InjectMessage>(&m)) {
        if (inject->id <= lastInject_) return Repeat;
        if (inject->id != lastInject_ + 1)
            return fault("inject " + std::to_string(inject->id) + " skips ahead of " + std::to_string(lastInject_));
    }
    if (const auto* ack = std::get_if<RecordAck>(&m))
        if (recordDigest_.empty() || ack->digest != recordDigest_) return fault("record_ack for a record never sent");
    return Take;
}

bool ConsoleOrder::Judge(const SeatMessage& m, std::string* error) {
    auto fault = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (std::holds_alternative<Hello>(m)) {
        if (hello_) return fault("a second hello");
        hello_ = true;
        return true;
    }
    if (!welcomed_) return fault(std::string(TypeWord(m)) + " before welcome");
    if (const auto* a = std::get_if<Applied>(&m))
        if (a->id > lastInjectSent_) return fault("applied " + std::to_string(a->id) + " for an inject never sent");
    if (const auto* s = std::get_if<Status>(&m); s && s->hasPaint) {
        if (s->paintFrom != paintHeld_)
            return fault("paint from " + std::to_string(s->paintFrom) + " where " + std::to_string(paintHeld_) +
                         " are held");
        paintHeld_ += static_cast<int64_t>(s->paint.size());
    }
    return true;
}

void ConsoleOrder::Welcomed(const Welcome& w) {
    welcomed_ = true;
    paintHeld_ = w.paintFrom;
}

}  // namespace torvex::exercise
