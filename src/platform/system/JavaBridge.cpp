/*
 * Plays the Java side from maps. Static fields live in `classes_` under the class name, while
 * methods hang on the single object they were set on, not on its class. A class handle from
 * FindClass carries just the name, and ClassOf looks the fields up again at each access. The four
 * lookup and call operations, like FindClass, log to `calls` before checking anything, so failed
 * requests are recorded too.
 */
#include "platform/system/JavaBridge.h"

namespace Platform {

// One type stands for plain objects, strings and class handles; `isClass` tells the last apart.
// The method maps are mutable because a JavaRef points to a const handle, yet SetMethod must add
// to an object already handed out.
struct ScriptedJavaBridge::Object : JavaHandle {
    std::string className;
    std::string text;
    bool isClass = false;
    mutable std::map<std::string, ObjectMethod, std::less<>> objectMethods;
    mutable std::map<std::string, IntMethod, std::less<>> intMethods;
};

namespace {
const std::string kNoSuchClass = "java.lang.NoClassDefFoundError: ";
const std::string kNoSuchField = "java.lang.NoSuchFieldError: ";
const std::string kNoSuchMethod = "java.lang.NoSuchMethodError: ";
}  // namespace

// Leaves `classes_` alone: FindClass knows a class name only after SetStaticObject or SetStaticInt
// has used it.
JavaRef ScriptedJavaBridge::NewObject(std::string className) {
    auto o = std::make_shared<Object>();
    o->className = std::move(className);
    return o;
}

JavaRef ScriptedJavaBridge::NewString(std::string text) {
    auto o = std::make_shared<Object>();
    o->className = "java.lang.String";
    o->text = std::move(text);
    return o;
}

std::string ScriptedJavaBridge::Text(const JavaRef& object) {
    // The cast gives null both for a null reference and for another bridge's handle, so one test
    // covers both.
    auto* o = dynamic_cast<const Object*>(object.get());
    return o ? o->text : std::string();
}

std::string ScriptedJavaBridge::ClassName(const JavaRef& object) {
    auto* o = dynamic_cast<const Object*>(object.get());
    return o ? o->className : std::string();
}

void ScriptedJavaBridge::SetStaticObject(const std::string& className, const std::string& field, JavaRef value) {
    // Indexing creates the class on first use, and setting a field again replaces its value. A
    // null `value` is stored as well and later reads as a success holding a Java null.
    classes_[className].objects[field] = std::move(value);
}

void ScriptedJavaBridge::SetStaticInt(const std::string& className, const std::string& field, int32_t value) {
    classes_[className].ints[field] = value;
}

// The body is stored in the shared object, so every copy of the reference sees it. A null or
// foreign handle is ignored without a word.
void ScriptedJavaBridge::SetMethod(const JavaRef& object, const std::string& method, ObjectMethod body) {
    if (auto* o = dynamic_cast<const Object*>(object.get())) o->objectMethods[method] = std::move(body);
}

// Kept apart from the object methods: one name may have a body of each kind, and CallObject and
// CallInt each look only in their own map.
void ScriptedJavaBridge::SetMethod(const JavaRef& object, const std::string& method, IntMethod body) {
    if (auto* o = dynamic_cast<const Object*>(object.get())) o->intMethods[method] = std::move(body);
}

// Gives null for anything but a class handle, so an ordinary object can't be used to read static
// fields. The pointer leads into `classes_`, whose entries stay in place when other classes are
// added.
ScriptedJavaBridge::Class* ScriptedJavaBridge::ClassOf(const JavaRef& ref) {
    auto* o = dynamic_cast<const Object*>(ref.get());
    if (!o || !o->isClass) return nullptr;
    auto it = classes_.find(o->className);
    return it == classes_.end() ? nullptr : &it->second;
}

JavaResult<JavaRef> ScriptedJavaBridge::FindClass(std::string_view className) {
    calls.push_back("FindClass " + std::string(className));
    if (!classes_.count(className)) return JavaResult<JavaRef>::Fail(kNoSuchClass + std::string(className));
    // Each call makes a new handle, so two lookups of one class give different references, and a
    // method set on one is not found on the other.
    auto c = std::make_shared<Object>();
    c->className = std::string(className);
    c->isClass = true;
    return {c, {}};
}

JavaResult<JavaRef> ScriptedJavaBridge::GetStaticObject(const JavaRef& javaClass, std::string_view field,
                                                        std::string_view type) {
    // For class a.B, field F and type Ljava/lang/String; the entry reads "GetStaticObject a.B.F
    // Ljava/lang/String;". A null class leaves the name before the dot empty.
    calls.push_back("GetStaticObject " + ClassName(javaClass) + "." + std::string(field) + " " + std::string(type));
    Class* c = ClassOf(javaClass);
    if (!c) return JavaResult<JavaRef>::Fail("not a class");
    auto it = c->objects.find(field);
    if (it == c->objects.end()) return JavaResult<JavaRef>::Fail(kNoSuchField + std::string(field));
    return {it->second, {}};
}

JavaResult<int32_t> ScriptedJavaBridge::GetStaticInt(const JavaRef& javaClass, std::string_view field) {
    calls.push_back("GetStaticInt " + ClassName(javaClass) + "." + std::string(field));
    Class* c = ClassOf(javaClass);
    if (!c) return JavaResult<int32_t>::Fail("not a class");
    // Only int fields are searched; an object field of the same name still fails as missing.
    auto it = c->ints.find(field);
    if (it == c->ints.end()) return JavaResult<int32_t>::Fail(kNoSuchField + std::string(field));
    return {it->second, {}};
}

JavaResult<JavaRef> ScriptedJavaBridge::CallObject(const JavaRef& target, std::string_view method,
                                                   std::string_view signature, std::span<const JavaRef> args) {
    calls.push_back("CallObject " + ClassName(target) + "." + std::string(method) + std::string(signature));
    auto* o = dynamic_cast<const Object*>(target.get());
    // A handle made by another bridge ends here as well, with the same text as a null.
    if (!o) return JavaResult<JavaRef>::Fail("java.lang.NullPointerException: " + std::string(method) + " on null");
    auto it = o->objectMethods.find(method);
    if (it == o->objectMethods.end()) return JavaResult<JavaRef>::Fail(kNoSuchMethod + std::string(method));
    // The body's result goes back unchanged, errors included. It runs after the request was
    // logged, so any bridge calls it makes appear later in `calls`.
    return it->second(args);
}

JavaResult<int32_t> ScriptedJavaBridge::CallInt(const JavaRef& target, std::string_view method,
                                                std::string_view signature, std::span<const JavaRef> args) {
    calls.push_back("CallInt " + ClassName(target) + "." + std::string(method) + std::string(signature));
    auto* o = dynamic_cast<const Object*>(target.get());
    if (!o) return JavaResult<int32_t>::Fail("java.lang.NullPointerException: " + std::string(method) + " on null");
    // A method set only with an object result is not found here, whatever `signature` says.
    auto it = o->intMethods.find(method);
    if (it == o->intMethods.end()) return JavaResult<int32_t>::Fail(kNoSuchMethod + std::string(method));
    return it->second(args);
}

}  // namespace Platform
