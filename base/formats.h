// The number-to-text rule of every label, the panel's formats and the unit converters.
#pragma once

#include <cstdint>
#include <string>

namespace torvex {

// The one number-to-text rule of every label: shortest form (.5, -.5), 7 significant digits for
// floats, 15 for doubles, no thousands separators.
std::string NumberText(double v);
std::string NumberText(float v);
inline std::string NumberText(int v) { return NumberText(static_cast<double>(v)); }
inline std::string NumberText(int16_t v) { return NumberText(static_cast<double>(v)); }
inline std::string NumberText(int64_t v) { return NumberText(static_cast<double>(v)); }

std::string DayText(int32_t minuteOfClock);
std::string TimeText(int32_t minuteOfClock);
std::string ElapsedText(int32_t wholeMinutes);
std::string HectaresText(double area);
// The hectares the panel shows for a burned area: tenths, rounded as the panel rounds them. Every
// figure of a review is made from this, so that a difference of two shown figures is the one shown.
double ShownHectares(float area);
std::string CostText(int32_t dollars);
std::string WindSpeedText(int16_t mph);
std::string WindDirectionText(int16_t degrees);

double AcresToHectares(double value);
int16_t FahrenheitToCelsius(int16_t t);
int16_t MphToKph(int16_t v);

}  // namespace torvex
