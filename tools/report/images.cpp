// Map pictures as compact images for the report: WebP through libwebp, and base64 for data URIs.
#include "tools/report/images.h"

#include <webp/encode.h>

#include "base/picture.h"

namespace torvex {

std::vector<uint8_t> PictureRgb(const MapPicture& picture) {
    std::vector<uint8_t> rgb(picture.pixels.size() * 3);
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        const uint32_t c = picture.pixels[i];
        rgb[3 * i] = c & 0xFF;
        rgb[3 * i + 1] = (c >> 8) & 0xFF;
        rgb[3 * i + 2] = (c >> 16) & 0xFF;
    }
    return rgb;
}

std::vector<uint8_t> EncodeWebp(const MapPicture& picture, float quality) {
    return EncodeWebp(MapPicture::kSize, MapPicture::kSize, PictureRgb(picture), quality);
}

std::vector<uint8_t> EncodeWebp(int width, int height, const std::vector<uint8_t>& rgb, float quality) {
    if (width <= 0 || height <= 0 || rgb.size() < static_cast<size_t>(width) * height * 3) return {};
    uint8_t* out = nullptr;
    const size_t n = WebPEncodeRGB(rgb.data(), width, height, width * 3, quality, &out);
    std::vector<uint8_t> bytes(out, out + n);
    WebPFree(out);
    return bytes;
}

std::string Base64(const std::vector<uint8_t>& bytes) {
    static const char* kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t b0 = bytes[i], b1 = i + 1 < bytes.size() ? bytes[i + 1] : 0,
                       b2 = i + 2 < bytes.size() ? bytes[i + 2] : 0;
        const uint32_t v = b0 << 16 | b1 << 8 | b2;
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[v & 63] : '=';
    }
    return out;
}

}  // namespace torvex
