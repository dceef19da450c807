#pragma once
// 2D box colliders: the area of a scene object that pointer presses reach. A collider takes part
// while it is enabled and its object active (SetEnabled switches it off and on). The event system
// (ui/EventSystem.h) tests them after the UI, front to back.
#include "platform/scene/Component.h"
#include "platform/base/Math.h"

namespace Platform {

class Camera;

class BoxCollider2D : public Component {
public:
    void Fields(FieldVisitor& v) override;

    Vector2 size{1, 1};  // world units, before the object's scale
    Vector2 offset;      // centre, in the object's local space

    // Whether a world point lies in the box (scaled and rotated with its object; edges included).
    bool OverlapPoint(Vector2 world) const;
    // Front-to-back key: a SpriteRenderer's sorting order on the same object (higher is nearer),
    // else 0.
    int SortingOrder() const;
};

}  // namespace Platform
