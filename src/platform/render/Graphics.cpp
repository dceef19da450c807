/*
 * Keeps the one installed graphics device and gives images bounds-checked pixel access.
 * ScopedGraphicsDevice swaps the device pointer, and EncodeToPNG uses whichever device is
 * installed when it is called.
 */
#include "platform/render/Graphics.h"

#include "platform/base/Log.h"

namespace Platform {

namespace {
GraphicsDevice*& CurrentDevice() {
    static GraphicsDevice* device = nullptr;
    return device;
}
}  // namespace

GraphicsDevice* GraphicsDevice::Current() { return CurrentDevice(); }

ScopedGraphicsDevice::ScopedGraphicsDevice(GraphicsDevice* device) : previous_(CurrentDevice()) {
    CurrentDevice() = device;
}
// Puts back the pointer saved at construction, so nested scopes must end in reverse order. The
// device itself is not deleted here.
ScopedGraphicsDevice::~ScopedGraphicsDevice() { CurrentDevice() = previous_; }

// A negative size becomes 0 and gives no pixels. The product is taken in size_t, so it isn't
// limited to the range of int.
Image::Image(int width, int height, uint32_t fill)
    : width_(width > 0 ? width : 0),
      height_(height > 0 ? height : 0),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), fill) {}

uint32_t Image::GetPixelARGB(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return pixels_[static_cast<size_t>(y) * width_ + x];
}

void Image::SetPixelARGB(int x, int y, uint32_t argb) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<size_t>(y) * width_ + x] = argb;
}

Color Image::GetPixel(int x, int y) const {
    uint32_t p = GetPixelARGB(x, y);
    // Alpha is the top byte: 0xFF800000 gives red 128 / 255 = 0.502, green and blue 0, alpha 1.
    return {((p >> 16) & 0xff) / 255.0f, ((p >> 8) & 0xff) / 255.0f, (p & 0xff) / 255.0f, ((p >> 24) & 0xff) / 255.0f};
}

std::vector<uint8_t> Image::EncodeToPNG() const {
    GraphicsDevice* device = GraphicsDevice::Current();
    if (!device) {
        Debug::LogError("Image.EncodeToPNG: no graphics device");
        return {};
    }
    return device->EncodePNG(*this);
}

}  // namespace Platform
