// Ray continuation through cells that others reached first, and the ellipse rate in any direction.
#include "fire/continue_front.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#if defined(__SSE2__) && !defined(TORVEX_NO_SIMD)
#include <emmintrin.h>
#endif

#include "fire/memo.h"
#include "fire/spread.h"
#include "fire/state.h"

namespace torvex {

namespace {

// Equal angles give equal keys: 0 and -0 compare equal, so they share one.
uint32_t AngleKey(float a) {
    const uint32_t bits = std::bit_cast<uint32_t>(a);
    return bits == 0x80000000u ? 0u : bits;
}
size_t SlotOf(uint32_t key, uint32_t multiplier) { return (key * multiplier) >> 26; }

int DirectionCountOf(const FireState& sim) { return std::clamp<int>(sim.run.DirectionCount, 0, kMaxDirections); }

bool SameSet(const DirectionSet& a, const DirectionSet& b, int count) {
    for (int d = 1; d <= count; ++d)
        if (std::bit_cast<uint32_t>(a[d].Angle) != std::bit_cast<uint32_t>(b[d].Angle) ||
            std::bit_cast<uint32_t>(a[d].Rate) != std::bit_cast<uint32_t>(b[d].Rate))
            return false;
    return true;
}

// Places each distinct angle of the set; false when two distinct angles meet in one slot.
bool FillSlots(DirectionLookup::Model& m, const DirectionSet& set, uint32_t multiplier, bool probe) {
    m.table.fill({});
    for (int d = 1; d <= m.count; ++d) {
        const float a = set[d].Angle;
        if (a != a) continue;  // a NaN angle matches no ray
        const uint32_t key = AngleKey(a);
        for (size_t s = SlotOf(key, multiplier);; s = (s + 1) & (DirectionLookup::kSlots - 1)) {
            DirectionLookup::Slot& slot = m.table[s];
            if (slot.direction == 0) {
                slot.key = key;
                slot.direction = d;
                const RayHeading h = HeadingOf(a);
                slot.ray = {set[d].Rate, h, h.alongColumn ? 0.0 : RaySlope(a), CrossingLength(a, m.cellSize, m.diagonal)};
                break;
            }
            if (slot.key == key) break;  // an earlier direction has this angle
            if (!probe) return false;
        }
    }
    return true;
}

void BuildModelLookup(DirectionLookup& lookup, const FireState& sim, int model) {
    DirectionLookup::Model& m = lookup.models[model];
    const DirectionSet& set = sim.spread.DirectionTemplates[model];
    m.count = lookup.count;
    m.cellSize = lookup.cellSize;
    m.diagonal = lookup.diagonal;
    m.source = set;
    m.collisions = true;
    for (uint32_t t = 0; t < 64 && m.collisions; ++t) {
        m.multiplier = 2654435761u + 2u * 40503u * t;  // odd, so every one mixes all the key's bits
        m.collisions = !FillSlots(m, set, m.multiplier, false);
    }
    if (m.collisions) FillSlots(m, set, m.multiplier, true);
    m.built = true;
}

// The step's remembered ray for the first direction of the model's template whose Angle equals a
// exactly; null when there is none or no step is running (then the caller works it out itself).
const DirectionLookup::Ray* KnownRay(DirectionLookup& lookup, const FireState& sim, int model, float a, bool* searched) {
    // The direction count and the cell size change only when the run is reset, which waits for the
    // step to end, so what the step began with holds until it returns.
    *searched = lookup.inStep;
    if (!*searched) return nullptr;
    DirectionLookup::Model& m = lookup.models[model];
    if (!m.checked) [[unlikely]] {
        if (!m.built || m.count != lookup.count || m.cellSize != lookup.cellSize || m.diagonal != lookup.diagonal ||
            !SameSet(m.source, sim.spread.DirectionTemplates[model], lookup.count))
            BuildModelLookup(lookup, sim, model);
        m.checked = true;
    }
    if (a != a) return nullptr;  // matches no direction
    const uint32_t key = AngleKey(a);
    size_t s = SlotOf(key, m.multiplier);
    for (;;) {
        const DirectionLookup::Slot& slot = m.table[s];
        if (slot.key == key) return &slot.ray;
        if (!m.collisions || slot.direction == 0) return nullptr;
        s = (s + 1) & (DirectionLookup::kSlots - 1);
    }
}

// The first direction of the set whose Angle equals a exactly, or 0.
int FirstDirectionWithAngle(const DirectionSet& set, int count, float a) {
    for (int d = 1; d <= count; ++d)
        if (set[d].Angle == a) return d;
    return 0;
}

constexpr uint16_t kNoKey = 0xFFFF;

// The first of the ground template's directions 1..count whose Angle equals a exactly, or 0; key is
// GroundAngleTable::IndexOf(a). Angles of the ground's table are equal exactly when their keys are.
int FirstGroundDirection(const GroundTemplate& g, int count, float a, int key) {
    if (!g.KeysOnGrid) [[unlikely]]
        return FirstDirectionWithAngle(g.Directions, count, a);
    if (key < 0) return 0;  // no ray of the ground has an angle off its table
    const uint32_t wanted = (count >= kMaxDirections ? 0xFFFFu : (1u << count) - 1u);
#if defined(__SSE2__) && !defined(TORVEX_NO_SIMD)
    static_assert(kMaxDirections == 16);
    const __m128i k = _mm_set1_epi16(static_cast<int16_t>(key));
    const __m128i lo = _mm_load_si128(reinterpret_cast<const __m128i*>(g.RayKeys.data()));
    const __m128i hi = _mm_load_si128(reinterpret_cast<const __m128i*>(g.RayKeys.data() + 8));
    const uint32_t hits =
        static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(lo, k), _mm_cmpeq_epi16(hi, k)))) & wanted;
    return hits != 0 ? std::countr_zero(hits) + 1 : 0;
