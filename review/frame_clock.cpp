// A small clock drawn into an animation frame with a built-in 3 x 5 pixel font.
#include "review/frame_clock.h"

#include <array>

#include "base/formats.h"
#include "base/picture.h"

namespace torvex {

namespace {

constexpr int kScale = 2;               // each font pixel is 2 x 2 frame pixels
constexpr int kGlyphW = 3, kGlyphH = 5;
// (3 + 1) × 2 = 8 frame pixels per character, which leaves one font pixel of gap.
constexpr int kAdvance = (kGlyphW + 1) * kScale;
constexpr int kPad = 3, kLeft = 4, kTop = 4;

// Rows top to bottom, three bits each, the high bit on the left.
struct Glyph {
    char c;
    std::array<uint8_t, kGlyphH> rows;
};
// Characters not in this table, such as the space, draw nothing but still advance.
constexpr Glyph kFont[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 7, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 1, 1}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {':', {0, 2, 0, 2, 0}}, {'D', {6, 5, 5, 5, 6}},
    {'A', {2, 5, 7, 5, 5}}, {'Y', {5, 5, 2, 2, 2}},
};

// Returns nullptr for characters outside the font.
const Glyph* Find(char c) {
    for (const Glyph& g : kFont)
        if (g.c == c) return &g;
    return nullptr;
}

// Each pixel is clipped with MapPicture::Inside, so a box running past the picture's edge is cut
// rather than written out of range.
void Fill(MapPicture& p, int x0, int y0, int w, int h, uint32_t colour) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (MapPicture::Inside(x, y)) p.pixels[static_cast<size_t>(y) * MapPicture::kSize + x] = colour;
}

}  // namespace

std::string FrameClockText(int32_t clockMinute) { return "DAY " + DayText(clockMinute) + " " + TimeText(clockMinute); }

void DrawFrameClock(MapPicture& picture, const std::string& text) {
    // The trailing gap is dropped and padding added on both sides. For example, "DAY 1 06:00" (11
    // characters) gives 11 × 8 − 2 + 6 = 92 pixels wide, and the box is 5 × 2 + 6 = 16 pixels
    // high.
    const int width = static_cast<int>(text.size()) * kAdvance - kScale + 2 * kPad;
    Fill(picture, kLeft, kTop, width, kGlyphH * kScale + 2 * kPad, kBlack);
    int x = kLeft + kPad;
    for (char c : text) {
        if (const Glyph* g = Find(c))
            for (int row = 0; row < kGlyphH; ++row)
                for (int col = 0; col < kGlyphW; ++col)
                    if (g->rows[row] >> (kGlyphW - 1 - col) & 1)
                        Fill(picture, x + col * kScale, kTop + kPad + row * kScale, kScale, kScale, kWhite);
        // The advance happens even for an unknown character, so the text keeps its spacing.
        x += kAdvance;
    }
}

}  // namespace torvex
