// The one 8-bit bitmap reader and writer: what the reader refuses and why, what it takes, and
// writer to reader round trips.
#include <gtest/gtest.h>

#include <functional>

#include "base/picture.h"
#include "display/bmp.h"

namespace torvex {
namespace {

// A 6 x 3 image: rows padded to 8 bytes, pixel (x, y from the bottom) is 10 y + x.
Bitmap8 SmallImage() {
    // Builds the 6 x 3 image row by row from index 0, so pixels[i] is at x = i % 6, y = i / 6 and
    // holds 10 y + x; for example, i = 13 gives x 1, y 2, value 21.
    Bitmap8 img;
    img.width = 6;
    img.height = 3;
    for (int i = 0; i < 18; ++i) img.pixels.push_back(uint8_t(10 * (i / 6) + i % 6));
    img.SetColour(5, 10, 20, 30);
    // The round trip reads this back through the view's CellSize(), so the writer must carry the
    // cell size inside the file.
    img.SetCellSize(30.0f);
    return img;
}

TEST(Bmp8Reader, MalformedHeadersAreRefusedWithTheReason) {
    using Edit = std::function<void(std::vector<uint8_t>&)>;
    // Every case below edits its own copy of these bytes, so each refusal comes from exactly one
    // fault; the full file is 1078 bytes of headers and a 256-entry colour table plus 24 pixel
    // bytes, 1102 in all.
    const std::vector<uint8_t> good = EncodeBitmap8(SmallImage());
    const struct {
        const char* what;
        Edit edit;
        const char* reason;
        // When set, the reader also refuses a file whose width and height differ from this; the
        // "wrong size" case relies on that alone, with the bytes left unedited.
        std::optional<Bmp8Size> expected = std::nullopt;
    } cases[] = {
        {"truncated in the headers", [](auto& b) { b.resize(40); }, "is 40 bytes, too short for the bitmap headers"},
        {"not BM", [](auto& b) { b[1] = 'A'; }, "does not start with \"BM\""},
        {"short info header", [](auto& b) { WriteLE32(&b[14], 12); }, "has an info header of 12 bytes, fewer than 40"},
        {"info header past the end", [](auto& b) { WriteLE32(&b[14], 5000); }, "ends inside its info header"},
        {"24 bits", [](auto& b) { WriteLE16(&b[28], 24); }, "has 24 bits per pixel, not 8"},
        {"compressed", [](auto& b) { WriteLE32(&b[30], 1); }, "is compressed"},
        {"no width", [](auto& b) { WriteLE32(&b[18], 0); }, "is 0 x 3 pixels; 1 to 65535 each way are supported"},
        {"wrong size", [](auto&) {}, "is 6 x 3, not 8 x 8", Bmp8Size{8, 8}},
        {"too many colours", [](auto& b) { WriteLE32(&b[46], 257); }, "lists 257 colours; 8 bits index at most 256"},
        {"truncated in the table", [](auto& b) { b.resize(500); }, "ends inside its colour table"},
        {"offset inside the table", [](auto& b) { WriteLE32(&b[10], 1000); },
         "has its pixels at byte 1000, inside its headers and colour table (1078 bytes)"},
        {"offset zero", [](auto& b) { WriteLE32(&b[10], 0); },
         "has its pixels at byte 0, inside its headers and colour table (1078 bytes)"},
        {"offset past the end", [](auto& b) { WriteLE32(&b[10], 2000); }, "has its pixels at byte 2000, past its end (1102 bytes)"},
        {"offset leaves too few bytes", [](auto& b) { WriteLE32(&b[10], 1081); },
         "is cut short: 3 rows of 6 pixels need 22 bytes from byte 1081, the file has 1102 bytes"},
        {"truncated in the last row", [](auto& b) { b.erase(b.end() - 3, b.end()); },
         "is cut short: 3 rows of 6 pixels need 22 bytes from byte 1078, the file has 1099 bytes"},
    };
    // The 22-byte need in the last two cases is 2 padded rows of 8 plus a final row of 6 unpadded
    // bytes: from 1081 that ends at 1103, one past 1102.
    for (const auto& c : cases) {
        std::vector<uint8_t> b = good;
        c.edit(b);
        std::string error;
        EXPECT_FALSE(ReadBmp8(b, &error, c.expected)) << c.what;
        EXPECT_EQ(error, c.reason) << c.what;
    }
    // A null error pointer must be accepted on success.
    EXPECT_TRUE(ReadBmp8(good, nullptr, Bmp8Size{6, 3}));
}

// The stored count of 2 makes the table 8 bytes, so the reader must take the pixel start from byte
// 10 rather than from the table's end; the 10-byte gap checks that.
TEST(Bmp8Reader, PixelsComeFromTheHeadersOffsetInImageOrder) {
    // A short table of 2 colours, a gap, then top-down rows whose last one has no padding.
    std::vector<uint8_t> b(14 + 40 + 8 + 10 + 8 + 8 + 6, 0);
    b[0] = 'B';
    b[1] = 'M';
    WriteLE32(&b[10], 14 + 40 + 8 + 10);
    WriteLE32(&b[14], 40);
    WriteLE32(&b[18], 6);
    // A negative height marks the rows as stored top row first.
    WriteLE32(&b[22], uint32_t(-3));
    WriteLE16(&b[28], 8);
    WriteLE32(&b[46], 2);
    // Table entries are stored blue, green, red, spare, so byte 2 of entry 1 (which starts at byte
    // 58) is its red.
    b[54 + 4 + 2] = 200;  // entry 1 red
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) b[72 + size_t(y) * 8 + x] = uint8_t(10 * y + x);  // stored top row first

