/*
 * Routes pointer input to scene objects. DeliverPointer turns the runtime's pointer state into
 * Press, Drag and Release; Press collects hits with RaycastAll, walks them front to back through
 * PointerHandlerFor and hands the winner to DeliverTo. The winner is kept in pressed_, which Drag
 * and Release use instead of casting again, and in selected_, which outlives the release.
 * SendPress and SendRelease skip the raycast and leave pressed_ alone, so they can overlap a
 * pointer gesture.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>

#include "platform/render/Collider2D.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UITree.h"

namespace Platform {

namespace {
EventSystem*& CurrentEventSystem() {
    static EventSystem* current = nullptr;
    return current;
}

bool HandlesNow(const Component& c) {
    return c.HandlesPointer() && c.IsActiveAndEnabled() && !c.IsDestroyPending();
}

bool ObjectHandles(const SceneObject& o) {
    for (auto& c : o.Components())
        if (HandlesNow(*c)) return true;
    return false;
}

// Every pointer-handling component of the object gets the call; a handler may destroy or
// deactivate things, so each is looked up again through its Ref.
template <class F>
void DeliverTo(SceneObject* object, F&& call) {
    // Refs are gathered before the first call because a handler may change the component list,
    // which would break a loop running over it.
    std::vector<Ref<Component>> targets;
    for (auto& c : object->Components())
        if (HandlesNow(*c)) targets.emplace_back(c.get());
    for (auto& r : targets)
        if (Component* c = r.Get())
            if (HandlesNow(*c)) call(*c);
}
}  // namespace

// Explicit systems nest like a stack: each remembers the one it replaced and restores it on
// destruction, so they must be destroyed in reverse order of creation.
EventSystem::EventSystem(Runtime& runtime) : runtime_(runtime), explicit_(true), previous_(CurrentEventSystem()) {
    CurrentEventSystem() = this;
    runtime_.AddSystem(this);
    hits_.reserve(16);
}

EventSystem::EventSystem() : runtime_(*Runtime::Current()), explicit_(false) { hits_.reserve(16); }

EventSystem::~EventSystem() {
    if (!explicit_) return;  // the Runtime removes the systems it owns
    runtime_.RemoveSystem(this);
    CurrentEventSystem() = previous_;
}

EventSystem* EventSystem::Current() {
    if (EventSystem* e = CurrentEventSystem()) return e;
    Runtime* rt = Runtime::Current();
    return rt ? &rt->OwnedSystem<EventSystem>() : nullptr;
}

void EventSystem::RaycastAll(Vector2 screen, std::vector<RaycastResult>& out) const {
    out.clear();
    // UI: front-most canvas first, within it the last drawn graphic first.
    std::vector<Canvas*> canvases = CanvasesInDrawOrder(runtime_);
    std::vector<UIGraphic*> graphics;
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        graphics.clear();
        CollectGraphics(**it, graphics);
        for (auto g = graphics.rbegin(); g != graphics.rend(); ++g)
            if ((*g)->raycastTarget && (*g)->Contains(screen)) {
                RaycastResult r;
                r.object = (*g)->Owner();
                r.source = *g;
                r.isUI = true;
                out.push_back(r);
            }
    }
    // Scene colliders through the main camera.
    Camera* camera = Camera::Main();
    if (!camera) return;
    Vector3 world = camera->ScreenToWorld(screen);
    struct ColliderHit {
        BoxCollider2D* collider;
        int order;
        size_t sceneIndex;
    };
    std::vector<ColliderHit> colliders;
    size_t index = 0;
    for (Scene* s : runtime_.LoadedScenes())
        for (BoxCollider2D* c : s->FindComponents<BoxCollider2D>()) {
            // Counted before the filter and across scenes, so the index is unique and breaks ties
            // in the sort below. Orders 5, 5 and 9 at indices 2, 7 and 1 come out as 9, then 5 at
            // index 7, then 5 at index 2.
            ++index;
            if (!c->Enabled() || c->IsDestroyPending() || !c->OverlapPoint(world.xy())) continue;
            colliders.push_back({c, c->SortingOrder(), index});
        }
    std::sort(colliders.begin(), colliders.end(), [](const ColliderHit& a, const ColliderHit& b) {
        return a.order != b.order ? a.order > b.order : a.sceneIndex > b.sceneIndex;
    });
    for (const ColliderHit& h : colliders) {
        RaycastResult r;
        r.object = h.collider->Owner();
        r.source = h.collider;
        r.worldPosition = world;
        out.push_back(r);
    }
}

SceneObject* EventSystem::PointerHandlerFor(const RaycastResult& hit) {
    for (SceneObject* o = hit.object; o; o = o->Parent()) {
        // Tested before the canvas check, so a handler on the canvas object itself can still take
        // the press.
        if (ObjectHandles(*o)) return o;
        // UI events do not bubble out of their canvas.
        if (hit.isUI && o->GetComponent<Canvas>()) break;
    }
    return nullptr;
}

void EventSystem::IgnorePressesFor(double realSeconds) {
    // The later deadline wins, so a short call cannot cut a longer one: at time 10, calls with 0.5
    // and then 0.2 leave presses ignored until 10.5.
    ignoreUntil_ = std::max(ignoreUntil_, runtime_.Clock().realTime + realSeconds);
}

bool EventSystem::IgnoringPresses() const { return runtime_.Clock().realTime < ignoreUntil_; }

SceneObject* EventSystem::Press(Vector2 screen) {
    if (IgnoringPresses()) {
        pressed_.Reset();  // so its drags and release go nowhere either
        return nullptr;
    }
    RaycastAll(screen, hits_);
    SceneObject* target = nullptr;
    // A hit without a handler does not block: the search goes on to whatever lies behind it.
    for (const RaycastResult& h : hits_)
        if ((target = PointerHandlerFor(h))) break;
    // Both are set before delivery, so handlers already see the new state and may change the
    // selection themselves. With no target both become null.
    pressed_ = Ref<SceneObject>(target);
    selected_ = Ref<SceneObject>(target);
    if (target) DeliverTo(target, [&](Component& c) { c.OnPress(screen); });
    return target;
}

void EventSystem::Drag(Vector2 screen) {
    if (SceneObject* target = pressed_.Get()) DeliverTo(target, [&](Component& c) { c.OnDrag(screen); });
}

void EventSystem::Release(Vector2 screen) {
    SceneObject* target = pressed_.Get();
    // Cleared before delivery, so Pressed() is null inside OnRelease and a press started by a
    // handler is not wiped afterwards.
    pressed_.Reset();
    if (target) DeliverTo(target, [&](Component& c) { c.OnRelease(screen); });
}

void EventSystem::SendPress(SceneObject* target, Vector2 screen) {
    if (!target || IgnoringPresses()) return;
    selected_ = Ref<SceneObject>(target);
    DeliverTo(target, [&](Component& c) { c.OnPress(screen); });
}

void EventSystem::SendRelease(SceneObject* target, Vector2 screen) {
    if (target) DeliverTo(target, [&](Component& c) { c.OnRelease(screen); });
}

bool EventSystem::TakesRelease(const SceneObject& object) {
    for (auto& c : object.Components())
        if (HandlesNow(*c) && c->HandlesRelease()) return true;
    return false;
}

void EventSystem::DeliverPointer() {
    const PointerState p = runtime_.Input().pointer;
    if (p.wentDown && p.wentUp && p.down) {
        // Released and pressed again within one frame: finish the old press first.
        Release(p.position);
        Press(p.position);
        return;
    }
    // A tap that starts and ends within one frame runs through these steps in order: press, a drag
    // if it moved, release. The drag comes before the release so that the last movement still
    // reaches the object.
    if (p.wentDown) Press(p.position);
    if (p.moved && (p.down || p.wentUp) && pressed_) Drag(p.position);
    if (p.wentUp) Release(p.position);
}

}  // namespace Platform
