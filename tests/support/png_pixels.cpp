/*
 * Decodes PNG bytes into 8-bit RGB with libpng's simplified API: the header is read from memory,
 * the format set to RGB, then the pixels go into a buffer sized by PNG_IMAGE_SIZE.
 */
#include "support/png_pixels.h"

#include <png.h>

namespace torvex::test {

bool DecodePng(const std::vector<uint8_t>& bytes, RgbImage& out, std::string* error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        if (error) *error = image.message;
        return false;
    }
    // Set after the header is read, so libpng converts any colour type to RGB.
    image.format = PNG_FORMAT_RGB;
    RgbImage img;
    img.width = static_cast<int>(image.width);
    img.height = static_cast<int>(image.height);
    img.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, img.rgb.data(), 0, nullptr)) {
        if (error) *error = image.message;
        png_image_free(&image);
        return false;
    }
    out = std::move(img);
    return true;
}

}  // namespace torvex::test
