#include "app/FastPng.h"

#include <png.h>

namespace App {

std::vector<uint8_t> EncodePngFast(const Platform::Image& image) {
    std::vector<uint8_t> out;
    if (image.Width() <= 0 || image.Height() <= 0) return out;
    // 0xAARRGGBB words as bytes B, G, R in memory order.
    std::vector<uint8_t> bgr(static_cast<size_t>(image.Width()) * image.Height() * 3);
    uint8_t* d = bgr.data();
    for (uint32_t p : image.Pixels()) {
        *d++ = static_cast<uint8_t>(p);
        *d++ = static_cast<uint8_t>(p >> 8);
        *d++ = static_cast<uint8_t>(p >> 16);
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.Width());
    png.height = static_cast<png_uint_32>(image.Height());
    png.format = PNG_FORMAT_BGR;
    png.flags = PNG_IMAGE_FLAG_FAST;
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
    out.resize(size);
    // The simplified API reports failure by its result (no longjmp reaches this code).
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, bgr.data(), 0, nullptr)) {
        png_image_free(&png);
        out.clear();
        return out;
    }
    out.resize(size);
    return out;
}

}  // namespace App
