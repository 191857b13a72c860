// Roster entries for tests, built from defaults and chained setters.
#include "support/roster_builder.h"

#include <utility>

namespace torvex::test {

// The default kind goes through Kind so it is padded just as a kind set by a test.
RosterBuilder::RosterBuilder() {
    r_.Name = "Crew 1";
    Kind("Crew");
    r_.Status = "Active";
    r_.Activity = "Available";
}

RosterBuilder& RosterBuilder::Name(std::string name) {
    r_.Name = std::move(name);
    return *this;
}

RosterBuilder& RosterBuilder::Kind(const std::string& kind) {
    r_.Kind = kind;
    // Padded with blanks to 10 characters: "Crew" becomes "Crew" and six blanks; a longer kind is
    // kept whole.
    if (r_.Kind.size() < 10) r_.Kind.append(10 - r_.Kind.size(), ' ');
    return *this;
}

RosterBuilder& RosterBuilder::ClassName(std::string name) {
    r_.ClassName = std::move(name);
    return *this;
}

RosterBuilder& RosterBuilder::Status(std::string status) {
    r_.Status = std::move(status);
    return *this;
}

RosterBuilder& RosterBuilder::Activity(std::string activity) {
    r_.Activity = std::move(activity);
    return *this;
}

RosterBuilder& RosterBuilder::Rate(int16_t rate, std::string units) {
    r_.ProductionRate = rate;
    r_.RateUnits = std::move(units);
    return *this;
}

RosterBuilder& RosterBuilder::CallupDelay(int16_t minutes) {
    r_.CallupDelay = minutes;
    return *this;
}

RosterBuilder& RosterBuilder::DropCost(int16_t dollars) {
    r_.DropCost = dollars;
    return *this;
}

// Slot 0 is kept as an empty entry: an empty roster first gets one, so the first resource added
// sits at index 1 and ResourceCount becomes size - 1 = 1, the index that is also returned.
int AddToRoster(RosterState& roster, Resource r) {
    if (roster.Roster.empty()) roster.Roster.resize(1);
    roster.Roster.push_back(std::move(r));
    roster.ResourceCount = static_cast<int16_t>(roster.Roster.size() - 1);
    return roster.ResourceCount;
}

}  // namespace torvex::test
