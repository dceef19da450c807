#pragma once
// Scene objects: name, tag, activation, a transform, ordered children and components. A Scene owns
// its root objects; an object owns its children and components. Copying is deleted.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/base/Math.h"
#include "platform/scene/Object.h"
#include "platform/scene/Ref.h"

namespace Platform {

class Scene;

class SceneObject : public Object {
public:
    explicit SceneObject(std::string name = "Object");
    ~SceneObject() override;

    std::string name;
    std::string tag;

    // ---- activation ----
    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    // ---- hierarchy ----
    SceneObject* Parent() const { return parent_; }
    Scene* GetScene() const;
    size_t ChildCount() const { return children_.size(); }
    SceneObject* GetChild(size_t index) const { return children_[index].get(); }
    const std::vector<std::unique_ptr<SceneObject>>& Children() const { return children_; }
    // Moves this object under newParent (null: to the root of its scene). Keeps the world pose
    // when worldPositionStays is true.
    void SetParent(SceneObject* newParent, bool worldPositionStays = true);
    // A descendant by relative path ("Canvas/ExitButton"), or null.
    SceneObject* Find(std::string_view path) const;
    // "/Root/Child/Leaf", as scene files and scripts name objects.
    std::string Path() const;
    // Adds a new empty child; on a live object it is live at once.
    SceneObject* AddChild(std::string childName);
    // Takes an object tree as the last child (it must not belong to anyone yet).
    SceneObject* AddChild(std::unique_ptr<SceneObject> child);
    // Gives up a child of a tree that is not live yet (scene data being built); null if not a child.
    std::unique_ptr<SceneObject> TakeChild(SceneObject* child);

    // ---- transform ----
    Vector3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p) { localPosition_ = p; }
    Quaternion LocalRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion q) { localRotation_ = q; }
    Vector3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vector3 s) { localScale_ = s; }
    Vector3 Position() const;
    void SetPosition(Vector3 world);
    Quaternion Rotation() const;
    void SetRotation(Quaternion world);
    Vector3 LossyScale() const;
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 Up() const { return Rotation() * Vector3::Up(); }
    Vector3 Right() const { return Rotation() * Vector3::Right(); }

    // ---- components ----
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    Component* Attach(std::unique_ptr<Component> component);
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    // Depth-first, this object first, children in order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (auto& child : children_)
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !ActiveInHierarchy()) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto& child : children_) child->CollectInChildren(out, includeInactive);
    }

private:
    friend class Scene;
    friend class Runtime;
    void NotifyActivation();
    std::unique_ptr<SceneObject> DetachChild(SceneObject* child);

    bool activeSelf_ = true;
    bool live_ = false;       // registered with the Runtime (prototypes never are)
    SceneObject* parent_ = nullptr;
    Scene* scene_ = nullptr;  // set on roots; children ask their root
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};
};

template <class T>
T* Component::GetComponent() const {
    return owner_ ? owner_->GetComponent<T>() : nullptr;
}

template <class T>
RefAccess MakeRefAccess(Ref<T>& r) {
    RefAccess a;
    a.ref = &r;
    a.get = [](void* p) -> Object* { return static_cast<Ref<T>*>(p)->Get(); };
    a.set = [](void* p, Object* target) { *static_cast<Ref<T>*>(p) = Ref<T>(target ? dynamic_cast<T*>(target) : nullptr); };
    a.accepts = [](Object* target) { return dynamic_cast<T*>(target) != nullptr; };
    if constexpr (std::is_same_v<T, SceneObject>) {
        a.pick = [](SceneObject* o) -> Object* { return o; };
        a.wantsComponent = false;
    } else {
        a.pick = [](SceneObject* o) -> Object* { return o->GetComponent<T>(); };
        a.wantsComponent = true;
    }
    a.typeName = std::is_same_v<T, SceneObject> ? "SceneObject" : "component";
    return a;
}

}  // namespace Platform
