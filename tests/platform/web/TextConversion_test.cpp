// The browser build's iconv: the encodings SDL asks for, strict decoding (what stops a conversion
// and where), characters the output lacks, room running out, and the byte order marks.
#include "platform/web/TextConversion.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <random>
#include <string>

using namespace Platform::Web::TextConversion;

namespace {

// What one call left behind. A conversion can stop partway, so the tests need the output and the
// count of consumed bytes next to the status to see where it stopped.
struct Outcome {
    Status status;
    std::string out;
    size_t consumed;
    // Characters replaced because the target encoding lacks them; the count starts from zero for
    // each call.
    size_t irreversible;
};

// Takes the caller's converter, so a byte order chosen in one call is still in force in the next.
// `room` is the whole output space; a small value forces OutputFull.
Outcome Convert(Converter& converter, const std::string& in, size_t room = 64) {
    std::string buffer(room, '\0');
    const char* source = in.data();
    size_t inLeft = in.size();
    char* target = buffer.data();
    size_t outLeft = room;
    size_t irreversible = 0;
    const Status status = converter.Convert(source, inLeft, target, outLeft, irreversible);
    // Pointer and count must move together: with 2 of 3 bytes taken, the source is 2 further on
    // and inLeft is 1. Every test that converts checks this for input and output.
    EXPECT_EQ(source - in.data(), static_cast<std::ptrdiff_t>(in.size() - inLeft));
    EXPECT_EQ(target - buffer.data(), static_cast<std::ptrdiff_t>(room - outLeft));
    // Cut by the count and not at a zero byte, since UTF-16 and UTF-32 output contains real zeros.
    return {status, buffer.substr(0, room - outLeft), in.size() - inLeft, irreversible};
}

// A new converter for each call, so no byte order carries over between table rows.
Outcome Convert(Encoding from, Encoding to, const std::string& in, size_t room = 64) {
    Converter converter(from, to);
    return Convert(converter, in, room);
}

// Keeps zero bytes, where a std::string made from a plain literal would end at the first one.
// Taking ints lets values such as 0xAC stand in the braces without a cast.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (const int b : bytes) s += static_cast<char>(b);
    return s;
}

}  // namespace

