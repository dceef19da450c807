/*
 * Builds small PNG files byte by byte in memory and holds PngCheck to the answer each one should
 * get. The helpers nest: header fields become an IHDR chunk, which is put after the signature and
 * before a data chunk and an end chunk. Chunks take their checksum from PngCheck itself, so the
 * known IEND value in the first test is what ties that function to the format.
 */
#include "platform/host/PngCheck.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace Platform;

namespace {

std::string BE32(uint32_t v) {
    // Each cast keeps the low eight bits of its shift. Building the string from a list of
    // characters keeps the zero bytes, so 10 becomes 0, 0, 0, 10.
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}
std::string Chunk(const std::string& type, const std::string& data) {
    // The length counts the data alone, while the checksum covers the type and the data but not
    // the length.
    return BE32(static_cast<uint32_t>(data.size())) + type + data + BE32(PngCheck::Crc32(type + data));
}
std::string Header(uint32_t w, uint32_t h, int depth = 8, int colourType = 6, int interlace = 0) {
    // Thirteen bytes in all: two sizes of four bytes, then five single bytes, of which the two
    // zeros are the compression and filter methods.
    return BE32(w) + BE32(h) +
           std::string{static_cast<char>(depth), static_cast<char>(colourType), 0, 0,
                       static_cast<char>(interlace)};
}
const std::string kSignature("\x89PNG\r\n\x1a\n", 8);
std::string Png(const std::string& ihdr, const std::string& rest = Chunk("IDAT", "xx") + Chunk("IEND", "")) {
    return kSignature + Chunk("IHDR", ihdr) + rest;
}

}  // namespace

TEST(PngCheck, TheChecksumIsTheFormats) {
    EXPECT_EQ(PngCheck::Crc32("IEND"), 0xAE426082u);  // every PNG's last four bytes
}

// A picture is refused from its header, before the decoder allocates what the header states.
TEST(PngCheck, PicturesAreRefusedFromTheirHeaderWithAReason) {
    struct Case {
        const char* name;
        std::string file;
        const char* reason;  // empty: accepted
    };
    std::string badCrc = Png(Header(10, 10));
    // Byte 29 is the first of the header's checksum, after 8 of signature, 8 of length and type
    // and 13 of data. The stated size stays valid, so only the checksum can be the reason.
    badCrc[8 + 8 + 13] ^= 1;
    const Case cases[] = {
        {"a small picture", Png(Header(64, 32)), ""},
        {"at the limit on both sides", Png(Header(4096, 4096)), ""},
        {"palette, 4-bit, interlaced", Png(Header(8, 8, 4, 3, 1)), ""},
        {"anything after IEND is never read", Png(Header(8, 8)) + "trailing", ""},
        {"65535 a side (17 GB)", Png(Header(65535, 65535)),
         "states 65535 x 65535 pixels, more than 4096 a side"},
        {"16384 a side (1 GiB)", Png(Header(16384, 16384)), "more than 4096 a side"},
        {"a million wide, one high", Png(Header(1000000, 1)), "states 1000000 x 1 pixels"},
        {"one past the limit", Png(Header(4097, 1)), "more than 4096 a side"},
        {"no width", Png(Header(0, 5)), "no picture"},
        {"not a PNG", "GIF89a....", "no PNG signature"},
        {"empty", "", "no PNG signature"},
        {"the signature alone", kSignature, "no PNG header"},
        {"header checksum wrong", badCrc, "checksum"},
        {"RGB at 4 bits", Png(Header(8, 8, 4, 2)), "is not a PNG format"},
        {"colour type 5", Png(Header(8, 8, 8, 5)), "is not a PNG format"},
        {"interlace method 2", Png(Header(8, 8, 8, 6, 2)), "interlace"},
        {"cut inside the data", Png(Header(8, 8), BE32(100) + "IDATxx"), "cut short inside a chunk"},
        {"no IEND", Png(Header(8, 8), Chunk("IDAT", "xx")), "has no end (IEND)"},
    };
    for (const Case& c : cases) {
        PngCheck::PngSize size;
        const std::string why = PngCheck::Check(c.file, size);
        if (std::string(c.reason).empty()) {
            EXPECT_EQ(why, "") << c.name;
            EXPECT_GT(size.width, 0) << c.name;
        } else {
            EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
            // A refusal leaves the width at 0, so no size from a refused header gets out.
            EXPECT_EQ(size.width, 0) << c.name;
        }
    }
}
