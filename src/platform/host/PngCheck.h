#pragma once
// What a PNG must state before its bytes reach the decoder. The decoder allocates the whole
// picture from the size in the header before it reads a pixel, so a 74-byte file stating
// 65535 x 65535 asks for 17 GB, and a picture wider than the renderer's largest texture decodes
// and is then not drawn at all. A raster sprite is read here first, cheaply, and refused with one
// reason unless:
//
//   - it starts with the PNG signature and an IHDR chunk of 13 bytes whose checksum matches;
//   - its width and height are from 1 to kMaxSide (the largest side a sprite is rasterized at);
//   - its bit depth and colour type are a pair the format allows, with compression and filter
//     method 0 and interlace method 0 or 1;
//   - its chunks follow one another to the end of the file, each whole, up to an IEND (a file cut
//     short would decode in part, or not at all); what follows IEND is never read.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host/SvgCheck.h"

namespace Platform::PngCheck {

constexpr int kMaxSide = SvgCheck::kMaxRasterSide;

struct PngSize {
    int width = 0;
    int height = 0;
};

// Empty when the file may be decoded (and `size` holds its stated size), else the reason.
std::string Check(std::string_view file, PngSize& size);

// The checksum the format puts after a chunk's type and data (`bytes`).
uint32_t Crc32(std::string_view bytes);

}  // namespace Platform::PngCheck
