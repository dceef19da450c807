/*
 * Builds small WAV files byte by byte as strings and checks that WavCheck::Check answers with an
 * empty string for those it accepts and with a telling reason for those it refuses. The helpers
 * nest: the integer writers feed the format and data chunks, and these are wrapped in a RIFF
 * header. A table then pairs each file with the words its refusal must contain.
 */
#include "platform/host/WavCheck.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace Platform;

namespace {

std::string LE16(uint32_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8)};
}
// Low half first, so the four bytes are little-endian on every host: 1000000 is 0x000F4240 and
// becomes 40 42 0F 00.
std::string LE32(uint32_t v) {
    return LE16(v) + LE16(v >> 16);
}

struct Fmt {
    uint32_t tag = 1, channels = 1, rate = 44100, bits = 16;
    int blockAlign = -1;  // -1: channels * bits / 8
};
// A default Fmt gives an alignment of 1 * (16 / 8) = 2 and a byte rate of 44100 * 2 = 88200.
// Depths under 8 bits divide down to an alignment of 0.
std::string FmtChunk(const Fmt& f) {
    const uint32_t align =
        f.blockAlign >= 0 ? static_cast<uint32_t>(f.blockAlign) : f.channels * (f.bits / 8);
    return "fmt " + LE32(16) + LE16(f.tag) + LE16(f.channels) + LE32(f.rate) + LE32(f.rate * align) +
           LE16(align) + LE16(f.bits);
}
std::string Wav(const std::string& chunks) {
    return "RIFF" + LE32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}
// The stated size and the bytes really held are separate, so that a header can claim more than the
// file has.
std::string Data(uint32_t stated, size_t held) {
    return "data" + LE32(stated) + std::string(held, '\x01');
}

}  // namespace

// Every WAV is read here before SDL sees it; each refusal says in words what is wrong.
TEST(WavCheck, AClipIsRefusedFromItsHeaderWithAReason) {
    struct Case {
        const char* name;
        std::string file;
        const char* reason;  // empty: accepted
    };
    Fmt stereo24;
    stereo24.channels = 2;
    stereo24.bits = 24;
    Fmt float32;
    float32.tag = 3;
    float32.bits = 32;
    Fmt sevenBit;
    sevenBit.bits = 7;
    Fmt nine;
    nine.channels = 9;
    Fmt noRate;
    noRate.rate = 0;
    Fmt fast;
    fast.rate = 400000;
    Fmt adpcm;
    adpcm.tag = 2;
    Fmt float16;
    float16.tag = 3;
    float16.bits = 16;
    Fmt badAlign;
    badAlign.blockAlign = 3;
    // At 2 bytes a frame, 8000 bytes are 4000 frames, which at one frame a second last 4000
    // seconds.
    Fmt slow;
    slow.rate = 1;
    const Case cases[] = {
        {"16-bit mono", Wav(FmtChunk({}) + Data(100, 100)), ""},
        {"24-bit stereo", Wav(FmtChunk(stereo24) + Data(60, 60)), ""},
        {"float", Wav(FmtChunk(float32) + Data(40, 40)), ""},
        {"a LIST chunk before the data",
         Wav(FmtChunk({}) + "LIST" + LE32(3) + "abc" + std::string(1, '\0') + Data(4, 4)), ""},
        {"no sound at all", Wav(FmtChunk({}) + Data(0, 0)), ""},
        {"7-bit samples", Wav(FmtChunk(sevenBit) + Data(10, 10)), "7-bit PCM samples are not a sample size"},
        {"16-bit float", Wav(FmtChunk(float16) + Data(10, 10)), "16-bit float samples"},
        {"ADPCM", Wav(FmtChunk(adpcm) + Data(10, 10)), "format 2 is neither PCM nor float"},
        {"nine channels", Wav(FmtChunk(nine) + Data(18, 18)), "9 channels"},
        {"a rate of zero", Wav(FmtChunk(noRate) + Data(10, 10)), "a rate of 0 frames a second"},
        {"a rate past 384 kHz", Wav(FmtChunk(fast) + Data(10, 10)), "a rate of 400000"},
        {"a block alignment that is not one frame", Wav(FmtChunk(badAlign) + Data(12, 12)),
         "block alignment of 3"},
        {"data stated larger than the file", Wav(FmtChunk({}) + Data(1000000, 100)),
         "its data chunk states 1000000 bytes and the file holds 100"},
        {"eight kilobytes at one frame a second", Wav(FmtChunk(slow) + Data(8000, 8000)),
         "longer than 300 seconds"},
        {"data before the format", Wav(Data(10, 10) + FmtChunk({})), "data comes before its format"},
        {"no data", Wav(FmtChunk({})), "no data chunk"},
        {"no format", Wav("LIST" + LE32(0)), "no format chunk"},
        {"a chunk running past the end", Wav(FmtChunk({}) + "LIST" + LE32(50) + "ab"), "runs past the end"},
        {"a format chunk cut short", Wav("fmt " + LE32(8) + std::string(8, '\x01') + Data(2, 2)),
         "cut short"},
        {"not RIFF", "OggS and more bytes", "not a WAV file"},
        {"empty", "", "not a WAV file"},
    };
    for (const Case& c : cases) {
        const std::string why = WavCheck::Check(c.file);
        // An accepted file needs its own exact comparison: find("") matches at position 0 of any
        // string, so a refusal would pass the substring test.
        if (std::string(c.reason).empty())
            EXPECT_EQ(why, "") << c.name;
        else
            EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
    }
}
