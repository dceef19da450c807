#pragma once
// What a WAV file must state before its bytes reach SDL's reader. That reader refuses much of
// what is wrong only after it has begun (and leaves its error behind on the thread that called
// it), trusts the data chunk's stated size in places, and takes any rate and channel count the
// header states; so a clip is read here first, cheaply, and refused with one reason unless:
//
//   - it starts with RIFF....WAVE and its chunks follow one another, each whole within the file;
//   - a "fmt " chunk of at least 16 bytes comes before the "data" chunk, stating PCM (1) or IEEE
//     float (3), directly or through the extensible format's sub-format;
//   - PCM samples of 8, 16, 24 or 32 bits, float samples of 32 or 64 bits;
//   - 1 to kMaxChannels channels, 1 to kMaxRate frames a second, and a block alignment of exactly
//     one frame (channels times the sample's bytes);
//   - a data chunk whose stated size the file holds, of at most kMaxSeconds of sound.
#include <cstdint>
#include <string>
#include <string_view>

namespace Platform::WavCheck {

constexpr unsigned kMaxChannels = 8;
constexpr uint32_t kMaxRate = 384000;
constexpr uint64_t kMaxSeconds = 300;

// Empty when the file may be decoded, else the reason.
std::string Check(std::string_view file);

}  // namespace Platform::WavCheck
