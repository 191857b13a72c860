// Hillshade, contour lines and the click's words for the ground under the map.
#include "display/ground_view.h"

#include <algorithm>
#include <cmath>

#include "base/common.h"

namespace torvex {

namespace {

constexpr double kRadians = 3.14159265358979323846 / 180.0;
// Shade is held within these: the darkest slope keeps a third of its colour so its fuel still shows,
// and the brightest does not wash out to white.
constexpr int kDarkest = -170, kBrightest = 80;
// Light is added more sparingly than shadow: lightened towards white, the texture soon looks hazy.
constexpr double kLightening = 0.6;
// How much a contour darkens the ground under it.
constexpr int kContourShade = -150;

int32_t Channel(uint32_t c, int shift) { return static_cast<int32_t>((c >> shift) & 0xFF); }

}  // namespace

std::vector<int16_t> HillshadeAmounts(const Terrain& t) {
    std::vector<int16_t> out;
    if (!t.Present() || t.Slope.size() != t.Elevation.size() || t.Aspect.size() != t.Elevation.size()) return out;
    const double zenith = (90.0 - kSunAltitudeDeg) * kRadians;
    const double level = std::cos(zenith);
    out.assign(t.Slope.size(), 0);
    for (size_t i = 0; i < t.Slope.size(); ++i) {
        const double slope = t.Slope[i] * kRadians;
        if (!(slope > 0)) continue;  // level ground keeps its texture's colours exactly
        const double lit = std::cos(zenith) * std::cos(slope) +
                           std::sin(zenith) * std::sin(slope) * std::cos((kSunAzimuthDeg - t.Aspect[i]) * kRadians);
        // Against level ground, so that a terrain's flats look as a flat lesson's map does.
        double amount = (std::max(lit, 0.0) - level) / level * kShadeOne;
        if (amount > 0) amount *= kLightening;
        out[i] = static_cast<int16_t>(std::clamp(Round32(amount), kDarkest, kBrightest));
    }
    return out;
}

uint32_t ShadeColour(uint32_t colour, int amount) {
    if (amount == 0) return colour;
    auto one = [amount](int32_t c) {
        if (amount < 0) return (c * (kShadeOne + amount) + kShadeOne / 2) / kShadeOne;
        return c + ((255 - c) * amount + kShadeOne / 2) / kShadeOne;
    };
    return Rgb(uint32_t(one(Channel(colour, 0))), uint32_t(one(Channel(colour, 8))), uint32_t(one(Channel(colour, 16)))) |
           (colour & 0xFF000000u);
}

float ContourInterval(const Terrain& t) {
    if (!t.Present()) return 0;
    const auto [low, high] = std::minmax_element(t.Elevation.begin(), t.Elevation.end());
    const double relief = double(*high) - double(*low);
    if (!(relief > 0) || !std::isfinite(relief)) return 0;
    constexpr double kLines = 12;
    double step = std::pow(10.0, std::floor(std::log10(relief / kLines)));
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        if (relief / (m * step) <= kLines) {
            step *= m;
            break;
        }
    }
    return static_cast<float>(std::max(step, 1.0));
}

std::vector<uint8_t> ContourPixels(const Terrain& t, float intervalM) {
    std::vector<uint8_t> out;
    if (!t.Present() || !(intervalM > 0)) return out;
    constexpr int kSide = MapPicture::kSize;
    // Each pixel's elevation between the cell centres around it, as its band of the interval.
    std::vector<int32_t> band(size_t(kSide) * kSide);
    auto z = [&](int x, int y) {
        x = std::clamp(x, 0, t.Width - 1);
        y = std::clamp(y, 0, t.Height - 1);
        return double(t.Elevation[t.Index(x, y)]);
    };
    for (int py = 0; py < kSide; ++py) {
        const double v = (py + 0.5) / 2 - 0.5;
        const int y0 = int(std::floor(v));
        const double fy = v - y0;
        for (int px = 0; px < kSide; ++px) {
            const double u = (px + 0.5) / 2 - 0.5;
            const int x0 = int(std::floor(u));
            const double fx = u - x0;
            const double top = z(x0, y0) * (1 - fx) + z(x0 + 1, y0) * fx;
            const double bottom = z(x0, y0 + 1) * (1 - fx) + z(x0 + 1, y0 + 1) * fx;
            band[size_t(py) * kSide + px] = int32_t(std::floor((top * (1 - fy) + bottom * fy) / intervalM));
        }
    }
    // A line where the band changes to the east or the south: one pixel wide.
    out.assign(band.size(), 0);
    for (int py = 0; py < kSide; ++py) {
        for (int px = 0; px < kSide; ++px) {
            const size_t i = size_t(py) * kSide + px;
            if ((px + 1 < kSide && band[i + 1] != band[i]) || (py + 1 < kSide && band[i + kSide] != band[i])) out[i] = 1;
        }
    }
    return out;
}

GroundView MakeGroundView(const Terrain& t, bool hillshade, bool contours) {
    GroundView v;
    v.hillshade = hillshade;
    v.contours = contours;
    if (!t.Present()) return v;
    v.width = t.Width;
    v.height = t.Height;
    v.shade = HillshadeAmounts(t);
    v.contourIntervalM = ContourInterval(t);
    v.contour = ContourPixels(t, v.contourIntervalM);
    return v;
}

uint32_t ShownColour(const GroundView& v, const std::vector<uint32_t>& ground, const MapPicture& picture, int x, int y) {
    const uint32_t c = picture.Get(x, y);
    if (!MapPicture::Inside(x, y)) return c;
    const size_t at = size_t(y) * MapPicture::kSize + x;
    if (at >= ground.size() || ground[at] != c) return c;
    uint32_t shown = c;
    const int cx = x / 2, cy = y / 2;
    if (v.hillshade && cx < v.width && cy < v.height) {
        const size_t cell = size_t(cy) * v.width + cx;
        if (cell < v.shade.size()) shown = ShadeColour(shown, v.shade[cell]);
    }
    if (v.contours && at < v.contour.size() && v.contour[at]) shown = ShadeColour(shown, kContourShade);
    return shown;
}

MapPicture ShownPicture(const GroundView& v, const std::vector<uint32_t>& ground, const MapPicture& picture) {
    MapPicture out = picture;
    if (!v.Shows()) return out;
    for (int y = 0; y < MapPicture::kSize; ++y)
        for (int x = 0; x < MapPicture::kSize; ++x)
            out.pixels[size_t(y) * MapPicture::kSize + x] = ShownColour(v, ground, picture, x, y);
    return out;
}

std::string GroundText(const Terrain& t, int cx, int cy) {
    if (!t.Present() || cx < 0 || cy < 0 || cx >= t.Width || cy >= t.Height) return {};
    const size_t i = t.Index(cx, cy);
    if (i >= t.Elevation.size() || i >= t.Slope.size() || i >= t.Aspect.size()) return {};
    std::string text = " - " + std::to_string(Round32(t.Elevation[i])) + " m, ";
    const int32_t slope = Round32(t.Slope[i]);
    if (slope == 0) return text + "flat";
    static constexpr const char* kPoints[8] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    const int32_t point = ((Round32(t.Aspect[i] / 45.0) % 8) + 8) % 8;
    return text + "slope " + std::to_string(slope) + "\u00b0, facing " + kPoints[point];
}

}  // namespace torvex
