#include "platform/scene/SceneData.h"

#include <cmath>
#include <limits>
#include <fstream>
#include <functional>
#include <sstream>
#include <variant>

#include <nlohmann/json.hpp>

#include "platform/scene/ComponentRegistry.h"
#include "platform/base/Log.h"
#include "platform/base/TextResource.h"

namespace Platform {

using json = nlohmann::json;

namespace {

std::string PointerPart(const std::string& key) {
    std::string out;
    for (char ch : key) {
        if (ch == '~')
            out += "~0";
        else if (ch == '/')
            out += "~1";
        else
            out += ch;
    }
    return "/" + out;
}

const char* KindOf(const json& j) {
    switch (j.type()) {
        case json::value_t::null: return "null";
        case json::value_t::object: return "an object";
        case json::value_t::array: return "an array";
        case json::value_t::string: return "a string";
        case json::value_t::boolean: return "a boolean";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float: return "a number";
        default: return "an unsupported value";
    }
}

// Object trees nest at most this deep: deeper files are refused, so building (which recurses
// once per level) stays far from the end of the stack.
constexpr int kMaxObjectDepth = 256;

// Where an object entry sits in the file: its index among its siblings and its parent's entry
// (-1 for a root). Components waiting for their fields keep one of these instead of their JSON
// pointer text, so a deep file costs memory in proportion to its size, not to depth squared.
struct TrailEntry {
    int parent;
    size_t index;
};

struct Pending {
    Component* component;
    const json* node;
    int object;  // TrailEntry of the component's object
    size_t componentIndex;
};

struct Context {
    std::string file;
    Runtime::TemplateStore* templates;  // null while reading a data asset: no templates there
    std::vector<SceneDataError>& errors;
    std::vector<SceneObject*> roots;
    std::vector<Pending> pending;
    std::vector<TrailEntry> trail;

    void Error(const std::string& pointer, const std::string& reason) { errors.push_back({file, pointer, reason}); }
    std::string PointerOf(int entry) const {
        std::vector<size_t> path;
        for (int e = entry; e >= 0; e = trail[static_cast<size_t>(e)].parent) path.push_back(trail[static_cast<size_t>(e)].index);
        std::string out = "/objects";
        for (size_t i = path.size(); i-- > 0;) {
            out += "/" + std::to_string(path[i]);
            if (i > 0) out += "/children";
        }
        return out;
    }
};

// A number that a float holds: larger magnitudes would become infinities.
bool ReadFloat(const json& j, float& out) {
    if (!j.is_number()) return false;
    const double d = j.get<double>();
    if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) return false;
    out = static_cast<float>(d);
    return true;
}

bool ReadFloats(const json& j, float* out, size_t minN, size_t maxN, size_t& n) {
    if (!j.is_array() || j.size() < minN || j.size() > maxN) return false;
    n = j.size();
    for (size_t i = 0; i < n; ++i)
        if (!ReadFloat(j[i], out[i])) return false;
    return true;
}

bool ReadRotation(const json& j, Quaternion& q) {
    if (float degrees; ReadFloat(j, degrees)) {
        q = Quaternion::Euler(0, 0, degrees);
        return true;
    }
    float f[4];
    size_t n;
    if (!ReadFloats(j, f, 3, 4, n)) return false;
    q = n == 3 ? Quaternion::Euler(f[0], f[1], f[2]) : Quaternion(f[0], f[1], f[2], f[3]).Normalized();
    return true;
}

bool ReadColor(const json& j, Color& c) {
    if (j.is_string()) return ParseHexColor(j.get<std::string>(), c);
    float f[4] = {1, 1, 1, 1};
    size_t n;
    if (!ReadFloats(j, f, 3, 4, n)) return false;
    c = Color(f[0], f[1], f[2], f[3]);
    return true;
}

// Reads a component's (or struct's) fields from its JSON object, resolving references against
// the roots of the file. Records which keys were used so that unknown ones can be reported.
class JsonReader : public FieldVisitor {
public:
    JsonReader(Context& ctx, const json& node, std::string pointer) : ctx_(ctx) {
        frames_.push_back({&node, std::move(pointer), {}, false, 0});
    }

