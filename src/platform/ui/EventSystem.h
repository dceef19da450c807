#pragma once
// The pointer's way into the scene (frame step 2). The raycaster finds, under a screen point and
// front to back: first UI graphics that are raycast targets (canvases from the highest sorting
// order down, within a canvas the last drawn first), then enabled 2D box colliders on active
// objects, seen through the main camera (higher sprite sorting order first, then later in scene
// order first, as they are drawn).
//
// Delivery: a press goes to the first hit that handles the pointer: the hit object, or else its
// nearest ancestor, with an active component whose HandlesPointer() is true. Every such component
// on that object gets OnPress; hits behind it get nothing. Drags while held and the release go to
// the same object (wherever the pointer is then). A press also makes that object the selected
// one (text fields take focus this way); a press on nothing clears the selection.
#include <vector>

#include "platform/base/Math.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Runtime.h"

namespace Platform {

class SceneObject;
class Component;

struct RaycastResult {
    SceneObject* object = nullptr;  // what was hit (the graphic's or collider's object)
    Component* source = nullptr;    // the UIGraphic or BoxCollider2D that was hit
    bool isUI = false;
    Vector3 worldPosition;          // colliders: the world point hit
};

class EventSystem : public FrameSystem {
public:
    // Registers itself with the runtime for frame step 2 and becomes the current event system
    // until it is destroyed (the app makes one for its run).
    explicit EventSystem(Runtime& runtime);
    // The form Runtime::OwnedSystem makes (it registers it): serves the current Runtime.
    EventSystem();
    ~EventSystem() override;
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    // The last one made with a Runtime and still alive; else the current Runtime's own one,
    // made on first use (so tests and tools have one without setting it up); null without a
    // Runtime.
    static EventSystem* Current();

    // Everything under the screen point, front to back (cleared first).
    void RaycastAll(Vector2 screen, std::vector<RaycastResult>& out) const;
    // The object that would take a press at this hit (the hit object or an ancestor), or null.
    static SceneObject* PointerHandlerFor(const RaycastResult& hit);

    // Step 2: reads the runtime's pointer state and delivers press, drag and release.
    void DeliverPointer() override;
    // The same deliveries on demand (tools, tests).
    SceneObject* Press(Vector2 screen);
    void Drag(Vector2 screen);
    void Release(Vector2 screen);

    // Presses (the pointer's and SendPress alike) reach nothing until `realSeconds` of real time
    // have passed (from now), and their drags and releases with them: what closes a modal panel
    // calls it, so that the rest of a double tap does not land on what lay behind the panel.
    void IgnorePressesFor(double realSeconds);
    bool IgnoringPresses() const;
    // A press or a release sent to one object's pointer handlers (every active one), apart from
    // the pointer's own press and release: a remote's cursor presses an object and releases that
    // same object later, whatever the pointer does meanwhile. A press also selects the object.
    void SendPress(SceneObject* target, Vector2 screen);
    void SendRelease(SceneObject* target, Vector2 screen);
    // Whether an active pointer handler of the object acts on releases (HandlesRelease).
    static bool TakesRelease(const SceneObject& object);

    SceneObject* Pressed() const { return pressed_.Get(); }
    SceneObject* Selected() const { return selected_.Get(); }
    void SetSelected(SceneObject* object) { selected_ = Ref<SceneObject>(object); }

private:
    Runtime& runtime_;
    bool explicit_;
    EventSystem* previous_ = nullptr;
    Ref<SceneObject> pressed_;
    Ref<SceneObject> selected_;
    double ignoreUntil_ = -1;  // real time
    mutable std::vector<RaycastResult> hits_;
};

}  // namespace Platform
