/*
 * Walks a WAV file's chunks in order and returns the first reason to refuse it, or an empty string
 * when its sound data may be read. Check steps from chunk header to chunk header, and CheckFormat
 * judges the format chunk, handing back the frame size and rate that the length limit on the data
 * chunk needs. The format chunk must therefore come before the data chunk, and the walk ends at
 * the data chunk, so what follows it is not looked at.
 */
#include "platform/host/WavCheck.h"

namespace Platform::WavCheck {

namespace {
// Goes through unsigned char so that a byte of 0x80 or more is not sign-extended over the other
// bits. The caller makes sure that both bytes exist.
uint32_t LE16(std::string_view s, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(s[at])) |
           (static_cast<uint32_t>(static_cast<unsigned char>(s[at + 1])) << 8);
}
uint32_t LE32(std::string_view s, size_t at) {
    return LE16(s, at) | (LE16(s, at + 2) << 16);
}

constexpr uint32_t kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;

// The fmt chunk's body `f`: empty when it states a format the game reads, else why not.
std::string CheckFormat(std::string_view f, uint32_t& blockAlign, uint32_t& rate) {
    if (f.size() < 16) return "its format chunk is cut short";
    uint32_t tag = LE16(f, 0);
    const uint32_t channels = LE16(f, 2);
    rate = LE32(f, 4);
    blockAlign = LE16(f, 12);
    const uint32_t bits = LE16(f, 14);
    if (tag == kExtensible) {
        // The sub-format is 16 bytes at offset 24, so it ends at 40.
        if (f.size() < 40) return "its extensible format chunk is cut short";
        tag = LE16(f, 24);  // the sub-format's first two bytes name the format
    }
    if (tag != kPcm && tag != kFloat)
        return "format " + std::to_string(tag) + " is neither PCM nor float samples";
    const bool bitsFit =
        tag == kPcm ? (bits == 8 || bits == 16 || bits == 24 || bits == 32) : (bits == 32 || bits == 64);
    if (!bitsFit)
        return std::to_string(bits) + "-bit " + (tag == kPcm ? "PCM" : "float") +
               " samples are not a sample size";
    if (channels == 0 || channels > kMaxChannels)
        return std::to_string(channels) + " channels (1 to " + std::to_string(kMaxChannels) + " are read)";
    if (rate == 0 || rate > kMaxRate)
        return "a rate of " + std::to_string(rate) + " frames a second (1 to " + std::to_string(kMaxRate) +
               " are read)";
    // Sizes that passed are whole bytes, so the division is exact: 2 channels of 16 bits need 4.
    // With channels at least 1, an accepted blockAlign is never 0, and Check can divide by it.
    if (blockAlign != channels * (bits / 8))
        return "a block alignment of " + std::to_string(blockAlign) + " bytes for frames of " +
               std::to_string(channels * (bits / 8));
    return {};
}
}  // namespace

std::string Check(std::string_view file) {
    if (file.size() < 12 || file.substr(0, 4) != "RIFF" || file.substr(8, 4) != "WAVE")
        return "not a WAV file (no RIFF WAVE header)";
    bool haveFormat = false;
    uint32_t blockAlign = 0, rate = 0;
    for (size_t pos = 12; pos < file.size();) {
        if (file.size() - pos < 8) return "cut short inside a chunk header";
        const std::string_view id = file.substr(pos, 4);
        const uint64_t length = LE32(file, pos + 4);
        // Cannot wrap below zero, as 8 bytes were just found to remain.
        const uint64_t held = file.size() - pos - 8;
        if (id == "data") {
            if (!haveFormat) return "its data comes before its format chunk";
            if (length > held)
                return "its data chunk states " + std::to_string(length) + " bytes and the file holds " +
                       std::to_string(held);
            // Counts whole frames: 176400 bytes at 4 a frame are 44100, one second at a rate of
            // 44100.
            if (length / blockAlign > kMaxSeconds * rate)
                return "longer than " + std::to_string(kMaxSeconds) + " seconds";
            return {};
        }
        if (length > held) return "its \"" + std::string(id) + "\" chunk runs past the end of the file";
        if (id == "fmt ") {
            if (haveFormat) return "two format chunks";
            if (std::string why = CheckFormat(file.substr(pos + 8, length), blockAlign, rate); !why.empty())
                return why;
            haveFormat = true;
        }
        // Chunks start at even offsets, so an odd length has a pad byte after it: length 5 moves
        // on by 14. If that last pad byte is absent, pos passes the end and the loop stops.
        pos += 8 + length + (length & 1);
    }
    return haveFormat ? "no data chunk" : "no format chunk";
}

}  // namespace Platform::WavCheck