    // Keys of the outermost object that no field claimed (besides the ignored ones).
    void ReportUnknown(const std::set<std::string>& ignored, const std::string& typeName) {
        ReportUnknownIn(frames_.front(), ignored, typeName);
    }

    void Visit(const char* name, float& v) override {
        Read(name, [&](const json& j) { return ReadFloat(j, v); }, "a number a float holds");
    }
    void Visit(const char* name, int& v) override {
        Read(name, [&](const json& j) { return j.is_number_integer() ? (v = j.get<int>(), true) : false; },
             "a whole number");
    }
    void Visit(const char* name, bool& v) override {
        Read(name, [&](const json& j) { return j.is_boolean() ? (v = j.get<bool>(), true) : false; }, "true or false");
    }
    void Visit(const char* name, std::string& v) override {
        Read(name, [&](const json& j) { return j.is_string() ? (v = j.get<std::string>(), true) : false; }, "a string");
    }
    void Visit(const char* name, Vector2& v) override {
        Read(name,
             [&](const json& j) {
                 float f[2];
                 size_t n;
                 if (!ReadFloats(j, f, 2, 2, n)) return false;
                 v = {f[0], f[1]};
                 return true;
             },
             "[x, y]");
    }
    void Visit(const char* name, Vector3& v) override {
        Read(name,
             [&](const json& j) {
                 float f[3] = {0, 0, 0};
                 size_t n;
                 if (!ReadFloats(j, f, 2, 3, n)) return false;
                 v = {f[0], f[1], f[2]};
                 return true;
             },
             "[x, y] or [x, y, z]");
    }
    void Visit(const char* name, Quaternion& v) override {
        Read(name, [&](const json& j) { return ReadRotation(j, v); }, "degrees, [x, y, z] degrees or [x, y, z, w]");
    }
    void Visit(const char* name, Color& v) override {
        Read(name, [&](const json& j) { return ReadColor(j, v); }, "\"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b(, a)]");
    }
    void Visit(const char* name, Curve& v) override {
        Read(name, [&](const json& j) { return ReadCurve(j, v); },
             "[[time, value], ...] or [[time, value, inTangent, outTangent], ...]");
    }
    void Visit(const char* name, Gradient& v) override {
        Read(name, [&](const json& j) { return ReadGradient(j, v); },
             "{\"colors\": [[t, \"#RRGGBB\"], ...], \"alphas\": [[t, a], ...]}");
    }
    void Visit(const char* name, AssetPath& v) override {
        Read(name,
             [&](const json& j) {
                 if (!j.is_string()) return false;
                 v.path = j.get<std::string>();
                 return true;
             },
             "a resource path");
    }
    void Visit(const char* name, TemplateRef& v) override {
        std::string ptr;
        const json* j = Locate(name, ptr);
        if (!j) return;
        if (j->is_null()) {
            v = {};
            return;
        }
        const std::string prefix = "template:";
        if (!j->is_string() || j->get<std::string>().rfind(prefix, 0) != 0) {
            ctx_.Error(ptr, std::string("expected \"template:Name\" or null, found ") + KindOf(*j));
            return;
        }
        std::string tname = j->get<std::string>().substr(prefix.size());
        if (!ctx_.templates) {
            ctx_.Error(ptr, "a data asset cannot name a template");
            return;
        }
        const SceneObject* proto = ctx_.templates->Load(tname, ctx_.errors);
        if (!proto) {
            ctx_.Error(ptr, "template '" + tname + "' did not load");
            return;
        }
        v = {tname, proto};
    }
    void VisitRef(const char* name, const RefAccess& ref) override {
        std::string ptr;
        const json* j = Locate(name, ptr);
        if (!j) return;
        if (j->is_null()) {
            ref.set(ref.ref, nullptr);
            return;
        }
        if (!j->is_string() || j->get<std::string>().rfind("@/", 0) != 0) {
            ctx_.Error(ptr, std::string("expected a reference \"@/Path\" or \"@/Path:Type\", found ") + KindOf(*j));
            return;
        }
        std::string text = j->get<std::string>().substr(1);
        std::string typeName;
        size_t slash = text.rfind('/');
        size_t colon = text.find(':', slash == std::string::npos ? 0 : slash);
        if (colon != std::string::npos) {
            typeName = text.substr(colon + 1);
            text = text.substr(0, colon);
        }
        SceneObject* target = FindInRoots(text);
        if (!target) {
            ctx_.Error(ptr, "no object at '" + text + "'");
            return;
        }
        Object* value = nullptr;
        if (!typeName.empty()) {
            const ComponentType* type = ComponentRegistry::Get().Find(typeName);
            if (!type) {
                ctx_.Error(ptr, "unknown component type '" + typeName + "'");
                return;
            }
            for (auto& c : target->Components())
                if (type->isInstance(c.get())) {
                    value = c.get();
                    break;
                }
            if (!value) {
                ctx_.Error(ptr, "'" + text + "' has no " + typeName);
                return;
            }
        } else {
            value = ref.pick(target);
            if (!value) {
                ctx_.Error(ptr, "'" + text + "' has no component of the field's type");
                return;
            }
        }
        if (!ref.accepts(value)) {
            ctx_.Error(ptr, "'" + j->get<std::string>() + "' is not of the field's type");
            return;
        }
        ref.set(ref.ref, value);
    }

