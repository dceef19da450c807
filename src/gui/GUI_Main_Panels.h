#pragma once
// The main menu's panels (global namespace). Each one's Init closes it, so they start closed.
#include <memory>

#include "gui/GUI_Base_Section.h"

namespace Platform {
class Slider;
class Text;
}  // namespace Platform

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
    // A slider moved since the panel last closed.
    bool anyChange = false;

protected:
    // Shows the stored volumes with no listener attached, then listens (never twice).
    void OnOpen() override;
    // When something changed: saves the settings, then the analytics hook with both sliders'
    // values.
    void OnClose() override;

private:
    std::shared_ptr<Brindle::Game::UserSettings> store_;
};

// The credits: creditsText's authored text is the credits template, one literal key per line,
// translated on the first opening only (in the language current then).
class GUI_Main_Info : public GUI_Base_Section {
public:
    void Fields(Platform::FieldVisitor& v) override;
    void Init() override;

    Platform::Ref<Platform::Text> creditsText;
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
