#pragma once
// The main menu's screen GUI: the three play-scene buttons, the settings, information and
// more-scenes panels, and the two prompts that leave the game (the video channel, sharing the
// game). Initialized on scene start by the dialogs (GUIController::Init).
#include <memory>
#include <string>

#include "core/SceneLoader.h"
#include "gui/GUI_Base.h"

class GUI_Main_Settings;
class GUI_Main_Info;
class GUI_Main_MoreScenes;
class GUI_Main_Language;

namespace Brindle::Game {
class UserSettings;
}

namespace Brindle::GUI {

class GUI_Main : public GUI_Base {
public:
    void Fields(Platform::FieldVisitor& v) override;

    // Base Init, the eight click listeners, then finds each panel among the menu's descendants
    // (inactive ones included) and initializes it, which closes it.
    void Init() override;

    // The settings panel opens behind the gate for grown-ups.
    void OnSettingsClick();
    void OnInfoClick();
    void OnComingSoonClick();
    void OnYoutubeClick();
    void OnShareClick();
    void OnAnimalsClick();
    void OnColorsClick();
    void OnNumbersClick();

    // Raises GameEvent_LoadScene, then counts the launch (SceneExecutions), then the analytics
    // hook with the scene's name.
    void LoadScene(Brindle::Game::SceneLoader::SceneType scene);

    // The back key: closes the open panel; with none open it does nothing in the game (a child
    // must not leave it by accident) and marks the key unused (InputState::backKeyUnused).
    bool OnBackKey() override;

    // The share link for a message: the send-link prefix followed by the message, percent-encoded
    // as a query value (so "&", "#", "+" and line breaks arrive as written).
    static std::string ShareLink(const std::string& prefix, const std::string& message);

    // The answer handlers of the two prompts: one shared instance each, made on first use. A yes
    // opens the gate for grown-ups; the address opens only once it is passed.
    static const AnswerCallback& YoutubeCallback();
    static const AnswerCallback& ShareCallback();

    // Editor-set. userSettings names the settings asset (resolved through UserSettings::Shared,
    // so it is the application's store).
    Platform::AssetPath userSettings{"settings/UserSettings"};
    Platform::Ref<Platform::Button> settingsButton;
    Platform::Ref<Platform::Button> infoButton;
    Platform::Ref<Platform::Button> youtubeButton;
    Platform::Ref<Platform::Button> shareButton;
    Platform::Ref<Platform::Button> animalsButton;
    Platform::Ref<Platform::Button> colorsButton;
    Platform::Ref<Platform::Button> numbersButton;
    Platform::Ref<Platform::Button> comingSoonButton;

    // Found by Init.
    Platform::Ref<GUI_Main_Settings> settingsPanel;
    Platform::Ref<GUI_Main_Info> infoPanel;
    Platform::Ref<GUI_Main_MoreScenes> moreScenesPanel;
    Platform::Ref<GUI_Main_Language> languagePanel;  // opened from the settings panel

    Brindle::Game::UserSettings* Settings() const { return settings_.get(); }

private:
    void PlayScene(Brindle::Game::SceneLoader::SceneType scene);
    std::shared_ptr<Brindle::Game::UserSettings> settings_;
};

}  // namespace Brindle::GUI
