#pragma once
// A loaded scene: a name and the root objects it owns.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/SceneObject.h"

namespace Platform {

class Scene {
public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& Name() const { return name_; }
    const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return roots_; }

    // Takes a root object (for objects built in code; call Runtime::Adopt to bring it to life).
    SceneObject* AddRoot(std::unique_ptr<SceneObject> root);
    std::unique_ptr<SceneObject> DetachRoot(SceneObject* root);
    // An object by path ("/Canvas/ExitButton" or "Canvas/ExitButton"), or null.
    SceneObject* Find(std::string_view path) const;

    template <class T>
    T* FindComponent(bool includeInactive = false) const {
        for (auto& r : roots_)
            if (T* t = r->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindComponents(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& r : roots_) r->CollectInChildren(out, includeInactive);
        return out;
    }

private:
    std::string name_;
    std::vector<std::unique_ptr<SceneObject>> roots_;
};

}  // namespace Platform
