// PNG encoding through libpng's simplified interface, which reports errors by return value
// rather than by longjmp, so no C++ object is skipped over on a failure.
#include "display/png.h"

#include <png.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "base/picture.h"
#include "display/output_files.h"

namespace torvex {

std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgb) {
    if (width <= 0 || height <= 0 || rgb.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 3)
        return {};
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // Unfiltered rows at a low zlib level: the fuel textures repeat byte for byte, which the
    // matcher finds in raw rows and loses in filtered ones, so this is both faster and smaller.
    image.flags = PNG_IMAGE_FLAG_FAST;
    // The first call only measures; the second writes into a buffer of that size.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    out.resize(size);
    return out;
}

std::vector<uint8_t> EncodePng(const MapPicture& picture) {
    const int n = MapPicture::kSize;
    std::vector<uint8_t> rgb;
    rgb.reserve(static_cast<size_t>(n) * n * 3);
    for (uint32_t c : picture.pixels) {
        rgb.push_back(static_cast<uint8_t>(c));
        rgb.push_back(static_cast<uint8_t>(c >> 8));
        rgb.push_back(static_cast<uint8_t>(c >> 16));
    }
    return EncodePng(n, n, rgb);
}

bool WritePng(const MapPicture& picture, const std::string& path, std::string* error) {
    const std::vector<uint8_t> png = EncodePng(picture);
    if (png.empty()) {
        if (error) *error = "cannot encode the map picture as PNG for " + path;
        return false;
    }
    return WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), error);
}

}  // namespace torvex
