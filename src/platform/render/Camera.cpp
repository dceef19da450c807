/*
 * Converts between world units and the pixels of a target, which is the camera's texture or the
 * screen. PixelRect picks the pixels drawn into, VisibleWorldSize fits the world to them and
 * ViewPosition places the camera; WorldToScreen and ScreenToWorld both build on these three, so
 * one undoes the other only for the same target size. Render passes the camera and its texture to
 * the installed device.
 */
#include "platform/render/Camera.h"

#include <cmath>

#include "platform/base/Log.h"
#include "platform/render/Graphics.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Runtime.h"

BRINDLE_COMPONENT_NAMED(Platform::Camera, "Camera")

namespace Platform {

void Camera::Fields(FieldVisitor& v) {
    v("orthographicSize", orthographicSize);
    v("designAspect", designAspect);
    v("backgroundColor", backgroundColor);
    v("depth", depth);
    v("targetTextureSize", targetTextureSize);
    // Done after the visit, so it sees the value just loaded. A size below 1 on either axis leaves
    // the textures as they are.
    if (targetTextureSize.x >= 1 && targetTextureSize.y >= 1)
        SetTargetTextureSize(static_cast<int>(targetTextureSize.x), static_cast<int>(targetTextureSize.y));
}

void Camera::SetTargetTextureSize(int width, int height) {
    if (ownTexture_)
        ownTexture_->Resize(width, height);
    else
        ownTexture_ = std::make_unique<RenderTexture>(width, height);
    targetTextureSize = ownTexture_->Size();
    targetTexture = ownTexture_.get();
}

Camera* Camera::Main() {
    Runtime* rt = Runtime::Current();
    if (!rt) return nullptr;
    Camera* first = nullptr;
    for (Scene* s : rt->LoadedScenes())
        for (Camera* c : s->FindComponents<Camera>()) {
            if (!c->Enabled()) continue;
            // The tag wins even for a camera with a target texture; only the untagged fallback
            // must draw to the screen.
            if (c->Owner()->tag == "MainCamera") return c;
            if (!first && !c->targetTexture) first = c;
        }
    return first;
}

Vector2 Camera::TargetSize() const { return targetTexture ? targetTexture->Size() : Display::ScreenSize(); }

Rect Camera::PixelRect(Vector2 targetSize) const {
    if (targetTexture) return {0, 0, targetSize.x, targetSize.y};
    return Display::DisplayRect(targetSize);
}

Vector2 Camera::VisibleWorldSize(Vector2 targetSize) const {
    Rect r = PixelRect(targetSize);
    float aspect = r.height > 0 ? r.width / r.height : 1.0f;
    float height = 2.0f * orthographicSize;
    // A target narrower than the design shows more height so that the design width still fits:
    // size 5 and 16:9 on a 4:3 target give 10 * 1.778 / 1.333 = 13.33 high and 17.78 wide.
    if (designAspect > 0 && aspect < designAspect) height = 2.0f * orthographicSize * designAspect / aspect;
    return {height * aspect, height};
}

Vector3 Camera::ViewPosition(Vector2 targetSize) const {
    Vector3 p = Owner()->Rotation().Inverse() * Owner()->Position();
    if (!snapToPixels || targetTexture) return p;
    Vector2 visible = VisibleWorldSize(targetSize);
    float ppu = visible.y > 0 ? PixelRect(targetSize).height / visible.y : 0.0f;
    if (ppu <= 0) return p;
    // At 100 pixels per unit, x = 1.234 becomes 123.4, rounds to 123 and comes back as 1.23.
    return {std::round(p.x * ppu) / ppu, std::round(p.y * ppu) / ppu, p.z};
}

Vector2 Camera::WorldToScreen(Vector3 world, Vector2 targetSize) const {
    Rect r = PixelRect(targetSize);
    Vector2 visible = VisibleWorldSize(targetSize);
    float ppu = visible.y > 0 ? r.height / visible.y : 0.0f;
    // The point is turned into the camera's axes before the subtraction, because ViewPosition is
    // already in those axes.
    Vector3 local = Owner()->Rotation().Inverse() * world - ViewPosition(targetSize);
    Vector2 c = r.Center();
    return {c.x + local.x * ppu, c.y + local.y * ppu};
}

Vector3 Camera::ScreenToWorld(Vector2 screen, Vector2 targetSize) const {
    Rect r = PixelRect(targetSize);
    Vector2 visible = VisibleWorldSize(targetSize);
    float ppu = visible.y > 0 ? r.height / visible.y : 1.0f;
    Vector2 c = r.Center();
    Vector3 local = Vector3{(screen.x - c.x) / ppu, (screen.y - c.y) / ppu, 0} + ViewPosition(targetSize);
    Vector3 world = Owner()->Rotation() * local;
    world.z = 0;
    return world;
}

bool Camera::Render() const {
    if (!targetTexture) {
        Debug::LogError("Camera.Render: '" + Owner()->name + "' has no target texture");
        return false;
    }
    GraphicsDevice* device = GraphicsDevice::Current();
    if (!device) {
        Debug::LogError("Camera.Render: no graphics device");
        return false;
    }
    return device->RenderCamera(*this, *targetTexture);
}

}  // namespace Platform
