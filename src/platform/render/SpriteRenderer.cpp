/*
 * Turns a sprite component into one quad by passing its four local corners through the owner's
 * transform and then the camera, so rotation and scale end up in the corners.
 */
#include "platform/render/SpriteRenderer.h"

#include "platform/render/Camera.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"

BRINDLE_COMPONENT_NAMED(Platform::SpriteRenderer, "SpriteRenderer")

namespace Platform {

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
    // Points into this component, so the quad must be used before the component or its path
    // changes.
    q.sprite = sprite.empty() ? nullptr : &sprite.path;
    q.flipX = flipX;
    q.flipY = flipY;
    q.sortingOrder = sortingOrder;
    out.push_back(q);
}

}  // namespace Platform
