// The text rule for names and messages: which characters it refuses, and how a text is made plain.
#include "base/plain_text.h"

#include <gtest/gtest.h>

#include <string>

namespace torvex {
namespace {

TEST(PlainText, RefusesControlsDirectionOverridesAndWhatIsNotUtf8) {
    const struct {
        std::string text;
        TextFault fault;
    } cases[] = {
        {"", TextFault::None},
        {"Ana Ruiz", TextFault::None},
        {"\u00c9quipe 3 \u2014 Granite \U0001F692", TextFault::None},
        {"a\tb", TextFault::Control},
        {std::string("a\0b", 3), TextFault::Control},
        {"a\x7f", TextFault::Control},
        {"a\u0080", TextFault::Control},
        {"a\u009f", TextFault::Control},
        {"a\u00a0b", TextFault::None},  // the first character past C1
        {"\u202a", TextFault::Bidirectional},
        {"Ana\u202eZ", TextFault::Bidirectional},
        {"\u2066x\u2069", TextFault::Bidirectional},
        {"\u2029\u202f\u2065\u206a", TextFault::None},  // their neighbours
        {"caf\xe9", TextFault::NotUtf8},
        {"\xed\xa0\x80", TextFault::NotUtf8},  // a surrogate
        {"\xc0\xaf", TextFault::NotUtf8},      // overlong
        {"\xe2\x80", TextFault::NotUtf8},      // cut
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlainTextFault(c.text), c.fault) << c.text;
        EXPECT_EQ(IsPlainText(c.text), c.fault == TextFault::None) << c.text;
    }
    EXPECT_STREQ(TextFaultWords(TextFault::Bidirectional), "holds a bidirectional control character");
}

// Two names that look alike must be one name: what shows nothing is refused in a name (and only in a
// name: a message may break its lines), and every kind of space around it goes.
TEST(PlainText, ANameHoldsNothingThatShowsNothing) {
    const struct {
        std::string name;
        TextFault fault;
    } cases[] = {
        {"Ana Ruiz", TextFault::None},
        {"Ana\u200b", TextFault::Invisible},
        {"A\u200cna", TextFault::Invisible},
        {"A\u200dna", TextFault::Invisible},
        {"Ana\u200e", TextFault::Invisible},
        {"\u200fAna", TextFault::Invisible},
        {"Ana\u2028Ben", TextFault::Invisible},
        {"Ana\u2029", TextFault::Invisible},
        {"Ana\u2060", TextFault::Invisible},
        {"\ufeffAna", TextFault::Invisible},
        {"Ana\u202eZ", TextFault::Bidirectional},  // plain text's faults first
        {"Ana\u200a\u2010\u2027\u2030\u205f\u2061\ufefe\ufe0f", TextFault::None},  // their neighbours
        {"Jos\u00e9 \U0001f692", TextFault::None},
    };
    for (const auto& c : cases) EXPECT_EQ(NameFault(c.name), c.fault) << c.name;
    EXPECT_EQ(PlainTextFault("Ana\u2028Ben\u200b"), TextFault::None);
    EXPECT_STREQ(TextFaultWords(TextFault::Invisible), "holds an invisible character");

    const struct {
        std::string text, trimmed;
    } spaces[] = {
        {" \tAna Ruiz\t ", "Ana Ruiz"},
        {"\u00a0Ana\u00a0Ruiz\u3000", "Ana\u00a0Ruiz"},  // inside a name a space stays
        {"\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009\u200a\u202f\u205f\u1680", ""},
        {"\u00a0", ""},
        {"\u00e9\u00a0", "\u00e9"},
        {"\u200bAna", "\u200bAna"},  // not a space: the name rule refuses it
        {"Ana\xc2", "Ana\xc2"},  // a cut character is left for the rule to refuse
    };
    for (const auto& c : spaces) EXPECT_EQ(TrimSpaces(c.text), c.trimmed) << c.text;
}

TEST(PlainText, MadePlainEachRefusedCharacterIsReplacedAndTheRestKept) {
    EXPECT_EQ(PlainTextOf("Crew\u202e 1\n\xff\u00e9"), "Crew\uFFFD 1\uFFFD\uFFFD\u00e9");
    EXPECT_EQ(PlainTextOf("hold\tthe\u2067flank", " "), "hold the flank");
    EXPECT_EQ(PlainTextOf("\U0001F692 \u00e9"), "\U0001F692 \u00e9");
    EXPECT_TRUE(IsPlainText(PlainTextOf(std::string("\0\x80\xed\xa0\x80\u0085", 8))));
}

TEST(PlainText, CountsAndCutsBetweenCharacters) {
    EXPECT_EQ(Utf8Characters("a\u00e9\U0001F692"), 3u);
    EXPECT_EQ(CutUtf8("ab\u00e9", 3), "ab");
    EXPECT_EQ(CutUtf8("ab\u00e9", 4), "ab\u00e9");
    EXPECT_EQ(CutUtf8("\U0001F692x", 3), "");
    EXPECT_EQ(CutUtf8("abc", 2), "ab");
}

}  // namespace
}  // namespace torvex
