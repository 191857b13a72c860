// The ground's relief on the map: hillshade and contour lines over the textured map picture, and the
// words a click gives for a cell's ground. The map picture itself (what the run paints and the paint
// log restores) never holds the relief: it is laid over the picture where the picture is shown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/picture.h"
#include "base/terrain.h"

namespace torvex {

// The sun maps conventionally light relief with: from the north-west, 45 degrees up.
constexpr double kSunAzimuthDeg = 315, kSunAltitudeDeg = 45;

// A cell's shade: 0 leaves its colours as they are (level ground), kShadeOne would make them white
// (slopes facing the sun lighten towards it), -kShadeOne black (slopes turned away darken).
constexpr int kShadeOne = 256;
// Per cell of the terrain, row 0 north; empty for an absent terrain.
std::vector<int16_t> HillshadeAmounts(const Terrain& t);
uint32_t ShadeColour(uint32_t colour, int amount);

// A round number of metres (1, 2 or 5 times a power of ten) that gives at most about a dozen contour
// lines over the terrain's relief; 0 when the ground is level or absent.
float ContourInterval(const Terrain& t);
// Per pixel of the 512 x 512 picture, 1 where a contour line at `intervalM` passes; empty when none.
std::vector<uint8_t> ContourPixels(const Terrain& t, float intervalM);

// What is laid over the map picture when it is shown.
struct GroundView {
    bool hillshade = false, contours = false;
    int width = 0, height = 0;      // terrain cells
    std::vector<int16_t> shade;     // per cell
    std::vector<uint8_t> contour;   // per picture pixel
    float contourIntervalM = 0;
    bool Shows() const { return (hillshade && !shade.empty()) || (contours && !contour.empty()); }
};
GroundView MakeGroundView(const Terrain& t, bool hillshade, bool contours);

// The colour shown for pixel (x, y): where the picture still holds the ground as it was composed
// (`ground`, the picture before the run painted anything), the relief; whatever the run painted over
// the ground (fire, lines, drops) keeps its own colour.
uint32_t ShownColour(const GroundView& v, const std::vector<uint32_t>& ground, const MapPicture& picture, int x, int y);
// The whole picture as shown.
MapPicture ShownPicture(const GroundView& v, const std::vector<uint32_t>& ground, const MapPicture& picture);

// What a click on cell (cx, cy) adds to the fuel's name for a terrain: " - 1240 m, slope 18°, facing
// SW", or " - 1240 m, flat" where the slope rounds to 0. Empty without terrain or off it.
std::string GroundText(const Terrain& t, int cx, int cy);

}  // namespace torvex
