// Input files: anything but a regular file, and a file over its bound, refused before it is read.
#include "base/input_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/lesson_bytes.h"

namespace torvex::test {
namespace {

TEST(InputFile, OnlyARegularFileWithinItsBoundIsRead) {
    TempDir dir;
    const std::string small = dir.File("small.json"), fifo = dir.File("fifo"), big = dir.File("big");
    std::ofstream(small) << "[1, 2]";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream{big};
    ASSERT_EQ(::truncate(big.c_str(), (off_t(1) << 30) + 1), 0);  // sparse: nothing is written
    ASSERT_EQ(::symlink("/dev/zero", dir.File("zero.tif").c_str()), 0);
    const struct {
        std::string path;
        uint64_t max;
        std::string refusal;  // empty: read
    } cases[] = {
        {small, 6, ""},
        {small, 5, "is 6 bytes, more than the 5 bytes such a file may be"},
        {big, uint64_t(1) << 30, "is 2 GB, more than the 1 GB such a file may be"},
        {"/dev/zero", UINT64_MAX, "is a device, not a file"},
        {dir.File("zero.tif"), UINT64_MAX, "is a device, not a file"},
        {fifo, UINT64_MAX, "is a pipe, not a file"},
        {dir.path(), UINT64_MAX, "is a folder, not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(InputRefusal(c.path, c.max), c.refusal);
        std::vector<uint8_t> bytes{9};
        std::string why;
        EXPECT_EQ(ReadInputFile(c.path, c.max, bytes, &why), c.refusal.empty());
        EXPECT_EQ(why, c.refusal);
        if (c.refusal.empty()) {
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "[1, 2]");
        } else {
            EXPECT_EQ(bytes, std::vector<uint8_t>{9}) << "a refusal leaves the output alone";
        }
    }
    // A file that is not there is left to the reader's own words.
    EXPECT_EQ(InputRefusal(dir.File("none"), 1), "");
    std::vector<uint8_t> bytes;
    std::string why;
    EXPECT_FALSE(ReadInputFile(dir.File("none"), 1, bytes, &why));
    EXPECT_EQ(why, "cannot be read (No such file or directory)");
}

TEST(InputFile, SizesAreSaidRoundedUp) {
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "0 bytes"},        {1, "1 byte"},       {1023, "1023 bytes"}, {1024, "1 KB"},
        {1025, "2 KB"},        {64u << 20, "64 MB"}, {(64u << 20) + 1, "65 MB"},
        {UINT64_MAX, "16 EB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(ByteSizeText(bytes), text) << bytes;
}

}  // namespace
}  // namespace torvex::test