    bool BeginStruct(const char* name) override {
        std::string ptr;
        const json* j = Locate(name, ptr);
        if (!j) return false;
        if (!j->is_object()) {
            ctx_.Error(ptr, std::string("expected an object, found ") + KindOf(*j));
            return false;
        }
        frames_.push_back({j, ptr, {}, false, 0});
        return true;
    }
    void EndStruct() override {
        ReportUnknownIn(frames_.back(), {}, "this record");
        frames_.pop_back();
    }
    size_t BeginArray(const char* name, size_t currentSize) override {
        std::string ptr;
        const json* j = Locate(name, ptr);
        if (j && !j->is_array()) {
            ctx_.Error(ptr, std::string("expected an array, found ") + KindOf(*j));
            j = nullptr;
        }
        frames_.push_back({j, ptr, {}, true, 0});
        return j ? j->size() : currentSize;
    }
    void EndArray() override { frames_.pop_back(); }

private:
    struct Frame {
        const json* node;  // null: absent, keep the current values
        std::string pointer;
        std::set<std::string> used;
        bool isArray;
        size_t index;
    };

    const json* Locate(const char* name, std::string& ptr) {
        Frame& f = frames_.back();
        if (!f.node) return nullptr;
        if (f.isArray) {
            size_t i = f.index++;
            ptr = f.pointer + "/" + std::to_string(i);
            return i < f.node->size() ? &(*f.node)[i] : nullptr;
        }
        std::string key = name ? name : "";
        ptr = f.pointer + PointerPart(key);
        f.used.insert(key);
        auto it = f.node->find(key);
        return it == f.node->end() ? nullptr : &*it;
    }

    template <class F>
    void Read(const char* name, F&& parse, const char* expected) {
        std::string ptr;
        const json* j = Locate(name, ptr);
        if (!j) return;
        if (!parse(*j)) ctx_.Error(ptr, std::string("expected ") + expected + ", found " + KindOf(*j));
    }

    void ReportUnknownIn(const Frame& f, const std::set<std::string>& ignored, const std::string& typeName) {
        if (!f.node || !f.node->is_object()) return;
        for (auto it = f.node->begin(); it != f.node->end(); ++it)
            if (!f.used.count(it.key()) && !ignored.count(it.key()))
                ctx_.Error(f.pointer + PointerPart(it.key()), "unknown field '" + it.key() + "' for " + typeName);
    }

