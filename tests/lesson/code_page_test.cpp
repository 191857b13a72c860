// Lesson texts shown to the trainee: UTF-8 kept as it is, anything else read as Windows-1252.
#include <gtest/gtest.h>

#include "lesson/code_page.h"

namespace torvex::test {
namespace {

TEST(CodePage, Utf8StaysAndOtherTextIsReadAsWindows1252) {
    struct Case {
        const char* bytes;
        const char* shown;
    } cases[] = {
        {"Crew 1", "Crew 1"},
        {"", ""},
        {"\xC3\x89quipe \xE2\x82\xAC \xF0\x9F\x94\xA5", "\xC3\x89quipe \xE2\x82\xAC \xF0\x9F\x94\xA5"},  // UTF-8
        {"\xC9quipe", "\xC3\x89quipe"},                        // 1252 capital E acute
        {"Caf\xE9", "Caf\xC3\xA9"},                            // 1252 e acute at the end
        {"\x80 \x93x\x94 \x99", "\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D \xE2\x84\xA2"},  // euro, quotes, TM
        {"\x81\x8D", "\xC2\x81\xC2\x8D"},                      // unassigned in 1252: C1 controls
        {"\xC3", "\xC3\x83"},                                  // a cut-off UTF-8 sequence
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                      // overlong
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},      // a surrogate
        {"\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"},  // past U+10FFFF
        {"R\xC3\xA9serve \xE9", "R\xC3\x83\xC2\xA9serve \xC3\xA9"},  // not all UTF-8: all 1252
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShownText(c.bytes), c.shown) << c.bytes;
        EXPECT_TRUE(IsUtf8(ShownText(c.bytes))) << c.bytes;
    }
}

}  // namespace
}  // namespace torvex::test
