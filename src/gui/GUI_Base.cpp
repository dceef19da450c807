/*
 * Asks before a screen is left and, on a yes, raises the load of the main scene. The exit button
 * and the back key meet in OnExitButton, which hands the shared ExitCallback to the scene's
 * dialogs; the answer comes back through that callback, not as a return value.
 */
#include "gui/GUI_Base.h"

#include <memory>

#include "core/AnalyticsHelper.h"
#include "core/EventManager.h"
#include "core/GameController.h"
#include "core/GameEvents.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Runtime.h"
#include "platform/base/Log.h"
#include "platform/ui/Button.h"

BRINDLE_ABSTRACT_COMPONENT_NAMED(Brindle::GUI::GUI_Base, "GUI_Base")

namespace Brindle::GUI {

namespace {
std::string ActiveSceneName() {
    auto* rt = Platform::Runtime::Current();
    return rt ? rt->ActiveSceneName() : std::string();
}
}  // namespace

void GUI_Base::Fields(Platform::FieldVisitor& v) { v("exitButton", exitButton); }

void GUI_Base::Init() {
    if (Platform::Button* button = exitButton.Get()) button->onClick.AddListener([this] { OnExitButton(); });
}

void GUI_Base::PrepareForRecordScene() {
    if (Platform::Button* button = exitButton.Get()) button->Owner()->SetActive(false);
}

// With the button missing, hidden or under a hidden parent this gives false and asks nothing, so a
// screen that shows no exit has none by key either.
bool GUI_Base::OnBackKey() {
    Platform::Button* button = exitButton.Get();
    if (!button || !button->Owner()->ActiveInHierarchy()) return false;
    OnExitButton();
    return true;
}

const AnswerCallback& GUI_Base::ExitCallback() {
    static const AnswerCallback callback = [](bool answer) {
        if (!answer) return;
        EventManager::TriggerEvent(std::make_shared<GameEvent_LoadScene>(SceneType::SCENE_MAIN));
        AnalyticsHelper::ScreenOpen("SCENE_EXIT_OK", ActiveSceneName());
    };
    return callback;
}

void GUI_Base::OnExitButton() {
    auto* game = Brindle::Game::G::Get();
    GUIController* dialogs = game ? game->gui() : nullptr;
    if (!dialogs) {
        Platform::Debug::LogError("GUI_Base: no dialogs in the current scene for the exit confirmation");
        return;
    }
    dialogs->ShowQuestion("sure_to_Exit_text", "yes", "no", ExitCallback());
    // Reached only once the question was put: without dialogs the return above reports no prompt.
    AnalyticsHelper::ScreenOpen("SCENE_EXIT_PROMPT", ActiveSceneName());
}

}  // namespace Brindle::GUI
