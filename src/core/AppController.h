#pragma once
// The application's long-lived controller. The first one created becomes the application
// controller: it survives every scene switch, loads the settings store when it is created and
// decides when to ask the user to rate the game. A later one (a scene that holds its own copy)
// removes its whole object on creation.
//
// The settings reach the device: when any controller is destroyed (the surviving one at the end of
// the run, or a duplicate removing itself, so entering a scene that holds a controller saves
// them), when the application is about to go to the background (a phone may kill it there without
// destroying anything), and on quit.
//
// Scene-data fields ("type": "AppController"):
//   "userSettings"  resource path of the settings asset (default "settings/UserSettings"),
//                   resolved through UserSettings::Shared, so it is the store everyone shares
//   "links"         resource path of the addresses asset (default "settings/links")
//   "androidTv"     the AndroidTvHelper on the controller's own object
#include <memory>

#ifndef BRINDLE_STORE_REVIEW
#ifdef __ANDROID__
#define BRINDLE_STORE_REVIEW 1
#else
#define BRINDLE_STORE_REVIEW 0
#endif
#endif

#include "platform/scene/Component.h"
#include "platform/scene/Fields.h"
#include "platform/scene/Ref.h"

class AndroidTvHelper;

namespace Brindle::Game {

class UserSettings;

class AppController : public Platform::Component {
public:
    void Fields(Platform::FieldVisitor& v) override;
    // The first controller: becomes Instance, survives scene switches, loads the settings. A
    // later one while Instance lives: destroys its own object (and saves as it goes).
    void OnCreate() override;
    // The surviving controller's first start: the television check (androidTv's Init), once per
    // run.
    void OnSceneStart() override;
    // Saves the settings store.
    void OnDestroy() override;
    void OnEnterBackground() override;
    void OnQuit() override;

    // Whether the game is sold through a store it can be reviewed in: only then is the review
    // prompt ever shown. On for the Android build (BRINDLE_STORE_REVIEW), off on the desktop and
    // in the browser; `--store-review` turns it on for a desktop run.
    static inline bool storeReview = BRINDLE_STORE_REVIEW != 0;

    // Shows the review prompt when it is due and the game has a store; true when it was shown. Called by the main menu's
    // game mode each time the main menu starts. Due when the user has not accepted it yet
    // (HasValorated is not 1) and SceneExecutions leaves 12 when divided by 15 (12, 27, 42, ...;
    // negative counts never). Showing it adds 1 to SceneExecutions at once, before any answer.
    // A yes opens the review page and sets HasValorated to 1.
    bool ShowValorateMessage();
    // Calls of ShowValorateMessage so far, due or not (tests).
    int ValorateRequests() const { return valorateRequests_; }

    // The shared settings store; resolved from the "userSettings" path on creation when not set
    // in code before.
    std::shared_ptr<UserSettings> userSettings;
    // The television check and the remote's cursor; on this controller's object, so it survives
    // with it.
    Platform::Ref<AndroidTvHelper> androidTv;

    // The surviving controller; null until the first is created, never cleared.
    static inline Platform::Ref<AppController> Instance;

private:
    static void OnReviewAnswer(bool yes);
    // The gate for grown-ups was passed after a yes: opens the review page, marks the game rated.
    static void OnReviewGatePassed(bool);
    void Save();

    Platform::AssetPath settingsPath_{"settings/UserSettings"};
    Platform::AssetPath linksPath_{"settings/links"};
    int valorateRequests_ = 0;
};

}  // namespace Brindle::Game
