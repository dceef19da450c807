/*
 * Reads static fields and calls methods of Java objects through JNI, and turns each outcome into a
 * value or an error text. A lookup or call gets the thread's environment from Env, unwraps its
 * JavaRefs with Raw, makes the JNI call and runs TakeException before it uses the result. JNI
 * hands objects back as local references; Wrap makes a global one, held by a JniHandle, and
 * LocalRef drops the local. CallObject and CallInt share Prepare, which checks everything that can
 * be checked before Java code runs.
 */
#include "platform/jni/JniJavaBridge.h"

#include <string>
#include <vector>

namespace Platform {

namespace {

// Owns one global reference, which stays valid across threads and native calls, unlike a local
// one. The destructor asks for the environment again because a JNIEnv belongs to one thread and
// the last copy may go on another.
struct JniHandle : JavaHandle {
    JniHandle(JavaVM* vm_, jobject ref_) : vm(vm_), ref(ref_) {}
    ~JniHandle() override {
        JNIEnv* env = nullptr;
        if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK && env) env->DeleteGlobalRef(ref);
    }
    JavaVM* vm;
    jobject ref;
};

// Deletes a local reference when it goes out of scope.
struct LocalRef {
    LocalRef(JNIEnv* e, jobject o) : env(e), object(o) {}
    ~LocalRef() {
        if (object) env->DeleteLocalRef(object);
    }
    // Copying is off because two copies would delete the same reference twice.
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;
    JNIEnv* env;
    jobject object;
};

std::string StringOf(JNIEnv* env, jstring s) {
    if (!s) return "null";
    const char* chars = env->GetStringUTFChars(s, nullptr);
    // Null means the VM could not make the characters and left an exception pending, which is
    // cleared before going on.
    if (!chars) {
        env->ExceptionClear();
        return "?";
    }
    std::string out(chars);
    env->ReleaseStringUTFChars(s, chars);
    return out;
}

// Clears a pending exception and describes it (its toString(): "class: message"); empty when
// none was pending.
std::string TakeException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return {};
    // The throwable is fetched before the clear, since ExceptionOccurred gives null afterwards.
    // The clear comes before FindClass, since most JNI functions must not be called with an
    // exception pending.
    LocalRef thrown(env, env->ExceptionOccurred());
    env->ExceptionClear();
    std::string text = "a Java exception";
    LocalRef throwableClass(env, env->FindClass("java/lang/Throwable"));
    jmethodID toString = throwableClass.object
                             ? env->GetMethodID(static_cast<jclass>(throwableClass.object), "toString", "()Ljava/lang/String;")
                             : nullptr;
    if (toString && thrown.object) {
        LocalRef description(env, env->CallObjectMethod(thrown.object, toString));
        // If toString() itself throws, the generic text stays, so callers that test for an empty
        // string still see a failure.
        if (!env->ExceptionCheck()) text = StringOf(env, static_cast<jstring>(description.object));
    }
    env->ExceptionClear();  // anything raised while describing it
    return text;
}

// Checks a method descriptor: every parameter an object or array, `count` of them, and the
// result of the wanted kind ('L' for an object or array, 'I' for int).
std::string CheckSignature(std::string_view sig, size_t count, char result) {
    if (sig.empty() || sig[0] != '(') return "malformed method signature \"" + std::string(sig) + "\"";
    // Example: in "([ILjava/lang/String;)I" the "[I" counts as one parameter and the String as the
    // second. What follows ')' is "I", so the signature passes for two arguments and a wanted int.
    size_t i = 1, params = 0;
    while (i < sig.size() && sig[i] != ')') {
        size_t start = i;
        while (i < sig.size() && sig[i] == '[') ++i;
        if (i >= sig.size()) break;
        if (sig[i] == 'L') {
            size_t end = sig.find(';', i);
            if (end == std::string_view::npos) return "malformed method signature \"" + std::string(sig) + "\"";
            i = end + 1;
        } else if (i > start) {
            ++i;  // an array of a primitive type is an object too
        } else {
            return "method signature \"" + std::string(sig) + "\" takes a primitive argument; only objects are passed";
        }
        ++params;
    }
    if (i >= sig.size()) return "malformed method signature \"" + std::string(sig) + "\"";
    if (params != count)
        return "method signature \"" + std::string(sig) + "\" takes " + std::to_string(params) + " arguments, " +
               std::to_string(count) + " given";
    std::string_view ret = sig.substr(i + 1);
    const bool objectResult = !ret.empty() && (ret[0] == 'L' || ret[0] == '[');
    if (result == 'L' ? !objectResult : ret != "I")
        return "method signature \"" + std::string(sig) + "\" does not return " + (result == 'L' ? "an object" : "an int");
    return {};
}

