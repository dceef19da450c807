/*
 * Runs the main menu's four panels: settings with volume sliders, information with version and
 * quit, more scenes, and the language picker. Each Init wires its controls and ends in Close, and
 * OnOpen refreshes what the panel shows. Slider moves leave as volume events in whole decibels,
 * and the settings store is saved on release and on close. A language choice waits for its data to
 * be prepared, then reloads the main scene so that the texts are built anew. LocaleManager holds
 * the current language and the names that the settings panel and the picker both read.
 */
#include "gui/GUI_Main_Panels.h"

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <memory>

#include "core/AnalyticsHelper.h"
#include "core/EventManager.h"
#include "core/GameController.h"
#include "core/GameEvents.h"
#include "core/GameVersion.h"
#include "core/SceneLoader.h"
#include "core/UserSettings.h"
#include "gui/GUIController.h"
#include "locale/LocaleManager.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/base/Log.h"
#include "platform/ui/Graphic.h"
#include "platform/scene/Runtime.h"
#include "platform/system/Services.h"
#include "platform/system/SystemServices.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Slider.h"

BRINDLE_COMPONENT(GUI_Main_Settings)
BRINDLE_COMPONENT(GUI_Main_Info)
BRINDLE_COMPONENT(GUI_Main_MoreScenes)
BRINDLE_COMPONENT(GUI_Main_Language)

using Brindle::Game::UserSettings;
using Brindle::Game::UserSettingsType;

// ---- GUI_Main_Settings ----

void GUI_Main_Settings::Fields(Platform::FieldVisitor& v) {
    GUI_Base_Section::Fields(v);
    v("_settings", _settings);
    v("musicSlider", musicSlider);
    v("soundSlider", soundSlider);
    v("languageButton", languageButton);
    v("languageName", languageName);
    v("languagePanel", languagePanel);
}

void GUI_Main_Settings::Init() {
    GUI_Base_Section::Init();
    if (Platform::Button* b = languageButton.Get()) b->onClick.AddListener(this, &GUI_Main_Settings::OnLanguageClick);
    // Comes last, after the wiring, and runs OnClose as any other closing does.
    Close();
}

// The settings panel stays open beneath the picker, so closing the picker leads back to it.
void GUI_Main_Settings::OnLanguageClick() {
    if (GUI_Main_Language* picker = languagePanel.Get())
        picker->Open();
    else
        Platform::Debug::LogError("GUI_Main_Settings: languagePanel is not set");
}

namespace {
std::string CurrentLanguageName() {
    LocaleManager::GetLiteral("Language_name");  // makes the language choice if nothing has yet
    // The headers supply the display names. A language without an entry there is shown by its
    // code.
    if (LocaleManager::available_languages.empty()) LocaleManager::LoadLocaleHeaders();
    auto it = LocaleManager::available_languages.find(LocaleManager::currentLanguage);
    return it != LocaleManager::available_languages.end() ? it->second : LocaleManager::currentLanguage;
}
}  // namespace

// Maps a slider position to decibels on a 40 * log10 curve: 1 gives 0, 0.5 gives about -12.04 and
// 0.1 gives -40. Zero needs its own case because log10(0) is minus infinity, which cannot become a
// whole number; -144 stands for it. Negative input is not handled and would give NaN.
float GUI_Main_Settings::LinearToDecibel(float linear) {
    if (linear == 0) return -144.0f;
    return 40.0f * std::log10(linear);
}

// Inverse of LinearToDecibel except at its special case: -144 comes back as about 0.00025, not 0.
// Whole decibels also shift the slider slightly, as 0.5 is sent as -12 and -12 reads back as about
// 0.501.
float GUI_Main_Settings::DecibelToLinear(float db) { return std::pow(10.0f, db / 40.0f); }

namespace {
// Whole decibels by truncation toward zero (-12.04 gives -12).
int32_t ToWholeDecibels(float db) { return static_cast<int32_t>(std::trunc(db)); }
}  // namespace

void GUI_Main_Settings::OnOpen() {
    if (Platform::Text* name = languageName.Get()) name->text = CurrentLanguageName();
    // Fetched on the first opening and kept. While it is missing, each opening tries again, and
    // the sliders are left without the listeners attached below.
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
        // OnOpen runs on each opening, so old listeners are cleared first; otherwise one release
        // would save once per earlier opening.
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

// Raises an event for each change but does not write to the store here. A slider at 0.5 gives
// -12.04, sent as -12.
void GUI_Main_Settings::OnMusicVolumeChange(float newValue) {
    EventManager::TriggerEvent(std::make_shared<GameEvent_MusicVolumeChange>(ToWholeDecibels(LinearToDecibel(newValue))));
    anyChange = true;
}

void GUI_Main_Settings::OnSoundVolumeChange(float newValue) {
    EventManager::TriggerEvent(std::make_shared<GameEvent_SoundVolumeChange>(ToWholeDecibels(LinearToDecibel(newValue))));
    anyChange = true;
}

// Saves at the end of a drag, not on each step of it. The flag stays set, so OnClose still knows
// that something changed and reports it.
void GUI_Main_Settings::OnSliderReleased() {
    if (anyChange && store_) store_->Save();
}

// Saves once more, which covers a change that no release followed, and reports the final slider
// positions as linear values. Clearing the flag makes the next closing without a change save and
// report nothing.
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
    v("versionText", versionText);
    v("quitButton", quitButton);
}

