// Map pictures as compact images for the report: WebP through libwebp, and base64 for data URIs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace torvex {

struct MapPicture;

// A square part of the 512 x 512 picture, in picture pixels.
struct PictureCrop {
    int x = 0, y = 0, size = 512;
};

// The square around every pixel that differs from start in any of pictures (the fire, its lines
// and drops), with a margin, kept on the picture. The whole picture when nothing differs.
PictureCrop FireCrop(const MapPicture& start, const std::vector<const MapPicture*>& pictures);

// Where two fires that began on start differ: cells burned by a only, by b only, by both, over the
// map washed pale.
constexpr uint32_t kOnlyAColour = 0x0061E6u;  // Rgb(230, 97, 0)
constexpr uint32_t kOnlyBColour = 0xB45F1Au;  // Rgb(26, 95, 180)
constexpr uint32_t kBothColour = 0x505050u;
void FireDifference(const MapPicture& start, const MapPicture& a, const MapPicture& b, MapPicture& out);

// 8-bit RGB rows of the picture (colours are 0x00BBGGRR).
std::vector<uint8_t> PictureRgb(const MapPicture& picture);
// Lossy WebP at the given quality (0-100); empty when the encoder fails.
std::vector<uint8_t> EncodeWebp(const MapPicture& picture, float quality = 85);
// The cropped part only.
std::vector<uint8_t> EncodeWebp(const MapPicture& picture, const PictureCrop& crop, float quality = 85);
// The same of width x height 8-bit RGB pixels, rows top to bottom.
std::vector<uint8_t> EncodeWebp(int width, int height, const std::vector<uint8_t>& rgb, float quality = 85);
std::string Base64(const std::vector<uint8_t>& bytes);

}  // namespace torvex
