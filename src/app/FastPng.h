#pragma once
// PNG encoding for intermediate pictures (a recording's frames): libpng's fastest setting, opaque
// RGB. Several times quicker than the backend's EncodePNG for a 720p frame, with larger files.
// Needs no SDL and no renderer, so it may run on any thread. Desktop only (the browser build has
// no libpng and does not record).
#include <cstdint>
#include <vector>

#include "platform/base/Image.h"

namespace App {

// The image as PNG file bytes (alpha dropped); empty when it is empty or encoding failed.
std::vector<uint8_t> EncodePngFast(const Platform::Image& image);

}  // namespace App
