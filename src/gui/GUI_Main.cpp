/*
 * Turns the main menu's button clicks into panel openings, scene loads and links that leave the
 * game. Init must run first: it attaches the click handlers, loads the settings store and finds
 * the panels that the handlers and the back key use. Settings and outside links pass through the
 * scene's dialogs, so their work happens later, in callbacks. A play button instead goes straight
 * through PlayScene to LoadScene, which raises the load event and counts the launch.
 */
#include "gui/GUI_Main.h"

#include <memory>

#include "core/AnalyticsHelper.h"
#include "core/EventManager.h"
#include "core/GameController.h"
#include "core/GameEvents.h"
#include "core/LinkSettings.h"
#include "core/UserSettings.h"
#include "gui/GUIController.h"
#include "gui/GUI_Main_Panels.h"
#include "gui/PercentEncoding.h"
#include "locale/LocaleManager.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Runtime.h"
#include "platform/base/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/system/Services.h"
#include "platform/system/SystemServices.h"
#include "platform/ui/Button.h"

BRINDLE_COMPONENT_NAMED(Brindle::GUI::GUI_Main, "GUI_Main")

using Brindle::Game::LinkSettings;
using Brindle::Game::SceneLoader;
using Brindle::Game::UserSettings;
using Brindle::Game::UserSettingsType;

