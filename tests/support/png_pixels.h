// PNG files decoded by libpng itself, so a test of our writer does not lean on our own reading.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace torvex::test {

struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // 3 bytes a pixel, rows top to bottom
    std::array<int, 3> At(int x, int y) const {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

// False with *error set (libpng's message) when libpng does not accept the bytes as a PNG.
bool DecodePng(const std::vector<uint8_t>& bytes, RgbImage& out, std::string* error);

}  // namespace torvex::test
