#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/base/TextResource.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneData.h"
#include "platform/scene/SceneDataInternal.h"

namespace Platform {

namespace SceneDataDetail {

Pointer Context::PointerOf(int entry) const {
    std::vector<size_t> path;
    for (int e = entry; e >= 0; e = trail[static_cast<size_t>(e)].parent)
        path.push_back(trail[static_cast<size_t>(e)].index);
    Pointer out = Pointer() / "objects";
    for (size_t i = path.size(); i-- > 0;) {
        out /= path[i];
        if (i > 0) out /= "children";
    }
    return out;
}

}  // namespace SceneDataDetail

namespace {

using namespace SceneDataDetail;

// Object trees nest at most this deep: deeper files are refused, so building (which recurses
// at every level) stays far from the end of the stack.
constexpr int kMaxObjectDepth = 256;

const std::set<std::string> kObjectKeys = {"name",  "tag",        "active",   "position", "rotation",
                                           "scale", "components", "children", "template"};

std::unique_ptr<SceneObject> BuildObject(const json& node, int entry, int depth, Context& ctx);

// False when the entry cannot be an object at all; unknown keys are reported and skipped.
bool CheckEntry(const json& node, const Pointer& ptr, int depth, Context& ctx) {
    if (depth > kMaxObjectDepth) {
        ctx.Error(ptr, "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
        return false;
    }
    if (!node.is_object()) {
        ctx.Error(ptr, std::string("an object must be a JSON object, found ") + KindOf(node));
        return false;
    }
    for (auto it = node.begin(); it != node.end(); ++it)
        if (!kObjectKeys.count(it.key())) ctx.Error(ptr / it.key(), "unknown object key '" + it.key() + "'");
    return true;
}

// Adds `count` objects to the file's total. False (with the one error that refuses the file) when
// that would pass kMaxExpandedObjects; `templateName` is the template whose copy would.
bool CountObjects(size_t count, const Pointer& ptr, const std::string& templateName, Context& ctx) {
    if (ctx.objects + count <= kMaxExpandedObjects) {
        ctx.objects += count;
        return true;
    }
    std::string chain = ctx.templates ? ctx.templates->Chain() : std::string();
    if (!templateName.empty()) chain += (chain.empty() ? "" : " > ") + templateName;
    ctx.Error(ptr, "more than " + std::to_string(kMaxExpandedObjects) +
                       " objects once its templates are expanded" +
                       (chain.empty() ? std::string() : " (templates: " + chain + ")"));
    ctx.errors.back().tooManyObjects = true;
    ctx.tooManyObjects = true;
    return false;
}

// An instance of a template: a copy of it, over which the entry's name, transform, components
// and children are laid. Null (with an error) when the template does not load.
std::unique_ptr<SceneObject> CopyTemplate(const json& name, const Pointer& ptr, Context& ctx) {
    if (!name.is_string()) {
        ctx.Error(ptr, "expected a template name");
        return nullptr;
    }
    std::string tname = name.get<std::string>();
    const SceneObject* proto = ctx.templates->Load(tname, ctx.errors);
    if (!proto) {
        // A template refused for its size has said so, naming the chain it came through: the
        // files that used it add nothing, and stop building.
        if (!ctx.errors.empty() && ctx.errors.back().tooManyObjects) {
            ctx.tooManyObjects = true;
            return nullptr;
        }
        ctx.Error(ptr, "template '" + tname + "' did not load");
        return nullptr;
    }
    if (!CountObjects(ctx.templates->ObjectCount(tname), ptr, tname, ctx)) return nullptr;
    return CloneTree(*proto);
}

// The entry's object, named: a template's copy or a new one. Null (with an error) without a name,
// unless a template gives it one.
std::unique_ptr<SceneObject> StartObject(const json& node, const Pointer& ptr, Context& ctx) {
    std::unique_ptr<SceneObject> obj;
    if (auto it = node.find("template"); it != node.end()) {
        obj = CopyTemplate(*it, ptr / "template", ctx);
        if (!obj) return nullptr;
    }
    auto nameIt = node.find("name");
    if (nameIt != node.end() && nameIt->is_string() && !nameIt->get<std::string>().empty()) {
        if (obj)
            obj->name = nameIt->get<std::string>();
        else
            obj = std::make_unique<SceneObject>(nameIt->get<std::string>());
    } else if (!obj || nameIt != node.end()) {
        ctx.Error(ptr / "name", "every object needs a non-empty name");
        return nullptr;
    }
    return obj;
}

// Tag, activation and transform, each where the entry gives it.
void ReadObjectFields(const json& node, const Pointer& ptr, SceneObject& obj, Context& ctx) {
    if (auto it = node.find("tag"); it != node.end()) {
        if (it->is_string())
            obj.tag = it->get<std::string>();
        else
            ctx.Error(ptr / "tag", std::string("expected a string, found ") + KindOf(*it));
    }
    if (auto it = node.find("active"); it != node.end()) {
        if (it->is_boolean())
            obj.SetActive(it->get<bool>());
        else
            ctx.Error(ptr / "active", std::string("expected true or false, found ") + KindOf(*it));
    }
    if (auto it = node.find("position"); it != node.end()) {
        float f[3] = {0, 0, 0};
        size_t n;
        if (ReadFloats(*it, f, 2, 3, n))
            obj.SetLocalPosition({f[0], f[1], f[2]});
        else
            ctx.Error(ptr / "position", "expected [x, y] or [x, y, z]");
    }
    if (auto it = node.find("rotation"); it != node.end()) {
        Quaternion q;
        if (ReadRotation(*it, q))
            obj.SetLocalRotation(q);
        else
            ctx.Error(ptr / "rotation", "expected degrees, [x, y, z] degrees or [x, y, z, w]");
    }
    if (auto it = node.find("scale"); it != node.end()) {
        float f[3] = {1, 1, 1};
        size_t n;
        if (float uniform; ReadFloat(*it, uniform))
            obj.SetLocalScale(Vector3::One() * uniform);
        else if (ReadFloats(*it, f, 2, 3, n))
            obj.SetLocalScale({f[0], f[1], f[2]});
        else
            ctx.Error(ptr / "scale", "expected a number, [x, y] or [x, y, z]");
    }
}

// The component an entry of "components" names, attached to `obj` with its "enabled" set; its
// fields wait in ctx.pending until every object of the file exists. Null (with an error) for a
// malformed entry or a type that cannot be made.
Component* BuildComponent(const json& cj, const Pointer& cptr, SceneObject& obj, bool fromTemplate,
                          Context& ctx) {
    if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
        ctx.Error(cptr, "a component must be an object with a \"type\" string");
        return nullptr;
    }
    std::string typeName = cj["type"].get<std::string>();
    const ComponentType* type = ComponentRegistry::Get().Find(typeName);
    if (!type) {
        ctx.Error(cptr / "type", "unknown component type '" + typeName + "'");
        return nullptr;
    }
    if (!type->create) {
        ctx.Error(cptr / "type", "component type '" + typeName + "' is abstract");
        return nullptr;
    }
    // On a template instance, a component of a type the template's root already carries sets
    // that component's fields instead of adding a second one.
    Component* c = nullptr;
    if (fromTemplate)
        for (auto& existing : obj.Components())
            if (std::string(existing->TypeName()) == typeName) {
                c = existing.get();
                break;
            }
    if (!c) c = obj.Attach(type->create());
    if (cj.contains("enabled")) {
        if (cj["enabled"].is_boolean())
            c->SetEnabled(cj["enabled"].get<bool>());
        else
            ctx.Error(cptr / "enabled", "expected true or false");
    }
    return c;
}

void BuildComponents(const json& list, int entry, const Pointer& ptr, SceneObject& obj, bool fromTemplate,
                     Context& ctx) {
    if (!list.is_array()) {
        ctx.Error(ptr / "components", "expected an array of components");
        return;
    }
    for (size_t i = 0; i < list.size(); ++i)
        if (Component* c = BuildComponent(list[i], ptr / "components" / i, obj, fromTemplate, ctx))
            ctx.pending.push_back({c, &list[i], entry, i});
}

void BuildChildren(const json& list, int entry, int depth, const Pointer& ptr, SceneObject& obj,
                   bool fromTemplate, Context& ctx) {
    if (!list.is_array()) {
        ctx.Error(ptr / "children", "expected an array of objects");
        return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        ctx.trail.push_back({entry, i});
        auto child = BuildObject(list[i], static_cast<int>(ctx.trail.size() - 1), depth + 1, ctx);
        if (!child) continue;
        // On a template instance, a child named like one of the template's replaces it.
        if (fromTemplate)
            if (SceneObject* same = obj.Find(child->name); same && same->Parent() == &obj)
                obj.TakeChild(same);
        obj.AddChild(std::move(child));
    }
}

// The object of trail entry `entry` (at nesting level `depth`, roots 1) and its subtree; its
// components' fields are left pending. Null when the entry cannot make an object.
std::unique_ptr<SceneObject> BuildObject(const json& node, int entry, int depth, Context& ctx) {
    if (ctx.tooManyObjects) return nullptr;
    const Pointer ptr = ctx.PointerOf(entry);
    if (!CheckEntry(node, ptr, depth, ctx)) return nullptr;
    const bool fromTemplate = node.contains("template");
    if (!fromTemplate && !CountObjects(1, ptr, "", ctx)) return nullptr;
    std::unique_ptr<SceneObject> obj = StartObject(node, ptr, ctx);
    if (!obj) return nullptr;
    ReadObjectFields(node, ptr, *obj, ctx);
    if (auto it = node.find("components"); it != node.end())
        BuildComponents(*it, entry, ptr, *obj, fromTemplate, ctx);
    if (auto it = node.find("children"); it != node.end())
        BuildChildren(*it, entry, depth, ptr, *obj, fromTemplate, ctx);
    return obj;
}

bool BuildTrees(const std::string& text, const std::string& fileName, Runtime::TemplateStore& templates,
                std::vector<std::unique_ptr<SceneObject>>& roots, std::vector<SceneDataError>& errors) {
    size_t errorsBefore = errors.size();
    json doc;
    try {
        doc = json::parse(StripByteOrderMark(text));
    } catch (const json::exception& e) {
        errors.push_back({fileName, "", std::string("not valid JSON: ") + e.what()});
        return false;
    }
    Context ctx{fileName, &templates, errors, {}, {}, {}};
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        ctx.Error(Pointer(), "expected an object with an \"objects\" array");
        return false;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "objects") ctx.Error(Pointer() / it.key(), "unknown key '" + it.key() + "'");

