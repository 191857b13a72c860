// The thin adapter over our fire-behaviour library.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct Korrin32_Instance;

namespace torvex {

// Names shown for fuel models 1..13 and the 40 Scott and Burgan codes; 0 and anything else is "Water/Rock".
extern const std::array<const char*, 14> FuelModelNames;
std::string FuelModelName(int model);

struct FireBehaviour {
    float HeadRate = 0;        // m/min
    float BackRate = 0;        // m/min
    float LengthToBreadth = 0;
    float FlameLength = 0;     // m
};

// One run's instance of the fire-behaviour library: what the library remembers between calls (the
// moistures, the last fuel model asked for). The adapter makes it current on the calling thread
// for the length of each of its calls, so the library's operations keep their arguments.
class FireBehaviourLibrary {
public:
    FireBehaviourLibrary();
    ~FireBehaviourLibrary();
    FireBehaviourLibrary(const FireBehaviourLibrary&) = delete;
    FireBehaviourLibrary& operator=(const FireBehaviourLibrary&) = delete;

    Korrin32_Instance& Instance() const { return *instance_; }

private:
    Korrin32_Instance* instance_;
};

// Creates the library and hands it five fuel moistures in whole percents.
void StartFireBehaviourPercent(FireBehaviourLibrary& library, int16_t m1h, int16_t m10h, int16_t m100h, int16_t herb,
                               int16_t woody);
// Behaviour of one fuel model (1..13 or one of the 40 by its code) for one wind; maxSpreadDirection is
// in-out. Any other code gives zeros without asking the library.
FireBehaviour GetFireBehaviour(FireBehaviourLibrary& library, int16_t model, int16_t windSpeedMph,
                               int16_t windDirection, float& maxSpreadDirection);
// The same on sloping ground: slope in degrees, aspect the compass direction the slope faces.
// A slope of 0 is exactly the call above; maxSpreadDirection then also carries the slope's pull.
FireBehaviour GetFireBehaviour(FireBehaviourLibrary& library, int16_t model, int16_t windSpeedMph,
                               int16_t windDirection, float slopeDeg, float aspectDeg, float& maxSpreadDirection);

// The wind handed to the library: (88 x speed, rounded) \ 2, the midflame wind in ft/min.
float LibraryWind(int16_t windSpeedMph);
// (direction + 180) mod 360 with both operands rounded halves-to-even first, as a whole number.
float BackingDirection(float maxSpreadDirection);

}  // namespace torvex
