/*
 * Scripts the Java answers that AndroidTvHelper::QueryTelevision asks for, so the whole query can
 * run without a device. The activity's static field leads to an object whose getSystemService
 * hands out the manager, and the manager reports the mode the caller chose.
 */
#include "tv/AndroidTvStandIn.h"

#include <string>

#include "platform/system/JavaBridge.h"
#include "tv/AndroidTvHelper.h"

namespace AndroidTvStandIn {

// Passing UI_MODE_TYPE_TELEVISION makes the query answer true (4 equals 4); UI_MODE_TYPE_NORMAL
// makes it answer false.
void Define(Platform::ScriptedJavaBridge& java, int32_t modeType) {
    const std::string activityClass(AndroidTvHelper::PlayerActivityClass);
    // Used both as the constant's value and in the comparison below, so the two cannot drift
    // apart.
    const std::string serviceName = "uimode";
    Platform::JavaRef activity = java.NewObject(activityClass);
    Platform::JavaRef manager = java.NewObject("android.app.UiModeManager");
    java.SetStaticObject(activityClass, "currentActivity", activity);
    java.SetStaticObject("android.content.Context", "UI_MODE_SERVICE", java.NewString(serviceName));
    java.SetStaticInt("android.content.res.Configuration", "UI_MODE_TYPE_TELEVISION", UI_MODE_TYPE_TELEVISION);
    // The lambdas capture by value because they are called after Define has returned.
    java.SetMethod(activity, "getSystemService",
                   Platform::ScriptedJavaBridge::ObjectMethod(
                       [manager, serviceName](std::span<const Platform::JavaRef> args) -> Platform::JavaResult<Platform::JavaRef> {
                           if (args.size() != 1) return Platform::JavaResult<Platform::JavaRef>::Fail("java.lang.NoSuchMethodError: getSystemService");
                           // Null with an empty error is a call that succeeded and found no
                           // service, unlike the failure above.
                           if (Platform::ScriptedJavaBridge::Text(args[0]) != serviceName) return {nullptr, {}};
                           return {manager, {}};
                       }));
    java.SetMethod(manager, "getCurrentModeType",
                   Platform::ScriptedJavaBridge::IntMethod(
                       [modeType](std::span<const Platform::JavaRef>) -> Platform::JavaResult<int32_t> { return {modeType, {}}; }));
}

}  // namespace AndroidTvStandIn
