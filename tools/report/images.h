// Map pictures as compact images for the report: WebP through libwebp, and base64 for data URIs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace torvex {

struct MapPicture;

// 8-bit RGB rows of the picture (colours are 0x00BBGGRR).
std::vector<uint8_t> PictureRgb(const MapPicture& picture);
// Lossy WebP at the given quality (0-100); empty when the encoder fails.
std::vector<uint8_t> EncodeWebp(const MapPicture& picture, float quality = 85);
// The same of width x height 8-bit RGB pixels, rows top to bottom.
std::vector<uint8_t> EncodeWebp(int width, int height, const std::vector<uint8_t>& rgb, float quality = 85);
std::string Base64(const std::vector<uint8_t>& bytes);

}  // namespace torvex
