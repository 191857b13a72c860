// The PNG writer, checked by decoding its files with libpng.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/picture.h"
#include "display/png.h"
#include "support/png_pixels.h"

namespace torvex::test {
namespace {

namespace fs = std::filesystem;

TEST(Png, MapPictureDecodesToItsColoursAndIsCompressed) {
    MapPicture pic;
    pic.Fill(Rgb(0, 40, 100));
    pic.Set(0, 0, Rgb(1, 2, 3));
    pic.Set(511, 511, kBurningRed);
    pic.Set(300, 7, 0xAB000000u | Rgb(9, 8, 7));  // a marker byte on top is not a colour
    const std::vector<uint8_t> png = EncodePng(pic);

    RgbImage img;
    std::string error;
    ASSERT_TRUE(DecodePng(png, img, &error)) << error;
    ASSERT_EQ(img.width, 512);
    ASSERT_EQ(img.height, 512);
    EXPECT_EQ(img.At(0, 0), (std::array<int, 3>{1, 2, 3}));
    EXPECT_EQ(img.At(1, 0), (std::array<int, 3>{0, 40, 100}));
    EXPECT_EQ(img.At(511, 511), (std::array<int, 3>{128, 0, 0}));
    EXPECT_EQ(img.At(300, 7), (std::array<int, 3>{9, 8, 7}));
    EXPECT_EQ(img.At(7, 300), (std::array<int, 3>{0, 40, 100}));
    // A mostly even picture packs far below its 768 KB of raw pixels.
    EXPECT_LT(png.size(), 20'000u);
}

TEST(Png, AnyShapeKeepsRowOrderAndRefusesWhatIsNoImage) {
    // 3 x 2 pixels: rows of odd length, each pixel its own colour.
    std::vector<uint8_t> rgb;
    for (int i = 0; i < 6; ++i) rgb.insert(rgb.end(), {uint8_t(i), uint8_t(10 * i), uint8_t(200 - i)});
    RgbImage img;
    std::string error;
    ASSERT_TRUE(DecodePng(EncodePng(3, 2, rgb), img, &error)) << error;
    ASSERT_EQ(img.width, 3);
    ASSERT_EQ(img.height, 2);
    EXPECT_EQ(img.rgb, rgb);

    EXPECT_TRUE(EncodePng(0, 2, {}).empty());
    EXPECT_TRUE(EncodePng(3, 2, std::vector<uint8_t>(17)).empty());  // one byte short
}

TEST(Png, WriteNamesThePathItCannotWrite) {
    MapPicture pic;
    const fs::path dir = fs::temp_directory_path() / ("torvex-png-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string error;
    ASSERT_TRUE(WritePng(pic, (dir / "map.png").string(), &error)) << error;
    std::ifstream f(dir / "map.png", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
    RgbImage img;
    EXPECT_TRUE(DecodePng(bytes, img, &error)) << error;

    const std::string missing = (dir / "no-such-folder" / "map.png").string();
    EXPECT_FALSE(WritePng(pic, missing, &error));
    EXPECT_NE(error.find(missing), std::string::npos) << error;
    fs::remove_all(dir);
}

}  // namespace
}  // namespace torvex::test
