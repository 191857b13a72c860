// Windows bitmap files: the reader and writer of 8-bit images, and the 24-bit writer.
#include "display/bmp.h"

#include "display/output_files.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/input_file.h"

namespace torvex {

void Bitmap8::SetColour(int index, uint8_t r, uint8_t g, uint8_t b) {
    uint8_t* e = &colourTable[size_t(index) * 4];
    e[0] = b;
    e[1] = g;
    e[2] = r;
    e[3] = 0;
}

uint32_t Bitmap8::Colour(int index) const {
    const uint8_t* e = &colourTable[size_t(index) * 4];
    return uint32_t(e[2]) | (uint32_t(e[1]) << 8) | (uint32_t(e[0]) << 16);
}

float Bitmap8::CellSize() const {
    float f;
    std::memcpy(&f, &reserved, 4);
    return f;
}

void Bitmap8::SetCellSize(float metres) { std::memcpy(&reserved, &metres, 4); }

namespace {

void WriteFileHeader(uint8_t* p, uint32_t fileSize, uint32_t reserved, uint32_t pixelOffset) {
    p[0] = 'B';
    p[1] = 'M';
    WriteLE32(p + 2, fileSize);
    WriteLE32(p + 6, reserved);
    WriteLE32(p + 10, pixelOffset);
}

void WriteInfoHeader(uint8_t* p, int32_t width, int32_t height, uint16_t bits, uint32_t imageSize,
                     uint32_t coloursUsed) {
    WriteLE32(p, 40);
    WriteLE32(p + 4, uint32_t(width));
    WriteLE32(p + 8, uint32_t(height));
    WriteLE16(p + 12, 1);
    WriteLE16(p + 14, bits);
    WriteLE32(p + 16, 0);  // uncompressed
    WriteLE32(p + 20, imageSize);
    WriteLE32(p + 24, 2835);  // 72 dots per inch
    WriteLE32(p + 28, 2835);
    WriteLE32(p + 32, coloursUsed);
    WriteLE32(p + 36, 0);
}

}  // namespace

std::vector<uint8_t> EncodeBitmap8(const Bitmap8& image) {
    const size_t stride = Bmp8RowStride(image.width);
    const size_t imageSize = stride * size_t(image.height);
    std::vector<uint8_t> out(kBmp8HeaderBytes + imageSize, 0);
    WriteFileHeader(out.data(), uint32_t(out.size()), image.reserved, uint32_t(kBmp8HeaderBytes));
    WriteInfoHeader(out.data() + kBmpFileHeaderBytes, image.width, image.height, 8, uint32_t(imageSize), 256);
    std::memcpy(out.data() + kBmpFileHeaderBytes + kBmpInfoHeaderBytes, image.colourTable.data(),
                kBmpColourTableBytes);
    for (int32_t r = 0; r < image.height; ++r) {
        std::memcpy(out.data() + kBmp8HeaderBytes + size_t(r) * stride, image.pixels.data() + size_t(r) * image.width,
                    size_t(image.width));
    }
    return out;
}

std::optional<Bmp8View> ReadBmp8(const uint8_t* p, size_t size, std::string* error, std::optional<Bmp8Size> expected) {
    auto fail = [error](const std::string& what) -> std::optional<Bmp8View> {
        if (error) *error = what;
        return std::nullopt;
    };
    if (size < kBmpFileHeaderBytes + kBmpInfoHeaderBytes)
        return fail("is " + std::to_string(size) + " bytes, too short for the bitmap headers");
    if (p[0] != 'B' || p[1] != 'M') return fail("does not start with \"BM\"");
    const uint32_t infoSize = ReadLE32(p + kBmpFileHeaderBytes);
    if (infoSize < kBmpInfoHeaderBytes)
        return fail("has an info header of " + std::to_string(infoSize) + " bytes, fewer than 40");
    if (infoSize > size - kBmpFileHeaderBytes) return fail("ends inside its info header");
    const uint8_t* info = p + kBmpFileHeaderBytes;
    const int32_t width = int32_t(ReadLE32(info + 4));
    const int32_t rawHeight = int32_t(ReadLE32(info + 8));
    const uint16_t bits = ReadLE16(info + 14);
    if (bits != 8) return fail("has " + std::to_string(bits) + " bits per pixel, not 8");
    if (ReadLE32(info + 16) != 0) return fail("is compressed");
    if (width <= 0 || width > 65535 || rawHeight == 0 || rawHeight > 65535 || rawHeight < -65535)
        return fail("is " + std::to_string(width) + " x " + std::to_string(rawHeight) +
                    " pixels; 1 to 65535 each way are supported");
    const int32_t height = rawHeight < 0 ? -rawHeight : rawHeight;
    if (expected && (width != expected->width || height != expected->height))
        return fail("is " + std::to_string(width) + " x " + std::to_string(height) + ", not " +
                    std::to_string(expected->width) + " x " + std::to_string(expected->height));
    uint32_t colours = ReadLE32(info + 32);
    if (colours == 0) colours = 256;  // none given: as many as 8 bits can index
    if (colours > 256) return fail("lists " + std::to_string(colours) + " colours; 8 bits index at most 256");
    const size_t tableAt = kBmpFileHeaderBytes + infoSize;
    const size_t tableEnd = tableAt + 4 * size_t(colours);
    if (tableEnd > size) return fail("ends inside its colour table");

    Bmp8View v;
    v.width = width;
    v.height = height;
    v.topDown = rawHeight < 0;
    v.reserved = ReadLE32(p + 6);
    v.pixelOffset = ReadLE32(p + 10);
    v.colourTable = p + tableAt;
    v.colourCount = int(colours);
    v.stride = Bmp8RowStride(width);
    if (v.pixelOffset < tableEnd)
        return fail("has its pixels at byte " + std::to_string(v.pixelOffset) + ", inside its headers and colour table (" +
                    std::to_string(tableEnd) + " bytes)");
    if (v.pixelOffset > size)
        return fail("has its pixels at byte " + std::to_string(v.pixelOffset) + ", past its end (" +
                    std::to_string(size) + " bytes)");
    // The last row may end without its padding.
    const size_t rowBytes = v.stride * size_t(v.height - 1) + size_t(width);
    if (rowBytes > size - v.pixelOffset)
        return fail("is cut short: " + std::to_string(v.height) + " rows of " + std::to_string(width) + " pixels need " +
                    std::to_string(rowBytes) + " bytes from byte " + std::to_string(v.pixelOffset) + ", the file has " +
                    std::to_string(size) + " bytes");
    v.pixels = p + v.pixelOffset;
    return v;
}

uint32_t Bmp8View::Colour(int index) const {
    if (index < 0 || index >= colourCount) return 0;
    const uint8_t* e = colourTable + 4 * size_t(index);
    return uint32_t(e[2]) | (uint32_t(e[1]) << 8) | (uint32_t(e[0]) << 16);
}

float Bmp8View::CellSize() const {
    float f;
    std::memcpy(&f, &reserved, 4);
    return f;
}

std::array<uint32_t, 256> Bmp8ColoursAsFarAsRead(const uint8_t* p, size_t size) {
    std::array<uint32_t, 256> colours{};
    // A header that cannot say how long it is counts as the usual 40 bytes.
    uint64_t infoSize = kBmpInfoHeaderBytes;
    if (size >= kBmpFileHeaderBytes + 4) infoSize = std::max<uint64_t>(infoSize, ReadLE32(p + kBmpFileHeaderBytes));
    const uint64_t tableAt = kBmpFileHeaderBytes + infoSize;
    for (size_t i = 0; i < colours.size(); ++i) {
        const uint64_t at = tableAt + 4 * i;
        if (at + 3 > size) break;
        colours[i] = uint32_t(p[at + 2]) | (uint32_t(p[at + 1]) << 8) | (uint32_t(p[at]) << 16);
    }
    return colours;
}

bool DecodeBitmap8(const std::vector<uint8_t>& bytes, Bitmap8& out, std::string* error) {
    const std::optional<Bmp8View> v = ReadBmp8(bytes, error);
    if (!v) return false;
    Bitmap8 img;
    img.width = v->width;
    img.height = v->height;
    img.reserved = v->reserved;
    std::memcpy(img.colourTable.data(), v->colourTable, 4 * size_t(v->colourCount));
    img.pixels.resize(size_t(v->width) * v->height);
    for (int32_t r = 0; r < v->height; ++r)
        std::memcpy(img.pixels.data() + size_t(r) * v->width, v->RowFromBottom(r), size_t(v->width));
    out = std::move(img);
    return true;
}

std::vector<uint8_t> EncodeBitmap24(int32_t width, int32_t height, const std::vector<uint32_t>& pixelsTopDown) {
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    const size_t headerBytes = kBmpFileHeaderBytes + kBmpInfoHeaderBytes;
    std::vector<uint8_t> out(headerBytes + stride * size_t(height), 0);
    WriteFileHeader(out.data(), uint32_t(out.size()), 0, uint32_t(headerBytes));
    WriteInfoHeader(out.data() + kBmpFileHeaderBytes, width, height, 24, uint32_t(stride * size_t(height)), 0);
    for (int32_t r = 0; r < height; ++r) {
        uint8_t* row = out.data() + headerBytes + size_t(height - 1 - r) * stride;
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t c = pixelsTopDown[size_t(r) * width + x];
            row[3 * x] = uint8_t(c >> 16);
            row[3 * x + 1] = uint8_t(c >> 8);
            row[3 * x + 2] = uint8_t(c);
        }
    }
    return out;
}

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out, size_t maxBytes) {
    // Only the files' kind: a larger file is read in part where its reader wants only its head.
    if (!InputRefusal(path, UINT64_MAX).empty()) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // Read through the stream, not its buffer: a folder or a failing device then sets the stream's
    // bad bit instead of throwing, and a device that never ends is read only up to maxBytes.
    std::vector<uint8_t> bytes;
    // A file's size is known: one allocation, not a vector grown and copied chunk by chunk (the
    // textures alone are megabytes, read at every start).
    std::error_code ec;
    if (const auto size = std::filesystem::file_size(path, ec); !ec) bytes.reserve(std::min<uintmax_t>(size, maxBytes));
    char chunk[65536];
    while (bytes.size() < maxBytes) {
        in.read(chunk, static_cast<std::streamsize>(std::min(sizeof chunk, maxBytes - bytes.size())));
        // As bytes, so the insert is one copy rather than a conversion of each character.
        const auto* b = reinterpret_cast<const uint8_t*>(chunk);
        bytes.insert(bytes.end(), b, b + in.gcount());
        if (!in) break;
    }
    if (in.bad()) return false;
    out = std::move(bytes);
    return true;
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    return WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), nullptr,
                          Durable::No);
}

}  // namespace torvex
