// The standard surface fuel models: the 13 (Anderson 1982) and the 40 (Scott and Burgan 2005) by their
// standard numbers: loads, surface-area-to-volume ratios, depths, extinction moistures.
#pragma once

#include <span>

namespace korrin32 {

constexpr int kModelCount = 13;        // numbered 1..13
constexpr int kDynamicModelCount = 40; // numbered GR 101-109, GS 121-124, SH 141-149, TU 161-165, TL 181-189, SB 201-204

// One standard fuel model in the model's own imperial units.
struct FuelModel {
    double load1h, load10h, load100h;  // tons/acre
    double loadLive;                   // tons/acre: herbaceous when liveIsHerb, else woody
    bool liveIsHerb;
    double sav1h;                      // 1/ft
    double savLive;                    // 1/ft; unused when there is no live load
    double depthFt;
    double deadExtinction;             // fraction
    // A second live class, always woody, beside a herbaceous loadLive (the 40 models carry both).
    double loadWoody = 0;              // tons/acre
    double savWoody = 0;               // 1/ft
    // The herbaceous load cures into the dead class as the herbaceous moisture falls (the 40's grasses).
    bool dynamic = false;
    const char* code = "";             // "GR1"; empty for the 13
};

// Constants shared by every model (the 40 keep the 13's heat content, particle density, minerals
// and the 10-h and 100-h ratios).
constexpr double kSav10h = 109.0;            // 1/ft
constexpr double kSav100h = 30.0;            // 1/ft
constexpr double kHeatContent = 8000.0;      // Btu/lb
constexpr double kParticleDensity = 32.0;    // lb/ft^3
constexpr double kTotalMineral = 0.0555;
constexpr double kEffectiveMineral = 0.010;
constexpr double kTonsPerAcreToLbPerFt2 = 0.0459137;

// Models 1..13 and the 40 by their standard numbers; nullptr for any other number.
const FuelModel* StandardModel(int number);
// The numbers StandardModel knows, the 13 first and then the 40, ascending.
std::span<const int> StandardModelNumbers();

// Share of a dynamic model's herbaceous load counted as dead at this herbaceous moisture (fraction):
// all of it at 30 % and below, none at 120 % and above, linear between.
double CuredShare(double herbMoisture);

}  // namespace korrin32
