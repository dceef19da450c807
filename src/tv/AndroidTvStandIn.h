#pragma once
// A stand-in for the Java side of Android's television check, for the desktop (--tv) and tests:
// the game's activity in AndroidTvHelper::PlayerActivityClass.currentActivity, Context's
// UI_MODE_SERVICE, a mode manager from activity.getSystemService(UI_MODE_SERVICE) answering
// modeType, and Configuration's UI_MODE_TYPE_TELEVISION.
#include <cstdint>

namespace Platform {
class ScriptedJavaBridge;
}

namespace AndroidTvStandIn {

constexpr int32_t UI_MODE_TYPE_NORMAL = 1;
constexpr int32_t UI_MODE_TYPE_TELEVISION = 4;

// Adds the classes and objects to the bridge; getSystemService answers null for any other
// service name, as Android does.
void Define(Platform::ScriptedJavaBridge& java, int32_t modeType);

}  // namespace AndroidTvStandIn
