// A small clock drawn into an animation frame with a built-in 3 x 5 pixel font, so the report's
// tools need no font library.
#pragma once

#include <cstdint>
#include <string>

namespace torvex {

struct MapPicture;

// "DAY 2 13:05" of a clock minute (minute of the day from the run's start plus the elapsed minutes).
std::string FrameClockText(int32_t clockMinute);
// Draws text in white on a black box in the top-left corner of the picture. Characters the font
// lacks are drawn as blanks.
void DrawFrameClock(MapPicture& picture, const std::string& text);

}  // namespace torvex