    std::string error;
    const std::optional<Bmp8View> v = ReadBmp8(b, &error);
    ASSERT_TRUE(v) << error;
    EXPECT_EQ(v->height, 3);
    EXPECT_TRUE(v->topDown);
    EXPECT_EQ(v->pixelOffset, 72u);
    EXPECT_EQ(v->RowFromTop(0)[5], 5);
    EXPECT_EQ(v->RowFromTop(2)[1], 21);
    // The bottom row is the last stored row here, y = 2, whose first pixel is 20.
    EXPECT_EQ(v->RowFromBottom(0)[0], 20);
    EXPECT_EQ(v->Colour(1), Rgb(200, 0, 0));
    EXPECT_EQ(v->Colour(2), kBlack);  // past the table

    // The tolerant colour read of the same bytes, and of bytes cut inside entry 1.
    EXPECT_EQ(Bmp8ColoursAsFarAsRead(b.data(), b.size())[1], Rgb(200, 0, 0));
    // Cut at byte 60, entry 1 is incomplete, so index 1 falls back to black instead of the read
    // failing.
    EXPECT_EQ(Bmp8ColoursAsFarAsRead(b.data(), 54 + 4 + 2)[1], kBlack);
}

TEST(Bmp8Writer, RoundTripKeepsPixelsTableAndReservedWords) {
    const Bitmap8 img = SmallImage();
    const std::vector<uint8_t> bytes = EncodeBitmap8(img);
    // Each 6-pixel row is padded to 8 bytes, giving 24 pixel bytes after the fixed headers and
    // table.
    EXPECT_EQ(bytes.size(), kBmp8HeaderBytes + 8 * 3);

    std::string error;
    const std::optional<Bmp8View> v = ReadBmp8(bytes, &error);
    ASSERT_TRUE(v) << error;
    EXPECT_EQ(v->pixelOffset, kBmp8HeaderBytes);
    EXPECT_EQ(v->stride, 8u);
    EXPECT_FALSE(v->topDown);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(v->RowFromBottom(y)[x], img.At(x, y)) << x << ", " << y;
    EXPECT_EQ(v->Colour(5), Rgb(10, 20, 30));
    EXPECT_EQ(v->CellSize(), 30.0f);

    Bitmap8 back;
    ASSERT_TRUE(DecodeBitmap8(bytes, back, &error)) << error;
    EXPECT_EQ(back.pixels, img.pixels);
    EXPECT_EQ(back.colourTable, img.colourTable);
    EXPECT_EQ(back.reserved, img.reserved);
    // Re-encoding the decoded image must reproduce every byte, so the table and the reserved words
    // survive both ways.
    EXPECT_EQ(EncodeBitmap8(back), bytes);

    auto cut = bytes;
    cut.erase(cut.end() - 3, cut.end());
    EXPECT_FALSE(DecodeBitmap8(cut, back, &error));
    // Checking the old pixels shows that decoding writes nothing until the whole file is accepted.
    EXPECT_EQ(back.pixels, img.pixels);  // a refused file leaves the target alone
}

TEST(Bmp8Writer, LessonMapIsTheFullSizeFile) {
    Bitmap8 img;
    img.width = img.height = 256;
    img.pixels.assign(65536, 0);
    // 256-pixel rows need no padding: 1078 + 65536 = 66614.
    EXPECT_EQ(EncodeBitmap8(img).size(), 66614u);
}

}  // namespace
}  // namespace torvex
