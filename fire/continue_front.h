// A due ray that lost its cell travels on across it; the rate of a fuel's fire in any direction.
#pragma once

#include <cstdint>

namespace torvex {

struct FireState;
struct FrontElement;
struct GroundTemplate;

// Halvings the ellipse search makes at most; ordinary ellipses settle long before.
constexpr int kMaxHalvings = 40;

// ActiveFronts[i], due in a cell it does not hold and with Life left, crosses that cell.
void ContinueFront(FireState& sim, int32_t i);
// The same for a copy of that element, with its Life already lowered: the step holds one.
void ContinueElement(FireState& sim, const FrontElement& e);
// The fire step's tables from angle to template direction and that ray's rate, slope and crossing
// length, valid once the step's templates are final and released when it returns; without them
// ContinueFront works each out itself.
void PrepareDirectionLookup(FireState& sim);
// What a ground template derives from its rays and ellipse once they are set (Directions,
// HeadRate, BackRate, LengthToBreadth, HeadAngle, Slope, Aspect): each ray's angle key, the head's key,
// the ellipse constants and the projection onto the map.
void FinishGroundTemplate(GroundTemplate& t);
// Turns the finished template's rays 1..n from rates along the ground into rates on the map.
void ProjectGroundRays(FireState& sim, GroundTemplate& t, int n);
void ReleaseDirectionLookup(FireState& sim);
// Rate (m/min) of the fire in e's cell in the direction e.Angle, scaled by the cell's FuelLeft.
// 0 when the fuel's ellipse is degenerate (no head and back rate, or no length). On sloping ground
// the ellipse is the cell's own and its point in that direction is found exactly.
float DirectionalRate(FireState& sim, const FrontElement& e);

}  // namespace torvex
