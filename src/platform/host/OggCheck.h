#pragma once
// What an Ogg Vorbis file must be before its bytes reach the Ogg and Vorbis libraries. Both were
// seen to break on damaged input in ways a running game cannot survive, so a clip is read here
// first, cheaply, and refused when it is not:
//
//   - whole, intact pages from the first byte to the last: each page complete with a matching
//     checksum, one logical stream, its pages numbered in order from the one that begins it and
//     nothing after the one that ends it (the page reader, resynchronizing over damage, once took
//     a negative copy length);
//   - a Vorbis identification header of version 0 with at least one channel and a rate from 1 to
//     kMaxRate frames a second (the mixer's resampler, given a rate of hundreds of megahertz,
//     sized a buffer with a negative count);
//   - a Vorbis setup header whose codebooks the decoder can build: each book parsed as the decoder
//     parses it, and its codeword lengths forming a prefix code that is neither over- nor
//     under-full. The decoder refuses such a book only when it first decodes, after the books
//     before it were built, and on its next attempt takes the half-built set as ready: a zeroed
//     book then divides by zero.
#include <cstdint>
#include <string_view>

namespace Platform::OggCheck {

constexpr uint32_t kMaxRate = 384000;

// The checksum of one page (`page` from its capture pattern to the end of its body), its own
// checksum field counted as zeros: what that field must hold.
uint32_t PageChecksum(std::string_view page);

// True when `file`'s pages are whole, its first packet is a Vorbis identification header as above
// and its third a Vorbis setup header whose codebooks all build.
bool VorbisWillDecode(std::string_view file);

}  // namespace Platform::OggCheck