void GUI_Main_Info::Init() {
    GUI_Base_Section::Init();
    if (Platform::Button* quit = quitButton.Get()) {
        const Platform::SystemServices* system = Platform::Services::Get().system;
        // Quitting is offered only where the system has windows; elsewhere, or without system
        // services, the button is hidden and gets no listener.
        const bool windows = system && system->HasWindows();
        quit->Owner()->SetActive(windows);
        if (windows) quit->onClick.AddListener(this, &GUI_Main_Info::OnQuitClick);
    }
    Close();
}

void GUI_Main_Info::OnQuitClick() {
    auto* game = Brindle::Game::G::Get();
    Brindle::GUI::GUIController* dialogs = game ? game->gui() : nullptr;
    if (!dialogs) {
        Platform::Debug::LogError("GUI_Main_Info: no dialogs in the current scene");
        return;
    }
    dialogs->ShowParentGate([](bool) {
        // The runtime is looked up when the gate is passed, not when the button is clicked.
        if (Platform::Runtime* runtime = Platform::Runtime::Current()) runtime->Quit();
    });
}

void GUI_Main_Info::OnOpen() {
    if (Platform::Text* version = versionText.Get())
        version->text = LocaleManager::GetLiteral("info_version", "version", Brindle::Game::kGameVersion);
    // The credits are built once because the label's own text is the input: a second pass would
    // feed the finished credits back in. The version above has no such dependence and is set on
    // each opening.
    if (credits_initialized) return;
    if (Platform::Text* label = creditsText.Get()) {
        label->text = LocaleManager::GetGameCredits(label->text);
    } else {
        Platform::Debug::LogError("GUI_Main_Info: creditsText is not set");
        // Leaves the flag unset, so the next opening tries again and logs again.
        return;
    }
    credits_initialized = true;
}

// ---- GUI_Main_MoreScenes ----

void GUI_Main_MoreScenes::Init() {
    GUI_Base_Section::Init();
    Close();
}

// ---- GUI_Main_Language ----

void GUI_Main_Language::Fields(Platform::FieldVisitor& v) {
    GUI_Base_Section::Fields(v);
    v("grid", grid);
    v("buttonTemplate", buttonTemplate);
    v("columns", columns);
    v("cellSize", cellSize);
    v("spacing", spacing);
    v("normalColor", normalColor);
    v("currentColor", currentColor);
}

// Builds one button per language code, laid out in centred rows. The buttons are made only while
// codes_ is empty, so a second Init does not duplicate them.
void GUI_Main_Language::Init() {
    GUI_Base_Section::Init();
    Platform::SceneObject* parent = grid.Get();
    if (!parent) Platform::Debug::LogError("GUI_Main_Language: grid is not set");
    if (!buttonTemplate) Platform::Debug::LogError("GUI_Main_Language: buttonTemplate is not set");
    if (parent && buttonTemplate && codes_.empty()) {
        LocaleManager::LoadLocaleHeaders();
        codes_ = LocaleManager::LanguageCodes();
        // At least one per row, since a columns value of zero would divide by zero below.
        const int perRow = std::max(1, columns);
        // Rounds up: 7 codes at 3 per row give (7 + 2) / 3 = 3 rows.
        const int rows = (static_cast<int>(codes_.size()) + perRow - 1) / perRow;
        const float width = perRow * cellSize.x + (perRow - 1) * spacing.x;
        const float height = rows * cellSize.y + (rows - 1) * spacing.y;
        for (size_t i = 0; i < codes_.size(); ++i) {
            const std::string code = codes_[i];
            Platform::SceneObject* o = Platform::Runtime::Current()->Instantiate(buttonTemplate, parent);
            if (!o) break;
            // The object's name is the key by which Mark finds the button again, so it must stay
            // equal to the code.
            o->name = code;
            const int row = static_cast<int>(i) / perRow, column = static_cast<int>(i) % perRow;
            // A short last row is centred.
            const int inRow = std::min(perRow, static_cast<int>(codes_.size()) - row * perRow);
            const float rowWidth = inRow * cellSize.x + (inRow - 1) * spacing.x;
            if (auto* rt = o->GetComponent<Platform::RectTransform>()) {
                rt->sizeDelta = cellSize;
                // Offsets from the middle of the grid to the middle of the cell. With cells 100
                // wide and spacing 10, a row of three is 320 wide and its cells sit at -110, 0 and
                // 110; a single cell sits at 0. Rows go downward from the top, so y falls as row
                // grows.
                rt->anchoredPosition = {-rowWidth / 2 + cellSize.x / 2 + column * (cellSize.x + spacing.x),
                                        height / 2 - cellSize.y / 2 - row * (cellSize.y + spacing.y)};
            }
            (void)width;
            auto names = LocaleManager::available_languages.find(code);
            if (auto* label = o->GetComponentInChildren<Platform::Text>(true)) {
                label->text = names != LocaleManager::available_languages.end() ? names->second : code;
                // Each language's name in its own script's fonts, whatever the current language.
                label->language = code;
            }
            if (auto* button = o->GetComponent<Platform::Button>())
                button->onClick.AddListener([this, code] { OnLanguageChosen(code); });
        }
    }
    Close();
}

