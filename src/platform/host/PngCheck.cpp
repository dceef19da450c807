/*
 * Decides from a PNG's framing alone, without decompressing, whether it is complete and of a
 * usable size. Check tests the signature, the header with its checksum and fields, then steps from
 * chunk to chunk by their lengths until IEND. It returns an empty string on success and otherwise
 * the reason for refusal. ReadBE32 checks no bounds, so a size test comes before each read.
 */
#include "platform/host/PngCheck.h"

#include <array>
#include <cstdint>

namespace Platform::PngCheck {

namespace {
constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);

uint32_t ReadBE32(std::string_view s, size_t at) {
    // Each byte goes through unsigned char because a plain char may be signed, and 0xFF would then
    // spread ones over the higher bytes. Bytes 00 00 01 00 give 256.
    return (static_cast<uint32_t>(static_cast<unsigned char>(s[at])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(s[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(s[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(s[at + 3]));
}

// The bit depths each colour type allows.
bool DepthFits(unsigned colourType, unsigned depth) {
    switch (colourType) {
        case 0:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;  // grey
        case 3:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8;  // palette
        case 2:                                                           // RGB
        case 4:                                                           // grey + alpha
        case 6:
            return depth == 8 || depth == 16;  // RGBA
        default:
            return false;
    }
}
}  // namespace

uint32_t Crc32(std::string_view bytes) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            // The reflected form of the CRC, least significant bit first, so the register shifts
            // right, unlike the Ogg page checksum.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    // Starting from all ones makes leading zero bytes count; with this final inversion, empty
    // input gives 0.
    return c ^ 0xFFFFFFFFu;
}

std::string Check(std::string_view file, PngSize& size) {
    // Cleared first and filled only after the last test, so a refused file never leaves its stated
    // dimensions behind.
    size = {};
    if (file.size() < kSignature.size() || file.substr(0, kSignature.size()) != kSignature)
        return "not a PNG file (no PNG signature)";
    // Signature, then IHDR: length, type, 13 bytes of data, checksum.
    constexpr size_t kHeaderEnd = 8 + 8 + 13 + 4;
    if (file.size() < kHeaderEnd || ReadBE32(file, 8) != 13 || file.substr(12, 4) != "IHDR")
        return "no PNG header (IHDR) after the signature";
    // The checksum covers the type and the data but not the length field: 17 bytes from offset 12,
    // compared with the value stored at 29.
    if (Crc32(file.substr(12, 4 + 13)) != ReadBE32(file, 12 + 4 + 13))
        return "the PNG header's checksum is wrong";
    const uint32_t width = ReadBE32(file, 16), height = ReadBE32(file, 20);
    const auto depth = static_cast<unsigned char>(file[24]),
               colourType = static_cast<unsigned char>(file[25]);
    const auto compression = static_cast<unsigned char>(file[26]),
               filter = static_cast<unsigned char>(file[27]),
               interlace = static_cast<unsigned char>(file[28]);
    if (width == 0 || height == 0)
        return "states " + std::to_string(width) + " x " + std::to_string(height) + " pixels: no picture";
    // Compared as unsigned, before the casts to int below: a side of 0x80000000 would be negative
    // as an int and pass a signed comparison.
    if (width > static_cast<uint32_t>(kMaxSide) || height > static_cast<uint32_t>(kMaxSide))
        return "states " + std::to_string(width) + " x " + std::to_string(height) + " pixels, more than " +
               std::to_string(kMaxSide) + " a side";
    if (!DepthFits(colourType, depth))
        return "colour type " + std::to_string(colourType) + " with " + std::to_string(depth) +
               "-bit samples is not a PNG format";
    if (compression != 0 || filter != 0 || interlace > 1)
        return "unknown compression, filter or interlace method";
    // Whatever follows IEND is never read.
    bool ended = false;
    for (size_t pos = kHeaderEnd; pos < file.size() && !ended;) {
        // Length, type and checksum take 12 bytes even in an empty chunk. This test also keeps the
        // subtraction in the next one from wrapping below zero.
        if (file.size() - pos < 12) return "cut short inside a chunk";
        const uint32_t length = ReadBE32(file, pos);
        if (length > file.size() - pos - 12) return "cut short inside a chunk";
        ended = file.substr(pos + 4, 4) == "IEND";
        // A chunk with 100 bytes of data moves pos by 112, onto the next length field or exactly
        // to the end of the file.
        pos += 12 + length;
    }
    // Reached when the chunks end cleanly without IEND, as in a file of just the 33 header bytes,
    // where the loop never runs.
    if (!ended) return "cut short: the picture has no end (IEND)";
    size.width = static_cast<int>(width);
    size.height = static_cast<int>(height);
    return {};
}

}  // namespace Platform::PngCheck