#else
    for (int d = 1; d <= count; ++d)
        if (((wanted >> (d - 1)) & 1u) && g.RayKeys[d - 1] == key) return d;
    return 0;
#endif
}

// The angle between a ray of GroundAngleTable key `key` and the ground's head, in the table's steps
// (0 to half the table), or -1 when either is off the table. Both lie on the table, so this is the
// fold of their difference in degrees below, exactly.
int GroundRel(const GroundTemplate& g, int key) {
    if (key < 0 || g.HeadKey < 0) return -1;
    int rel = key - g.HeadKey;
    if (rel < 0) rel += kGroundAngles;
    if (rel > kGroundAngles / 2) rel = kGroundAngles - rel;
    return rel;
}

// Where the ray from the ignition point at (along, across) from the head meets the ground's ellipse:
// the rate (m/min, before FuelLeft) in that direction, found exactly (a quadratic) rather than by the
// flat ground's search to the nearest degree.
inline double EllipsePoint(const GroundTemplate::Ellipse& e, double along, double across) {
    // A point t (along, across) on the ellipse ((x - centre) / L)^2 + y^2 = 1: a t^2 - 2 b t + k = 0.
    const double a = along * along * e.inverseLengthSquared + across * across;
    const double b = e.centre * along * e.inverseLengthSquared;
    const double t = (b + std::sqrt(std::max(0.0, b * b - a * e.k))) / a;
    return t > 0.0 ? e.rateScale * t : 0.0;
}

// The ground's rate at `rel` table steps from its head (GroundRel).
double GroundRateAt(const GroundTemplate& g, int rel, GroundAngleTable& table) {
    if (rel == 0) return g.HeadRate;
    if (rel == kGroundAngles / 2) return g.BackRate;
    if (!g.Shape.valid) return 0.0;
    const std::array<double, 2>& cs = table.CosSin(rel);
    return EllipsePoint(g.Shape, cs[0], cs[1]);
}

