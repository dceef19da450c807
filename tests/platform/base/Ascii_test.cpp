// ASCII case folding: only 'A'..'Z' change, so UTF-8 text and other bytes pass through untouched.
#include "platform/base/Ascii.h"

#include <gtest/gtest.h>

#include <string>

using namespace Platform;

TEST(Ascii, LowerChangesOnlyAsciiCapitals) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"PT-BR", "pt-br"},
        {"Ogg.WAV", "ogg.wav"},
        {"@[`{", "@[`{"},                            // the neighbours of A..Z and a..z
        {"\xC3\x89T\xC3\x89", "\xC3\x89t\xC3\x89"},  // "ÉTÉ": the É bytes are kept
        {std::string("A\0B\x80\xFF", 5), std::string("a\0b\x80\xFF", 5)},
    };
    for (const auto& c : cases) EXPECT_EQ(AsciiLower(c.in), c.out) << c.in;
}

TEST(Ascii, EndsWithNoCase) {
    const struct {
        const char* text;
        const char* suffix;
        bool ends;
    } cases[] = {
        {"art/Sun.SVG", ".svg", true}, {"art/sun.svg", ".SVG", true},
        {"art/sun.svg", "", true},     {"art/sun.png", ".svg", false},
        {"svg", ".svg", false},        {"art/\xC3\x89.svg", "\xC3\xA9.svg", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AsciiEndsWithNoCase(c.text, c.suffix), c.ends) << c.text << " " << c.suffix;
}
