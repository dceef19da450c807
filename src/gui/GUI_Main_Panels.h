#pragma once
// The main menu's panels (global namespace). Each one's Init closes it, so they start closed.
#include <memory>

#include "gui/GUI_Base_Section.h"

#include <string>
#include <vector>

#include "platform/scene/Fields.h"
#include "platform/base/Math.h"

namespace Platform {
class Button;
class Slider;
class Text;
class SceneObject;
}  // namespace Platform

class GUI_Main_Language;

namespace Brindle::Game {
class UserSettings;
}

// Music and sound volume. The sliders work on a linear scale (range 0 to 1); volumes travel and are
// stored as whole decibels. Every slider movement raises one volume event, so the volume follows a
// drag live; opening the panel raises none.
class GUI_Main_Settings : public GUI_Base_Section {
public:
    void Fields(Platform::FieldVisitor& v) override;
    // Base Init, then Close.
    void Init() override;

    void OnMusicVolumeChange(float newValue);
    void OnSoundVolumeChange(float newValue);
    // Slider released: a change made since the panel opened is saved at once, so that a game
    // killed later (or crashing) keeps it.
    void OnSliderReleased();

    // Exactly 0 gives -144; any other value 40 * log10(linear). Nothing is clamped.
    static float LinearToDecibel(float linear);
    // 10 ^ (db / 40).
    static float DecibelToLinear(float db);

    // Editor-set: the settings asset (through UserSettings::Shared) and the two sliders.
    Platform::AssetPath _settings{"settings/UserSettings"};
    Platform::Ref<Platform::Slider> musicSlider;
    Platform::Ref<Platform::Slider> soundSlider;
    // The language row: a button showing the current language's own name, which opens the
    // language picker (already behind the gate, since the settings are).
    Platform::Ref<Platform::Button> languageButton;
    Platform::Ref<Platform::Text> languageName;
    Platform::Ref<GUI_Main_Language> languagePanel;
    // A slider moved since the panel last closed.
    bool anyChange = false;

protected:
    // Shows the stored volumes with no listener attached, then listens (never twice).
    void OnOpen() override;
    // When something changed: saves the settings, then the analytics hook with both sliders'
    // values.
    void OnClose() override;

private:
    void OnLanguageClick();
    std::shared_ptr<Brindle::Game::UserSettings> store_;
};

// The language picker: one button per language of the locale table, in the table's order, each
// under the language's own name ("Language_name"), the current one marked. Choosing another
// first has the platform make its voices and font available (SystemServices::PrepareLanguage);
// while that takes, the chosen button shows that it waits and further choices are ignored. Once
// it is ready the choice is stored under "LANGUAGE", loaded and the main menu reloaded, so every
// text and voice changes at once; when it cannot be had, the alert says so ("language_unavailable")
// and the current language stays. Choosing the current one just closes the picker.
class GUI_Main_Language : public GUI_Base_Section {
public:
    void Fields(Platform::FieldVisitor& v) override;
    // Base Init, the buttons (made from buttonTemplate under grid, named by language code), Close.
    void Init() override;

    void OnLanguageChosen(const std::string& code);
    // The codes of the buttons, in order.
    const std::vector<std::string>& Codes() const { return codes_; }
    // The code whose data is being prepared, or "".
    const std::string& Waiting() const { return waiting_; }

    // Editor-set. The grid is laid out from its top-left corner, row by row.
    Platform::Ref<Platform::SceneObject> grid;
    Platform::TemplateRef buttonTemplate;
    int columns = 4;
    Platform::Vector2 cellSize{285, 144};
    Platform::Vector2 spacing{24, 24};
    Platform::Color normalColor{0.56f, 0.83f, 1.0f, 1};
    Platform::Color currentColor{0.36f, 0.8f, 0.37f, 1};

protected:
    // Marks the current language.
    void OnOpen() override;
    void OnClose() override {}

private:
    void Mark();
    // The platform's answer for `code`: switches, or tells that it cannot.
    void OnLanguagePrepared(const std::string& code, bool ok);
    std::vector<std::string> codes_;
    std::string waiting_;
};

// The credits: creditsText's authored text is the credits template, one literal key per line,
// translated on the first opening only (in the language current then). versionText shows the
// game's version ("info_version"); the privacy line is an authored, translated label. quitButton
// leaves the game where the platform has windows to leave (SystemServices::HasWindows), behind
// the gate for grown-ups; elsewhere Init hides it.
class GUI_Main_Info : public GUI_Base_Section {
public:
    void Fields(Platform::FieldVisitor& v) override;
    // Base Init, the quit button shown or hidden (and wired), Close.
    void Init() override;

    // The gate, then, once passed, the runtime's Quit: the session's end saves.
    void OnQuitClick();

    Platform::Ref<Platform::Text> creditsText;
    Platform::Ref<Platform::Text> versionText;  // may be absent
    Platform::Ref<Platform::Button> quitButton;  // may be absent
    bool credits_initialized = false;

protected:
    void OnOpen() override;
    void OnClose() override {}
};

// More scenes to come: its content is scene data.
class GUI_Main_MoreScenes : public GUI_Base_Section {
public:
    void Init() override;

protected:
    void OnOpen() override {}
    void OnClose() override {}
};
