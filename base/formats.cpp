// The number-to-text rule of every label, the panel's formats and the unit converters.
#include "base/formats.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/common.h"

namespace torvex {

namespace {

// Shortest decimal form with at most `digits` significant digits: no trailing zeros, no "0" before
// the point of a magnitude below 1, exponent form only for values far outside the panel's range.
std::string Significant(double v, int digits) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
    if (v == 0) return "0";  // also -0

    char buf[64];
    // %e rounds the binary value exactly to the requested digits; take its digits and exponent apart.
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, std::fabs(v));
    std::string mant;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.') mant.push_back(*p);
    int exp = std::atoi(p + 1);
    while (mant.size() > 1 && mant.back() == '0') mant.pop_back();

    std::string out = v < 0 ? "-" : "";
    if (exp >= digits || exp < -4) {
        out += mant.substr(0, 1);
        if (mant.size() > 1) out += "." + mant.substr(1);
        char e[16];
        std::snprintf(e, sizeof e, "E%c%02d", exp < 0 ? '-' : '+', std::abs(exp));
        return out + e;
    }
    if (exp < 0) return out + "." + std::string(static_cast<size_t>(-exp - 1), '0') + mant;
    size_t whole = static_cast<size_t>(exp) + 1;
    if (mant.size() <= whole) return out + mant + std::string(whole - mant.size(), '0');
    return out + mant.substr(0, whole) + "." + mant.substr(whole);
}

// Last two characters of "00" + text: the two-digit fields of the time of day.
std::string TwoDigits(int32_t v) {
    std::string s = "00" + NumberText(v);
    return s.substr(s.size() - 2);
}

// Tenths of an area figure, rounded as the panel rounds, over a double's range: through 16 bits
// the figure stuck at 3,276.7, through 32 at 214,748,364.7, while a seat may report up to 1e9 ha.
double Tenths(double area) {
    const double r = std::nearbyint(area * 10.0) / 10.0;
    return std::isnan(r) ? 0 : r;
}

}  // namespace

std::string NumberText(double v) { return Significant(v, 15); }
std::string NumberText(float v) { return Significant(static_cast<double>(v), 7); }

std::string DayText(int32_t m) { return NumberText(m / 1440 + 1); }
std::string TimeText(int32_t m) { return TwoDigits((m / 60) % 24) + ":" + TwoDigits(m % 60); }
std::string ElapsedText(int32_t e) { return NumberText(e / 60) + " hr " + NumberText(e % 60); }
// The figure is hectares already (cells of CellSize metres over 10,000), so no acre factor applies.
std::string HectaresText(double area) { return NumberText(Tenths(area)); }
double ShownHectares(float area) { return Round32(area * 10.0f) / 10.0; }
std::string CostText(int32_t dollars) { return "$" + NumberText(dollars); }
std::string WindSpeedText(int16_t mph) { return NumberText(MphToKph(mph)); }
std::string WindDirectionText(int16_t degrees) { return NumberText(degrees); }

double AcresToHectares(double value) { return value * 0.40468564224; }
int16_t FahrenheitToCelsius(int16_t t) { return Round16((5.0 / 9.0) * static_cast<int16_t>(t - 32)); }
int16_t MphToKph(int16_t v) { return Round16(v * 1.609344); }

}  // namespace torvex
