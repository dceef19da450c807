/*
 * Loads object templates from JSON files on first use and keeps each as a prototype tree with its
 * object count. Load checks the cache, the name and the nesting, then AddFromText parses the text,
 * passing this store along so that further templates can be loaded during the parse. loading_ and
 * chain_ track the loads in progress. A failure is added to errors and returns null, and nothing
 * is cached for it.
 */
#include <optional>
#include <vector>

#include "platform/scene/SceneData.h"

namespace Platform {

const SceneObject* Runtime::TemplateStore::Load(const std::string& name,
                                                std::vector<SceneDataError>& errors) {
    if (auto it = loaded_.find(name); it != loaded_.end()) return it->second.prototype.get();
    std::string fileName = "templates/" + name + ".json";
    // The name becomes part of the file path, so slashes and ".." are refused.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) {
        errors.push_back({fileName, "", "not a template name"});
        return nullptr;
    }
    // If A contains B and B contains A, A is still in loading_ when it is asked for again; without
    // this test the loading would never end.
    if (loading_.count(name)) {
        errors.push_back({fileName, "", "template '" + name + "' contains itself"});
        return nullptr;
    }
    std::optional<std::string> text = runtime_.Assets().Read(fileName);
    if (!text) {
        errors.push_back({fileName, "", "file not found"});
        return nullptr;
    }
    return AddFromText(name, *text, errors);
}

const SceneObject* Runtime::TemplateStore::AddFromText(const std::string& name, const std::string& text,
                                                       std::vector<SceneDataError>& errors) {
    std::string fileName = "templates/" + name + ".json";
    loading_.insert(name);
    chain_.push_back(name);
    std::vector<std::unique_ptr<SceneObject>> roots;
    bool ok = LoadObjectTrees(text, fileName, *this, roots, errors);
    // Both marks are removed before the result is checked, so a failed template can be tried
    // again.
    chain_.pop_back();
    loading_.erase(name);
    if (!ok) return nullptr;
    if (roots.size() != 1) {
        errors.push_back({fileName, "/objects", "a template holds exactly one root object"});
        return nullptr;
    }
    SceneObject* proto = roots.front().get();
    size_t objects = 0;
    // Counts with an explicit stack, the root included: a root with two leaf children gives 3.
    std::vector<const SceneObject*> walk = {proto};
    while (!walk.empty()) {
        const SceneObject* o = walk.back();
        walk.pop_back();
        ++objects;
        for (auto& child : o->Children()) walk.push_back(child.get());
    }
    // Moving the unique_ptr leaves the object in place, so proto stays valid. Adding the same name
    // again destroys the earlier prototype.
    loaded_[name] = Loaded{std::move(roots.front()), objects};
    return proto;
}

// Does not trigger a load; a name not loaded yet gives 0.
size_t Runtime::TemplateStore::ObjectCount(const std::string& name) const {
    auto it = loaded_.find(name);
    return it == loaded_.end() ? 0 : it->second.objects;
}

// Outermost template first, such as "A > B" while B is loading inside A.
std::string Runtime::TemplateStore::Chain() const {
    std::string out;
    for (const std::string& name : chain_) out += (out.empty() ? "" : " > ") + name;
    return out;
}

}  // namespace Platform
