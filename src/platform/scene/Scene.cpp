/*
 * Holds a scene's root objects and passes their ownership in and out. The raw pointer AddRoot
 * returns stays good while the root remains in the scene, and DetachRoot gives null for an object
 * that is not one of these roots, such as a child.
 */
#include "platform/scene/Scene.h"

namespace Platform {

Scene::~Scene() {
    // Roots in reverse order of creation, like every other teardown.
    while (!roots_.empty()) roots_.pop_back();
}

SceneObject* Scene::AddRoot(std::unique_ptr<SceneObject> root) {
    root->parent_ = nullptr;
    root->scene_ = this;
    SceneObject* raw = root.get();
    roots_.push_back(std::move(root));
    return raw;
}

std::unique_ptr<SceneObject> Scene::DetachRoot(SceneObject* root) {
    for (auto it = roots_.begin(); it != roots_.end(); ++it) {
        if (it->get() == root) {
            auto owned = std::move(*it);
            roots_.erase(it);
            owned->scene_ = nullptr;
            return owned;
        }
    }
    return nullptr;
}

SceneObject* Scene::Find(std::string_view path) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (path.empty()) return nullptr;
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (auto& r : roots_)
        if (r->name == head) {
            if (rest.empty()) return r.get();
            // Roots may share a name, so a miss below one goes on to the next: with two roots "A",
            // "A/B" still finds B under the second.
            if (SceneObject* found = r->Find(rest)) return found;
        }
    return nullptr;
}

}  // namespace Platform
