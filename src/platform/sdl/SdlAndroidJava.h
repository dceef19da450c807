#pragma once
// Android only: the Java bridge over the app's own Java VM, which SDL's Android glue supplies,
// with the running activity (also from the glue) stored in the static field currentActivity of
// the game's activity class, where Java lookups such as the television check find it.
#ifdef __ANDROID__
#include <memory>
#include <string_view>

#include "platform/jni/JniJavaBridge.h"

namespace Platform::Sdl {

// Null (and an error line) when the glue gives no JNI environment. A missing activity class or
// field is logged and leaves currentActivity as it was; the bridge is still made.
std::unique_ptr<JniJavaBridge> MakeAndroidJavaBridge(std::string_view activityClass);

}  // namespace Platform::Sdl
#endif