// Rate (m/min, before FuelLeft) of a fire on sloping ground in the direction `angle`, whose
// GroundAngleTable key is `key`.
double GroundEllipseRate(const GroundTemplate& g, float angle, int key, GroundAngleTable& table) {
    if (const int rel = GroundRel(g, key); rel >= 0) [[likely]]
        return GroundRateAt(g, rel, table);
    // A ray from flat ground, or a template made by hand.
    float rel = angle - g.HeadAngle;
    if (rel < 0.0f) rel += 360.0f;
    if (rel > 180.0f) rel = 360.0f - rel;
    if (rel == 0.0f) return g.HeadRate;
    if (rel == 180.0f) return g.BackRate;
    if (!g.Shape.valid) return 0.0;
    if (const GroundAngleTable::Entry* known = table.Trig(rel)) return EllipsePoint(g.Shape, known->cos, known->sin);
    const double theta = double(rel) * kPi / 180.0;
    return EllipsePoint(g.Shape, std::cos(theta), std::sin(theta));
}

// The share of a distance along the ground that a ray at `angle` (GroundAngleTable key `key`, -1 when
// none) covers on the map: sqrt(1 - sin^2(slope) cos^2(phi)), phi its angle to upslope.
double MapShare(const GroundTemplate& g, float angle, int key, GroundAngleTable& table) {
    if (!(g.SinSquaredSlope > 0.0)) return 1.0;
    double c;
    if (key >= 0 && g.UpslopeKey >= 0) {
        int rel = key - g.UpslopeKey;
        if (rel < 0) rel += kGroundAngles;
        if (rel > kGroundAngles / 2) rel = kGroundAngles - rel;
        c = table.CosSin(rel)[0];
    } else {
        c = std::cos((double(angle) - double(g.UpslopeAngle)) * kPi / 180.0);
    }
    return std::sqrt(1.0 - g.SinSquaredSlope * c * c);
}

// Rate (m/min, before FuelLeft) on the map of a fire on sloping ground in the direction `angle`.
double GroundMapRate(const GroundTemplate& g, float angle, int key, GroundAngleTable& table) {
    return GroundEllipseRate(g, angle, key, table) * MapShare(g, angle, key, table);
}

// The rate (m/min) a continuing ray at `angle` (GroundAngleTable key `key`) travels on in a cell of
// this ground with fuelLeft percent of its fuel: GroundMapRate scaled as the ray stores it.
float GroundRayRate(const GroundTemplate& g, float angle, int key, int fuelLeft, FireMemo& memo) {
    return static_cast<float>(fuelLeft * GroundMapRate(g, angle, key, memo.groundAngles) / 100.0);
}

// Folds a difference of GroundAngleTable keys into the steps between their angles, 0 to half the table.
int FoldKeys(int difference) {
    if (difference < 0) difference += kGroundAngles;
    return difference > kGroundAngles / 2 ? kGroundAngles - difference : difference;
}

// The rate a continuing ray of GroundAngleTable key `key` (0 or more) travels on in a cell of ground g
// with all its fuel: the template's own ray of that angle, else its ellipse's. The second is
// GroundRayRate's sum, taken straight from the table for the template the run built. Hot though its
// caller's branch is not: inlined there, it was compiled for size, its square roots library calls.
[[gnu::hot, gnu::noinline]] float WholeGroundRate(const GroundTemplate& g, int count, float angle, int key, FireMemo& memo) {
    if (const int d = FirstGroundDirection(g, count, angle, key)) return g.Directions[d].Rate;
    if (g.HeadKey < 0 || g.UpslopeKey < 0) [[unlikely]]
        return GroundRayRate(g, angle, key, 100, memo);
    const std::array<double, 2>* cosSin = &memo.groundAngles.CosSin(0);
    const int rel = FoldKeys(key - g.HeadKey);
    double rate;
    if (rel == 0)
        rate = g.HeadRate;
    else if (rel == kGroundAngles / 2)
        rate = g.BackRate;
    else
        rate = g.Shape.valid ? EllipsePoint(g.Shape, cosSin[rel][0], cosSin[rel][1]) : 0.0;
    if (g.SinSquaredSlope > 0.0) {
        const double c = cosSin[FoldKeys(key - g.UpslopeKey)][0];
        rate *= std::sqrt(1.0 - g.SinSquaredSlope * c * c);
    }
    return static_cast<float>(100 * rate / 100.0);
}