void GUI_Main_Language::OnOpen() { Mark(); }

// Redraws each button's colour and label from currentLanguage and waiting_, so it has to run after
// either changes while the picker stays open. The label is rebuilt from the plain name each time,
// so marks do not pile up.
void GUI_Main_Language::Mark() {
    Platform::SceneObject* parent = grid.Get();
    if (!parent) return;
    LocaleManager::GetLiteral("Language_name");  // makes the language choice if nothing has yet
    for (const std::string& code : codes_) {
        Platform::SceneObject* o = parent->Find(code);
        // A code may have no button, for instance when Init stopped early because an instance
        // could not be made.
        if (!o) continue;
        const bool current = code == LocaleManager::currentLanguage;
        const bool waiting = code == waiting_;
        // Current is tested before waiting, so a language that is both gets the full colour and
        // the tick.
        if (auto* image = o->GetComponent<Platform::UIImage>())
            image->color = current   ? currentColor
                           : waiting ? Platform::Color::Lerp(normalColor, currentColor, 0.5f)
                                     : normalColor;
        auto names = LocaleManager::available_languages.find(code);
        const std::string name = names != LocaleManager::available_languages.end() ? names->second : code;
        // A no-break space keeps the mark on the line of the name.
        if (auto* label = o->GetComponentInChildren<Platform::Text>(true))
            label->text = current ? "\u2713\u00A0" + name : waiting ? "\u2026\u00A0" + name : name;
    }
}

// Starts a change of language; OnLanguagePrepared finishes it. The click sound is requested even
// when the press is then ignored because another language is still waiting.
void GUI_Main_Language::OnLanguageChosen(const std::string& code) {
    EventManager::TriggerEvent(std::make_shared<GameEvent_PlaySoundClip>("sound_button"));
    if (!waiting_.empty()) return;  // one language at a time
    if (code == LocaleManager::currentLanguage) {
        Close();
        return;
    }
    Platform::SystemServices* system = Platform::Services::Get().system;
    // With no system services there is nothing to prepare, so the choice goes ahead as if the data
    // were ready.
    if (!system) {
        OnLanguagePrepared(code, true);
        return;
    }
    // Set before the request: if the answer came at once, setting it afterwards would leave it
    // filled and block each later choice.
    waiting_ = code;
    Mark();
    // The answer may come frames later, when this picker may be gone with its scene.
    system->PrepareLanguage(code, [self = Platform::Ref<GUI_Main_Language>(this), code](bool ok) {
        if (GUI_Main_Language* picker = self.Get()) picker->OnLanguagePrepared(code, ok);
    });
}

void GUI_Main_Language::OnLanguagePrepared(const std::string& code, bool ok) {
    // Cleared first on success and failure alike, so the picker accepts a new choice and Mark
    // draws no waiting sign.
    waiting_.clear();
    if (!ok) {
        Platform::Debug::Log("Language '" + code + "' is not available: its data could not be loaded");
        Mark();
        auto* game = Brindle::Game::G::Get();
        if (Brindle::GUI::GUIController* dialogs = game ? game->gui() : nullptr)
            dialogs->ShowAlert(LocaleManager::GetLiteral("language_unavailable"), nullptr);
        return;
    }
    // When the choice is refused the picker stays open with its marks redrawn, and no scene load
    // is raised.
    if (!LocaleManager::ChooseLanguage(code)) {
        Mark();
        return;
    }
    // Reloading the menu rebuilds every text in the new language (labels translate once, on
    // creation) and the voices follow the language at their next lookup.
    EventManager::TriggerEvent(std::make_shared<GameEvent_LoadScene>(Brindle::Game::SceneLoader::SCENE_MAIN));
}
