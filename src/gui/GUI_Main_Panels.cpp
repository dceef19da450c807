#include "gui/GUI_Main_Panels.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include "core/AnalyticsHelper.h"
#include "core/EventManager.h"
#include "core/GameEvents.h"
#include "core/UserSettings.h"
#include "locale/LocaleManager.h"
#include "platform/ComponentRegistry.h"
#include "platform/SceneObject.h"
#include "platform/Log.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Slider.h"

BRINDLE_COMPONENT(GUI_Main_Settings)
BRINDLE_COMPONENT(GUI_Main_Info)
BRINDLE_COMPONENT(GUI_Main_MoreScenes)

using Brindle::Game::UserSettings;
using Brindle::Game::UserSettingsType;

// ---- GUI_Main_Settings ----

void GUI_Main_Settings::Fields(Platform::FieldVisitor& v) {
    GUI_Base_Section::Fields(v);
    v("_settings", _settings);
    v("musicSlider", musicSlider);
    v("soundSlider", soundSlider);
}

void GUI_Main_Settings::Init() {
    GUI_Base_Section::Init();
    Close();
}

float GUI_Main_Settings::LinearToDecibel(float linear) {
    if (linear == 0) return -144.0f;
    return 40.0f * std::log10(linear);
}

float GUI_Main_Settings::DecibelToLinear(float db) { return std::pow(10.0f, db / 40.0f); }

namespace {
// Whole decibels by truncation toward zero (-12.04 gives -12).
int32_t ToWholeDecibels(float db) { return static_cast<int32_t>(std::trunc(db)); }
}  // namespace

void GUI_Main_Settings::OnOpen() {
    if (!store_ && !_settings.empty()) store_ = UserSettings::Shared(_settings.path);
    if (!store_) {
        Platform::Debug::LogError("GUI_Main_Settings: no settings asset '" + _settings.path + "'");
        return;
    }
    // The value is set while no listener is attached, so showing the stored volume raises nothing.
    if (Platform::Slider* slider = musicSlider.Get()) {
        slider->onValueChanged.RemoveAllListeners();
        slider->SetValue(DecibelToLinear(static_cast<float>(store_->GetValue(UserSettingsType::MusicVolume))));
        slider->onValueChanged.AddListener(this, &GUI_Main_Settings::OnMusicVolumeChange);
        slider->onRelease.RemoveAllListeners();
        slider->onRelease.AddListener(this, &GUI_Main_Settings::OnSliderReleased);
    }
    if (Platform::Slider* slider = soundSlider.Get()) {
        slider->onValueChanged.RemoveAllListeners();
        slider->SetValue(DecibelToLinear(static_cast<float>(store_->GetValue(UserSettingsType::SoundAndVoiceVolume))));
        slider->onValueChanged.AddListener(this, &GUI_Main_Settings::OnSoundVolumeChange);
        slider->onRelease.RemoveAllListeners();
        slider->onRelease.AddListener(this, &GUI_Main_Settings::OnSliderReleased);
    }
}

void GUI_Main_Settings::OnMusicVolumeChange(float newValue) {
    EventManager::TriggerEvent(std::make_shared<GameEvent_MusicVolumeChange>(ToWholeDecibels(LinearToDecibel(newValue))));
    anyChange = true;
}

void GUI_Main_Settings::OnSoundVolumeChange(float newValue) {
    EventManager::TriggerEvent(std::make_shared<GameEvent_SoundVolumeChange>(ToWholeDecibels(LinearToDecibel(newValue))));
    anyChange = true;
}

void GUI_Main_Settings::OnSliderReleased() {
    if (anyChange && store_) store_->Save();
}

void GUI_Main_Settings::OnClose() {
    if (anyChange) {
        if (store_) store_->Save();
        const Platform::Slider* music = musicSlider.Get();
        const Platform::Slider* sound = soundSlider.Get();
        AnalyticsHelper::SettingsChanged(music ? music->Value() : 0.0f, sound ? sound->Value() : 0.0f);
    }
    anyChange = false;
}

// ---- GUI_Main_Info ----

void GUI_Main_Info::Fields(Platform::FieldVisitor& v) {
    GUI_Base_Section::Fields(v);
    v("creditsText", creditsText);
}

void GUI_Main_Info::Init() {
    GUI_Base_Section::Init();
    Close();
}

void GUI_Main_Info::OnOpen() {
    if (credits_initialized) return;
    if (Platform::Text* label = creditsText.Get()) {
        label->text = LocaleManager::GetGameCredits(label->text);
    } else {
        Platform::Debug::LogError("GUI_Main_Info: creditsText is not set");
        return;
    }
    credits_initialized = true;
}

// ---- GUI_Main_MoreScenes ----

void GUI_Main_MoreScenes::Init() {
    GUI_Base_Section::Init();
    Close();
}