    static bool ReadCurve(const json& j, Curve& out) {
        if (!j.is_array()) return false;
        std::vector<Keyframe> keys;
        std::vector<bool> explicitTangents;
        for (auto& k : j) {
            float f[4];
            size_t n;
            if (!ReadFloats(k, f, 2, 4, n) || n == 3) return false;
            keys.push_back({f[0], f[1], n == 4 ? f[2] : 0, n == 4 ? f[3] : 0});
            explicitTangents.push_back(n == 4);
        }
        for (size_t i = 1; i < keys.size(); ++i)
            if (keys[i].time < keys[i - 1].time) return false;
        // Keys given without tangents get the slopes of the straight lines to their neighbours.
        for (size_t i = 0; i < keys.size(); ++i) {
            if (explicitTangents[i]) continue;
            if (i > 0) {
                float dt = keys[i].time - keys[i - 1].time;
                keys[i].inTangent = dt > 0 ? (keys[i].value - keys[i - 1].value) / dt : 0;
            }
            if (i + 1 < keys.size()) {
                float dt = keys[i + 1].time - keys[i].time;
                keys[i].outTangent = dt > 0 ? (keys[i + 1].value - keys[i].value) / dt : 0;
            }
        }
        out = Curve(std::move(keys));
        return true;
    }

    static bool ReadGradient(const json& j, Gradient& out) {
        if (!j.is_object()) return false;
        std::vector<GradientColorKey> colors;
        std::vector<GradientAlphaKey> alphas;
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "colors" && it.key() != "alphas") return false;
        if (j.contains("colors")) {
            if (!j["colors"].is_array()) return false;
            for (auto& k : j["colors"]) {
                if (!k.is_array() || k.size() != 2 || !k[0].is_number()) return false;
                Color c;
                if (!ReadColor(k[1], c)) return false;
                colors.push_back({k[0].get<float>(), c});
            }
        }
        if (j.contains("alphas")) {
            if (!j["alphas"].is_array()) return false;
            for (auto& k : j["alphas"]) {
                if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number()) return false;
                alphas.push_back({k[0].get<float>(), k[1].get<float>()});
            }
        }
        out = Gradient(std::move(colors), std::move(alphas));
        return true;
    }

    SceneObject* FindInRoots(const std::string& path) {
        std::string_view p(path);
        while (!p.empty() && p.front() == '/') p.remove_prefix(1);
        size_t slash = p.find('/');
        std::string_view head = p.substr(0, slash);
        std::string_view rest = slash == std::string_view::npos ? std::string_view{} : p.substr(slash + 1);
        for (SceneObject* r : ctx_.roots)
            if (r->name == head) {
                if (rest.empty()) return r;
                if (SceneObject* found = r->Find(rest)) return found;
            }
        return nullptr;
    }

    Context& ctx_;
    std::vector<Frame> frames_;
};

const std::set<std::string> kObjectKeys = {"name", "tag", "active", "position", "rotation", "scale", "components",
                                           "children", "template"};

