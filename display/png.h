// PNG pictures through libpng: the map picture and the tools' previews.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace torvex {

struct MapPicture;

// 8-bit RGB PNG of width x height pixels; rgb holds 3 bytes per pixel, rows top to bottom.
// Empty when libpng refuses the image (a size of zero, or rgb too short).
std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgb);
// The map picture as a PNG (colours are 0x00BBGGRR; the top byte is ignored).
std::vector<uint8_t> EncodePng(const MapPicture& picture);
// Writes the picture to path; false with *error set when the file cannot be written.
bool WritePng(const MapPicture& picture, const std::string& path, std::string* error);

}  // namespace torvex
