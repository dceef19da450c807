/*
 * Checks the UTF-8 helpers on several scripts and on malformed bytes, from counting and
 * classifying to lower-casing and trimming. Results are judged in characters rather than bytes,
 * except for TrimBytes, which works on a given set of bytes.
 */
#include "locale/Unicode.h"

#include <gtest/gtest.h>

namespace {

namespace U = Brindle::Translation::Unicode;

TEST(Unicode, CountsAndCutsCharacters) {
    EXPECT_EQ(U::Length("Ünïcode"), 7u);
    EXPECT_EQ(U::Length("日本語"), 3u);
    EXPECT_EQ(U::Length("\xF0\x9F\x90\xAE"), 1u);  // one four-byte character
    EXPECT_EQ(U::Length("\xff\xfe"), 2u);          // malformed bytes count one each
    EXPECT_EQ(U::Length("\xE6\x97"), 2u);          // a cut-off sequence too
    EXPECT_EQ(U::Prefix("Январь", 3), "Янв");
    EXPECT_EQ(U::Prefix("ab", 5), "ab");
}

TEST(Unicode, ClassifiesCharacters) {
    // The no-break spaces U+00A0 and U+202F and the ideographic space U+3000 count as white space,
    // but the zero-width space U+200B does not. The underscore falls in none of the three classes.
    struct Case {
        const char* text;
        bool letter, digit, space;
    } cases[] = {
        {"a", true, false, false},  {"Ж", true, false, false},      {"語", true, false, false},
        {"5", false, true, false},  {"٣", false, true, false},      {"_", false, false, false},
        {" ", false, false, true},  {"\xC2\xA0", false, false, true}, {"\xE2\x80\xAF", false, false, true},
        {"\xE3\x80\x80", false, false, true}, {"!", false, false, false}, {"\xE2\x80\x8B", false, false, false},
    };
    for (const Case& c : cases) {
        size_t pos = 0;
        // Each case holds a single character, so one decode from position 0 covers it.
        const char32_t ch = U::DecodeNext(c.text, pos);
        EXPECT_EQ(U::IsLetter(ch), c.letter) << c.text;
        EXPECT_EQ(U::IsDigit(ch), c.digit) << c.text;
        EXPECT_EQ(U::IsWhiteSpace(ch), c.space) << c.text;
    }
}

TEST(Unicode, LowerCasesEveryScriptOneToOne) {
    EXPECT_EQ(U::ToLower("KEY"), "key");
    EXPECT_EQ(U::ToLower("PT-BR"), "pt-br");
    EXPECT_EQ(U::ToLower("ÜÑÉ ŁÓDŹ"), "üñé łódź");
    EXPECT_EQ(U::ToLower("ДЕНЬ"), "день");
    // Full Unicode lower-casing would give an i followed by a combining dot; the one-to-one
    // mapping keeps it at one character.
    EXPECT_EQ(U::ToLower("İ"), "i");
    EXPECT_EQ(U::ToLower("ΣΩ"), "σω");
    EXPECT_EQ(U::ToLower("日本\xff"), "日本\xff");  // malformed bytes kept as they were
    EXPECT_TRUE(U::EqualsIgnoreCase("Pt-BR", "pt-br"));
    EXPECT_FALSE(U::EqualsIgnoreCase("es", "esp"));
}

TEST(Unicode, TrimsWhiteSpaceAndBytes) {
    EXPECT_EQ(U::Trim(" \t\xC2\xA0hello world\xE3\x80\x80\r\n"), "hello world");
    EXPECT_EQ(U::Trim("   "), "");
    EXPECT_EQ(U::Trim("日本"), "日本");
    // Just the ends are stripped. The tab between key and en stays, so a trimmed table line keeps
    // its columns.
    EXPECT_EQ(U::TrimBytes("\t\r\nkey\ten\t\r\n", "\t\r\n"), "key\ten");
    EXPECT_EQ(U::TrimBytes("\r\n", "\r\n"), "");
}

}  // namespace
