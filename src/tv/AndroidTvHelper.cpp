/*
 * Finds out through a chain of Java lookups whether the device is a television, creates the cursor
 * if it is, and from then on reads the remote for that cursor. Each lookup yields a value or an
 * error text, and the first failure ends the chain with "not a television", so a failed check
 * costs the cursor but never the start of the game. CheckMove and IsClick keep no state and read
 * the runtime's input afresh at each call.
 */
#include "tv/AndroidTvHelper.h"

#include <string>

#include "platform/scene/ComponentRegistry.h"
#include "platform/system/JavaBridge.h"
#include "platform/base/Log.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/SceneObject.h"
#include "platform/system/Services.h"
#include "tv/AndroidTVCursor.h"

BRINDLE_COMPONENT(AndroidTvHelper)

namespace {
// Axis readings between -0.1 and 0.1 count as no direction, so a stick slightly off its centre
// does not move the cursor.
constexpr float kAxisThreshold = 0.1f;

// Dotted class name to the JNI descriptor of that type ("a.b.C" -> "La/b/C;").
std::string TypeDescriptor(std::string_view className) {
    std::string d = "L";
    for (char c : className) d += c == '.' ? '/' : c;
    return d + ";";
}

// Returns false so that a failing step can log and leave in a single return statement.
bool Fail(const std::string& step, const std::string& why) {
    Platform::Debug::LogWarning("AndroidTvHelper: the television check failed at " + step + " (" + why +
                                "); not a television");
    return false;
}
}  // namespace

void AndroidTvHelper::Fields(Platform::FieldVisitor& v) { v("cursorObjectTemplate", cursorObjectTemplate); }

void AndroidTvHelper::Init() {
    IsAndroidTv = _IsAndroidTv();
    if (IsAndroidTv) {
        Platform::Runtime* rt = Platform::Runtime::Current();
        AndroidTVCursor* made = rt ? rt->Instantiate(cursorObjectTemplate) : nullptr;
        if (!made) {
            Platform::Debug::LogError("AndroidTvHelper: the cursor template \"" + cursorObjectTemplate.name +
                                      "\" has no AndroidTVCursor on its root; no cursor");
        } else {
            cursorObjectInstance = made;
            // Init comes before activation, so the cursor has its helper, canvas and starting
            // place by the time its object is made active.
            made->Init(this);
            made->Owner()->SetActive(true);
        }
    }
    // Set whatever the outcome: it tells that the check has run, not that a cursor exists.
    _initialized = true;
}

bool AndroidTvHelper::_IsAndroidTv() { return QueryTelevision(Platform::Services::Get().java, PlayerActivityClass); }

// Works on its arguments alone, so it can be run against another bridge or activity class without
// a component.
bool AndroidTvHelper::QueryTelevision(Platform::JavaBridge* java, std::string_view activityClass) {
    if (!java || !java->HasJava()) {
        Platform::Debug::Log("AndroidTvHelper: no Java runtime here; not a television");
        return false;
    }
    const std::string activityName(activityClass);
    auto playerClass = java->FindClass(activityName);
    if (!playerClass.Ok()) return Fail("class " + activityName, playerClass.error);
    // JNI finds a field by name and exact declared type, so the descriptor is built from the
    // activity's own class: "org.brindle.game.BrindleActivity" becomes
    // "Lorg/brindle/game/BrindleActivity;".
    auto activity = java->GetStaticObject(playerClass.value, "currentActivity", TypeDescriptor(activityName));
    if (!activity.Ok()) return Fail(activityName + ".currentActivity", activity.error);
    // A lookup can succeed and still yield null, and the call on the activity below needs an
    // object; the service name and the manager are checked for the same reason.
    if (!activity.value) return Fail(activityName + ".currentActivity", "it is null");

    auto context = java->FindClass("android.content.Context");
    if (!context.Ok()) return Fail("class android.content.Context", context.error);
    auto service = java->GetStaticObject(context.value, "UI_MODE_SERVICE", "Ljava/lang/String;");
    if (!service.Ok()) return Fail("Context.UI_MODE_SERVICE", service.error);
    if (!service.value) return Fail("Context.UI_MODE_SERVICE", "it is null");

    const Platform::JavaRef args[] = {service.value};
    auto manager = java->CallObject(activity.value, "getSystemService", "(Ljava/lang/String;)Ljava/lang/Object;", args);
    if (!manager.Ok()) return Fail("getSystemService", manager.error);
    if (!manager.value) return Fail("getSystemService", "no user-interface mode manager");
    auto mode = java->CallInt(manager.value, "getCurrentModeType", "()I", {});
    if (!mode.Ok()) return Fail("getCurrentModeType", mode.error);

    auto configuration = java->FindClass("android.content.res.Configuration");
    if (!configuration.Ok()) return Fail("class android.content.res.Configuration", configuration.error);
    auto television = java->GetStaticInt(configuration.value, "UI_MODE_TYPE_TELEVISION");
    if (!television.Ok()) return Fail("Configuration.UI_MODE_TYPE_TELEVISION", television.error);
    // Both numbers come from Java, so neither is fixed here: mode 4 against a constant of 4 is a
    // television, mode 1 is not.
    return mode.value == television.value;
}

AndroidTvHelper::DpadMove AndroidTvHelper::CheckMove() const {
    const Platform::InputState& input = Platform::Runtime::Current()->Input();
    // Vertical is decided first, so a diagonal gives one direction: vertical 0.2 with horizontal
    // 0.9 is Up.
    const float vertical = input.Axis("Vertical");
    if (vertical >= kAxisThreshold) return DpadMove::Up;
    if (vertical <= -kAxisThreshold) return DpadMove::Down;
    const float horizontal = input.Axis("Horizontal");
    if (horizontal >= kAxisThreshold) return DpadMove::Right;
    if (horizontal <= -kAxisThreshold) return DpadMove::Left;
    return DpadMove::None;
}

bool AndroidTvHelper::IsClick() const {
    const Platform::InputState& input = Platform::Runtime::Current()->Input();
    // True only in the frame in which a button goes down, so holding it gives one click, and the
    // cursor has to remember that click until its next step.
    return input.ButtonDown("Submit") || input.ButtonDown("Fire1") || input.ButtonDown("Jump");
}
