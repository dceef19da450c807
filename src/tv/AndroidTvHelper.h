#pragma once
// The television check and the remote's input. On a television (Android's user-interface mode
// says so, asked through the Java bridge), Init creates the one cursor (AndroidTVCursor) from
// cursorObjectTemplate; on a phone or tablet nothing happens after the check and the remote's
// axes and buttons are never read.
//
// Called once per run, by the application controller at its first start (AppController holds
// the helper in its field androidTv, on its surviving object).
//
// Scene-data fields ("type": "AndroidTvHelper"):
//   "cursorObjectTemplate"  "template:AndroidTVCursor": the cursor to create on a television
#include <string_view>

#include "platform/scene/Component.h"
#include "platform/scene/Fields.h"
#include "platform/scene/Ref.h"

namespace Platform {
class JavaBridge;
}

class AndroidTVCursor;

class AndroidTvHelper : public Platform::Component {
public:
    enum class DpadMove { None = 0, Up = 1, Down = 2, Left = 3, Right = 4 };

    // The game's own Java activity class; its static field currentActivity (of its own type)
    // holds the running activity.
    static constexpr std::string_view PlayerActivityClass = "org.brindle.game.BrindleActivity";

    void Fields(Platform::FieldVisitor& v) override;

    // 1. IsAndroidTv := _IsAndroidTv(). 2. On a television: copies cursorObjectTemplate as a root
    // object, keeps its AndroidTVCursor, calls its Init with this helper and activates it.
    // 3. _initialized := true. Each call makes at most one cursor.
    void Init();
    // The Java query through the installed bridge (Services::java).
    bool _IsAndroidTv();
    // The query itself, with the activity class named:
    //   1. the static currentActivity of activityClass   2. Context.UI_MODE_SERVICE
    //   3. activity.getSystemService(that): the mode manager   4. manager.getCurrentModeType()
    //   5. Configuration.UI_MODE_TYPE_TELEVISION   6. a television when 4 equals 5.
    // Any failure (no bridge or no Java, a missing class, field or method, a null activity or
    // manager, a Java exception) answers false, leaves no Java exception pending and writes one
    // line naming the step: a warning, or an ordinary line where there is no Java at all.
    static bool QueryTelevision(Platform::JavaBridge* bridge, std::string_view activityClass);

    // The direction held now: "Vertical" first (>= 0.1 Up, <= -0.1 Down), only otherwise
    // "Horizontal" (>= 0.1 Right, <= -0.1 Left), else None.
    DpadMove CheckMove() const;
    // Whether "Submit", "Fire1" or "Jump" went down in this frame.
    bool IsClick() const;

    Platform::Template<AndroidTVCursor> cursorObjectTemplate;
    Platform::Ref<AndroidTVCursor> cursorObjectInstance;
    bool IsAndroidTv = false;
    bool _initialized = false;
};
