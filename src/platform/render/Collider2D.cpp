/*
 * Tests world points against a box that moves, turns and scales with its object, by bringing the
 * point into the object's local space.
 */
#include "platform/render/Collider2D.h"

#include <cmath>

#include "platform/scene/ComponentRegistry.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/SceneObject.h"

BRINDLE_COMPONENT_NAMED(Platform::BoxCollider2D, "BoxCollider2D")

namespace Platform {

void BoxCollider2D::Fields(FieldVisitor& v) {
    v("size", size);
    v("offset", offset);
}

bool BoxCollider2D::OverlapPoint(Vector2 world) const {
    SceneObject* o = Owner();
    Vector3 scale = o->LossyScale();
    if (scale.x == 0 || scale.y == 0) return false;  // collapsed: nothing to touch
    // The object's own z puts the point in the object's plane, so a turned object gets no offset
    // from depth.
    Vector3 local = o->InverseTransformPoint(Vector3(world.x, world.y, o->Position().z));
    // A negative size counts as its magnitude: -2 gives a half extent of 1.
    float hx = std::fabs(size.x) * 0.5f, hy = std::fabs(size.y) * 0.5f;
    float dx = local.x - offset.x, dy = local.y - offset.y;
    constexpr float kSlack = 1e-4f;  // keeps points exactly on an edge inside after the round trip
    return std::fabs(dx) <= hx + kSlack && std::fabs(dy) <= hy + kSlack;
}

int BoxCollider2D::SortingOrder() const {
    if (auto* sprite = Owner()->GetComponent<SpriteRenderer>()) return sprite->sortingOrder;
    return 0;
}

}  // namespace Platform
