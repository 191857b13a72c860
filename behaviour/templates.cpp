// Spread-direction templates: each fuel model's rays for the engine wind, and the behaviour tables.
#include "behaviour/templates.h"

#include <algorithm>
#include <cmath>

#include "base/common.h"
#include "behaviour/adapter.h"
#include "behaviour/state.h"
#include "fire/continue_front.h"
#include "fire/ground_map.h"
#include "fire/memo.h"
#include "fire/spread.h"

namespace torvex {

namespace {

constexpr double kPi = 3.14159265358979;

// A direction count the fixed-size sets can hold and the ellipse split can work with.
int DirectionsUsed(const BehaviourState& sim) {
    return std::clamp<int>(sim.run.DirectionCount, 4, kMaxDirections);
}

double Degrees(double radians) { return radians * 180.0 / kPi; }

void SetRay(SpreadDirection& ray, double angle, double rate) {
    ray.Angle = static_cast<float>(angle);
    ray.Rate = static_cast<float>(rate);
}

// Evenly spaced rays of relative rate `rate`, the first pointing at 0.
void CircleDirections(DirectionSet& set, int n, float rate) {
    for (int i = 1; i <= n; ++i) {
        set[i].Angle = static_cast<float>((i - 1) * (360.0 / n));
        set[i].Rate = rate;
    }
}

// Sector j of an unrotated angle covers [45(j - 1), 45j).
int Sector(float angle) {
    for (int j = 1; j <= 8; ++j)
        if (static_cast<float>(j * 45) > angle) return j;
    return 8;
}

// Rays in the more crowded sectors travel longer before they are re-spread.
void SetLives(DirectionSet& set, int n) {
    int count[9];
    std::fill(std::begin(count), std::end(count), 3);
    int half = n / 2;
    for (int i = 1; i <= half + 1; ++i) count[Sector(set[i].Angle)] += 2;
    for (int i = 1; i <= half + 1; ++i) set[i].Life = static_cast<int16_t>(count[Sector(set[i].Angle)]);
    for (int i = 2; i <= half; ++i) set[n + 2 - i].Life = set[i].Life;
}

// Turns the head from map east to map angle v; an angle of exactly 360 is left as 360.
void RotateBy(DirectionSet& set, int n, float v) {
    for (int i = 1; i <= n; ++i) {
        set[i].Angle = set[i].Angle + v;
        int32_t w = Round32(set[i].Angle) / 360;
        if (static_cast<float>(360 * w) < set[i].Angle) set[i].Angle = set[i].Angle - static_cast<float>(360 * w);
    }
}

// Turns the head from map east to downwind.
void Rotate(DirectionSet& set, int n, int16_t windDirection) {
    int16_t v = static_cast<int16_t>(270 - windDirection);
    if (v < 0) v = static_cast<int16_t>(v + 360);
    RotateBy(set, n, static_cast<float>(v));
}

// The ellipse's rays into `ray`, rates relative to the head ray.
void EllipseRays(DirectionSet& ray, int n, float L, float R, float B) {
    if (!(L > 0) || !(R > 0)) {
        // No ellipse to sample: rays that carry no rate die where they start.
        CircleDirections(ray, n, 0.0f);
        return;
    }

    float h = static_cast<float>(2.0 * L * R / (static_cast<double>(R) + B));
    float k = 2.0f * L - h;
    float c = h - L;
    double m = L > 3 ? 3.0 : L;
    int big = (n - 4) / 2;
    int back = Round32(big / (m + 1));
    if (back == 0) back = 1;
    int front = big - back;

    int next = 1;
    SetRay(ray[next++], 0.0, h);

    float s = 1.0f / static_cast<float>(front);
    float y = s / 2;
    for (int i = 0; i < front; ++i) {
        double yy = y;
        double x = c + std::sqrt(static_cast<double>(L) * L * (1 - yy * yy));
        double a = Degrees(std::atan(yy / x));
        if (a < 0) a += 180;
        SetRay(ray[next++], a, std::sqrt(x * x + yy * yy));
        y = y + s;
    }

    {
        double x = c;
        double a = x == 0 ? 90.0 : Degrees(std::atan(1 / x));
        // Only a backing rate above the head rate puts the centre behind the start; keep the side ray on the flank.
        if (a < 0) a += 180;
        SetRay(ray[next++], a, std::sqrt(x * x + 1));
    }

    float t = 1.0f / static_cast<float>(back);
    y = 1 - t / 2;
    for (int i = 0; i < back; ++i) {
        double yy = y;
        double x = c - std::sqrt(static_cast<double>(L) * L * (1 - yy * yy));
        double a = 90.0;
        if (x != 0) {
            a = Degrees(std::atan(yy / x));
            if (a < 0) a += 180;
        }
        SetRay(ray[next++], a, std::sqrt(x * x + yy * yy));
        y = y - t;
    }

    int headIndex = big + 3;
    SetRay(ray[headIndex], 180.0, k);
    for (int j = 1; j <= (n - 2) / 2; ++j) {
        const SpreadDirection& twin = ray[headIndex - j];
        // The nearest float to 360 - A: float arithmetic on (180 - A) * 2 + A rounds twice and
        // leaves some flanks one ulp off the mirror of their twins.
        ray[headIndex + j].Angle = static_cast<float>(360.0 - static_cast<double>(twin.Angle));
        ray[headIndex + j].Rate = twin.Rate;
    }

    float head = ray[1].Rate;
    for (int i = 1; i <= n; ++i) ray[i].Rate = ray[i].Rate / head;
}

}  // namespace

void EllipseDirections(BehaviourState& sim, float L, float R, float B) {
    EllipseRays(sim.spread.CurrentDirections, DirectionsUsed(sim), L, R, B);
}

namespace {

// The nearest of the ground's angles in [0, 360).
float SnapToGroundAngle(double a) {
    double snapped = std::round(a / kGroundAngleStep) * kGroundAngleStep;
    snapped = std::fmod(snapped, 360.0);
    if (snapped < 0) snapped += 360.0;
    return static_cast<float>(snapped);
}

}  // namespace

void BuildGroundTemplate(BehaviourState& sim, uint32_t g) {
    SpreadData& sp = sim.spread;
    if (g == 0 || g >= sp.GroundTemplates.size()) return;
    GroundTemplate& t = sp.GroundTemplates[g];
    const int n = DirectionsUsed(sim);
    const int16_t speed = sim.fire.EngineWindSpeed;
    const int16_t direction = sim.fire.EngineWindDirection;
    float maxSpreadDirection = 0;
    const FireBehaviour b =
        GetFireBehaviour(sim.behaviourLibrary, t.FuelModel, speed, direction, t.Slope, t.Aspect, maxSpreadDirection);
    t.HeadRate = b.HeadRate;
    t.BackRate = b.BackRate;
    t.FlameLength = b.FlameLength;
    t.LengthToBreadth = b.LengthToBreadth;

    // With calm air a slope still gives an ellipse.
    DirectionSet& set = t.Directions;
    set = DirectionSet{};
    if (speed != 0 || b.LengthToBreadth > 1.0f || b.BackRate < b.HeadRate)
        EllipseRays(set, n, b.LengthToBreadth, b.HeadRate, b.BackRate);
    else
        CircleDirections(set, n, 1.0f);
    for (int i = 1; i <= n; ++i) set[i].Rate = set[i].Rate * b.HeadRate;
    SetLives(set, n);

    // The library gives the head as a compass heading; map angles turn the other way from east.
    double head = std::isfinite(maxSpreadDirection) ? 90.0 - maxSpreadDirection : 270.0 - direction;
    head = std::fmod(head, 360.0);
    if (head < 0) head += 360.0;
    // Heads and rays on sloping ground keep to a shared set of angles (kGroundAngleStep apart): a ray
    // crossing into another class of ground then finds its angle's crossing, and its angle from that
    // ground's head, in the run's table instead of working them out.
    t.HeadAngle = SnapToGroundAngle(head);
    RotateBy(set, n, t.HeadAngle);
    for (int i = 1; i <= n; ++i) set[i].Angle = SnapToGroundAngle(set[i].Angle);
    FinishGroundTemplate(t);
    ProjectGroundRays(sim, t, n);
    t.Stamp = sim.fireMemo.groundRates.NewStamp();
    // Stamp 1 comes first, and again only once every stamp has been given out: the templates built
    // before it may then hold stamps given out anew, so they are made again as they are next needed.
    if (t.Stamp == 1) {
        for (GroundTemplate& other : sp.GroundTemplates) other.Built = false;
        std::fill(sp.GroundStamp.begin(), sp.GroundStamp.end(), 0u);
    }
    t.Built = true;
}

void BuildSpreadTemplates(BehaviourState& sim) {
    SpreadData& sp = sim.spread;
    DirectionSet& cur = sp.CurrentDirections;
    int n = DirectionsUsed(sim);
    int16_t speed = sim.fire.EngineWindSpeed;
    int16_t direction = sim.fire.EngineWindDirection;
    float maxSpreadDirection = 0;

    for (int slot = 1; slot <= kFuelCodes; ++slot) {
        const int16_t f = kFuelCodeOfSlot[static_cast<size_t>(slot)];
        // The 13 always, as ever; the 40 only where the map holds them, after the 13 and without the
        // yields, so a lesson of the 13 builds, yields and seeds MaxRate exactly as before.
        const bool thirteen = slot <= kFuelModels;
        if (!thirteen && !sim.fire.FuelOnMap[static_cast<size_t>(slot)]) continue;
        FireBehaviour b = GetFireBehaviour(sim.behaviourLibrary, f, speed, direction, maxSpreadDirection);
        if (thirteen) YieldToWindow(sim);
        sp.FuelHeadRate[f] = b.HeadRate;
        sp.FuelBackRate[f] = b.BackRate;
        sp.FuelFlameLength[f] = b.FlameLength;
        sp.FuelLengthToBreadth[f] = b.LengthToBreadth;

        if (speed != 0)
            EllipseDirections(sim, b.LengthToBreadth, b.HeadRate, b.BackRate);
        else
            CircleDirections(cur, n, 1.0f);

        float maxRate = 0;
        for (int i = 1; i <= n; ++i) {
            cur[i].Rate = cur[i].Rate * b.HeadRate;
            if (cur[i].Rate > maxRate) maxRate = cur[i].Rate;
        }
        if (thirteen) sim.fire.MaxRate = maxRate;

        SetLives(cur, n);
        Rotate(cur, n, direction);

        std::copy(cur.begin() + 1, cur.begin() + 1 + n, sp.DirectionTemplates[f].begin() + 1);
        if (thirteen) YieldToWindow(sim);
    }
    // Sloping ground: readied once per run, its cells sorted into classes as the fire reaches them;
    // each class's template is made for the new wind when a cell of it first burns or lets a ray
    // through.
    if (!sp.GroundMapped) PrepareGround(sim);
    for (GroundTemplate& t : sp.GroundTemplates) t.Built = false;
    std::fill(sp.GroundStamp.begin(), sp.GroundStamp.end(), 0u);
}

}  // namespace torvex
