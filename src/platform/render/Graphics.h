#pragma once
// The rendering backend as the engine sees it: renders cameras into render textures, reads
// pixels back and encodes PNG. The app installs the SDL device for its run; tests that need
// pixels install one too (tests/platform/sdl). Without a device these operations log an error
// and do nothing.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/base/Image.h"
#include "platform/render/RenderModel.h"

namespace Platform {

class Camera;

class GraphicsDevice {
public:
    virtual ~GraphicsDevice() = default;
    // Draws the loaded scenes' world renderables as `camera` sees them into `target` (cleared to
    // the camera's background first). UI canvases are not drawn. True on success.
    virtual bool RenderCamera(const Camera& camera, RenderTexture& target) = 0;
    // The target's pixels as a 32-bit ARGB image (row 0 at the top); nothing on failure.
    virtual std::optional<Image> ReadPixels(RenderTexture& target) = 0;
    // The image encoded as a PNG file; empty on failure.
    virtual std::vector<uint8_t> EncodePNG(const Image& image) = 0;
    // Frees the backend texture of a render texture (called from its destructor).
    virtual void Release(RenderTexture& target) = 0;
    // The cost of the last frame drawn to the screen.
    virtual RenderStats LastFrameStats() const = 0;

    // The installed device, or null.
    static GraphicsDevice* Current();
};

// Installs a device for its lifetime and restores the previous one after.
class ScopedGraphicsDevice {
public:
    explicit ScopedGraphicsDevice(GraphicsDevice* device);
    ~ScopedGraphicsDevice();
    ScopedGraphicsDevice(const ScopedGraphicsDevice&) = delete;
    ScopedGraphicsDevice& operator=(const ScopedGraphicsDevice&) = delete;

private:
    GraphicsDevice* previous_;
};

}  // namespace Platform
