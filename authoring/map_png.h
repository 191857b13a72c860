// Map previews: a lesson's map bitmap in its own colours as a PNG.
#pragma once

#include <cstdint>
#include <vector>

namespace torvex::lessontool {

// Each cell scale x scale pixels, north at the top; throws InputError for a bitmap MapFromBitmap refuses.
std::vector<uint8_t> MapPreviewPng(const std::vector<uint8_t>& bitmap, int scale);

}  // namespace torvex::lessontool
