// Map previews: a lesson's map bitmap in its own colours as a PNG.
#include "authoring/map_png.h"

#include "display/bmp.h"
#include "display/png.h"
#include "authoring/fuel_map_bitmap.h"

namespace torvex::lessontool {

std::vector<uint8_t> MapPreviewPng(const std::vector<uint8_t>& bitmap, int scale) {
    const FuelMap map = MapFromBitmap(bitmap);
    const Bmp8View view = *ReadBmp8(bitmap);  // MapFromBitmap has taken it
    const int side = kMapSide * scale;
    std::vector<uint8_t> rgb(static_cast<size_t>(side) * side * 3);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const uint32_t c = view.Colour(map.At(x / scale, y / scale));
            uint8_t* p = &rgb[(static_cast<size_t>(y) * side + x) * 3];
            p[0] = uint8_t(c);
            p[1] = uint8_t(c >> 8);
            p[2] = uint8_t(c >> 16);
        }
    return torvex::EncodePng(side, side, rgb);
}

}  // namespace torvex::lessontool
