/*
 * Fills the fields of components and data assets from JSON, through a visitor that looks up each
 * field by name as the owner visits it. A stack of frames follows the nesting of structs and
 * arrays, and each frame knows its JSON node, its place in the file and the keys asked for. An
 * absent key keeps the field's current value; a bad value adds an error and reading goes on, so
 * one pass can report several faults. Unknown keys can be reported only after the visit, when the
 * used keys are complete. Templates and object references depend on what the shared context
 * supplies.
 */
#include <cmath>
#include <limits>
#include <string_view>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneDataInternal.h"

namespace Platform {

namespace SceneDataDetail {

const char* KindOf(const json& j) {
    switch (j.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::object:
            return "an object";
        case json::value_t::array:
            return "an array";
        case json::value_t::string:
            return "a string";
        case json::value_t::boolean:
            return "a boolean";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float:
            return "a number";
        default:
            return "an unsupported value";
    }
}

bool ReadFloat(const json& j, float& out) {
    if (!j.is_number()) return false;
    const double d = j.get<double>();
    // Written as a negated <= so that NaN fails too. A value such as 1e39 fits a double but not a
    // float, and is refused with `out` untouched.
    if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) return false;
    out = static_cast<float>(d);
    return true;
}

// On failure `out` may already hold some of the numbers, so callers pass a local buffer. Slots
// past n keep what the caller put there, which is how optional trailing values get their defaults.
bool ReadFloats(const json& j, float* out, size_t minN, size_t maxN, size_t& n) {
    if (!j.is_array() || j.size() < minN || j.size() > maxN) return false;
    n = j.size();
    for (size_t i = 0; i < n; ++i)
        if (!ReadFloat(j[i], out[i])) return false;
    return true;
}

bool ReadRotation(const json& j, Quaternion& q) {
    // A bare number is a turn about z: 90 means the same as [0, 0, 90].
    if (float degrees; ReadFloat(j, degrees)) {
        q = Quaternion::Euler(0, 0, degrees);
        return true;
    }
    float f[4];
    size_t n;
    if (!ReadFloats(j, f, 3, 4, n)) return false;
    // The length alone decides the meaning: three numbers are Euler degrees, four are quaternion
    // parts, normalized so that rounded values in a file still give a rotation.
    q = n == 3 ? Quaternion::Euler(f[0], f[1], f[2]) : Quaternion(f[0], f[1], f[2], f[3]).Normalized();
    return true;
}

namespace {

bool ReadColor(const json& j, Color& c) {
    if (j.is_string()) return ParseHexColor(j.get<std::string>(), c);
    // Alpha starts at 1, so [1, 0, 0] reads as opaque red.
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
    JsonReader(Context& ctx, const json& node, const Pointer& pointer) : ctx_(ctx) {
        // The outermost frame stays at the bottom for the reader's whole life. It holds the node's
        // address, so the JSON document must outlive the reader.
        frames_.push_back({&node, pointer, {}, false, 0});
    }

    // Keys of the outermost object that no field claimed (besides the ignored ones).
    void ReportUnknown(const std::set<std::string>& ignored, const std::string& typeName) {
        ReportUnknownIn(frames_.front(), ignored, typeName);
    }

    void Visit(const char* name, float& v) override {
        Read(
            name, [&](const json& j) { return ReadFloat(j, v); }, "a number a float holds");
    }
    void Visit(const char* name, int& v) override {
        Read(
            name, [&](const json& j) { return j.is_number_integer() ? (v = j.get<int>(), true) : false; },
            "a whole number");
    }
    void Visit(const char* name, bool& v) override {
        Read(
            name, [&](const json& j) { return j.is_boolean() ? (v = j.get<bool>(), true) : false; },
            "true or false");
    }
    void Visit(const char* name, std::string& v) override {
        Read(
            name, [&](const json& j) { return j.is_string() ? (v = j.get<std::string>(), true) : false; },
            "a string");
    }
    void Visit(const char* name, Vector2& v) override {
        Read(
            name,
            [&](const json& j) {
                // Parsed into a local first, so a bad second number cannot leave the field half
                // changed.
                float f[2];
                size_t n;
                if (!ReadFloats(j, f, 2, 2, n)) return false;
                v = {f[0], f[1]};
                return true;
            },
            "[x, y]");
    }
    void Visit(const char* name, Vector3& v) override {
        Read(
            name,
            [&](const json& j) {
                // With [x, y] the z becomes 0; it does not keep the field's current z.
                float f[3] = {0, 0, 0};
                size_t n;
                if (!ReadFloats(j, f, 2, 3, n)) return false;
                v = {f[0], f[1], f[2]};
                return true;
            },
            "[x, y] or [x, y, z]");
    }
    void Visit(const char* name, Quaternion& v) override {
        Read(
            name, [&](const json& j) { return ReadRotation(j, v); },
            "degrees, [x, y, z] degrees or [x, y, z, w]");
    }
    void Visit(const char* name, Color& v) override {
        Read(
            name, [&](const json& j) { return ReadColor(j, v); },
            "\"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b(, a)]");
    }
    void Visit(const char* name, Curve& v) override {
        Read(
            name, [&](const json& j) { return ReadCurve(j, v); },
            "[[time, value], ...] or [[time, value, inTangent, outTangent], ...]");
    }
    void Visit(const char* name, Gradient& v) override {
        Read(
            name, [&](const json& j) { return ReadGradient(j, v); },
            "{\"colors\": [[t, \"#RRGGBB\"], ...], \"alphas\": [[t, a], ...]}");
    }
    void Visit(const char* name, AssetPath& v) override {
        Read(
            name,
            [&](const json& j) {
                if (!j.is_string()) return false;
                v.path = j.get<std::string>();
                return true;
            },
            "a resource path");
    }
    void Visit(const char* name, TemplateRef& v) override {
        Pointer ptr;
        const json* j = Locate(name, ptr);
        if (!j) return;
        // An explicit null clears the field, unlike an absent key, which leaves it alone.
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
        // Load gets the same error list, so what it reports about the template's own file stands
        // beside the error below, which points at the field that named it.
        const SceneObject* proto = ctx_.templates->Load(tname, ctx_.errors);
        if (!proto) {
            ctx_.Error(ptr, "template '" + tname + "' did not load");
            return;
        }
        v = {tname, proto};
    }
    // Resolves a path, optionally with a component type, to an object or component and stores it
    // only after the last check passes. The target must already be in ctx.roots, so all the file's
    // objects have to be built before fields are read.
    void VisitRef(const char* name, const RefAccess& ref) override {
        Pointer ptr;
        const json* j = Locate(name, ptr);
        if (!j) return;
        if (j->is_null()) {
            ref.set(ref.ref, nullptr);
            return;
        }
        if (!j->is_string() || j->get<std::string>().rfind("@/", 0) != 0) {
            ctx_.Error(
                ptr, std::string("expected a reference \"@/Path\" or \"@/Path:Type\", found ") + KindOf(*j));
            return;
        }
        std::string text = j->get<std::string>().substr(1);
        std::string typeName;
        size_t slash = text.rfind('/');
        // The colon is sought only after the last slash, so ancestors may have colons in their
        // names. For "@/Level:1/Door:Lock" the slash is at 8 and the colon at 13, giving the path
        // "/Level:1/Door" and the type "Lock".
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
            // The first matching component in the object's order wins when several fit.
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
            // With no type in the text, the field itself picks what it wants from the object.
            value = ref.pick(target);
            if (!value) {
                ctx_.Error(ptr, "'" + text + "' has no component of the field's type");
                return;
            }
        }
        // A type named in the text may exist on the object and still not suit the field, so this
        // check comes before the reference is set.
        if (!ref.accepts(value)) {
            ctx_.Error(ptr, "'" + j->get<std::string>() + "' is not of the field's type");
            return;
        }
        ref.set(ref.ref, value);
    }