namespace Brindle::GUI {

namespace {
void OpenURL(const std::string& url) {
    // The outcome (for instance, no app to open it) is not observed.
    if (Platform::SystemServices* system = Platform::Services::Get().system) system->OpenURL(url);
}

// Looked up afresh on each use, because the dialogs belong to the current scene. May return null
// after logging, so callers test the result.
GUIController* Dialogs() {
    auto* game = Brindle::Game::G::Get();
    GUIController* dialogs = game ? game->gui() : nullptr;
    if (!dialogs) Platform::Debug::LogError("GUI_Main: no dialogs in the current scene");
    return dialogs;
}

// If no panel is found the field stays empty and one error is logged here; OpenPanel and OnBackKey
// later pass over an empty field silently.
template <class Panel>
void FindAndInit(const Platform::SceneObject& menu, Platform::Ref<Panel>& field, const char* typeName) {
    field = menu.GetComponentInChildren<Panel>(true);
    if (Panel* panel = field.Get())
        panel->Init();
    else
        Platform::Debug::LogError(std::string("GUI_Main: no ") + typeName + " under '" + menu.name + "'");
}

// The screen is reported to analytics even when the field is empty and nothing opens.
template <class Panel>
void OpenPanel(Platform::Ref<Panel>& field, const char* screenName) {
    if (Panel* panel = field.Get()) panel->Open();
    AnalyticsHelper::ScreenOpen(screenName, "");
}

// A button that is not set costs only its own click: the error names it and Init goes on with the
// others.
void Listen(Platform::Ref<Platform::Button>& button, GUI_Main* menu, void (GUI_Main::*handler)(), const char* name) {
    if (Platform::Button* b = button.Get())
        b->onClick.AddListener(menu, handler);
    else
        Platform::Debug::LogError(std::string("GUI_Main: ") + name + " is not set");
}
}  // namespace

void GUI_Main::Fields(Platform::FieldVisitor& v) {
    GUI_Base::Fields(v);
    v("userSettings", userSettings);
    v("settingsButton", settingsButton);
    v("infoButton", infoButton);
    v("youtubeButton", youtubeButton);
    v("shareButton", shareButton);
    v("animalsButton", animalsButton);
    v("colorsButton", colorsButton);
    v("numbersButton", numbersButton);
    v("comingSoonButton", comingSoonButton);
}

void GUI_Main::Init() {
    GUI_Base::Init();
    // Loaded once and kept. It stays null when the path is empty or Shared yields nothing; the
    // menu still works then, but LoadScene logs an error instead of counting.
    if (!settings_ && !userSettings.empty()) settings_ = UserSettings::Shared(userSettings.path);
    Listen(settingsButton, this, &GUI_Main::OnSettingsClick, "settingsButton");
    Listen(infoButton, this, &GUI_Main::OnInfoClick, "infoButton");
    Listen(youtubeButton, this, &GUI_Main::OnYoutubeClick, "youtubeButton");
    Listen(shareButton, this, &GUI_Main::OnShareClick, "shareButton");
    Listen(animalsButton, this, &GUI_Main::OnAnimalsClick, "animalsButton");
    Listen(colorsButton, this, &GUI_Main::OnColorsClick, "colorsButton");
    Listen(numbersButton, this, &GUI_Main::OnNumbersClick, "numbersButton");
    Listen(comingSoonButton, this, &GUI_Main::OnComingSoonClick, "comingSoonButton");
    FindAndInit(*Owner(), settingsPanel, "GUI_Main_Settings");
    FindAndInit(*Owner(), infoPanel, "GUI_Main_Info");
    FindAndInit(*Owner(), moreScenesPanel, "GUI_Main_MoreScenes");
    FindAndInit(*Owner(), languagePanel, "GUI_Main_Language");
}

void GUI_Main::OnSettingsClick() {
    GUIController* dialogs = Dialogs();
    if (!dialogs) return;
    // The gate may be passed after this menu has gone with its scene. The callback therefore holds
    // a Ref and looks the menu up again, where a captured raw pointer could dangle.
    Platform::Ref<GUI_Main> self = this;
    dialogs->ShowParentGate([self](bool) {
        if (GUI_Main* menu = self.Get()) OpenPanel(menu->settingsPanel, "SETTINGS");
    });
}

// At most one panel closes per press, and the first open one in this order wins. With the picker
// open over the settings, the first press closes the picker and the second the settings.
bool GUI_Main::OnBackKey() {
    // The picker lies over the settings: it closes first.
    if (GUI_Main_Language* p = languagePanel.Get(); p && p->IsOpen()) return p->Close(), true;
    if (GUI_Main_Settings* p = settingsPanel.Get(); p && p->IsOpen()) return p->Close(), true;
    if (GUI_Main_Info* p = infoPanel.Get(); p && p->IsOpen()) return p->Close(), true;
    if (GUI_Main_MoreScenes* p = moreScenesPanel.Get(); p && p->IsOpen()) return p->Close(), true;
    if (Platform::Runtime* rt = Platform::Runtime::Current()) rt->Input().backKeyUnused = true;
    return false;
}
void GUI_Main::OnInfoClick() { OpenPanel(infoPanel, "INFO"); }
void GUI_Main::OnComingSoonClick() { OpenPanel(moreScenesPanel, "MORE_SCENES"); }

// Two answers in a row: the outer callback gets the yes or no of the question, and only a yes
// opens the gate. The inner one ignores its argument, since the gate runs it only when passed.
// Neither captures anything, so the static instances depend on no particular menu object.
const AnswerCallback& GUI_Main::YoutubeCallback() {
    static const AnswerCallback callback = [](bool answer) {
        if (!answer) return;
        static const AnswerCallback passed = [](bool) {
            // Links are fetched only at this point; if they cannot be had, neither the address nor
            // the analytics call follows.
            auto links = LinkSettings::Shared();
            if (!links) return;  // the loader has logged why
            OpenURL(links->videoChannelUrl);
            AnalyticsHelper::ScreenOpen("YOUTUBE_EXTERNAL", "");
        };
        if (GUIController* dialogs = Dialogs()) dialogs->ShowParentGate(passed);
    };
    return callback;
}

const AnswerCallback& GUI_Main::ShareCallback() {
    static const AnswerCallback callback = [](bool answer) {
        if (!answer) return;
        static const AnswerCallback passed = [](bool) {
            auto links = LinkSettings::Shared();
            if (!links) return;
            // The message is looked up when the gate is passed, so it is in the language current
            // at that moment.
            OpenURL(ShareLink(links->shareUrlPrefix, LocaleManager::GetLiteral("share_brindle_friends_message")));
            AnalyticsHelper::ScreenOpen("SHARE_EXTERNAL", "");
        };
        if (GUIController* dialogs = Dialogs()) dialogs->ShowParentGate(passed);
    };
    return callback;
}

// Only the message is encoded; the prefix goes in as it is and must already be a valid start of a
// link. With the message "a&b" the result is the prefix followed by "a%26b".
std::string GUI_Main::ShareLink(const std::string& prefix, const std::string& message) {
    return prefix + PercentEncodeQueryValue(message);
}

void GUI_Main::OnYoutubeClick() {
    if (GUIController* dialogs = Dialogs())
        dialogs->ShowQuestion("watch_brindle_youtube_channel", "yes", "no", YoutubeCallback());
    // Counts the click, not the answer: it is sent even if no dialogs were found and no question
    // was shown.
    AnalyticsHelper::ScreenOpen("YOUTUBE_PROMPT", "");
}

void GUI_Main::OnShareClick() {
    if (GUIController* dialogs = Dialogs())
        dialogs->ShowQuestion("share_brindle_friends", "yes", "no", ShareCallback());
    AnalyticsHelper::ScreenOpen("SHARE_PROMPT", "");
}

void GUI_Main::OnAnimalsClick() { PlayScene(SceneLoader::SCENE_ANIMALS); }
void GUI_Main::OnColorsClick() { PlayScene(SceneLoader::SCENE_COLORS); }
void GUI_Main::OnNumbersClick() { PlayScene(SceneLoader::SCENE_NUMBERS); }

// The click sound is requested here and not in LoadScene, so a direct call of LoadScene stays
// silent.
void GUI_Main::PlayScene(SceneLoader::SceneType scene) {
    EventManager::TriggerEvent(std::make_shared<GameEvent_PlaySoundClip>("sound_button"));
    LoadScene(scene);
}

void GUI_Main::LoadScene(SceneLoader::SceneType scene) {
    EventManager::TriggerEvent(std::make_shared<GameEvent_LoadScene>(scene));
    // The load event has already been raised, so a missing settings store loses the count but does
    // not keep the scene from loading.
    if (settings_)
        settings_->IncrementValue(UserSettingsType::SceneExecutions);
    else
        Platform::Debug::LogError("GUI_Main: no settings asset '" + userSettings.path + "' to count the launch");
    AnalyticsHelper::LoadScene(SceneLoader::SceneName(scene));
}

}  // namespace Brindle::GUI
