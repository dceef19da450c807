#pragma once
// A 32-bit ARGB image in memory (0xAARRGGBB per pixel, row 0 at the top), as read back from a
// render texture.
#include <cstdint>
#include <vector>

#include "platform/base/Math.h"

namespace Platform {

class Image {
public:
    Image() = default;
    Image(int width, int height, uint32_t fill = 0);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Pixel access by column x and row y from the top; out-of-range reads give 0.
    uint32_t GetPixelARGB(int x, int y) const;
    void SetPixelARGB(int x, int y, uint32_t argb);
    Color GetPixel(int x, int y) const;
    std::vector<uint32_t>& Pixels() { return pixels_; }
    const std::vector<uint32_t>& Pixels() const { return pixels_; }

    // The image as PNG file bytes, through the installed graphics device; empty (and an error
    // line) when there is none or encoding failed.
    std::vector<uint8_t> EncodeToPNG() const;

private:
    int width_ = 0, height_ = 0;
    std::vector<uint32_t> pixels_;
};

}  // namespace Platform
