// Windows bitmap files: 8-bit images with their own colour table (maps, textures), and 24-bit pictures.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace torvex {

constexpr size_t kBmpFileHeaderBytes = 14;
constexpr size_t kBmpInfoHeaderBytes = 40;
constexpr size_t kBmpColourTableBytes = 1024;
constexpr size_t kBmp8HeaderBytes = kBmpFileHeaderBytes + kBmpInfoHeaderBytes + kBmpColourTableBytes;  // 1078

inline uint16_t ReadLE16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t ReadLE32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void WriteLE16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void WriteLE32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// An 8-bit bitmap as its bytes hold it, without a copy: the header fields, where its colour table
// and its rows lie, and the rows in image order whatever order the file stores them in. Valid as
// long as the bytes it was read from.
struct Bmp8View {
    int32_t width = 0, height = 0;  // pixels; height counts rows whichever way they are stored
    bool topDown = false;           // a negative height in the file: the top row comes first
    uint32_t reserved = 0;          // the file header's two reserved words; lesson maps keep their cell size there
    uint32_t pixelOffset = 0;       // where the first stored row starts, as the file header says
    const uint8_t* colourTable = nullptr;  // entries of blue, green, red, reserved
    int colourCount = 0;                   // entries the table holds, 1 to 256
    const uint8_t* pixels = nullptr;       // the first stored row
    size_t stride = 0;                     // bytes from one stored row to the next, padding included

    // Row y counted from the bottom of the image (from the top), width colour indices.
    const uint8_t* RowFromBottom(int y) const {
        return pixels + size_t(topDown ? height - 1 - y : y) * stride;
    }
    const uint8_t* RowFromTop(int y) const { return RowFromBottom(height - 1 - y); }
    // Colour of a table entry as 0x00BBGGRR; black for an entry past the table.
    uint32_t Colour(int index) const;
    float CellSize() const;
};

// The one reader of 8-bit bitmaps: an uncompressed 8-bit image with a colour table and a pixel
// offset that lies past the headers and table and leaves room for every row; of the expected size
// when one is given. Otherwise nullopt, and *error says what is wrong, phrased to follow the file's
// name ("is compressed").
struct Bmp8Size {
    int32_t width = 0, height = 0;
};
std::optional<Bmp8View> ReadBmp8(const uint8_t* data, size_t size, std::string* error = nullptr,
                                 std::optional<Bmp8Size> expected = std::nullopt);
inline std::optional<Bmp8View> ReadBmp8(const std::vector<uint8_t>& bytes, std::string* error = nullptr,
                                        std::optional<Bmp8Size> expected = std::nullopt) {
    return ReadBmp8(bytes.data(), bytes.size(), error, expected);
}

// The colour table as far as the bytes hold it, for a reader that ignores a damaged file: entry i
// as 0x00BBGGRR, black where the bytes end before it.
std::array<uint32_t, 256> Bmp8ColoursAsFarAsRead(const uint8_t* data, size_t size);

// An 8-bit image of its own. The pixels are kept without row padding, row 0 the bottom row.
struct Bitmap8 {
    int32_t width = 0, height = 0;
    std::array<uint8_t, kBmpColourTableBytes> colourTable{};  // entries of blue, green, red, reserved
    std::vector<uint8_t> pixels;                              // width x height colour indices
    uint32_t reserved = 0;  // the file header's two reserved words; lesson maps keep their cell size there

    void SetColour(int index, uint8_t r, uint8_t g, uint8_t b);
    // Colour of a table entry as 0x00BBGGRR.
    uint32_t Colour(int index) const;
    uint8_t& At(int x, int yFromBottom) { return pixels[size_t(yFromBottom) * width + x]; }
    uint8_t At(int x, int yFromBottom) const { return pixels[size_t(yFromBottom) * width + x]; }
    float CellSize() const;
    void SetCellSize(float metres);
};

// Bytes per stored pixel row: rows are padded to a multiple of 4 bytes.
inline size_t Bmp8RowStride(int32_t width) { return (size_t(width) + 3) & ~size_t(3); }

// The one writer of 8-bit bitmaps: bottom-up, a 40-byte info header and all 256 colours, so the
// pixels start at byte 1078.
std::vector<uint8_t> EncodeBitmap8(const Bitmap8& image);
// ReadBmp8 into an image of its own; out is left alone when the bytes are refused.
bool DecodeBitmap8(const std::vector<uint8_t>& bytes, Bitmap8& out, std::string* error = nullptr);

// A 24-bit picture from pixels 0x00BBGGRR, row 0 the top row.
std::vector<uint8_t> EncodeBitmap24(int32_t width, int32_t height, const std::vector<uint32_t>& pixelsTopDown);

// Whole-file helpers; false when the file cannot be opened or fully read/written. A read stops
// after maxBytes.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out, size_t maxBytes = SIZE_MAX);
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace torvex
