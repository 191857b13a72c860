// Small text forms the lesson builder shares: numbers as text, case and padding.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace torvex::lessontool {

// The shortest text that reads back as the same float.
std::string FloatText(float v);

// Up to ten significant digits, as messages give coordinates and values.
std::string NumberText(double v);

// ASCII letters to lower case / upper case; other bytes as they are.
std::string Lower(std::string s);
std::string Upper(std::string s);

// Trailing blanks removed.
std::string TrimRight(std::string s);

// Cut or blank-padded to width bytes, as a fixed-width text field stores it.
std::string PadTo(std::string s, int width);

// A clock minute (a lesson's minute of the day, 1440 and more on later days) as the editor and the
// check show it: "14:05", "day 2 03:10"; and read back, nothing when the text is no such time.
std::string ClockText(int32_t minute);
std::optional<int32_t> ParseClock(const std::string& text);

}  // namespace torvex::lessontool
