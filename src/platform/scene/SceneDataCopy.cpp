/*
 * Deep-copies an object tree in two passes. The first builds the new objects and components and
 * notes which copy stands for which original; the second carries the field values over, one
 * component at a time. Values travel through a flat list: one visitor records what the source's
 * Fields shows it, the other hands the list out again in the same order to the copy's Fields. Both
 * runs must therefore make the same sequence of visits with the same types.
 */
#include <map>
#include <typeinfo>
#include <utility>
#include <variant>

#include "platform/base/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneData.h"

namespace Platform {

namespace {

using FieldValue = std::variant<float, int, bool, std::string, Vector2, Vector3, Quaternion, Color, Curve,
                                Gradient, AssetPath, TemplateRef, Object*, size_t>;

// Records values by position and ignores field names. A float 2.5 followed by an array of the ints
// 7 and 8 becomes 2.5, 2, 7, 8, the array's length coming before its elements.
class CollectVisitor : public FieldVisitor {
  public:
    std::vector<FieldValue> values;
    void Visit(const char*, float& v) override { values.emplace_back(v); }
    void Visit(const char*, int& v) override { values.emplace_back(v); }
    void Visit(const char*, bool& v) override { values.emplace_back(v); }
    void Visit(const char*, std::string& v) override { values.emplace_back(v); }
    void Visit(const char*, Vector2& v) override { values.emplace_back(v); }
    void Visit(const char*, Vector3& v) override { values.emplace_back(v); }
    void Visit(const char*, Quaternion& v) override { values.emplace_back(v); }
    void Visit(const char*, Color& v) override { values.emplace_back(v); }
    void Visit(const char*, Curve& v) override { values.emplace_back(v); }
    void Visit(const char*, Gradient& v) override { values.emplace_back(v); }
    void Visit(const char*, AssetPath& v) override { values.emplace_back(v); }
    void Visit(const char*, TemplateRef& v) override { values.emplace_back(v); }
    void VisitRef(const char*, const RefAccess& r) override { values.emplace_back(r.get(r.ref)); }
    bool BeginStruct(const char*) override { return true; }
    void EndStruct() override {}
    size_t BeginArray(const char*, size_t n) override {
        values.emplace_back(n);
        return n;
    }
    void EndArray() override {}
};

// Good for one component only, since index_ starts at 0 and just moves forward. It keeps
// references to the list and the map, so both must outlive it.
class AssignVisitor : public FieldVisitor {
  public:
    AssignVisitor(const std::vector<FieldValue>& values, const std::map<const Object*, Object*>& remap)
        : values_(values), remap_(remap) {}
    void Visit(const char*, float& v) override { Take(v); }
    void Visit(const char*, int& v) override { Take(v); }
    void Visit(const char*, bool& v) override { Take(v); }
    void Visit(const char*, std::string& v) override { Take(v); }
    void Visit(const char*, Vector2& v) override { Take(v); }
    void Visit(const char*, Vector3& v) override { Take(v); }
    void Visit(const char*, Quaternion& v) override { Take(v); }
    void Visit(const char*, Color& v) override { Take(v); }
    void Visit(const char*, Curve& v) override { Take(v); }
    void Visit(const char*, Gradient& v) override { Take(v); }
    void Visit(const char*, AssetPath& v) override { Take(v); }
    void Visit(const char*, TemplateRef& v) override { Take(v); }
    void VisitRef(const char*, const RefAccess& r) override {
        Object* target = nullptr;
        Take(target);
        // A target inside the copied tree is swapped for its copy. One outside it, or null, is not
        // in the map and passes through as it is.
        if (auto it = remap_.find(target); it != remap_.end()) target = it->second;
        r.set(r.ref, target && r.accepts(target) ? target : nullptr);
    }
    bool BeginStruct(const char*) override { return true; }
    void EndStruct() override {}
    size_t BeginArray(const char*, size_t) override {
        size_t n = 0;
        // The length comes from the source's recording, not from the copy's own array, so that as
        // many elements are visited as were recorded.
        Take(n);
        return n;
    }
    void EndArray() override {}

  private:
    template <class T>
    void Take(T& v) {
        // A visit of another type than the one recorded here throws std::bad_variant_access, and
        // one past the end of the list throws std::out_of_range.
        v = std::get<T>(values_.at(index_++));
    }
    const std::vector<FieldValue>& values_;
    const std::map<const Object*, Object*>& remap_;
    size_t index_ = 0;
};

std::unique_ptr<SceneObject> CloneStructure(const SceneObject& src, std::map<const Object*, Object*>& remap,
                                            std::vector<std::pair<Component*, Component*>>& pairs) {
    auto o = std::make_unique<SceneObject>(src.name);
    o->tag = src.tag;
    o->SetActive(src.ActiveSelf());
    o->SetLocalPosition(src.LocalPosition());
    o->SetLocalRotation(src.LocalRotation());
    o->SetLocalScale(src.LocalScale());
    // Moving a unique_ptr leaves the object where it is, so this address still holds once the
    // subtree is handed to its parent.
    remap[&src] = o.get();
    for (auto& c : src.Components()) {
        const ComponentType* type = ComponentRegistry::Get().Of(*c);
        if (!type || !type->create) {
            const Component& unregistered = *c;
            Debug::LogError(std::string("Cannot copy a component of unregistered type ") +
                            typeid(unregistered).name() + " on '" + src.name + "'");
            // The object is still copied, just without this component.
            continue;
        }
        Component* nc = o->Attach(type->create());
        nc->SetEnabled(c->Enabled());
        remap[c.get()] = nc;
        pairs.emplace_back(c.get(), nc);
    }
    for (auto& child : src.Children()) o->AddChild(CloneStructure(*child, remap, pairs));
    return o;
}

}  // namespace

std::unique_ptr<SceneObject> CloneTree(const SceneObject& original) {
    std::map<const Object*, Object*> remap;
    std::vector<std::pair<Component*, Component*>> pairs;
    auto copy = CloneStructure(original, remap, pairs);
    // Fields wait until the whole tree exists: a root component may refer to something on a child,
    // which has no entry in remap until the recursion has reached it.
    for (auto& [src, dst] : pairs) {
        CollectVisitor collect;
        src->Fields(collect);
        AssignVisitor assign(collect.values, remap);
        dst->Fields(assign);
    }
    return copy;
}

}  // namespace Platform
