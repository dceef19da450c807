/*
 * Projects world-space renderables through an orthographic camera into screen-pixel quads.
 * BuildDrawList gathers quads from enabled renderables; SpriteRenderer takes its local corners to
 * world space and passes each through Camera::WorldToScreen. ScreenToWorld runs that mapping
 * backwards, so the two must change together.
 */
#include "platform/Rendering.h"

#include <algorithm>

#include "platform/ComponentRegistry.h"
#include "platform/Runtime.h"

BRINDLE_COMPONENT_NAMED(Platform::Camera, "Camera")
BRINDLE_COMPONENT_NAMED(Platform::SpriteRenderer, "SpriteRenderer")

namespace Platform {

void Camera::Fields(FieldVisitor& v) {
    v("orthographicSize", orthographicSize);
    v("backgroundColor", backgroundColor);
    v("depth", depth);
}

Camera* Camera::Main() {
    Runtime* rt = Runtime::Current();
    if (!rt) return nullptr;
    // Fallback if no enabled camera in any loaded scene has the tag; stays null when none is
    // enabled.
    Camera* first = nullptr;
    for (Scene* s : rt->LoadedScenes())
        for (Camera* c : s->FindComponents<Camera>()) {
            if (!c->Enabled()) continue;
            if (c->Owner()->tag == "MainCamera") return c;
            if (!first) first = c;
        }
    return first;
}

Vector2 Camera::WorldToScreen(Vector3 world, Vector2 screenSize) const {
    // Pixels per world unit: a height of 600 with orthographicSize 5 gives 60. On an 800x600
    // screen, a point 1 right of and 2 above an unrotated camera lands at (460, 180), since screen
    // y grows downwards.
    float ppu = screenSize.y / (2.0f * orthographicSize);
    Vector3 local = Owner()->Rotation().Inverse() * (world - Owner()->Position());
    return {screenSize.x * 0.5f + local.x * ppu, screenSize.y * 0.5f - local.y * ppu};
}

Vector3 Camera::ScreenToWorld(Vector2 screen, Vector2 screenSize) const {
    float ppu = screenSize.y / (2.0f * orthographicSize);
    Vector3 local{(screen.x - screenSize.x * 0.5f) / ppu, (screenSize.y * 0.5f - screen.y) / ppu, 0};
    Vector3 world = Owner()->Rotation() * local + Owner()->Position();
    // Drops the camera's own z so the result lies on the xy plane.
    world.z = 0;
    return world;
}

void SpriteRenderer::Fields(FieldVisitor& v) {
    v("sprite", sprite);
    v("color", color);
    v("size", size);
    v("sortingOrder", sortingOrder);
    v("flipX", flipX);
    v("flipY", flipY);
}

void SpriteRenderer::AppendQuads(const Camera& camera, Vector2 screenSize, std::vector<DrawQuad>& out) const {
    SceneObject* o = Owner();
    float hx = size.x * 0.5f, hy = size.y * 0.5f;
    Vector3 local[4] = {{-hx, hy, 0}, {hx, hy, 0}, {hx, -hy, 0}, {-hx, -hy, 0}};
    DrawQuad q;
    for (int i = 0; i < 4; ++i) q.corners[i] = camera.WorldToScreen(o->TransformPoint(local[i]), screenSize);
    q.color = color;
    // Borrowed pointer: the quad must not outlive this renderer.
    q.sprite = sprite.empty() ? nullptr : &sprite.path;
    q.flipX = flipX;
    q.flipY = flipY;
    q.sortingOrder = sortingOrder;
    out.push_back(q);
}

void BuildDrawList(const Runtime& runtime, const Camera& camera, Vector2 screenSize, std::vector<DrawQuad>& out) {
    out.clear();
    for (Scene* s : runtime.LoadedScenes())
        for (Renderable* r : s->FindComponents<Renderable>())
            if (r->Enabled()) r->AppendQuads(camera, screenSize, out);
    // Stable, so quads with equal sortingOrder keep the order they were gathered in.
    std::stable_sort(out.begin(), out.end(),
                     [](const DrawQuad& a, const DrawQuad& b) { return a.sortingOrder < b.sortingOrder; });
}

}  // namespace Platform
