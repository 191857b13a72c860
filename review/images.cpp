// Map pictures as compact images for the report: WebP through libwebp, and base64 for data URIs.
#include "review/images.h"

#include <webp/encode.h>

#include <algorithm>

#include "base/picture.h"

namespace torvex {

// Unpacks each 0x00BBGGRR pixel into three bytes in R, G, B order, the low byte being red, so n
// pixels give 3n bytes in row order; the top byte is dropped.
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

std::vector<uint8_t> EncodeWebp(const MapPicture& picture, const PictureCrop& crop, float quality) {
    std::vector<uint8_t> rgb;
    // Reads the crop row by row through Get, in the same byte order as PictureRgb, so the encoder
    // sees a tightly packed size x size image.
    rgb.reserve(static_cast<size_t>(crop.size) * crop.size * 3);
    for (int y = crop.y; y < crop.y + crop.size; ++y)
        for (int x = crop.x; x < crop.x + crop.size; ++x) {
            const uint32_t c = picture.Get(x, y);
            rgb.push_back(c & 0xFF);
            rgb.push_back((c >> 8) & 0xFF);
            rgb.push_back((c >> 16) & 0xFF);
        }
    return EncodeWebp(crop.size, crop.size, rgb, quality);
}

PictureCrop FireCrop(const MapPicture& start, const std::vector<const MapPicture*>& pictures) {
    constexpr int kSize = MapPicture::kSize;
    // The box starts empty (minimum at kSize, maximum at -1); x1 stays -1 only when no pixel of
    // any picture differs from start.
    int x0 = kSize, y0 = kSize, x1 = -1, y1 = -1;
    for (const MapPicture* p : pictures)
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (p->pixels[y * kSize + x] != start.pixels[y * kSize + x]) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
    // The default crop, which covers the whole picture.
    if (x1 < 0) return {};
    // A fifth of the fire's extent on each side, and never so close that a speck fills the frame.
    const int extent = std::max(x1 - x0, y1 - y0) + 1;
    // For differing pixels over x 100..139 and y 200..219, extent is 40 and the margin is max(16,
    // 8) = 16, giving 72; that is raised to the 96 minimum, so size is 96.
    const int size = std::min(kSize, std::max(96, extent + 2 * std::max(16, extent / 5)));
    // Centres the square on the box's middle and keeps it inside the picture; the x range above
    // gives (100 + 139 + 1) / 2 - 48 = 72.
    auto place = [&](int lo, int hi) { return std::clamp((lo + hi + 1) / 2 - size / 2, 0, kSize - size); };
    return {place(x0, x1), place(y0, y1), size};
}

void FireDifference(const MapPicture& start, const MapPicture& a, const MapPicture& b, MapPicture& out) {
    auto burned = [&](const MapPicture& p, size_t i) {
        // Alpha is masked off. A cell counts as burned only if it is black or burning red now and
        // was not that same colour at the start, so dark cells of the base map do not count.
        const uint32_t c = p.pixels[i] & 0xFFFFFFu;
        return (c == kBlack || c == kBurningRed) && c != (start.pixels[i] & 0xFFFFFFu);
    };
    out.pixels.resize(start.pixels.size());
    for (size_t i = 0; i < start.pixels.size(); ++i) {
        const bool inA = burned(a, i), inB = burned(b, i);
        if (inA || inB) {
            out.pixels[i] = inA && inB ? kBothColour : inA ? kOnlyAColour : kOnlyBColour;
            continue;
        }
        // The map washed two thirds of the way to white: where the fires were stays readable.
        const uint32_t c = start.pixels[i];
        uint32_t pale = 0;
        // Each channel becomes (c + 510) / 3, so 0 goes to 170, 90 to 200 and 255 stays 255; the
        // top byte of the result is zero.
        for (int shift : {0, 8, 16}) pale |= ((((c >> shift) & 0xFF) + 2 * 255) / 3) << shift;
        out.pixels[i] = pale;
    }
}

std::vector<uint8_t> EncodeWebp(int width, int height, const std::vector<uint8_t>& rgb, float quality) {
    // Refuses non-positive sizes and buffers too short for width x height pixels, returning an
    // empty vector.
    if (width <= 0 || height <= 0 || rgb.size() < static_cast<size_t>(width) * height * 3) return {};
    uint8_t* out = nullptr;
    // libwebp allocates the output and returns its length, which is 0 on failure, so a failed
    // encode gives an empty vector; the buffer is copied, then released with WebPFree.
    const size_t n = WebPEncodeRGB(rgb.data(), width, height, width * 3, quality, &out);
    std::vector<uint8_t> bytes(out, out + n);
    WebPFree(out);
    return bytes;
}

std::string Base64(const std::vector<uint8_t>& bytes) {
    static const char* kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Every 3 input bytes give 4 digits, with the last group padded, so 4 bytes give 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t b0 = bytes[i], b1 = i + 1 < bytes.size() ? bytes[i + 1] : 0,
                       b2 = i + 2 < bytes.size() ? bytes[i + 2] : 0;
        const uint32_t v = b0 << 16 | b1 << 8 | b2;
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        // A short last group is padded with '='; the single byte 0x4D gives "TQ==".
        out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[v & 63] : '=';
    }
    return out;
}

}  // namespace torvex
