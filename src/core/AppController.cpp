/*
 * Keeps one controller alive across scenes, and with it the settings store, which it loads on
 * creation and saves at the points where the run may end. The review prompt runs as a chain of
 * callbacks: the question, then the parent gate, then the store page. The later steps are static
 * functions, so they find the controller and the dialogs again through the globals instead of
 * holding pointers to them.
 */
#include "core/AppController.h"

#include "camera/CameraController.h"
#include "core/AnalyticsHelper.h"
#include "core/GameController.h"
#include "core/LinkSettings.h"
#include "core/UserSettings.h"
#include "gui/GUIController.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/base/Log.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/SceneObject.h"
#include "platform/system/Services.h"
#include "platform/system/SystemServices.h"
#include "tv/AndroidTvHelper.h"

BRINDLE_COMPONENT_NAMED(Brindle::Game::AppController, "AppController")

namespace Brindle::Game {

using Platform::Debug::LogError;

void AppController::Fields(Platform::FieldVisitor& v) {
    v("userSettings", settingsPath_);
    v("links", linksPath_);
    v("androidTv", androidTv);
}

void AppController::OnCreate() {
    // Resolved before the duplicate check, so a controller about to remove itself still has a
    // store for Save to finish.
    if (!userSettings && !settingsPath_.empty()) userSettings = UserSettings::Shared(settingsPath_.path);
    if (Instance && Instance.Get() != this) {
        Platform::Runtime::Current()->Destroy(Owner());
        return;
    }
    Instance = this;
    Platform::Runtime::Current()->MarkPersistent(Owner());
    if (userSettings) userSettings->Init();
}

void AppController::OnSceneStart() {
    if (Instance.Get() != this) return;
    AndroidTvHelper* tv = androidTv.Get();
    if (!tv) {
        LogError("AppController: no AndroidTvHelper (field \"androidTv\"); no television check");
        return;
    }
    // The controller outlives scene switches, so the helper's own flag decides whether set-up is
    // still to be done.
    if (!tv->_initialized) tv->Init();
}

void AppController::Save() {
    if (userSettings) userSettings->Finish();
}

void AppController::OnDestroy() { Save(); }
void AppController::OnEnterBackground() { Save(); }
void AppController::OnQuit() { Save(); }

bool AppController::ShowValorateMessage() {
    ++valorateRequests_;
    // Tested first, so a build without a store returns quietly instead of logging missing settings
    // or dialogs.
    if (!storeReview) return false;
    if (!userSettings) {
        LogError("AppController: no settings store; the review prompt is not shown");
        return false;
    }
    const int32_t rated = userSettings->GetValue(UserSettingsType::HasValorated);
    const int32_t launches = userSettings->GetValue(UserSettingsType::SceneExecutions);
    if (rated == 1) return false;
    // C++'s remainder takes the sign of the dividend, so negative counts never give 12.
    if (launches % 15 != 12) return false;
    GameController* game = G::Get();
    Brindle::GUI::GUIController* dialogs = game ? game->gui() : nullptr;
    if (!dialogs) {
        LogError("AppController: no dialogs in the scene; the review prompt is not shown");
        return false;
    }
    // Shared by every prompt; captures nothing.
    static const Brindle::GUI::AnswerCallback answer = &AppController::OnReviewAnswer;
    dialogs->ShowQuestion("message_review_brindle", "yes", "not_now", answer);
    // Moves the count off the due value: shown at 27, it becomes 28, and 28 % 15 is 13, so another
    // call does not ask again until the count reaches 42. This comes after the dialogs check, so a
    // prompt that could not be shown does not use up its turn.
    userSettings->IncrementValue(UserSettingsType::SceneExecutions);
    AnalyticsHelper::ScreenOpen("REVIEW_PROMPT", "");
    return true;
}

void AppController::OnReviewAnswer(bool yes) {
    if (!yes) return;
    // The store is a parent's business: the page opens only behind the gate for grown-ups.
    GameController* game = G::Get();
    Brindle::GUI::GUIController* dialogs = game ? game->gui() : nullptr;
    if (!dialogs) {
        LogError("AppController: no dialogs in the scene; the review page is not opened");
        return;
    }
    static const Brindle::GUI::AnswerCallback passed = &AppController::OnReviewGatePassed;
    dialogs->ShowParentGate(passed);
}

void AppController::OnReviewGatePassed(bool) {
    // Reads as null once the controller is gone; a late answer then does nothing.
    AppController* app = Instance.Get();
    if (!app) return;
    std::shared_ptr<const LinkSettings> links = LinkSettings::Shared(app->linksPath_.path);
    Platform::SystemServices* system = Platform::Services::Get().system;
    if (!links || links->reviewUrl.empty())
        LogError("AppController: no review page address in \"" + app->linksPath_.path + "\"");
    else if (!system)
        LogError("AppController: no system services; the review page is not opened");
    else
        system->OpenURL(links->reviewUrl);
    AnalyticsHelper::ScreenOpen("REVIEW_EXTERNAL", "");
    // ShowValorateMessage tests for this 1, which ends the prompts for good once Save has stored
    // it.
    if (app->userSettings) app->userSettings->SetValue(UserSettingsType::HasValorated, 1);
}

}  // namespace Brindle::Game
