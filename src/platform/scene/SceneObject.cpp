/*
 * Keeps a tree in which a parent owns its children through unique_ptr and a child points back with
 * a raw parent_. Activation, scene and world pose are worked out by walking up parent_ on each
 * call, so nothing is cached and moving a parent needs no update below it. SetParent and TakeChild
 * hand ownership over through DetachChild. Objects and components added to a live object, and
 * activation changes inside a scene, are passed on to the current Runtime if there is one.
 */
#include "platform/scene/SceneObject.h"

#include <cassert>

#include "platform/scene/Runtime.h"
#include "platform/scene/Scene.h"

namespace Platform {

SceneObject::SceneObject(std::string n) : name(std::move(n)) {}
SceneObject::~SceneObject() {
    // Children before components, so a component outlives nothing it might own.
    children_.clear();
    components_.clear();
}

// One inactive ancestor is enough to make the whole subtree below it inactive, whatever the flags
// there say.
bool SceneObject::ActiveInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return true;
}

void SceneObject::SetActive(bool active) {
    // Setting the same value again sends no notification.
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    NotifyActivation();
}

void SceneObject::NotifyActivation() {
    if (GetScene())
        if (Runtime* rt = Runtime::Current()) rt->NotifyActivationChanged(this);
}

// Only a root carries scene_, so the answer is null for a tree that has not been added to a scene.
Scene* SceneObject::GetScene() const {
    const SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return o->scene_;
}

std::unique_ptr<SceneObject> SceneObject::DetachChild(SceneObject* child) {
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        if (it->get() == child) {
            // Ownership is moved out first, so the erase destroys an empty pointer and not the
            // child. The remaining siblings keep their order.
            auto owned = std::move(*it);
            children_.erase(it);
            owned->parent_ = nullptr;
            return owned;
        }
    }
    return nullptr;
}

void SceneObject::SetParent(SceneObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // The walk starts at newParent itself, so parenting an object to itself is caught as well.
    for (SceneObject* p = newParent; p; p = p->parent_) assert(p != this && "an object cannot be its own ancestor");
    // Pose and scene must be read before detaching: DetachChild clears parent_, after which these
    // calls would see only local values and no scene.
    Vector3 pos = Position();
    Quaternion rot = Rotation();
    Vector3 scale = LossyScale();
    Scene* scene = GetScene();

    std::unique_ptr<SceneObject> self;
    if (parent_)
        self = parent_->DetachChild(this);
    else if (scene)
        self = scene->DetachRoot(this);
    assert(self && "SetParent on an object that nobody owns");

    if (newParent) {
        newParent->children_.push_back(std::move(self));
        parent_ = newParent;
        // A former root must drop its scene pointer, since below a parent the scene is found
        // through the root.
        scene_ = nullptr;
    } else {
        assert(scene && "moving an object to the root needs a scene");
        scene->AddRoot(std::move(self));
    }
    if (worldPositionStays) {
        SetPosition(pos);
        SetRotation(rot);
        Vector3 ps = parent_ ? parent_->LossyScale() : Vector3::One();
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        // World scale 2 under a parent of scale 4 becomes local scale 0.5. Where the parent's
        // scale is 0, the world value is taken as the local one.
        localScale_ = {div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)};
    }
    NotifyActivation();
}

// Searches with backtracking: for "A/B" with two children named A, the second is tried if the
// first has no B. Leading slashes are dropped, so "/A" is still relative to this object, and an
// empty path gives the object itself.
SceneObject* SceneObject::Find(std::string_view path) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (path.empty()) return const_cast<SceneObject*>(this);
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    // Without the npos test, slash + 1 would wrap to 0 and rest would be the whole path again.
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (auto& c : children_)
        if (c->name == head) {
            if (rest.empty()) return c.get();
            if (SceneObject* found = c->Find(rest)) return found;
        }
    return nullptr;
}

std::string SceneObject::Path() const {
    std::string p = "/" + name;
    for (const SceneObject* o = parent_; o; o = o->parent_) p = "/" + o->name + p;
    return p;
}

SceneObject* SceneObject::AddChild(std::string childName) {
    auto child = std::make_unique<SceneObject>(std::move(childName));
    child->parent_ = this;
    // A new child has no children or components yet, so the flag is simply copied; the overload
    // that takes a whole tree calls Adopt instead.
    child->live_ = live_;
    SceneObject* raw = child.get();
    children_.push_back(std::move(child));
    return raw;
}

SceneObject* SceneObject::AddChild(std::unique_ptr<SceneObject> child) {
    assert(child && !child->parent_ && !child->scene_);
    child->parent_ = this;
    SceneObject* raw = child.get();
    children_.push_back(std::move(child));
    // The child is already linked to its parent here, so GetScene and the world pose work during
    // Adopt.
    if (live_)
        if (Runtime* rt = Runtime::Current()) rt->Adopt(raw);
    return raw;
}

std::unique_ptr<SceneObject> SceneObject::TakeChild(SceneObject* child) {
    assert(!live_ && "a live object leaves its parent through Destroy or SetParent");
    return DetachChild(child);
}

Component* SceneObject::Attach(std::unique_ptr<Component> component) {
    // The owner is set before AdoptComponent runs, because Component::GetComponent looks through
    // owner_ and gives null without it.
    component->owner_ = this;
    Component* raw = component.get();
    components_.push_back(std::move(component));
    if (live_)
        if (Runtime* rt = Runtime::Current()) rt->AdoptComponent(raw);
    return raw;
}

Vector3 SceneObject::Position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

void SceneObject::SetPosition(Vector3 world) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
}

Quaternion SceneObject::Rotation() const {
    // Normalizing at each level keeps rounding errors from building up along a deep chain.
    return parent_ ? (parent_->Rotation() * localRotation_).Normalized() : localRotation_;
}

void SceneObject::SetRotation(Quaternion world) {
    // World is parent times local, so the parent's inverse has to stand on the left.
    localRotation_ = parent_ ? (parent_->Rotation().Inverse() * world).Normalized() : world;
}

Vector3 SceneObject::LossyScale() const {
    return parent_ ? Vector3::Scale(parent_->LossyScale(), localScale_) : localScale_;
}

Vector3 SceneObject::TransformPoint(Vector3 local) const {
    // Scale, then rotate, then move: with scale 2, no rotation and position x = 5, local x = 1
    // becomes 7 in the parent's space.
    Vector3 inParent = localPosition_ + localRotation_ * Vector3::Scale(localScale_, local);
    return parent_ ? parent_->TransformPoint(inParent) : inParent;
}

Vector3 SceneObject::InverseTransformPoint(Vector3 world) const {
    // Undoes TransformPoint from the root downwards, each level in reverse order: 7 - 5 = 2, then
    // 2 / 2 = 1.
    Vector3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
    Vector3 d = localRotation_.Inverse() * (inParent - localPosition_);
    // An axis scaled to 0 has no inverse, so its coordinate becomes 0 instead of infinity.
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {div(d.x, localScale_.x), div(d.y, localScale_.y), div(d.z, localScale_.z)};
}

}  // namespace Platform