// Ground g's build stamp, the template built first when no fire has needed it for this wind; 0 for a
// template the run did not build itself (made by hand), whose rates are not remembered.
uint32_t GroundStampOf(FireState& sim, uint32_t g) {
    SpreadData& sp = sim.spread;
    if (g >= sp.GroundStamp.size()) [[unlikely]]
        return 0;
    if (const uint32_t stamp = sp.GroundStamp[g]) [[likely]]
        return stamp;
    if (!sp.GroundTemplates[g].Built && sim.buildGroundTemplate) sim.buildGroundTemplate(g);
    const GroundTemplate& t = sp.GroundTemplates[g];
    if (!t.Built || !t.KeysOnGrid) return 0;
    return sp.GroundStamp[g] = t.Stamp;
}

// Rate (m/min, before FuelLeft) of a fire with this ellipse in the direction `angle`.
double EllipseRate(const CellFire& own, float angle) {
    const double head = own.headRate;
    const double back = own.backRate;
    const double L = own.lengthToBreadth;

    float rel = angle - own.headAngle;
    if (rel < 0.0f) rel += 360.0f;
    if (rel > 180.0f) rel = 360.0f - rel;

    if (rel == 0.0f) return head;
    if (rel == 180.0f) return back;
    if (!(head + back > 0.0) || !(L > 0.0)) return 0.0;
    // Ellipse of half-width 1 and half-length L; the ignition point splits the long axis head : back.
    const double H = 2.0 * L * head / (head + back);
    if (!(H > 0.0)) return 0.0;
    const double c = H - L;
    const double widest = c > 0.0 ? std::atan(1.0 / c) * 180.0 / kPi : 90.0;
    const bool forward = rel < widest;
    const double target = RoundHalfEven(rel);
    double x = 0.5, step = 0.25, y = 0.0;
    for (int halvings = 0;; ++halvings) {
        const double root = L * std::sqrt(1.0 - x * x);
        y = forward ? c + root : c - root;
        double a = y == 0.0 ? 90.0 : std::atan(x / y) * 180.0 / kPi;
        if (a < 0.0) a += 180.0;
        // The bound only bites for a direction the chosen half cannot reach (head slower than back).
        if (RoundHalfEven(a) == target || halvings == kMaxHalvings) break;
        if (forward == (a < rel))
            x += step;
        else
            x -= step;
        step /= 2.0;
    }
    return head * std::sqrt(x * x + y * y) / H;
}

// e travels on at rate r across its cell, leaving it at x, span metres through it, into the next.
[[gnu::always_inline]] inline void ContinueAcross(FireEngine& fire, const FrontElement& e, float r,
                                                  const CellCrossing& x, double span) {
    const double t = double(e.ArrivalTime) + double(fire.CellSize) * x.distance / r;
    // In the grid, as two unsigned tests.
    if (uint32_t(x.nx) >= uint32_t(fire.GridWidth) || uint32_t(x.ny) >= uint32_t(fire.GridHeight)) return;
    MapCell& next = fire.Cell(x.nx, x.ny);
    if (next.FuelLeft == 0) return;
    const double exitTime = t + span / r;

    AppendCrossing(fire, x, e.Angle, r, t, exitTime, e.Life, e.FlameLength);
    if (r > fire.MaxRate) fire.MaxRate = r;
    ArrivalClaim(next, t, e.FlameLength);
}

}  // namespace

void ProjectGroundRays(FireState& sim, GroundTemplate& t, int n) {
    n = std::clamp(n, 0, kMaxDirections);
    for (int i = 1; i <= n; ++i) {
        SpreadDirection& d = t.Directions[i];
        d.Rate = static_cast<float>(d.Rate * MapShare(t, d.Angle, GroundAngleTable::IndexOf(d.Angle), sim.fireMemo.groundAngles));
    }
}

void PrepareDirectionLookup(FireState& sim) {
    DirectionLookup& lookup = sim.fireMemo.directions;
    lookup.inStep = true;
    lookup.count = DirectionCountOf(sim);
    lookup.cellSize = sim.fire.CellSize;
    lookup.diagonal = sim.fire.DiagonalLength;
    for (DirectionLookup::Model& m : lookup.models) m.checked = false;
}

void ReleaseDirectionLookup(FireState& sim) { sim.fireMemo.directions.inStep = false; }

