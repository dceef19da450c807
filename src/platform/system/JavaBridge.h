#pragma once
// The bridge to a Java runtime: what the game may ask of Java on a device that has one (on
// Android, the running activity and the system's services). Three implementations:
//   JniJavaBridge (platform/jni/)   the real thing, over JNI
//   NoJavaBridge                    platforms without Java: every operation fails, saying so
//   ScriptedJavaBridge              a stand-in Java world built in code (tests, the desktop's
//                                   television stand-in)
//
// No operation throws, and none leaves a Java exception pending: a failure clears it and comes
// back as a JavaResult whose `error` says what failed (the exception's class and message, a
// missing class, field or method). A Java null is a success with a null JavaRef.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// A Java class or object held by a bridge (for JNI a global reference, released with the last
// copy). Null for a Java null. Only the bridge that made it can use it.
struct JavaHandle {
    virtual ~JavaHandle() = default;
};
using JavaRef = std::shared_ptr<const JavaHandle>;

// The outcome of one bridge operation: the value, or an error text and a default value.
template <class T>
struct JavaResult {
    T value{};
    std::string error;  // empty on success
    bool Ok() const { return error.empty(); }
    static JavaResult Fail(std::string why) { return JavaResult{T{}, std::move(why)}; }
};

class JavaBridge {
public:
    virtual ~JavaBridge() = default;

    // Whether a Java runtime is there. Without one every operation fails.
    virtual bool HasJava() const = 0;

    // A class by its name with dots ("android.content.Context"; nested classes with '$').
    virtual JavaResult<JavaRef> FindClass(std::string_view className) = 0;
    // A static field of a class. `type` is the field's declared JNI type descriptor
    // ("Ljava/lang/String;").
    virtual JavaResult<JavaRef> GetStaticObject(const JavaRef& javaClass, std::string_view field,
                                                std::string_view type) = 0;
    // A static field of type int.
    virtual JavaResult<int32_t> GetStaticInt(const JavaRef& javaClass, std::string_view field) = 0;
    // An instance method with object arguments. `signature` is the method's JNI descriptor
    // ("(Ljava/lang/String;)Ljava/lang/Object;" for an object result, "()I" for an int one). A
    // null target fails without calling anything.
    virtual JavaResult<JavaRef> CallObject(const JavaRef& target, std::string_view method,
                                           std::string_view signature, std::span<const JavaRef> args) = 0;
    virtual JavaResult<int32_t> CallInt(const JavaRef& target, std::string_view method,
                                        std::string_view signature, std::span<const JavaRef> args) = 0;
};

// A platform without Java.
class NoJavaBridge : public JavaBridge {
public:
    static constexpr const char* NoJava = "no Java runtime on this platform";

    bool HasJava() const override { return false; }
    JavaResult<JavaRef> FindClass(std::string_view) override { return JavaResult<JavaRef>::Fail(NoJava); }
    JavaResult<JavaRef> GetStaticObject(const JavaRef&, std::string_view, std::string_view) override {
        return JavaResult<JavaRef>::Fail(NoJava);
    }
    JavaResult<int32_t> GetStaticInt(const JavaRef&, std::string_view) override {
        return JavaResult<int32_t>::Fail(NoJava);
    }
    JavaResult<JavaRef> CallObject(const JavaRef&, std::string_view, std::string_view,
                                   std::span<const JavaRef>) override {
        return JavaResult<JavaRef>::Fail(NoJava);
    }
    JavaResult<int32_t> CallInt(const JavaRef&, std::string_view, std::string_view,
                                std::span<const JavaRef>) override {
        return JavaResult<int32_t>::Fail(NoJava);
    }
};

// A Java world built in code: classes with static fields, objects with methods written as C++
// functions. A missing class, field or method fails as it would over JNI (with the names of the
// Java errors), and so does a method that returns an error. Records every request in `calls`.
// Type descriptors and signatures are recorded, not checked.
class ScriptedJavaBridge : public JavaBridge {
public:
    using ObjectMethod = std::function<JavaResult<JavaRef>(std::span<const JavaRef>)>;
    using IntMethod = std::function<JavaResult<int32_t>(std::span<const JavaRef>)>;

    bool HasJava() const override { return true; }
    JavaResult<JavaRef> FindClass(std::string_view className) override;
    JavaResult<JavaRef> GetStaticObject(const JavaRef& javaClass, std::string_view field,
                                        std::string_view type) override;
    JavaResult<int32_t> GetStaticInt(const JavaRef& javaClass, std::string_view field) override;
    JavaResult<JavaRef> CallObject(const JavaRef& target, std::string_view method, std::string_view signature,
                                   std::span<const JavaRef> args) override;
    JavaResult<int32_t> CallInt(const JavaRef& target, std::string_view method, std::string_view signature,
                                std::span<const JavaRef> args) override;

    // Building the world. Classes come into being when first named here.
    JavaRef NewObject(std::string className);
    JavaRef NewString(std::string text);
    void SetStaticObject(const std::string& className, const std::string& field, JavaRef value);
    void SetStaticInt(const std::string& className, const std::string& field, int32_t value);
    void SetMethod(const JavaRef& object, const std::string& method, ObjectMethod body);
    void SetMethod(const JavaRef& object, const std::string& method, IntMethod body);

    // The text of a string made by NewString (empty for anything else).
    static std::string Text(const JavaRef& object);
    // The class name an object was made with (empty for null or a foreign handle).
    static std::string ClassName(const JavaRef& object);

    std::vector<std::string> calls;

private:
    struct Class {
        std::map<std::string, JavaRef, std::less<>> objects;
        std::map<std::string, int32_t, std::less<>> ints;
    };
    struct Object;
    Class* ClassOf(const JavaRef& ref);
    std::map<std::string, Class, std::less<>> classes_;
};

}  // namespace Platform
