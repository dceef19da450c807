/*
 * Works out which part of a window shows the game, holds off-screen target sizes and gathers each
 * frame's quads. The screen size is one process-wide value, 1280 x 720 until set. BuildDrawList
 * asks the enabled renderables of each loaded scene for quads, then orders them.
 */
#include "platform/render/RenderModel.h"

#include <algorithm>

#include "platform/render/Graphics.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Runtime.h"

namespace Platform {

namespace Display {
namespace {
Vector2& StoredScreenSize() {
    static Vector2 size{1280, 720};
    return size;
}
}  // namespace
Vector2 ScreenSize() {
    return StoredScreenSize();
}
void SetScreenSize(Vector2 pixels) {
    StoredScreenSize() = pixels;
}

Rect DisplayRect(Vector2 screenSize) {
    if (screenSize.x <= 0 || screenSize.y <= 0) return {0, 0, 0, 0};
    float aspect = screenSize.x / screenSize.y;
    if (aspect > MaxAspect) {
        // Too wide: full height, centred bars left and right. 2400 x 900 gives w = 1950 and x =
        // 225.
        float w = screenSize.y * MaxAspect;
        return {(screenSize.x - w) * 0.5f, 0, w, screenSize.y};
    }
    if (aspect < MinAspect) {
        float h = screenSize.x / MinAspect;
        return {0, (screenSize.y - h) * 0.5f, screenSize.x, h};
    }
    return {0, 0, screenSize.x, screenSize.y};
}
}  // namespace Display

RenderTexture::RenderTexture(int width, int height)
    : width_(std::max(1, width)), height_(std::max(1, height)) {}
RenderTexture::~RenderTexture() {
    // A texture that never got a backend handle has nothing to release.
    if (backendHandle)
        if (GraphicsDevice* device = GraphicsDevice::Current()) device->Release(*this);
}

void RenderTexture::Resize(int width, int height) {
    int w = std::max(1, width), h = std::max(1, height);
    // Compared after clamping, so asking for 0 x 0 on a 1 x 1 texture changes nothing.
    if (w == width_ && h == height_) return;
    width_ = w;
    height_ = h;
}

void BuildDrawList(const Runtime& runtime, const Camera& camera, Vector2 targetSize,
                   std::vector<DrawQuad>& out) {
    out.clear();
    for (Scene* s : runtime.LoadedScenes())
        for (Renderable* r : s->FindComponents<Renderable>())
            if (r->Enabled()) r->AppendQuads(camera, targetSize, out);
    // Stable, so quads with equal sortingOrder keep the order they were appended in.
    std::stable_sort(out.begin(), out.end(),
                     [](const DrawQuad& a, const DrawQuad& b) { return a.sortingOrder < b.sortingOrder; });
}

}  // namespace Platform
