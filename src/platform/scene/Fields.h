#pragma once
// One declaration of a component's editor-set fields serves loading, copying and dumping:
//
//   void Fields(FieldVisitor& v) override { v("VerticalZoomOffset", VerticalZoomOffset); v("animals", animals); }
//
// Supported: float, int, bool, std::string, Vector2, Vector3, Quaternion, Color, Curve, Gradient,
// AssetPath, Ref<T> (to a scene object or a component), TemplateRef / Template<T>, enums (as
// integers), structs with their own Fields(), and std::vector of any of these.
#include <concepts>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/base/Curve.h"
#include "platform/base/Math.h"
#include "platform/scene/Ref.h"

namespace Platform {

class SceneObject;
class Component;
class FieldVisitor;

// A path to a resource under the asset root, without extension where the loader adds one
// ("art/animals/cow", "anim/animal").
struct AssetPath {
    std::string path;
    bool empty() const { return path.empty(); }
    bool operator==(const AssetPath&) const = default;
};

// An object template ("template:Name"): a stored object tree that code copies into the scene.
struct TemplateRef {
    std::string name;
    const SceneObject* prototype = nullptr;  // owned by the template store; lives for the process
    explicit operator bool() const { return prototype != nullptr; }
    bool operator==(const TemplateRef& o) const { return prototype == o.prototype && name == o.name; }
};

// Type-erased access to a Ref<T> field.
struct RefAccess {
    void* ref;
    Object* (*get)(void* ref);
    void (*set)(void* ref, Object* target);    // target already checked with accepts()
    bool (*accepts)(Object* target);            // is it a T?
    Object* (*pick)(SceneObject* object);        // the T on this object (itself for SceneObject)
    bool wantsComponent;                         // T is a component type
    const char* typeName;
};

template <class T>
struct IsStdVector : std::false_type {};
template <class T, class A>
struct IsStdVector<std::vector<T, A>> : std::true_type {};

template <class T>
concept HasFields = requires(T& t, FieldVisitor& v) { t.Fields(v); };

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    virtual void Visit(const char* name, float& v) = 0;
    virtual void Visit(const char* name, int& v) = 0;
    virtual void Visit(const char* name, bool& v) = 0;
    virtual void Visit(const char* name, std::string& v) = 0;
    virtual void Visit(const char* name, Vector2& v) = 0;
    virtual void Visit(const char* name, Vector3& v) = 0;
    virtual void Visit(const char* name, Quaternion& v) = 0;
    virtual void Visit(const char* name, Color& v) = 0;
    virtual void Visit(const char* name, Curve& v) = 0;
    virtual void Visit(const char* name, Gradient& v) = 0;
    virtual void Visit(const char* name, AssetPath& v) = 0;
    virtual void Visit(const char* name, TemplateRef& v) = 0;
    virtual void VisitRef(const char* name, const RefAccess& ref) = 0;
    // Nesting. Inside an array, elements are visited with a null name. BeginArray gets the
    // current size and returns the size the vector must have.
    virtual bool BeginStruct(const char* name) = 0;
    virtual void EndStruct() = 0;
    virtual size_t BeginArray(const char* name, size_t currentSize) = 0;
    virtual void EndArray() = 0;

    template <class T>
    void operator()(const char* name, T& value);
};

template <class T>
RefAccess MakeRefAccess(Ref<T>& r);

template <class T>
void FieldVisitor::operator()(const char* name, T& value) {
    if constexpr (std::is_enum_v<T>) {
        int i = static_cast<int>(value);
        Visit(name, i);
        value = static_cast<T>(i);
    } else if constexpr (IsStdVector<T>::value) {
        size_t n = BeginArray(name, value.size());
        value.resize(n);
        for (auto& e : value) (*this)(nullptr, e);
        EndArray();
    } else if constexpr (requires { MakeRefAccess(value); }) {
        VisitRef(name, MakeRefAccess(value));
    } else if constexpr (HasFields<T>) {
        if (BeginStruct(name)) {
            value.Fields(*this);
            EndStruct();
        }
    } else {
        Visit(name, value);
    }
}

// A typed template: the component T on the template's root object.
template <class T>
struct Template : TemplateRef {};

}  // namespace Platform
