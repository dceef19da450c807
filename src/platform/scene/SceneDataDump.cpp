/*
 * Turns a component's current field values into a JSON object. The component visits a writer that
 * keeps a stack of open containers: plain values go into the top one, while a struct or array is
 * pushed, filled, and moved into its parent when it ends. Each Begin call therefore needs its
 * matching End before the result is taken from the bottom of the stack.
 */
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/scene/SceneData.h"

namespace Platform {

using json = nlohmann::json;

namespace {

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
        // Both inner pairs start with a string, so the library builds an object from this list,
        // not an array of arrays.
        Put(n, {{"colors", c}, {"alphas", a}});
    }
    void Visit(const char* n, AssetPath& v) override { Put(n, v.path); }
    void Visit(const char* n, TemplateRef& v) override { Put(n, v ? json("template:" + v.name) : json()); }
    void VisitRef(const char* n, const RefAccess& r) override {
        Object* t = r.get(r.ref);
        if (!t) return Put(n, nullptr);
        if (auto* o = dynamic_cast<SceneObject*>(t)) return Put(n, "@" + o->Path());
        // Whatever is not a SceneObject is taken to be a Component, unchecked, so no other kind of
        // Object may be referenced.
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
    // An array appends and ignores the name; an object stores under it, so a repeated name
    // overwrites the earlier value.
    void Put(const char* n, json v) {
        json& top = stack_.back();
        if (top.is_array())
            top.push_back(std::move(v));
        else
            top[n ? n : ""] = std::move(v);
    }
    // The finished container leaves the stack before it is added, because Put writes to the top,
    // which must by then be the parent.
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

json DumpFields(Component& component) {
    JsonWriter w;
    component.Fields(w);
    return w.Result();
}

}  // namespace Platform