void FinishGroundTemplate(GroundTemplate& t) {
    t.KeysOnGrid = true;
    t.RayKeys.fill(kNoKey);
    for (int i = 1; i <= kMaxDirections; ++i) {
        const float a = t.Directions[i].Angle;
        const int key = GroundAngleTable::IndexOf(a);
        if (key < 0) t.KeysOnGrid = false;
        t.RayKeys[static_cast<size_t>(i - 1)] = key < 0 ? kNoKey : static_cast<uint16_t>(key);
    }
    t.HeadKey = static_cast<int16_t>(GroundAngleTable::IndexOf(t.HeadAngle));

    // Upslope is where the slope faces (a compass bearing) turned half round, as a map angle.
    double up = std::fmod(-90.0 - double(t.Aspect), 360.0);
    if (up < 0.0) up += 360.0;
    t.UpslopeAngle = static_cast<float>(up);
    t.UpslopeKey = static_cast<int16_t>(GroundAngleTable::IndexOf(t.UpslopeAngle));
    // Ground steeper than 80 degrees burns as 80 (the fire-behaviour library's limit), on the map too.
    const double sinSlope = std::sin(std::min(double(t.Slope), 80.0) * kPi / 180.0);
    t.SinSquaredSlope = std::isfinite(sinSlope) ? sinSlope * sinSlope : 0.0;
    {
        const double c = std::cos((double(t.HeadAngle) - up) * kPi / 180.0);
        t.MapHeadRate = static_cast<float>(t.HeadRate * std::sqrt(1.0 - t.SinSquaredSlope * c * c));
    }

    GroundTemplate::Ellipse& e = t.Shape;
    e = {};
    const double head = t.HeadRate, back = t.BackRate, L = t.LengthToBreadth;
    if (!(head + back > 0.0) || !(L > 0.0)) return;
    const double H = 2.0 * L * head / (head + back);
    if (!(H > 0.0)) return;
    e.valid = true;
    e.centre = H - L;
    e.inverseLengthSquared = 1.0 / (L * L);
    e.k = e.centre * e.centre * e.inverseLengthSquared - 1.0;
    e.rateScale = head / H;
}

float DirectionalRate(FireState& sim, const FrontElement& e) {
    const MapCell& cell = sim.fire.Cell(e.CellX, e.CellY);
    int headAngle = 270 - sim.fire.EngineWindDirection;
    if (headAngle < 0) headAngle += 360;
    const size_t at = static_cast<size_t>(e.CellY) * sim.fire.GridWidth + e.CellX;
    const CellFire own = OwnFire(sim, at, cell.FuelModel, static_cast<float>(headAngle));
    const uint32_t ground = GroundOf(sim, at);
    double rate;
    if (ground != 0) {
        rate = GroundMapRate(sim.spread.GroundTemplates[ground], e.Angle, GroundAngleTable::IndexOf(e.Angle),
                             sim.fireMemo.groundAngles);
    } else {
        const std::array<float, 4> ellipse = {own.headRate, own.backRate, own.lengthToBreadth, own.headAngle};
        EllipseRateMemo& memo = sim.fireMemo.ellipseRates;
        if (const double* known = memo.Find(ellipse, e.Angle)) {
            rate = *known;
        } else {
            rate = EllipseRate(own, e.Angle);
            memo.Remember(ellipse, e.Angle, rate);
        }
    }
    return static_cast<float>(cell.FuelLeft * rate / 100.0);
}

void ContinueFront(FireState& sim, int32_t i) {
    // A copy: appending may move the lists.
    const FrontElement e = sim.fire.ActiveFronts[i];
    ContinueElement(sim, e);
}