    // A false return pushes no frame, so EndStruct may follow only a true one; otherwise it would
    // pop the enclosing frame.
    bool BeginStruct(const char* name) override {
        Pointer ptr;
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
    // Returns the file's element count, or the current size when the array is absent or of the
    // wrong kind. A frame is pushed in either case, so EndArray must always follow. With a null
    // node, lookups inside find nothing and the elements keep their values.
    size_t BeginArray(const char* name, size_t currentSize) override {
        Pointer ptr;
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
        Pointer pointer;
        // Keys asked for, whether or not the file has them.
        std::set<std::string> used;
        bool isArray;
        // Next element to hand out; only array frames advance it.
        size_t index;
    };

    // Finds the JSON value for the next visit and sets `ptr` to its place for error messages. Null
    // means there is nothing to read.
    const json* Locate(const char* name, Pointer& ptr) {
        Frame& f = frames_.back();
        if (!f.node) return nullptr;
        if (f.isArray) {
            // Elements are matched by order of visits, not by name, so each lookup uses one up:
            // skipping or repeating a visit would shift all later elements.
            size_t i = f.index++;
            ptr = f.pointer / i;
            return i < f.node->size() ? &(*f.node)[i] : nullptr;
        }
        std::string key = name ? name : "";
        ptr = f.pointer / key;
        // Recorded before the lookup, so a key counts as known even if its value later proves
        // wrong and is reported for that instead.
        f.used.insert(key);
        auto it = f.node->find(key);
        return it == f.node->end() ? nullptr : &*it;
    }

    template <class F>
    void Read(const char* name, F&& parse, const char* expected) {
        Pointer ptr;
        const json* j = Locate(name, ptr);
        if (!j) return;
        // A parser that returns false must leave the field as it was, since the error is recorded
        // and the visit continues.
        if (!parse(*j)) ctx_.Error(ptr, std::string("expected ") + expected + ", found " + KindOf(*j));
    }

    void ReportUnknownIn(const Frame& f, const std::set<std::string>& ignored, const std::string& typeName) {
        if (!f.node || !f.node->is_object()) return;
        for (auto it = f.node->begin(); it != f.node->end(); ++it)
            if (!f.used.count(it.key()) && !ignored.count(it.key()))
                ctx_.Error(f.pointer / it.key(), "unknown field '" + it.key() + "' for " + typeName);
    }

    static bool ReadCurve(const json& j, Curve& out) {
        if (!j.is_array()) return false;
        std::vector<Keyframe> keys;
        std::vector<bool> explicitTangents;
        for (auto& k : j) {
            float f[4];
            size_t n;
            // Three numbers would give one tangent without the other, so a key has either two or
            // four.
            if (!ReadFloats(k, f, 2, 4, n) || n == 3) return false;
            keys.push_back({f[0], f[1], n == 4 ? f[2] : 0, n == 4 ? f[3] : 0});
            explicitTangents.push_back(n == 4);
        }
        // Equal times are allowed, which makes a step; only a time that goes backwards is refused.
        for (size_t i = 1; i < keys.size(); ++i)
            if (keys[i].time < keys[i - 1].time) return false;
        // Keys given without tangents get the slopes of the straight lines to their neighbours.
        for (size_t i = 0; i < keys.size(); ++i) {
            // For keys [0, 0], [2, 4], [3, 4] the middle one gets an inTangent of (4 - 0) / 2 = 2
            // and an outTangent of 0 / 1 = 0. Equal times give 0 instead of a division by zero,
            // and the outer sides of the first and last keys stay 0.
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
        // Any other key fails the whole gradient, because this object has no frame of its own to
        // report unknown keys from.
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "colors" && it.key() != "alphas") return false;
        // Either list may be left out and is then empty. The check must come first: indexing a
        // const JSON object needs an existing key.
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

    // Splits off the first name to choose a root and lets that root find the rest: "/A/B/C" looks
    // for "B/C" under "A". Roots may share a name, so a failed search moves on to the next match.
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

}  // namespace

void ReadFields(Context& ctx, const json& node, const Pointer& pointer,
                const std::function<void(FieldVisitor&)>& fields, const std::set<std::string>& ignored,
                const std::string& typeName) {
    JsonReader reader(ctx, node, pointer);
    // The visit must come before the report: until it has run, no key is marked used and each
    // would count as unknown.
    fields(reader);
    reader.ReportUnknown(ignored, typeName);
}

}  // namespace SceneDataDetail

// Fields are written as they are visited, so after a false return the target may already hold some
// of the new values.
bool ReadDataFields(const std::string& text, const std::string& fileName,
                    const std::function<void(FieldVisitor&)>& fields, std::vector<SceneDataError>& errors) {
    using namespace SceneDataDetail;
    // The caller's list may already hold errors, so success means that this call added none.
    size_t errorsBefore = errors.size();
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {  // a syntax error, or a number too large for a double
        errors.push_back({fileName, "", std::string("not valid JSON: ") + e.what()});
        return false;
    }
    // A data asset has no template store and no roots, so in its fields a template or object
    // reference can only be null or absent.
    Context ctx{fileName, nullptr, errors, {}, {}, {}};
    if (!doc.is_object()) {
        ctx.Error(Pointer(), std::string("expected an object, found ") + KindOf(doc));
        return false;
    }
    ReadFields(ctx, doc, Pointer(), fields, {}, "this asset");
    return errors.size() == errorsBefore;
}

std::string DataFieldErrorsText(const std::vector<SceneDataError>& errors) {
    std::string text;
    for (const auto& e : errors) {
        if (!text.empty()) text += "; ";
        // An empty pointer stands for the whole document and is shown as "/". Two errors read like
        // "/speed: reason; /color: reason", and an empty list gives an empty string.
        text += (e.pointer.empty() ? "/" : e.pointer) + ": " + e.reason;
    }
    return text;
}

}  // namespace Platform