// JNI's FindClass wants slashes: "java.lang.String" becomes "java/lang/String".
std::string SlashName(std::string_view dotted) {
    std::string s(dotted);
    for (char& c : s)
        if (c == '.') c = '/';
    return s;
}

}  // namespace

jobject JniJavaBridge::Raw(const JavaRef& ref) {
    // The cast gives null both for an empty ref and for another bridge's handle; a caller that
    // must tell them apart tests the ref as well, as Prepare does.
    auto* h = dynamic_cast<const JniHandle*>(ref.get());
    return h ? h->ref : nullptr;
}

JavaRef JniJavaBridge::Wrap(JNIEnv* env, jobject object) {
    if (!object) return nullptr;
    jobject global = env->NewGlobalRef(object);
    return global ? std::make_shared<JniHandle>(vm_, global) : nullptr;
}

JNIEnv* JniJavaBridge::Env(std::string& error) const {
    if (!vm_) {
        error = "no Java VM";
        return nullptr;
    }
    JNIEnv* env = nullptr;
    jint got = vm_->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    // Attaching fills `env` too, and its result replaces JNI_EDETACHED, so both ways meet in the
    // check below.
    if (got == JNI_EDETACHED) got = vm_->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr);
    if (got != JNI_OK || !env) {
        error = "no JNI environment for this thread (" + std::to_string(got) + ")";
        return nullptr;
    }
    // Whatever earlier code left pending would make the next call undefined.
    TakeException(env);
    return env;
}

JavaResult<JavaRef> JniJavaBridge::FindClass(std::string_view className) {
    std::string error;
    JNIEnv* env = Env(error);
    if (!env) return JavaResult<JavaRef>::Fail(error);
    // On a thread attached from native code no return to Java frees local references, so LocalRef
    // must, or they pile up with each call.
    LocalRef cls(env, env->FindClass(SlashName(className).c_str()));
    if (std::string e = TakeException(env); !e.empty() || !cls.object)
        return JavaResult<JavaRef>::Fail(e.empty() ? "class " + std::string(className) + " not found" : e);
    return {Wrap(env, cls.object), {}};
}

JavaResult<JavaRef> JniJavaBridge::GetStaticObject(const JavaRef& javaClass, std::string_view field,
                                                   std::string_view type) {
    std::string error;
    JNIEnv* env = Env(error);
    if (!env) return JavaResult<JavaRef>::Fail(error);
    auto cls = static_cast<jclass>(Raw(javaClass));
    if (!cls) return JavaResult<JavaRef>::Fail("no class");
    // Both views are copied into strings because JNI needs a terminating NUL, which a string_view
    // does not promise. `type` is a descriptor such as "Ljava/lang/String;".
    jfieldID id = env->GetStaticFieldID(cls, std::string(field).c_str(), std::string(type).c_str());
    if (std::string e = TakeException(env); !e.empty() || !id)
        return JavaResult<JavaRef>::Fail(e.empty() ? "no static field " + std::string(field) : e);
    LocalRef value(env, env->GetStaticObjectField(cls, id));
    if (std::string e = TakeException(env); !e.empty()) return JavaResult<JavaRef>::Fail(e);
    // A field that holds null is a success: the JavaRef is null and the error stays empty.
    return {Wrap(env, value.object), {}};
}