void ContinueElement(FireState& sim, const FrontElement& e) {
    FireEngine& fire = sim.fire;
    const MapCell& cell = fire.Cell(e.CellX, e.CellY);
    if (cell.FuelLeft == 0) return;

    float r;
    CellCrossing x;
    double span;
    // A cell on sloping ground has its own template; the step's tables know only the fuel models'.
    const uint32_t ground = GroundOf(sim, static_cast<size_t>(e.CellY) * fire.GridWidth + e.CellX);
    const int key = ground != 0 ? GroundAngleTable::IndexOf(e.Angle) : -1;
    if (key >= 0 && cell.FuelLeft == 100) [[likely]] {
        // The common case on a slope, from the remembered rates and the run's table of crossings alone:
        // the template itself is read only when its rate at the ray's angle is not remembered.
        if (const uint32_t stamp = GroundStampOf(sim, ground)) [[likely]] {
            GroundRateMemo::Slot& known = sim.fireMemo.groundRates.At(stamp, key);
            if (known.stamp != stamp) [[unlikely]]
                known = {stamp, WholeGroundRate(sim.spread.GroundTemplates[ground], DirectionCountOf(sim), e.Angle, key,
                                                sim.fireMemo)};
            r = known.rate;
            if (!(r > 0.0f)) return;
            const GroundAngleTable::Crossing& ray =
                sim.fireMemo.groundAngles.CrossingAt(key, fire.CellSize, fire.DiagonalLength);
            x = CellExitWithSlope(e.X, e.Y, GroundAngleTable::HeadingOfKey(key), ray.slope);
            ContinueAcross(fire, e, r, x, ray.span);
            return;
        }
    }
    if (ground != 0) {
        OwnFire(sim, static_cast<size_t>(e.CellY) * fire.GridWidth + e.CellX, cell.FuelModel, 0.0f);
        const GroundTemplate& own = sim.spread.GroundTemplates[ground];
        // Its own ray along e's angle, else its ellipse's rate that way.
        if (const int d = FirstGroundDirection(own, DirectionCountOf(sim), e.Angle, key)) {
            const float rate = own.Directions[d].Rate;
            r = cell.FuelLeft == 100 ? rate : static_cast<float>(cell.FuelLeft * double(rate) / 100.0);
        } else {
            r = GroundRayRate(own, e.Angle, key, cell.FuelLeft, sim.fireMemo);
        }
        if (!(r > 0.0f)) return;
        if (const GroundAngleTable::Entry* ray =
                sim.fireMemo.groundAngles.Find(e.Angle, fire.CellSize, fire.DiagonalLength)) {
            x = CellExitWithSlope(e.X, e.Y, ray->heading, ray->slope);
            span = ray->span;
        } else {
            // A ray from flat ground: its angle is not one of the ground's.
            AngleMemo& angles = sim.fireMemo.angles;
            const RayHeading h = HeadingOf(e.Angle);
            x = CellExitWithSlope(e.X, e.Y, h, h.alongColumn ? 0.0 : angles.Slope(e.Angle));
            span = angles.Span(e.Angle, fire.CellSize, fire.DiagonalLength);
        }
        ContinueAcross(fire, e, r, x, span);
        return;
    }

    bool searched = false;
    if (const DirectionLookup::Ray* known = KnownRay(sim.fireMemo.directions, sim, cell.FuelModel, e.Angle, &searched)) {
        // A whole cell of fuel scales the rate by exactly 1.
        r = cell.FuelLeft == 100 ? known->rate : static_cast<float>(cell.FuelLeft * double(known->rate) / 100.0);
        if (!(r > 0.0f)) return;
        x = CellExitWithSlope(e.X, e.Y, known->heading, known->slope);
        span = known->span;
    } else {
        const int d = searched ? 0 : FirstDirectionWithAngle(sim.spread.DirectionTemplates[cell.FuelModel],
                                                                   DirectionCountOf(sim), e.Angle);
        r = d != 0 ? static_cast<float>(cell.FuelLeft * double(sim.spread.DirectionTemplates[cell.FuelModel][d].Rate) / 100.0)
                   : DirectionalRate(sim, e);
        // A fuel that does not burn this way stops the ray rather than giving it an endless arrival time.
        if (!(r > 0.0f)) return;
        AngleMemo& angles = sim.fireMemo.angles;
        const RayHeading h = HeadingOf(e.Angle);
        x = CellExitWithSlope(e.X, e.Y, h, h.alongColumn ? 0.0 : angles.Slope(e.Angle));
        span = angles.Span(e.Angle, fire.CellSize, fire.DiagonalLength);
    }
    ContinueAcross(fire, e, r, x, span);
}

}  // namespace torvex
