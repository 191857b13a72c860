// The thin adapter over our fire-behaviour library: moistures in, one fuel model's behaviour out.
#include "behaviour/adapter.h"

#include "base/common.h"
#include "base/fuel_names.h"
#include "behaviour/korrin32/korrin32.h"
#include "fire/fuel_slots.h"

namespace torvex {

const std::array<const char*, 14> FuelModelNames = {
    "Water/Rock", "Short Grass", "Open Timber/Grass", "Tall Grass", "Chaparral", "Brush (2ft)",
    "Dormant Brush/Slash", "Southern Rough", "Closed Timber Litter", "Hardwood Litter",
    "Timber (litter/under.)", "Logging Slash - Light", "Logging Slash - Medium", "Logging Slash - Heavy"};

std::string FuelModelName(int model) {
    if (const char* standard = ScottBurganName(model)) return standard;
    if (model < 1 || model > 13) return "Water/Rock";
    return FuelModelNames[model];
}

namespace {

// The library's operations act on this run's instance while it lives; the one current before
// (a caller's further out on the thread) comes back after.
class Current {
public:
    explicit Current(FireBehaviourLibrary& library) : before_(Korrin32_MakeCurrent(&library.Instance())) {}
    ~Current() { Korrin32_MakeCurrent(before_); }
    Current(const Current&) = delete;
    Current& operator=(const Current&) = delete;

private:
    Korrin32_Instance* before_;
};

}  // namespace

FireBehaviourLibrary::FireBehaviourLibrary() : instance_(Korrin32_NewInstance()) {}
FireBehaviourLibrary::~FireBehaviourLibrary() { Korrin32_FreeInstance(instance_); }

void StartFireBehaviourPercent(FireBehaviourLibrary& library, int16_t m1h, int16_t m10h, int16_t m100h, int16_t herb,
                               int16_t woody) {
    const Current use(library);
    Korrin32_Create();
    // Divided in single precision, so the library receives the float nearest to percent / 100.
    auto fraction = [](int16_t percent) { return static_cast<float>(percent) / 100.0f; };
    Korrin32_Moisture(fraction(m1h), fraction(m10h), fraction(m100h), fraction(herb), fraction(woody));
}

float LibraryWind(int16_t windSpeedMph) {
    return static_cast<float>(Round32(88.0 * windSpeedMph) / 2);
}

float BackingDirection(float maxSpreadDirection) {
    float sum = maxSpreadDirection + 180.0f;
    return static_cast<float>(Round32(sum) % 360);
}

FireBehaviour GetFireBehaviour(FireBehaviourLibrary& library, int16_t model, int16_t windSpeedMph,
                               int16_t windDirection, float& maxSpreadDirection) {
    return GetFireBehaviour(library, model, windSpeedMph, windDirection, 0.0f, 0.0f, maxSpreadDirection);
}

FireBehaviour GetFireBehaviour(FireBehaviourLibrary& library, int16_t model, int16_t windSpeedMph,
                               int16_t windDirection, float slopeDeg, float aspectDeg, float& maxSpreadDirection) {
    FireBehaviour b;
    if (!IsFuelCode(model)) return b;
    const Current use(library);
    float head = 0, lengthToBreadth = 0;
    Korrin32_Cell(model, LibraryWind(windSpeedMph), static_cast<float>(windDirection), slopeDeg, aspectDeg, &head,
                  &maxSpreadDirection, &lengthToBreadth);
    b.HeadRate = head;
    b.LengthToBreadth = lengthToBreadth;
    b.BackRate = Korrin32_BurnRate(BackingDirection(maxSpreadDirection));
    b.FlameLength = Korrin32_FlameLength();
    return b;
}

}  // namespace torvex
