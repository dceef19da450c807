/*
 * Creates the Java bridge from the VM behind SDL's JNI environment and stores the running activity
 * in the static currentActivity field of the given class. Without a VM it returns null; if only
 * the storing fails, it logs a warning and still returns the bridge.
 */
#include "platform/sdl/SdlAndroidJava.h"

#ifdef __ANDROID__
#include <SDL.h>
#include <SDL_system.h>

#include <string>

#include "platform/base/Log.h"

namespace Platform::Sdl {

std::unique_ptr<JniJavaBridge> MakeAndroidJavaBridge(std::string_view activityClass) {
    auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
    JavaVM* vm = nullptr;
    if (!env || env->GetJavaVM(&vm) != JNI_OK || !vm) {
        Debug::LogError("Android: no JNI environment from SDL; no Java bridge");
        return nullptr;
    }
    auto bridge = std::make_unique<JniJavaBridge>(vm);

    // JNI wants slashes: "a.b.C" becomes "a/b/C", and the field's type signature "La/b/C;".
    std::string slashName(activityClass);
    for (char& c : slashName)
        if (c == '.') c = '/';
    auto activity = static_cast<jobject>(SDL_AndroidGetActivity());
    jclass cls = env->FindClass(slashName.c_str());
    jfieldID field = cls ? env->GetStaticFieldID(cls, "currentActivity", ("L" + slashName + ";").c_str()) : nullptr;
    if (field && activity) env->SetStaticObjectField(cls, field, activity);
    // A failed lookup leaves a Java exception pending, which must be cleared before other JNI
    // calls are made.
    if (env->ExceptionCheck() || !field || !activity) {
        env->ExceptionClear();
        Debug::LogWarning("Android: the activity could not be stored in " + std::string(activityClass) +
                          ".currentActivity");
    }
    if (cls) env->DeleteLocalRef(cls);
    if (activity) env->DeleteLocalRef(activity);
    return bridge;
}

}  // namespace Platform::Sdl
#endif
