// The library's C interface over the surface fire model; an instance's state is the last Korrin32_Cell.
#include "behaviour/korrin32/korrin32.h"

#include <algorithm>
#include <cmath>

#include "behaviour/korrin32/fuel_models.h"
#include "behaviour/korrin32/received.h"
#include "behaviour/korrin32/rothermel.h"

namespace korrin32 {
namespace {

constexpr double kMetresPerFoot = 0.3048;
constexpr double kFtPerMinPerMph = 88.0;

struct LibraryState {
    Moistures moistures;
    double headRate = 0;          // m/min
    double maxSpreadDirection = 0;
    double lengthToBreadth = 1;
    double flameLength = 0;       // m
    Received received;
};

// The instance the calling thread's operations act on: set by the caller around its calls, so it
// holds no state of its own.
thread_local Korrin32_Instance* current = nullptr;

}  // namespace
}  // namespace korrin32

struct Korrin32_Instance {
    korrin32::LibraryState state;
};

namespace korrin32 {
namespace {

LibraryState* State() { return current ? &current->state : nullptr; }

// Beyond this the ground is a cliff: tan^2 of the slope, and with it the slope factor, grows without bound.
constexpr double kSteepestSlopeDeg = 80.0;

double Compass(double degrees) {
    double d = std::fmod(degrees, 360.0);
    return d < 0 ? d + 360.0 : d;
}

// The slope (degrees, at most the steepest) and the compass direction upslope, or false for flat ground
// (a slope of 0, or a slope or aspect that is not a number). A negative slope faces the other way.
bool Sloping(float slopeDeg, float aspectDeg, double& slope, double& upslope) {
    if (!std::isfinite(slopeDeg) || !std::isfinite(aspectDeg) || slopeDeg == 0) return false;
    double facing = aspectDeg;
    slope = slopeDeg;
    if (slope < 0) {
        slope = -slope;
        facing += 180.0;
    }
    slope = std::min(slope, kSteepestSlopeDeg);
    upslope = Compass(facing + 180.0);
    return true;
}

}  // namespace

const Received& LastReceived(const Korrin32_Instance& instance) { return instance.state.received; }

}  // namespace korrin32

using korrin32::State;

extern "C" {

Korrin32_Instance* Korrin32_NewInstance(void) { return new Korrin32_Instance(); }

void Korrin32_FreeInstance(Korrin32_Instance* instance) {
    if (korrin32::current == instance) korrin32::current = nullptr;
    delete instance;
}

Korrin32_Instance* Korrin32_MakeCurrent(Korrin32_Instance* instance) {
    Korrin32_Instance* before = korrin32::current;
    korrin32::current = instance;
    return before;
}

int32_t Korrin32_Create(void) {
    korrin32::LibraryState* s = State();
    if (!s) return 1;
    *s = {};
    return 0;
}

int32_t Korrin32_Moisture(float m1, float m10, float m100, float herb, float woody) {
    korrin32::LibraryState* sp = State();
    if (!sp) return 1;
    auto& s = *sp;
    s.moistures = {m1, m10, m100, herb, woody};
    s.received.moistures = {m1, m10, m100, herb, woody};
    return 0;
}

int32_t Korrin32_Cell(int16_t fuelModel, float windFtPerMin, float windDirection, float slopeDeg, float aspectDeg,
                      float* headRate, float* maxSpreadDirection, float* lengthToBreadth) {
    korrin32::LibraryState* sp = State();
    if (!sp) {
        if (headRate) *headRate = 0;
        if (maxSpreadDirection) *maxSpreadDirection = 0;
        if (lengthToBreadth) *lengthToBreadth = 0;
        return 1;
    }
    auto& s = *sp;
    s.received.cellCalls++;
    s.received.fuelModel = fuelModel;
    s.received.wind = windFtPerMin;
    s.received.windDirection = windDirection;
    s.received.slope = slopeDeg;
    s.received.aspect = aspectDeg;

    double wind = std::isfinite(windFtPerMin) && windFtPerMin > 0 ? windFtPerMin : 0;
    double from = std::isfinite(windDirection) ? windDirection : 0;
    // The head runs downwind: away from where the wind comes from.
    double toward = std::fmod(from + 180.0, 360.0);
    if (toward < 0) toward += 360.0;

    s.maxSpreadDirection = toward;
    s.lengthToBreadth = korrin32::LengthToBreadth(wind / korrin32::kFtPerMinPerMph);
    s.headRate = 0;
    s.flameLength = 0;
    int32_t status = 1;
    const korrin32::FuelModel* model = korrin32::StandardModel(fuelModel);
    korrin32::Incline ground;
    double upslope = 0;
    if (model && korrin32::Sloping(slopeDeg, aspectDeg, ground.slopeDeg, upslope)) {
        ground.windFromUpslopeDeg = toward - upslope;
        korrin32::SurfaceFire fire = korrin32::ComputeSurfaceFire(*model, s.moistures, wind, ground);
        s.maxSpreadDirection = korrin32::Compass(upslope + fire.headFromUpslope);
        s.lengthToBreadth = korrin32::LengthToBreadth(fire.effectiveWind / korrin32::kFtPerMinPerMph);
        s.headRate = fire.rate * korrin32::kMetresPerFoot;
        s.flameLength = fire.flameLength * korrin32::kMetresPerFoot;
        status = 0;
    } else if (model) {
        korrin32::SurfaceFire fire = korrin32::ComputeSurfaceFire(*model, s.moistures, wind);
        s.headRate = fire.rate * korrin32::kMetresPerFoot;
        s.flameLength = fire.flameLength * korrin32::kMetresPerFoot;
        status = 0;
    }
    if (headRate) *headRate = static_cast<float>(s.headRate);
    if (maxSpreadDirection) *maxSpreadDirection = static_cast<float>(s.maxSpreadDirection);
    if (lengthToBreadth) *lengthToBreadth = static_cast<float>(s.lengthToBreadth);
    return status;
}

float Korrin32_BurnRate(float direction) {
    korrin32::LibraryState* sp = State();
    if (!sp) return 0;
    auto& s = *sp;
    s.received.burnRateCalls++;
    s.received.burnRateDirection = direction;
    double d = std::isfinite(direction) ? direction : s.maxSpreadDirection;
    return static_cast<float>(korrin32::EllipseRate(s.headRate, s.lengthToBreadth, d - s.maxSpreadDirection));
}

float Korrin32_FlameLength(void) {
    const korrin32::LibraryState* s = State();
    return s ? static_cast<float>(s->flameLength) : 0.0f;
}

void Korrin32_Destroy(void) {
    if (korrin32::LibraryState* s = State()) *s = {};
}

}  // extern "C"
