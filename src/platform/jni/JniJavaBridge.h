#pragma once
// The Java bridge over JNI, for a Java VM that runs in this process: on Android the app's own
// (SDL's Android glue supplies it, see platform/sdl/SdlAndroidJava.h); in the tests one started
// in-process. Links against JNI only; nothing here knows SDL.
//
// Every call runs on the calling thread's JNI environment (a thread that is not attached yet is
// attached). Objects come back as global references, released when the last JavaRef copy goes.
// After every call no Java exception is pending: one that was raised is cleared and described
// in the result's error as "class: message".
#include <jni.h>

#include "platform/system/JavaBridge.h"

namespace Platform {

class JniJavaBridge : public JavaBridge {
public:
    explicit JniJavaBridge(JavaVM* vm) : vm_(vm) {}

    bool HasJava() const override { return vm_ != nullptr; }
    JavaResult<JavaRef> FindClass(std::string_view className) override;
    JavaResult<JavaRef> GetStaticObject(const JavaRef& javaClass, std::string_view field,
                                        std::string_view type) override;
    JavaResult<int32_t> GetStaticInt(const JavaRef& javaClass, std::string_view field) override;
    JavaResult<JavaRef> CallObject(const JavaRef& target, std::string_view method, std::string_view signature,
                                   std::span<const JavaRef> args) override;
    JavaResult<int32_t> CallInt(const JavaRef& target, std::string_view method, std::string_view signature,
                                std::span<const JavaRef> args) override;

    // The JNI reference behind a JavaRef of this bridge (null for a Java null or a foreign ref).
    static jobject Raw(const JavaRef& ref);
    // A JavaRef holding a new global reference to `object` (null stays null).
    JavaRef Wrap(JNIEnv* env, jobject object);

private:
    JNIEnv* Env(std::string& error) const;
    JavaVM* vm_;
};

}  // namespace Platform