std::unique_ptr<SceneObject> BuildObject(const json& node, int entry, int depth, Context& ctx) {
    const std::string ptr = ctx.PointerOf(entry);
    if (depth > kMaxObjectDepth) {
        ctx.Error(ptr, "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
        return nullptr;
    }
    if (!node.is_object()) {
        ctx.Error(ptr, std::string("an object must be a JSON object, found ") + KindOf(node));
        return nullptr;
    }
    for (auto it = node.begin(); it != node.end(); ++it)
        if (!kObjectKeys.count(it.key())) ctx.Error(ptr + PointerPart(it.key()), "unknown object key '" + it.key() + "'");
    std::unique_ptr<SceneObject> obj;
    bool fromTemplate = false;
    if (auto it = node.find("template"); it != node.end()) {
        // An instance of a template: a copy of it, with this entry's name, transform, components
        // and children laid over it.
        if (!it->is_string()) {
            ctx.Error(ptr + "/template", "expected a template name");
            return nullptr;
        }
        std::string tname = it->get<std::string>();
        const SceneObject* proto = ctx.templates->Load(tname, ctx.errors);
        if (!proto) {
            ctx.Error(ptr + "/template", "template '" + tname + "' did not load");
            return nullptr;
        }
        obj = CloneTree(*proto);
        fromTemplate = true;
    }
    auto nameIt = node.find("name");
    if (nameIt != node.end() && nameIt->is_string() && !nameIt->get<std::string>().empty()) {
        if (obj)
            obj->name = nameIt->get<std::string>();
        else
            obj = std::make_unique<SceneObject>(nameIt->get<std::string>());
    } else if (!obj || nameIt != node.end()) {
        ctx.Error(ptr + "/name", "every object needs a non-empty name");
        return nullptr;
    }
    if (auto it = node.find("tag"); it != node.end()) {
        if (it->is_string())
            obj->tag = it->get<std::string>();
        else
            ctx.Error(ptr + "/tag", std::string("expected a string, found ") + KindOf(*it));
    }
    if (auto it = node.find("active"); it != node.end()) {
        if (it->is_boolean())
            obj->SetActive(it->get<bool>());
        else
            ctx.Error(ptr + "/active", std::string("expected true or false, found ") + KindOf(*it));
    }
    if (auto it = node.find("position"); it != node.end()) {
        float f[3] = {0, 0, 0};
        size_t n;
        if (ReadFloats(*it, f, 2, 3, n))
            obj->SetLocalPosition({f[0], f[1], f[2]});
        else
            ctx.Error(ptr + "/position", "expected [x, y] or [x, y, z]");
    }
    if (auto it = node.find("rotation"); it != node.end()) {
        Quaternion q;
        if (ReadRotation(*it, q))
            obj->SetLocalRotation(q);
        else
            ctx.Error(ptr + "/rotation", "expected degrees, [x, y, z] degrees or [x, y, z, w]");
    }
    if (auto it = node.find("scale"); it != node.end()) {
        float f[3] = {1, 1, 1};
        size_t n;
        if (float uniform; ReadFloat(*it, uniform))
            obj->SetLocalScale(Vector3::One() * uniform);
        else if (ReadFloats(*it, f, 2, 3, n))
            obj->SetLocalScale({f[0], f[1], f[2]});
        else
            ctx.Error(ptr + "/scale", "expected a number, [x, y] or [x, y, z]");
    }
    if (auto it = node.find("components"); it != node.end()) {
        if (!it->is_array()) {
            ctx.Error(ptr + "/components", "expected an array of components");
        } else {
            for (size_t i = 0; i < it->size(); ++i) {
                const json& cj = (*it)[i];
                std::string cptr = ptr + "/components/" + std::to_string(i);
                if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
                    ctx.Error(cptr, "a component must be an object with a \"type\" string");
                    continue;
                }
                std::string typeName = cj["type"].get<std::string>();
                const ComponentType* type = ComponentRegistry::Get().Find(typeName);
                if (!type) {
                    ctx.Error(cptr + "/type", "unknown component type '" + typeName + "'");
                    continue;
                }
                if (!type->create) {
                    ctx.Error(cptr + "/type", "component type '" + typeName + "' is abstract");
                    continue;
                }
                // On a template instance, a component of a type the template's root already
                // carries sets that component's fields instead of adding a second one.
                Component* c = nullptr;
                if (fromTemplate)
                    for (auto& existing : obj->Components())
                        if (std::string(existing->TypeName()) == typeName) {
                            c = existing.get();
                            break;
                        }
                if (!c) c = obj->Attach(type->create());
                if (cj.contains("enabled")) {
                    if (cj["enabled"].is_boolean())
                        c->SetEnabled(cj["enabled"].get<bool>());
                    else
                        ctx.Error(cptr + "/enabled", "expected true or false");
                }
                ctx.pending.push_back({c, &cj, entry, i});
            }
        }
    }
    if (auto it = node.find("children"); it != node.end()) {
        if (!it->is_array()) {
            ctx.Error(ptr + "/children", "expected an array of objects");
        } else {
            for (size_t i = 0; i < it->size(); ++i) {
                ctx.trail.push_back({entry, i});
                auto child = BuildObject((*it)[i], static_cast<int>(ctx.trail.size() - 1), depth + 1, ctx);
                if (!child) continue;
                // On a template instance, a child named like one of the template's replaces it.
                if (fromTemplate)
                    if (SceneObject* same = obj->Find(child->name); same && same->Parent() == obj.get())
                        obj->TakeChild(same);
                obj->AddChild(std::move(child));
            }
        }
    }
    return obj;
}

