// Roster entries for tests that put resources on the roster by hand rather than through a load.
#pragma once

#include <cstdint>
#include <string>

#include "resources/roster.h"

namespace torvex::test {

// A roster entry. Unless told otherwise the crew "Crew 1", on site and free; every other field is
// left as a fresh Resource has it.
class RosterBuilder {
public:
    RosterBuilder();
    RosterBuilder& Name(std::string name);
    RosterBuilder& Kind(const std::string& kind);  // blank-padded to 10, as copied from its class
    RosterBuilder& ClassName(std::string name);    // as given: a test pads it where it matters
    RosterBuilder& Status(std::string status);
    RosterBuilder& Activity(std::string activity);
    RosterBuilder& Rate(int16_t rate, std::string units);
    RosterBuilder& CallupDelay(int16_t minutes);
    RosterBuilder& DropCost(int16_t dollars);
    operator Resource() const { return r_; }

private:
    Resource r_;
};

// Appends an entry (keeping entry 0 unused) and counts it; its number.
int AddToRoster(RosterState& roster, Resource r);

}  // namespace torvex::test