JavaResult<int32_t> JniJavaBridge::GetStaticInt(const JavaRef& javaClass, std::string_view field) {
    std::string error;
    JNIEnv* env = Env(error);
    if (!env) return JavaResult<int32_t>::Fail(error);
    auto cls = static_cast<jclass>(Raw(javaClass));
    if (!cls) return JavaResult<int32_t>::Fail("no class");
    jfieldID id = env->GetStaticFieldID(cls, std::string(field).c_str(), "I");
    if (std::string e = TakeException(env); !e.empty() || !id)
        return JavaResult<int32_t>::Fail(e.empty() ? "no static int field " + std::string(field) : e);
    jint value = env->GetStaticIntField(cls, id);
    if (std::string e = TakeException(env); !e.empty()) return JavaResult<int32_t>::Fail(e);
    return {static_cast<int32_t>(value), {}};
}

namespace {
// Looks the method up on the target's class and gathers the arguments; false with `error` set.
bool Prepare(JNIEnv* env, jobject target, std::string_view method, std::string_view signature,
             std::span<const JavaRef> args, char result, jmethodID& id, std::vector<jvalue>& values, std::string& error) {
    if (!target) {
        error = "java.lang.NullPointerException: " + std::string(method) + " called on null";
        return false;
    }
    // The jvalue array carries no length, so the VM reads as many entries as the signature names.
    // A wrong count would read past its end, and a wrong result kind is undefined, so both are
    // refused before the call.
    error = CheckSignature(signature, args.size(), result);
    if (!error.empty()) return false;
    for (const JavaRef& a : args) {
        // Raw gives null for a Java null too, so only a non-empty ref without a JNI object is
        // refused; an empty one is passed on as null.
        if (a && !JniJavaBridge::Raw(a)) {
            error = "an argument of " + std::string(method) + " is not an object of this bridge";
            return false;
        }
        jvalue v;
        v.l = JniJavaBridge::Raw(a);
        values.push_back(v);
    }
    // The lookup starts at the object's runtime class and also finds inherited methods, but only
    // instance ones. For a JavaRef from FindClass these are the methods of java.lang.Class, not
    // those of the class it names.
    LocalRef cls(env, env->GetObjectClass(target));
    id = cls.object ? env->GetMethodID(static_cast<jclass>(cls.object), std::string(method).c_str(),
                                       std::string(signature).c_str())
                    : nullptr;
    if (std::string e = TakeException(env); !e.empty() || !id) {
        error = e.empty() ? "no method " + std::string(method) + std::string(signature) : e;
        return false;
    }
    return true;
}
}  // namespace

JavaResult<JavaRef> JniJavaBridge::CallObject(const JavaRef& target, std::string_view method,
                                              std::string_view signature, std::span<const JavaRef> args) {
    std::string error;
    JNIEnv* env = Env(error);
    if (!env) return JavaResult<JavaRef>::Fail(error);
    jmethodID id = nullptr;
    std::vector<jvalue> values;
    if (!Prepare(env, Raw(target), method, signature, args, 'L', id, values, error))
        return JavaResult<JavaRef>::Fail(error);
    LocalRef value(env, env->CallObjectMethodA(Raw(target), id, values.data()));
    // A call that threw has no usable result, so the exception is taken before `value` is read.
    // Null without an exception is a normal result.
    if (std::string e = TakeException(env); !e.empty()) return JavaResult<JavaRef>::Fail(e);
    return {Wrap(env, value.object), {}};
}

JavaResult<int32_t> JniJavaBridge::CallInt(const JavaRef& target, std::string_view method,
                                           std::string_view signature, std::span<const JavaRef> args) {
    std::string error;
    JNIEnv* env = Env(error);
    if (!env) return JavaResult<int32_t>::Fail(error);
    jmethodID id = nullptr;
    std::vector<jvalue> values;
    if (!Prepare(env, Raw(target), method, signature, args, 'I', id, values, error))
        return JavaResult<int32_t>::Fail(error);
    jint value = env->CallIntMethodA(Raw(target), id, values.data());
    // Zero is a valid result, so only the pending exception tells a failed call from one that
    // returned 0.
    if (std::string e = TakeException(env); !e.empty()) return JavaResult<int32_t>::Fail(e);
    return {static_cast<int32_t>(value), {}};
}

}  // namespace Platform