// ---- copying ----
using FieldValue = std::variant<float, int, bool, std::string, Vector2, Vector3, Quaternion, Color, Curve, Gradient,
                                AssetPath, TemplateRef, Object*, size_t>;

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
        if (auto it = remap_.find(target); it != remap_.end()) target = it->second;
        r.set(r.ref, target && r.accepts(target) ? target : nullptr);
    }
    bool BeginStruct(const char*) override { return true; }
    void EndStruct() override {}
    size_t BeginArray(const char*, size_t) override {
        size_t n = 0;
        Take(n);
        return n;
    }
    void EndArray() override {}

private:
    template <class T>
    void Take(T& v) {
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
    remap[&src] = o.get();
    for (auto& c : src.Components()) {
        const ComponentType* type = ComponentRegistry::Get().Of(*c);
        if (!type || !type->create) {
            const Component& unregistered = *c;
            Debug::LogError(std::string("Cannot copy a component of unregistered type ") + typeid(unregistered).name() +
                            " on '" + src.name + "'");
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

// ---- dumping ----
class JsonWriter : public FieldVisitor {
public:
    JsonWriter() { stack_.push_back(json::object()); }
    json Result() { return stack_.front(); }

    void Visit(const char* n, float& v) override { Put(n, v); }
    void Visit(const char* n, int& v) override { Put(n, v); }
    void Visit(const char* n, bool& v) override { Put(n, v); }
    void Visit(const char* n, std::string& v) override { Put(n, v); }
    void Visit(const char* n, Vector2& v) override { Put(n, json::array({v.x, v.y})); }
    void Visit(const char* n, Vector3& v) override { Put(n, json::array({v.x, v.y, v.z})); }
    void Visit(const char* n, Quaternion& v) override { Put(n, json::array({v.x, v.y, v.z, v.w})); }
    void Visit(const char* n, Color& v) override { Put(n, json::array({v.r, v.g, v.b, v.a})); }
    void Visit(const char* n, Curve& v) override {
        json a = json::array();
        for (auto& k : v.Keys()) a.push_back({k.time, k.value, k.inTangent, k.outTangent});
        Put(n, a);
    }
    void Visit(const char* n, Gradient& v) override {
        json c = json::array(), a = json::array();
        for (auto& k : v.ColorKeys()) c.push_back({k.time, {k.color.r, k.color.g, k.color.b}});
        for (auto& k : v.AlphaKeys()) a.push_back({k.time, k.alpha});
        Put(n, {{"colors", c}, {"alphas", a}});
    }
    void Visit(const char* n, AssetPath& v) override { Put(n, v.path); }
    void Visit(const char* n, TemplateRef& v) override { Put(n, v ? json("template:" + v.name) : json()); }
    void VisitRef(const char* n, const RefAccess& r) override {
        Object* t = r.get(r.ref);
        if (!t) return Put(n, nullptr);
        if (auto* o = dynamic_cast<SceneObject*>(t)) return Put(n, "@" + o->Path());
        auto* c = static_cast<Component*>(t);
        Put(n, "@" + c->Owner()->Path() + ":" + c->TypeName());
    }
    bool BeginStruct(const char* n) override {
        names_.push_back(n ? n : "");
        stack_.push_back(json::object());
        return true;
    }
    void EndStruct() override { Pop(); }
    size_t BeginArray(const char* n, size_t size) override {
        names_.push_back(n ? n : "");
        stack_.push_back(json::array());
        return size;
    }
    void EndArray() override { Pop(); }

private:
    void Put(const char* n, json v) {
        json& top = stack_.back();
        if (top.is_array())
            top.push_back(std::move(v));
        else
            top[n ? n : ""] = std::move(v);
    }
    void Pop() {
        json v = std::move(stack_.back());
        stack_.pop_back();
        std::string n = names_.back();
        names_.pop_back();
        Put(stack_.back().is_array() ? nullptr : n.c_str(), std::move(v));
    }
    std::vector<json> stack_;
    std::vector<std::string> names_;
};

}  // namespace

namespace {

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
        ctx.Error("", "expected an object with an \"objects\" array");
        return false;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "objects") ctx.Error(PointerPart(it.key()), "unknown key '" + it.key() + "'");

    std::vector<std::unique_ptr<SceneObject>> built;
    const json& objects = doc["objects"];
    for (size_t i = 0; i < objects.size(); ++i) {
        ctx.trail.push_back({-1, i});
        if (auto o = BuildObject(objects[i], static_cast<int>(ctx.trail.size() - 1), 1, ctx)) built.push_back(std::move(o));
    }
    for (auto& o : built) ctx.roots.push_back(o.get());

    // Fields second, so that references may point at objects defined later in the file.
    for (auto& p : ctx.pending) {
        JsonReader reader(ctx, *p.node, ctx.PointerOf(p.object) + "/components/" + std::to_string(p.componentIndex));
        p.component->Fields(reader);
        reader.ReportUnknown({"type", "enabled"}, p.component->TypeName());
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

std::unique_ptr<SceneObject> CloneTree(const SceneObject& original) {
    std::map<const Object*, Object*> remap;
    std::vector<std::pair<Component*, Component*>> pairs;
    auto copy = CloneStructure(original, remap, pairs);
    for (auto& [src, dst] : pairs) {
        CollectVisitor collect;
        src->Fields(collect);
        AssignVisitor assign(collect.values, remap);
        dst->Fields(assign);
    }
    return copy;
}

bool ReadDataFields(const std::string& text, const std::string& fileName,
                    const std::function<void(FieldVisitor&)>& fields, std::vector<SceneDataError>& errors) {
    size_t errorsBefore = errors.size();
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {  // a syntax error, or a number too large for a double
        errors.push_back({fileName, "", std::string("not valid JSON: ") + e.what()});
        return false;
    }
    Context ctx{fileName, nullptr, errors, {}, {}, {}};
    if (!doc.is_object()) {
        ctx.Error("", std::string("expected an object, found ") + KindOf(doc));
        return false;
    }
    JsonReader reader(ctx, doc, "");
    fields(reader);
    reader.ReportUnknown({}, "this asset");
    return errors.size() == errorsBefore;
}

std::string DataFieldErrorsText(const std::vector<SceneDataError>& errors) {
    std::string text;
    for (const auto& e : errors) {
        if (!text.empty()) text += "; ";
        text += (e.pointer.empty() ? "/" : e.pointer) + ": " + e.reason;
    }
    return text;
}

json DumpFields(Component& component) {
    JsonWriter w;
    component.Fields(w);
    return w.Result();
}

const SceneObject* Runtime::TemplateStore::Load(const std::string& name, std::vector<SceneDataError>& errors) {
    if (auto it = loaded_.find(name); it != loaded_.end()) return it->second.get();
    std::string fileName = "templates/" + name + ".json";
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) {
        errors.push_back({fileName, "", "not a template name"});
        return nullptr;
    }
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
    std::vector<std::unique_ptr<SceneObject>> roots;
    bool ok = LoadObjectTrees(text, fileName, *this, roots, errors);
    loading_.erase(name);
    if (!ok) return nullptr;
    if (roots.size() != 1) {
        errors.push_back({fileName, "/objects", "a template holds exactly one root object"});
        return nullptr;
    }
    SceneObject* proto = roots.front().get();
    loaded_[name] = std::move(roots.front());
    return proto;
}

}  // namespace Platform
