// Lesson texts as the trainee reads them: UTF-8 kept, Windows-1252 decoded.
#include "lesson/code_page.h"

#include <array>
#include <cstdint>

namespace torvex {

namespace {

// Windows-1252 at 0x80..0x9F; the five bytes it leaves unassigned keep their C1 control code points.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string ShownText(std::string_view bytes) {
    if (IsUtf8(bytes)) return std::string(bytes);
    return Windows1252ToUtf8(bytes);
}

std::string Windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        const auto b = static_cast<uint8_t>(ch);
        AppendUtf8(out, b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char32_t{b});
    }
    return out;
}

bool Utf8ToWindows1252(std::string_view utf8, std::string& out) {
    if (!IsUtf8(utf8)) return false;
    out.clear();
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<uint8_t>(utf8[i]);
        char32_t c = b;
        size_t len = 1;
        if (b >= 0xF0) {
            return false;  // beyond the 16-bit plane, nothing maps
        } else if (b >= 0xE0) {
            c = (b & 0x0Fu) << 12 | (static_cast<uint8_t>(utf8[i + 1]) & 0x3Fu) << 6 |
                (static_cast<uint8_t>(utf8[i + 2]) & 0x3Fu);
            len = 3;
        } else if (b >= 0xC0) {
            c = (b & 0x1Fu) << 6 | (static_cast<uint8_t>(utf8[i + 1]) & 0x3Fu);
            len = 2;
        }
        i += len;
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += static_cast<char>(c);
            continue;
        }
        size_t k = 0;
        while (k < kHigh.size() && kHigh[k] != c) ++k;
        if (k == kHigh.size()) return false;
        out += static_cast<char>(0x80 + k);
    }
    return true;
}

}  // namespace torvex