    std::vector<std::unique_ptr<SceneObject>> built;
    const json& objects = doc["objects"];
    for (size_t i = 0; i < objects.size(); ++i) {
        ctx.trail.push_back({-1, i});
        if (auto o = BuildObject(objects[i], static_cast<int>(ctx.trail.size() - 1), 1, ctx))
            built.push_back(std::move(o));
    }
    if (ctx.tooManyObjects) return false;
    for (auto& o : built) ctx.roots.push_back(o.get());

    // Fields second, so that references may point at objects defined later in the file.
    for (auto& p : ctx.pending) {
        ReadFields(
            ctx, *p.node, ctx.PointerOf(p.object) / "components" / p.componentIndex,
            [&](FieldVisitor& v) { p.component->Fields(v); }, {"type", "enabled"}, p.component->TypeName());
    }
    if (errors.size() != errorsBefore) return false;
    roots = std::move(built);
    return true;
}

}  // namespace

bool LoadObjectTrees(const std::string& text, const std::string& fileName, Runtime::TemplateStore& templates,
                     std::vector<std::unique_ptr<SceneObject>>& roots, std::vector<SceneDataError>& errors) {
    // The JSON library reports what it cannot do by throwing; every such case (a number out of
    // range, a value of an unexpected type) is a data error of this file like any other.
    try {
        return BuildTrees(text, fileName, templates, roots, errors);
    } catch (const json::exception& e) {
        errors.push_back({fileName, "", e.what()});
        roots.clear();
        return false;
    }
}

}  // namespace Platform
