#include "platform/render/Rendering.h"

#include <algorithm>

#include "platform/scene/ComponentRegistry.h"
#include "platform/render/Graphics.h"
#include "platform/base/Log.h"
#include "platform/scene/Runtime.h"

BRINDLE_COMPONENT_NAMED(Platform::Camera, "Camera")
BRINDLE_COMPONENT_NAMED(Platform::SpriteRenderer, "SpriteRenderer")

namespace Platform {

namespace Display {
namespace {
Vector2& StoredScreenSize() {
    static Vector2 size{1280, 720};
    return size;
}
}  // namespace
Vector2 ScreenSize() { return StoredScreenSize(); }
void SetScreenSize(Vector2 pixels) { StoredScreenSize() = pixels; }

Rect DisplayRect(Vector2 screenSize) {
    if (screenSize.x <= 0 || screenSize.y <= 0) return {0, 0, 0, 0};
    float aspect = screenSize.x / screenSize.y;
    if (aspect > MaxAspect) {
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

RenderTexture::RenderTexture(int width, int height) : width_(std::max(1, width)), height_(std::max(1, height)) {}
RenderTexture::~RenderTexture() {
    if (backendHandle)
        if (GraphicsDevice* device = GraphicsDevice::Current()) device->Release(*this);
}

void RenderTexture::Resize(int width, int height) {
    int w = std::max(1, width), h = std::max(1, height);
    if (w == width_ && h == height_) return;
    width_ = w;
    height_ = h;
}

void Camera::Fields(FieldVisitor& v) {
    v("orthographicSize", orthographicSize);
    v("designAspect", designAspect);
    v("backgroundColor", backgroundColor);
    v("depth", depth);
    v("targetTextureSize", targetTextureSize);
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
    if (designAspect > 0 && aspect < designAspect) height = 2.0f * orthographicSize * designAspect / aspect;
    return {height * aspect, height};
}

Vector2 Camera::WorldToScreen(Vector3 world, Vector2 targetSize) const {
    Rect r = PixelRect(targetSize);
    Vector2 visible = VisibleWorldSize(targetSize);
    float ppu = visible.y > 0 ? r.height / visible.y : 0.0f;
    Vector3 local = Owner()->Rotation().Inverse() * (world - Owner()->Position());
    Vector2 c = r.Center();
    return {c.x + local.x * ppu, c.y + local.y * ppu};
}

Vector3 Camera::ScreenToWorld(Vector2 screen, Vector2 targetSize) const {
    Rect r = PixelRect(targetSize);
    Vector2 visible = VisibleWorldSize(targetSize);
    float ppu = visible.y > 0 ? r.height / visible.y : 1.0f;
    Vector2 c = r.Center();
    Vector3 local{(screen.x - c.x) / ppu, (screen.y - c.y) / ppu, 0};
    Vector3 world = Owner()->Rotation() * local + Owner()->Position();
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

void SpriteRenderer::Fields(FieldVisitor& v) {
    v("sprite", sprite);
    v("color", color);
    v("size", size);
    v("sortingOrder", sortingOrder);
    v("flipX", flipX);
    v("flipY", flipY);
}

void SpriteRenderer::AppendQuads(const Camera& camera, Vector2 targetSize, std::vector<DrawQuad>& out) const {
    SceneObject* o = Owner();
    float hx = size.x * 0.5f, hy = size.y * 0.5f;
    const Vector3 local[4] = {{-hx, hy, 0}, {hx, hy, 0}, {hx, -hy, 0}, {-hx, -hy, 0}};
    DrawQuad q;
    for (int i = 0; i < 4; ++i) q.corners[i] = camera.WorldToScreen(o->TransformPoint(local[i]), targetSize);
    q.color = color;
    q.sprite = sprite.empty() ? nullptr : &sprite.path;
    q.flipX = flipX;
    q.flipY = flipY;
    q.sortingOrder = sortingOrder;
    out.push_back(q);
}

void BuildDrawList(const Runtime& runtime, const Camera& camera, Vector2 targetSize, std::vector<DrawQuad>& out) {
    out.clear();
    for (Scene* s : runtime.LoadedScenes())
        for (Renderable* r : s->FindComponents<Renderable>())
            if (r->Enabled()) r->AppendQuads(camera, targetSize, out);
    std::stable_sort(out.begin(), out.end(),
                     [](const DrawQuad& a, const DrawQuad& b) { return a.sortingOrder < b.sortingOrder; });
}

}  // namespace Platform