TEST(TextConversion, NamesAsIconvOpenTakesThem) {
    // Case does not matter, and some names work with an underscore or without the hyphen. A mere
    // beginning such as "utf" must not match, and an unknown name gives nullopt, not a default.
    const struct {
        const char* name;
        std::optional<Encoding> encoding;
    } cases[] = {
        {"UTF-8", Encoding::Utf8},        {"utf8", Encoding::Utf8},         {"", Encoding::Utf8},
        {"ISO-8859-1", Encoding::Latin1}, {"latin1", Encoding::Latin1},     {"US-ASCII", Encoding::Ascii},
        {"UCS-2BE", Encoding::Ucs2Be},    {"ucs-2le", Encoding::Ucs2Le},    {"UCS-2", Encoding::Ucs2},
        {"UTF-16LE", Encoding::Utf16Le},  {"UTF_16", Encoding::Utf16},      {"UCS-4", Encoding::Utf32},
        {"UTF-32BE", Encoding::Utf32Be},  {"WCHAR_T", Encoding::Utf32Le},   {"Shift_JIS", std::nullopt},
        {"GBK", std::nullopt},            {"UCS-2-INTERNAL", std::nullopt}, {"UTF-7", std::nullopt},
        {"utf", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(EncodingNamed(c.name), c.encoding) << c.name;
}

TEST(TextConversion, ConvertsBetweenEncodings) {
    // The pair for U+1F600: less 0x10000 it is 0xF600, whose upper ten bits are 0x3D and lower ten
    // 0x200, giving D83D DE00. The UTF-8 to UTF-8 row holds U+07FF, U+0800 and U+FFFF, the edges
    // of the two- and three-byte lengths.
    const struct {
        Encoding from, to;
        std::string in, out;
    } cases[] = {
        {Encoding::Latin1, Encoding::Utf8, "caf\xE9", "caf\xC3\xA9"},
        {Encoding::Utf8, Encoding::Latin1, "caf\xC3\xA9", "caf\xE9"},
        {Encoding::Ucs2Be, Encoding::Utf8, Bytes({0, 'A', 0x20, 0xAC}), "A\xE2\x82\xAC"},
        {Encoding::Ucs2Le, Encoding::Utf8, Bytes({'A', 0, 0xAC, 0x20}), "A\xE2\x82\xAC"},
        // U+1F600 as a surrogate pair, and back.
        {Encoding::Utf16Le, Encoding::Utf8, Bytes({0x3D, 0xD8, 0x00, 0xDE}), "\xF0\x9F\x98\x80"},
        {Encoding::Utf8, Encoding::Utf16Be, "\xF0\x9F\x98\x80", Bytes({0xD8, 0x3D, 0xDE, 0x00})},
        {Encoding::Utf8, Encoding::Utf32Le, "\xF0\x9F\x98\x80" "a", Bytes({0x00, 0xF6, 0x01, 0, 'a', 0, 0, 0})},
        {Encoding::Utf32Be, Encoding::Utf8, Bytes({0, 0x10, 0xFF, 0xFF}), "\xF4\x8F\xBF\xBF"},
        {Encoding::Utf8, Encoding::Utf8, "\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF", "\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
        {Encoding::Ascii, Encoding::Utf16Le, "hi", Bytes({'h', 0, 'i', 0})},
        {Encoding::Utf8, Encoding::Ascii, "", ""},
    };
    for (const auto& c : cases) {
        const Outcome o = Convert(c.from, c.to, c.in);
        EXPECT_EQ(o.status, Status::Done) << c.in;
        EXPECT_EQ(o.out, c.out) << c.in;
        EXPECT_EQ(o.consumed, c.in.size()) << c.in;
        EXPECT_EQ(o.irreversible, 0u) << c.in;
    }
}

TEST(TextConversion, StopsAtWhatIsNotACharacter) {
    // Incomplete means that more bytes could still finish the character; Invalid means that none
    // could. So E2 82 at the end is Incomplete, but ED A0 is Invalid although it is short. The
    // offending bytes are not consumed: "ab" and a lone 80 stop at 2.
    const struct {
        Encoding from;
        std::string in;
        Status status;
        size_t consumed;  // the bytes before the stop, converted
    } cases[] = {
        {Encoding::Utf8, "a\xC0\x80", Status::Invalid, 1},            // overlong NUL
        {Encoding::Utf8, "a\xE0\x9F\xBF", Status::Invalid, 1},        // overlong U+07FF
        {Encoding::Utf8, "a\xED\xA0\x80", Status::Invalid, 1},        // a surrogate
        {Encoding::Utf8, "\xED\xA0", Status::Invalid, 0},             // cut short, but a surrogate already
        {Encoding::Utf8, "\xF4\x90\x80\x80", Status::Invalid, 0},     // above U+10FFFF
        {Encoding::Utf8, "\xF5\x80\x80\x80", Status::Invalid, 0},
        {Encoding::Utf8, "ab\x80", Status::Invalid, 2},               // a continuation byte alone
        {Encoding::Utf8, "\xC3" "a", Status::Invalid, 0},             // a lead byte without its continuation
        {Encoding::Utf8, "ab\xE2\x82", Status::Incomplete, 2},        // cut short by the end
        {Encoding::Utf8, "\xF0\x9F\x98", Status::Incomplete, 0},
        {Encoding::Ascii, "ok\x80", Status::Invalid, 2},
        {Encoding::Utf16Le, Bytes({'a', 0, 0x00, 0xDC}), Status::Invalid, 2},        // a low half first
        {Encoding::Utf16Le, Bytes({0x3D, 0xD8, 'a', 0}), Status::Invalid, 0},        // a high half alone
        {Encoding::Utf16Le, Bytes({0x3D, 0xD8}), Status::Incomplete, 0},             // its low half to come
        {Encoding::Utf16Be, Bytes({0, 'a', 0}), Status::Incomplete, 2},              // an odd byte
        {Encoding::Ucs2Be, Bytes({0xD8, 0x3D, 0xDE, 0x00}), Status::Invalid, 0},     // UCS-2 has no pairs
        {Encoding::Utf32Le, Bytes({0, 0, 0x11, 0}), Status::Invalid, 0},             // above U+10FFFF
        {Encoding::Utf32Be, Bytes({0, 0, 0xD8, 0}), Status::Invalid, 0},
        {Encoding::Utf32Be, Bytes({0, 0, 0}), Status::Incomplete, 0},
    };
    for (const auto& c : cases) {
        // UTF-8 can hold every character and the room is ample, so a stop here comes from
        // decoding.
        const Outcome o = Convert(c.from, Encoding::Utf8, c.in);
        // Escapes zero and other unprintable bytes, which would garble the failure message if
        // written raw.
        EXPECT_EQ(o.status, c.status) << testing::PrintToString(c.in);
        EXPECT_EQ(o.consumed, c.consumed) << testing::PrintToString(c.in);
    }
}

TEST(TextConversion, WritesAStarForWhatTheOutputLacks) {
    // Each row has exactly one character the target lacks. The star replaces a whole character,
    // not each of its bytes: four bytes of UTF-8 become one two-byte star in UCS-2.
    const struct {
        Encoding to;
        std::string in, out;
    } cases[] = {
        {Encoding::Latin1, "\xC3\xA9\xE2\x82\xAC!", "\xE9*!"},  // é, €
        {Encoding::Ascii, "a\xC3\xA9", "a*"},
        {Encoding::Ucs2Le, "\xF0\x9F\x98\x80", Bytes({'*', 0})},
    };
    for (const auto& c : cases) {
        const Outcome o = Convert(Encoding::Utf8, c.to, c.in);
        EXPECT_EQ(o.status, Status::Done);
        EXPECT_EQ(o.out, c.out);
        EXPECT_EQ(o.irreversible, 1u);
    }
}

TEST(TextConversion, StopsBeforeACharacterWithoutRoom) {
    // "a" takes one of the two bytes and é needs two, so é is neither written in part nor
    // consumed.
    Outcome o = Convert(Encoding::Latin1, Encoding::Utf8, "a\xE9", 2);
    EXPECT_EQ(o.status, Status::OutputFull);
    EXPECT_EQ(o.out, "a");
    EXPECT_EQ(o.consumed, 1u);
    // The first half of the pair would fit in 3 bytes, but it must not go out alone.
    o = Convert(Encoding::Utf8, Encoding::Utf16Le, "\xF0\x9F\x98\x80", 3);  // a pair needs 4
    EXPECT_EQ(o.status, Status::OutputFull);
    EXPECT_EQ(o.consumed, 0u);
    EXPECT_EQ(o.out, "");
}

TEST(TextConversion, ByteOrderMarkChoosesTheOrderOnce) {
    // The mark is consumed without output. In the last row the first FF FE selects little-endian,
    // and the second then reads as U+FEFF, written as EF BB BF.
    const struct {
        Encoding from;
        std::string in, out;
    } cases[] = {
        {Encoding::Utf16, Bytes({0xFF, 0xFE, 'a', 0}), "a"},
        {Encoding::Utf16, Bytes({0xFE, 0xFF, 0, 'a'}), "a"},
        {Encoding::Utf16, Bytes({0, 'a'}), "a"},  // no mark: big-endian
        {Encoding::Ucs2, Bytes({0xFF, 0xFE, 0xE9, 0}), "\xC3\xA9"},
        {Encoding::Utf32, Bytes({0xFF, 0xFE, 0, 0, 'a', 0, 0, 0}), "a"},
        {Encoding::Utf32, Bytes({0, 0, 0, 'a'}), "a"},
        // A second mark is a character (U+FEFF), not a choice.
        {Encoding::Utf16, Bytes({0xFF, 0xFE, 0xFF, 0xFE}), "\xEF\xBB\xBF"},
    };
    for (const auto& c : cases) {
        const Outcome o = Convert(c.from, Encoding::Utf8, c.in);
        EXPECT_EQ(o.status, Status::Done) << testing::PrintToString(c.in);
        EXPECT_EQ(o.out, c.out) << testing::PrintToString(c.in);
    }
    // The order holds across calls until a reset.
    Converter converter(Encoding::Utf16, Encoding::Utf8);
    EXPECT_EQ(Convert(converter, Bytes({0xFF, 0xFE, 'a', 0})).out, "a");
    // No mark here: read big-endian these bytes would be U+6200, so "b" shows that the
    // little-endian choice was kept.
    EXPECT_EQ(Convert(converter, Bytes({'b', 0})).out, "b");
    converter.Reset();
    // After the reset the big-endian default applies again; in the old order this would be U+6300.
    EXPECT_EQ(Convert(converter, Bytes({0, 'c'})).out, "c");
    // A mark cut short waits for its second byte.
    Converter cut(Encoding::Utf16, Encoding::Utf8);
    EXPECT_EQ(Convert(cut, Bytes({0xFF})).status, Status::Incomplete);
}

// The same bytes as the host's own iconv for valid text, each way between UTF-8 and the others.
TEST(TextConversion, AgreesWithTheHostIconv) {
    // `highest` is the last code point the target can hold, so no character needs a star. The
    // names state their byte order where it matters, so the host has no reason to add a mark.
    const struct {
        Encoding encoding;
        const char* name;
        uint32_t highest;
    } targets[] = {
        {Encoding::Utf16Le, "UTF-16LE", 0x10FFFF}, {Encoding::Utf16Be, "UTF-16BE", 0x10FFFF},
        {Encoding::Utf32Le, "UTF-32LE", 0x10FFFF}, {Encoding::Utf32Be, "UTF-32BE", 0x10FFFF},
        {Encoding::Ucs2Le, "UCS-2LE", 0xFFFF},     {Encoding::Latin1, "ISO-8859-1", 0xFF},
        {Encoding::Ascii, "ASCII", 0x7F},
    };
    const auto host = [](const char* to, const char* from, const std::string& in) {
        iconv_t cd = iconv_open(to, from);
        EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << from << " to " << to;
        // The worst growth is fourfold, one ASCII byte to four in UTF-32; the 8 bytes are spare.
        std::string out(in.size() * 4 + 8, '\0');
        // iconv's signature wants a non-const pointer, though it only reads the input.
        char* source = const_cast<char*>(in.data());
        char* target = out.data();
        size_t inLeft = in.size(), outLeft = out.size();
        EXPECT_NE(iconv(cd, &source, &inLeft, &target, &outLeft), static_cast<size_t>(-1)) << from << " to " << to;
        iconv_close(cd);
        return out.substr(0, out.size() - outLeft);
    };
    // A fixed seed, and plain remainders below, so a failure repeats with the same text.
    std::mt19937 random(7);
    for (const auto& t : targets) {
        for (int round = 0; round < 50; ++round) {
            std::string utf8;
            for (int i = 0; i < 20; ++i) {
                // Mostly near the edges of the UTF-8 lengths and the surrogates.
                static const uint32_t kEdges[] = {0, 0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xE000, 0xFFFD, 0xFFFF, 0x10000};
                // Two times in three any code point up to `highest`, otherwise one of the ten
                // edges.
                uint32_t c = random() % 3 ? random() % (t.highest + 1) : kEdges[random() % 10];
                // Edges beyond the target become 'x'; for ASCII only 0 and 0x7F remain. Surrogates
                // are not characters and would stop the conversion, and U+FEFF could be taken for
                // a byte order mark.
                if (c > t.highest || (c >= 0xD800 && c <= 0xDFFF) || c == 0xFEFF) c = 'x';
                // The code point as four big-endian bytes, 0x1F600 being 00 01 F6 00. The first is
                // always 0, as nothing exceeds 0x10FFFF.
                utf8 += Convert(Encoding::Utf32Be, Encoding::Utf8, Bytes({0, int(c >> 16), int(c >> 8 & 0xFF), int(c & 0xFF)})).out;
            }
            const std::string theirs = host(t.name, "UTF-8", utf8);
            // Twenty characters can need 80 bytes in UTF-32, more than the default room of 64.
            const Outcome ours = Convert(Encoding::Utf8, t.encoding, utf8, 512);
            ASSERT_EQ(ours.status, Status::Done) << t.name;
            EXPECT_EQ(ours.out, theirs) << t.name;
            // The way back starts from the host's bytes, so it is judged apart from our own
            // encoding.
            EXPECT_EQ(Convert(t.encoding, Encoding::Utf8, theirs, 512).out, host("UTF-8", t.name, theirs)) << t.name;
        }
    }
}
