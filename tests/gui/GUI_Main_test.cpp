/*
 * Loads the main menu as a scene written in JSON, drives it with clicks on object paths and
 * back-key presses, and compares what the test doubles recorded with exact expected lists. Sounds,
 * volume messages and scene loads land in order in one static journal, while analytics calls,
 * stored preferences, opened addresses and held language requests have recorders of their own.
 * Most tests start with LoadMenu, which empties the journal and the analytics after start-up, so
 * later entries come from the test's own steps. The settings, quitting and the external links also
 * need the gate for grown-ups answered before anything happens. The last tests check percent
 * encoding and the shared prompt callbacks without a menu.
 */
#include "gui/GUI_Main.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "gui/GUI_Main_Panels.h"
#include "gui/PercentEncoding.h"
#include "platform/base/TextLanguage.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Slider.h"

using Brindle::Game::UserSettings;
using Brindle::Game::UserSettingsType;
using Brindle::GUI::GUI_Main;
using GuiTest::GuiJournal;
using Screen = std::pair<std::string, std::string>;

namespace {

// The credits template as authored: one key per line, an empty line, spaces around a key.
const char* kCreditsTemplate = R"(credits_title\n\ncredits_game\n  credits_art  \ncredits_music)";

// References have the form "@path:Component" and spell out the full path from /Canvas, so renaming
// or moving an object means changing its name, the references to it and the paths used by the
// tests. The credits template is a raw literal: its \n stays as two characters here and becomes a
// real line break only when the JSON is parsed.
std::string MenuScreen() {
    // Gives a leaf object that carries nothing but a Button. The Language button in the settings
    // panel is written out by hand because it needs a child for its text.
    auto button = [](const char* name) {
        return std::string(R"({"name": ")") + name + R"(", "components": [{"type": "Button"}]})";
    };
    return std::string(R"({"name": "Screen", "components": [{"type": "GUI_Main",
            "settingsButton": "@/Canvas/Screen/Settings:Button", "infoButton": "@/Canvas/Screen/Info:Button",
            "youtubeButton": "@/Canvas/Screen/Youtube:Button", "shareButton": "@/Canvas/Screen/Share:Button",
            "animalsButton": "@/Canvas/Screen/Animals:Button", "colorsButton": "@/Canvas/Screen/Colors:Button",
            "numbersButton": "@/Canvas/Screen/Numbers:Button", "comingSoonButton": "@/Canvas/Screen/More:Button"}],
        "children": [)") +
           button("Settings") + "," + button("Info") + "," + button("Youtube") + "," + button("Share") + "," +
           button("Animals") + "," + button("Colors") + "," + button("Numbers") + "," + button("More") + R"(,
            {"name": "Panels", "children": [
              {"name": "SettingsPanel", "components": [{"type": "GUI_Main_Settings",
                 "closeButton": "@/Canvas/Screen/Panels/SettingsPanel/Close:Button",
                 "musicSlider": "@/Canvas/Screen/Panels/SettingsPanel/Music:Slider",
                 "soundSlider": "@/Canvas/Screen/Panels/SettingsPanel/Sound:Slider",
                 "languageButton": "@/Canvas/Screen/Panels/SettingsPanel/Language:Button",
                 "languageName": "@/Canvas/Screen/Panels/SettingsPanel/Language/Name:Text",
                 "languagePanel": "@/Canvas/Screen/Panels/LanguagePanel:GUI_Main_Language"}],
               "children": [)" +
           button("Close") + R"(,
                 {"name": "Language", "components": [{"type": "Button"}],
                  "children": [{"name": "Name", "components": [{"type": "Text"}]}]},
                 {"name": "Music", "components": [{"type": "Slider", "value": 1}]},
                 {"name": "Sound", "components": [{"type": "Slider", "value": 1}]}]},
              {"name": "InfoPanel", "components": [{"type": "GUI_Main_Info",
                 "closeButton": "@/Canvas/Screen/Panels/InfoPanel/Close:Button",
                 "creditsText": "@/Canvas/Screen/Panels/InfoPanel/Credits:Text",
                 "quitButton": "@/Canvas/Screen/Panels/InfoPanel/Quit:Button"}],
               "children": [)" +
           button("Close") + "," + button("Quit") + R"(,
                 {"name": "Credits", "components": [{"type": "Text", "text": ")" + kCreditsTemplate + R"("}]}]},
              {"name": "LanguagePanel", "components": [{"type": "GUI_Main_Language",
                 "closeButton": "@/Canvas/Screen/Panels/LanguagePanel/Close:Button",
                 "grid": "@/Canvas/Screen/Panels/LanguagePanel/Grid", "buttonTemplate": "template:LanguageButton"}],
               "children": [)" +
           button("Close") + R"(, {"name": "Grid"}]},
              {"name": "MorePanel", "active": false, "components": [{"type": "GUI_Main_MoreScenes",
                 "closeButton": "@/Canvas/Screen/Panels/MorePanel/Close:Button"}],
               "children": [)" +
           button("Close") + R"(]}
            ]}
        ]})";
}

// Holds one loaded menu per test. The tests call LoadMenu themselves rather than having it run in
// a set-up step, so some can change the system or the resources before the scene exists.
class MainMenu : public GuiTest::GuiFixture {
protected:
    // Must return void, because the ASSERT macros leave the function with a plain return. The
    // pointer and the shared settings stay null until this has run.
    void LoadMenu() {
        ASSERT_TRUE(f.Load(GuiTest::DialogScene(MenuScreen()), "SCENE_MAIN"));
        menu = f.Get<GUI_Main>("/Canvas/Screen");
        ASSERT_NE(menu, nullptr);
        settings = UserSettings::Shared();
        ASSERT_NE(settings, nullptr);
        // Clearing comes last, so whatever start-up records is not counted against the test.
        GuiJournal::entries.clear();
        analytics.Clear();
    }
    // The path must name an existing object, since the result of Find is used unchecked. A hidden
    // object is still found, which lets the tests tell hidden from absent.
    bool Shown(const std::string& path) const { return f.Find(path)->ActiveSelf(); }
    Platform::Slider* Music() const { return f.Get<Platform::Slider>("/Canvas/Screen/Panels/SettingsPanel/Music"); }
    Platform::Slider* Sound() const { return f.Get<Platform::Slider>("/Canvas/Screen/Panels/SettingsPanel/Sound"); }
    std::string Credits() const { return f.Get<Platform::Text>("/Canvas/Screen/Panels/InfoPanel/Credits")->text; }
    // The settings button, then the gate for grown-ups passed; the gate's own sounds are dropped.
    void OpenSettings() {
        // The journal is cut back to this length afterwards, not emptied, so entries made before
        // the call survive. With 2 entries before and 7 after the gate, the first 2 remain.
        // Everything logged between the click and the end of the gate's answer is dropped.
        const size_t before = GuiJournal::entries.size();
        Click("/Canvas/Screen/Settings");
        AnswerGate(true);
        GuiJournal::entries.resize(before);
    }

    // Points into the loaded scene and owns nothing.
    GUI_Main* menu = nullptr;
    // The same shared settings the menu works on, so a test can plant a stored value before a
    // click and read the result after it.
    std::shared_ptr<UserSettings> settings;
};

// ---- panels ----

TEST_F(MainMenu, InitFindsThePanelsAndClosesThem) {
    LoadMenu();
    EXPECT_EQ(menu->settingsPanel.Get(), f.Get<GUI_Main_Settings>("/Canvas/Screen/Panels/SettingsPanel"));
    EXPECT_EQ(menu->infoPanel.Get(), f.Get<GUI_Main_Info>("/Canvas/Screen/Panels/InfoPanel"));
    EXPECT_EQ(menu->moreScenesPanel.Get(), f.Get<GUI_Main_MoreScenes>("/Canvas/Screen/Panels/MorePanel"))
        << "found although its object was inactive";
    // LanguagePanel is in the list although GUI_Main is not asked for it above: the scene links it
    // from the settings panel. MorePanel is the one panel the scene itself marks inactive.
    for (const char* panel : {"SettingsPanel", "InfoPanel", "MorePanel", "LanguagePanel"})
        EXPECT_FALSE(Shown(std::string("/Canvas/Screen/Panels/") + panel)) << panel;
    EXPECT_TRUE(UnexpectedErrors().empty()) << f.ErrorText();
}

TEST_F(MainMenu, EachPanelButtonOpensItsPanelSilentlyAndItsCloseButtonClosesIt) {
    struct Case {
        const char* button;
        const char* panel;
        const char* screen;
    } cases[] = {
        {"/Canvas/Screen/Settings", "/Canvas/Screen/Panels/SettingsPanel", "SETTINGS"},
        {"/Canvas/Screen/Info", "/Canvas/Screen/Panels/InfoPanel", "INFO"},
        {"/Canvas/Screen/More", "/Canvas/Screen/Panels/MorePanel", "MORE_SCENES"},
    };
    LoadMenu();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Emptied on each round so that the exact comparison below sees one screen report, not
        // those of earlier panels.
        analytics.Clear();
        // The settings sit behind the gate, so a plain click would leave the panel closed. The
        // choice is made by searching the panel's path for "Settings".
        if (std::string(c.panel).find("Settings") != std::string::npos)
            OpenSettings();
        else
            Click(c.button);
        EXPECT_TRUE(Shown(c.panel));
        EXPECT_EQ(analytics.Screens(), (std::vector<Screen>{{c.screen, ""}}));
        Click(std::string(c.panel) + "/Close");
        EXPECT_FALSE(Shown(c.panel));
    }
    // The journal is not cleared inside the loop, so this covers the open and close clicks of all
    // three rounds, apart from the part OpenSettings cuts away.
    EXPECT_TRUE(GuiJournal::entries.empty()) << "opening a panel plays no sound";
    EXPECT_EQ(TimeScale(), 1.0f) << "panels do not pause the game";
}

TEST_F(MainMenu, TheBackKeyClosesTheOpenPanelAndOtherwiseDoesNothing) {
    LoadMenu();
    // PressBack returns true when nobody used the key and false when something in the menu
    // consumed it.
    EXPECT_TRUE(PressBack()) << "with nothing open the key is left to the system";
    EXPECT_TRUE(GuiJournal::entries.empty()) << "nothing opens and nothing leaves";
    EXPECT_FALSE(Dialogs()->ConfirmationOpen());
    for (const char* panel : {"InfoPanel", "MorePanel", "SettingsPanel"}) {
        SCOPED_TRACE(panel);
        const std::string path = std::string("/Canvas/Screen/Panels/") + panel;
        if (std::string(panel) == "SettingsPanel")
            OpenSettings();
        else
            Click(std::string(panel) == "InfoPanel" ? "/Canvas/Screen/Info" : "/Canvas/Screen/More");
        ASSERT_TRUE(Shown(path));
        EXPECT_FALSE(PressBack()) << "a key that closes a panel is used";
        EXPECT_FALSE(Shown(path));
    }
    // Here the gate is left open and unanswered. The back key must close the gate alone and must
    // not count as passing it, or the settings would appear behind it.
    Click("/Canvas/Screen/Settings");
    PressBack();
    EXPECT_FALSE(Gate()->IsOpen());
    EXPECT_FALSE(Shown("/Canvas/Screen/Panels/SettingsPanel")) << "the gate closed by the back key opens nothing";
    // Checked at the end to cover the whole test: none of the back-key presses may start a scene
    // load.
    EXPECT_TRUE(GuiJournal::With("load:").empty());
}

TEST_F(MainMenu, TheSettingsOpenOnlyBehindTheGate) {
    LoadMenu();
    Click("/Canvas/Screen/Settings");
    EXPECT_TRUE(Gate()->IsOpen());
    EXPECT_FALSE(Shown("/Canvas/Screen/Panels/SettingsPanel"));
    // A failed answer must leave no trace: the panel stays hidden and no SETTINGS screen is
    // reported. The later comparison therefore finds exactly one report, from the second try.
    AnswerGate(false);
    EXPECT_FALSE(Shown("/Canvas/Screen/Panels/SettingsPanel"));
    EXPECT_TRUE(analytics.Screens().empty());
    Click("/Canvas/Screen/Settings");
    AnswerGate(true);
    EXPECT_TRUE(Shown("/Canvas/Screen/Panels/SettingsPanel"));
    EXPECT_EQ(analytics.Screens(), (std::vector<Screen>{{"SETTINGS", ""}}));
}

// ---- the language picker ----

TEST_F(MainMenu, ThePickerListsEveryLanguageUnderItsOwnNameAndMarksTheCurrentOne) {
    LoadMenu();
    // The language changes after the menu has loaded, so the name on the settings panel has to
    // follow the current language and cannot be one fixed at load time.
    SetLanguage("fr");
    OpenSettings();
    EXPECT_EQ(f.Get<Platform::Text>("/Canvas/Screen/Panels/SettingsPanel/Language/Name")->text, "Français");
    Click("/Canvas/Screen/Panels/SettingsPanel/Language");
    ASSERT_TRUE(Shown("/Canvas/Screen/Panels/LanguagePanel"));
    auto* picker = f.Get<GUI_Main_Language>("/Canvas/Screen/Panels/LanguagePanel");
    // The comparison includes the order, so the grid must list the codes exactly as the locale
    // table gives them.
    EXPECT_EQ(picker->Codes(), LocaleManager::LanguageCodes());
    // Pins the size of the table. Adding or removing a language means changing this number.
    ASSERT_EQ(picker->Codes().size(), 16u);
    // The picker names each button in the grid after its language code, which is what lets the
    // tests address one directly, such as Grid/pt-br.
    auto label = [&](const std::string& code) {
        return f.Get<Platform::Text>("/Canvas/Screen/Panels/LanguagePanel/Grid/" + code + "/Label")->text;
    };
    // A check mark and a no-break space precede the current language, so the mark cannot be split
    // from the name at a line end. The other labels carry the bare name.
    EXPECT_EQ(label("fr"), "\u2713\u00A0Français");
    EXPECT_EQ(label("es"), "Español");
    EXPECT_EQ(label("ja"), "日本語");
    EXPECT_EQ(label("pt-br"), "Português (Brasil)");
    // Each name in its own language's fonts, the rest of the menu in the current one's.
    for (const std::string& code : picker->Codes())
        EXPECT_EQ(
            f.Get<Platform::Text>("/Canvas/Screen/Panels/LanguagePanel/Grid/" + code + "/Label")->language,
            code);
    // The labels each have their own language, yet the global text language must stay that of the
    // menu.
    EXPECT_EQ(Platform::TextLanguage(), "fr");
    // Two panels are open at this point. One press takes away the top one and leaves the settings
    // below it.
    PressBack();
    EXPECT_FALSE(Shown("/Canvas/Screen/Panels/LanguagePanel")) << "the back key closes the picker first";
    EXPECT_TRUE(Shown("/Canvas/Screen/Panels/SettingsPanel"));
}

TEST_F(MainMenu, ChoosingALanguageStoresItSwitchesAndReloadsTheMenuAndALaterStartKeepsIt) {
    LoadMenu();
    OpenSettings();
    Click("/Canvas/Screen/Panels/SettingsPanel/Language");
    // Drops what opening the picker logged, so the exact list further down holds only the effects
    // of the choice.
    GuiJournal::entries.clear();
    Click("/Canvas/Screen/Panels/LanguagePanel/Grid/es");
    EXPECT_EQ(f.prefs.values["LANGUAGE"], "es");
    EXPECT_EQ(LocaleManager::currentLanguage, "es");
    EXPECT_EQ(LocaleManager::GetLiteral("yes"), "Sí");
    EXPECT_EQ(LocaleManager::formatNumber(int64_t{1234567}), "1.234.567") << "the separators follow";
    // The order matters: the button sound first, then the load. Index 0 is the menu reloading
    // itself, while the play scenes use 1 to 3.
    EXPECT_EQ(GuiJournal::entries, (std::vector<std::string>{"sound:sound_button", "load:0"}));
    // The next start of the game reads the stored choice.
    LocaleManager::RestoreInitialState();
    // After the reset, the language can come back only from the LANGUAGE preference stored by the
    // click.
    LocaleManager::loadCurrentLocale();
    EXPECT_EQ(LocaleManager::currentLanguage, "es");
}

TEST_F(MainMenu, ChoosingTheCurrentLanguageOnlyClosesThePicker) {
    LoadMenu();
    OpenSettings();
    Click("/Canvas/Screen/Panels/SettingsPanel/Language");
    // Counting writes catches more than comparing the stored value would: writing the same code
    // again would leave the value alike but raise the count.
    const int writes = f.prefs.writes;
    GuiJournal::entries.clear();
    Click("/Canvas/Screen/Panels/LanguagePanel/Grid/en");
    EXPECT_FALSE(Shown("/Canvas/Screen/Panels/LanguagePanel"));
    EXPECT_EQ(f.prefs.writes, writes);
    EXPECT_TRUE(GuiJournal::With("load:").empty());
}

TEST_F(MainMenu, ALanguageWhoseDataComesLaterWaitsForItAndSwitchesOnlyWhenItHasCome) {
    LoadMenu();
    OpenSettings();
    Click("/Canvas/Screen/Panels/SettingsPanel/Language");
    auto label = [&](const std::string& code) {
        return f.Get<Platform::Text>("/Canvas/Screen/Panels/LanguagePanel/Grid/" + code + "/Label")->text;
    };
    // From here a language request is noted in preparedLanguages and its callback parked in
    // pendingLanguages. The switch goes on when the test calls that callback with true for success
    // or false for failure.
    f.system.holdLanguages = true;
    GuiJournal::entries.clear();
    Click("/Canvas/Screen/Panels/LanguagePanel/Grid/ja");
    auto* picker = f.Get<GUI_Main_Language>("/Canvas/Screen/Panels/LanguagePanel");
    EXPECT_EQ(f.system.preparedLanguages, (std::vector<std::string>{"ja"}));
    EXPECT_EQ(picker->Waiting(), "ja");
    // An ellipsis and a no-break space stand where the check mark goes for the current language.
    EXPECT_EQ(label("ja"), "\u2026\u00A0日本語") << "the chosen button shows that it waits";
    EXPECT_EQ(LocaleManager::currentLanguage, "en") << "nothing switches before the data is there";
    // The preference must not be written early either, or a restart during the wait would ask for
    // a language whose data never came.
    EXPECT_FALSE(f.prefs.HasKey("LANGUAGE"));
    // The request for "fr" must not reach the system at all. The count stays at 1, so the parked
    // callback for "ja" is still the one that decides.
    Click("/Canvas/Screen/Panels/LanguagePanel/Grid/fr");
    EXPECT_EQ(f.system.preparedLanguages.size(), 1u) << "a second choice while waiting is ignored";
    EXPECT_TRUE(GuiJournal::With("load:").empty());
    ASSERT_EQ(f.system.pendingLanguages.size(), 1u);
    // Plays the arrival of the data. The switch, the stored preference and the reload all follow
    // from this one call.
    f.system.pendingLanguages[0](true);
    EXPECT_EQ(LocaleManager::currentLanguage, "ja");
    EXPECT_EQ(f.prefs.values["LANGUAGE"], "ja");
    EXPECT_EQ(GuiJournal::With("load:"), (std::vector<std::string>{"load:0"}));
}

TEST_F(MainMenu, ALanguageWhoseDataCannotBeHadSaysSoAndKeepsTheCurrentOne) {
    LoadMenu();
    OpenSettings();
    Click("/Canvas/Screen/Panels/SettingsPanel/Language");
    f.system.holdLanguages = true;
    Click("/Canvas/Screen/Panels/LanguagePanel/Grid/de");
    ASSERT_EQ(f.system.pendingLanguages.size(), 1u);
    // Plays the failed request. Language, preference and scene stay as they were, and the player
    // sees an alert instead.
    f.system.pendingLanguages[0](false);
    EXPECT_EQ(LocaleManager::currentLanguage, "en");
    EXPECT_FALSE(f.prefs.HasKey("LANGUAGE"));
    EXPECT_TRUE(GuiJournal::With("load:").empty());
    EXPECT_TRUE(f.Find("/Canvas/Alert")->ActiveSelf());
    EXPECT_EQ(f.Get<Platform::Text>("/Canvas/Alert/Text")->text,
              LocaleManager::GetLiteral("language_unavailable"));
    // Makes sure the table holds a real text for this key. Without it, the comparison above could
    // pass with the bare key on both sides.
    EXPECT_NE(LocaleManager::GetLiteral("language_unavailable"), "language_unavailable");
    auto* picker = f.Get<GUI_Main_Language>("/Canvas/Screen/Panels/LanguagePanel");
    // An empty code means no request is under way. It has to be reset on failure too, or the
    // picker would ignore every later choice.
    EXPECT_EQ(picker->Waiting(), "");
    EXPECT_EQ(f.Get<Platform::Text>("/Canvas/Screen/Panels/LanguagePanel/Grid/de/Label")->text, "Deutsch")
        << "no longer marked as waiting";
    // The picker takes a choice again.
    Click("/Canvas/Alert/Close");
    Click("/Canvas/Screen/Panels/LanguagePanel/Grid/de");
    // The second "de" shows that a failed request is not remembered: choosing the language again
    // asks the system anew.
    EXPECT_EQ(f.system.preparedLanguages, (std::vector<std::string>{"de", "de"}));
}

TEST_F(MainMenu, AnAnswerThatComesAfterThePickerIsGoneChangesNothing) {
    LoadMenu();
    OpenSettings();
    Click("/Canvas/Screen/Panels/SettingsPanel/Language");
    f.system.holdLanguages = true;
    Click("/Canvas/Screen/Panels/LanguagePanel/Grid/es");
    ASSERT_EQ(f.system.pendingLanguages.size(), 1u);
    // The parked callback outlives the picker that made it. One frame runs before the answer
    // arrives, so the callback must notice that its picker is gone and do nothing, even though the
    // answer is a success.
    f.runtime.Destroy(f.Find("/Canvas/Screen/Panels/LanguagePanel"));
    f.Step(1);
    f.system.pendingLanguages[0](true);
    EXPECT_EQ(LocaleManager::currentLanguage, "en");
    EXPECT_TRUE(GuiJournal::With("load:").empty());
}

TEST(ChooseLanguage, ACodeTheTableLacksChangesNothing) {
    TestSupport::SceneFixture f;
    LocaleManager::RestoreInitialState();
    // Starts from "de" rather than the default "en", so a wrong fall back to the default would
    // show up as a change.
    LocaleManager::loadLocale("de");
    EXPECT_FALSE(LocaleManager::ChooseLanguage("xx"));
    EXPECT_FALSE(LocaleManager::ChooseLanguage(""));
    EXPECT_EQ(LocaleManager::currentLanguage, "de");
    EXPECT_FALSE(f.prefs.HasKey("LANGUAGE"));
    EXPECT_TRUE(LocaleManager::ChooseLanguage("PT-BR")) << "codes match without regard to case";
    // What gets stored is the table's own spelling, not the caller's "PT-BR", so later comparisons
    // of codes can be exact.
    EXPECT_EQ(f.prefs.values["LANGUAGE"], "pt-br");
    // The locale state is static and outlives the fixture, so it is reset for the tests that
    // follow.
    LocaleManager::RestoreInitialState();
}

// ---- volumes ----

TEST(VolumeConversion, LinearToWholeDecibelsTruncatesTowardZero) {
    // The scale is 40 * log10(linear). For 0.5 that is -12.04, cut to -12; for 0.9 it is -1.83,
    // cut to -1 where rounding would give -2. Zero has no logarithm and gets the fixed value -144.
    // That value is not a lower limit: 0.0001 gives -160, below what zero gives.
    struct Case {
        float linear;
        int decibels;
    } cases[] = {
        {0.0f, -144}, {1.0f, 0}, {0.5f, -12}, {0.0001f, -160}, {0.1f, -40}, {0.9f, -1},
        // 40 * log10(0.0002385) = -144.9: truncation toward zero, not to the nearest
        {0.0002385f, -144}, {0.000237f, -145},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.linear);
        EXPECT_EQ(static_cast<int>(std::trunc(GUI_Main_Settings::LinearToDecibel(c.linear))), c.decibels);
    }
    EXPECT_FLOAT_EQ(GUI_Main_Settings::LinearToDecibel(0.0f), -144.0f);
    // The way back is 10^(dB / 40), so -12 gives 10^-0.3 = 0.501.
    EXPECT_NEAR(GUI_Main_Settings::DecibelToLinear(-12), 0.501f, 0.0005f);
    EXPECT_FLOAT_EQ(GUI_Main_Settings::DecibelToLinear(0), 1.0f);
    // The two conversions are not exact inverses at the bottom: zero becomes -144, but -144 comes
    // back as 10^-3.6 = 0.000251, not as zero.
    EXPECT_NEAR(GUI_Main_Settings::DecibelToLinear(-144), 0.000251f, 0.000001f);
}

TEST_F(MainMenu, SlidersSendWholeDecibelsOneEventPerMovement) {
    struct Case {
        float value;
        const char* music;
        const char* sound;
    } cases[] = {
        {0.0f, "music:-144", "soundvol:-144"}, {1.0f, "music:0", "soundvol:0"},      {0.5f, "music:-12", "soundvol:-12"},
        {0.0001f, "music:-160", "soundvol:-160"}, {0.0002385f, "music:-144", "soundvol:-144"},
    };
    LoadMenu();
    OpenSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Both sliders first go to a value no case uses, so each case is a real movement. Without
        // this the 1.0 case would follow directly on the authored value of 1.
        Music()->SetValue(0.25f);
        Sound()->SetValue(0.25f);
        GuiJournal::entries.clear();
        Music()->SetValue(c.value);
        EXPECT_EQ(GuiJournal::entries, std::vector<std::string>{c.music});
        Sound()->SetValue(c.value);
        // The journal still holds the music entry, so this also shows that moving the sound slider
        // sends nothing more for music.
        EXPECT_EQ(GuiJournal::entries, (std::vector<std::string>{c.music, c.sound}));
    }
}

TEST_F(MainMenu, OpeningTheSettingsShowsTheStoredVolumesWithoutRaisingAnEvent) {
    LoadMenu();
    // Volumes are stored as whole decibels, not as slider positions. The panel has to convert them
    // when it opens.
    settings->SetValue(UserSettingsType::MusicVolume, -12);
    settings->SetValue(UserSettingsType::SoundAndVoiceVolume, -144);
    OpenSettings();
    EXPECT_TRUE(GuiJournal::entries.empty());
    EXPECT_NEAR(Music()->Value(), 0.501f, 0.0005f);
    // A stored -144 shows as a sliver above zero, since the conversion back does not return to
    // exactly 0.
    EXPECT_NEAR(Sound()->Value(), 0.000251f, 0.000001f);
    // The round trip: the stored -12 dB on the slider sends -12 again when moved back to it.
    Music()->SetValue(1.0f);
    // Because the sent value is truncated, a result only slightly above -12, say -11.99, would go
    // out as -11. The stored volume would then creep upwards, so the two conversions have to agree
    // closely here.
    Music()->SetValue(GUI_Main_Settings::DecibelToLinear(-12));
    EXPECT_EQ(GuiJournal::entries, (std::vector<std::string>{"music:0", "music:-12"}));
}

TEST_F(MainMenu, ReopeningTheSettingsNeverStacksListeners) {
    LoadMenu();
    OpenSettings();
    OpenSettings();  // open again while open
    Click("/Canvas/Screen/Panels/SettingsPanel/Close");
    OpenSettings();
    EXPECT_TRUE(GuiJournal::entries.empty());
    Music()->SetValue(0.5f);
    Sound()->SetValue(0.1f);
    // One entry per slider is the point: a listener added again on each opening would send the
    // same movement several times. The values are 40 * log10(0.5) = -12.04 and 40 * log10(0.1) =
    // -40.
    EXPECT_EQ(GuiJournal::entries, (std::vector<std::string>{"music:-12", "soundvol:-40"}));
    EXPECT_EQ(Music()->onValueChanged.Count(), 1u);
    EXPECT_EQ(Sound()->onValueChanged.Count(), 1u);
}

TEST_F(MainMenu, ClosingAfterAChangeReportsTheSliderValuesOnce) {
    LoadMenu();
    OpenSettings();
    Click("/Canvas/Screen/Panels/SettingsPanel/Close");
    // Opening panels also records analytics calls, so the list is filtered by hook name. The
    // lambda reads the list afresh at each use.
    auto settingsCalls = [&] {
        std::vector<AnalyticsHelper::Call> out;
        for (auto& c : analytics.calls)
            if (c.hook == "SettingsChanged") out.push_back(c);
        return out;
    };
    EXPECT_TRUE(settingsCalls().empty()) << "nothing moved";
    OpenSettings();
    Music()->SetValue(0.5f);
    Sound()->SetValue(0.25f);
    EXPECT_TRUE(f.Get<GUI_Main_Settings>("/Canvas/Screen/Panels/SettingsPanel")->anyChange);
    Click("/Canvas/Screen/Panels/SettingsPanel/Close");
    // Opens and closes once more without a movement. The total must stay at 1, so the change flag
    // has to be cleared between the two closings.
    OpenSettings();
    Click("/Canvas/Screen/Panels/SettingsPanel/Close");
    ASSERT_EQ(settingsCalls().size(), 1u);
    // The report carries the slider positions as text, "0.500000" and "0.250000", and not the
    // decibels sent to the audio side.
    EXPECT_EQ(settingsCalls()[0].args, (std::vector<std::string>{std::to_string(0.5f), std::to_string(0.25f)}))
        << "music first";
}

// ---- play scenes ----

TEST_F(MainMenu, EachSceneButtonRequestsTheButtonSoundThenItsSceneAndCountsTheLaunch) {
    struct Case {
        const char* button;
        const char* load;
        const char* sceneName;
    } cases[] = {
        {"/Canvas/Screen/Animals", "load:1", "SCENE_ANIMALS"},
        {"/Canvas/Screen/Colors", "load:2", "SCENE_COLORS"},
        {"/Canvas/Screen/Numbers", "load:3", "SCENE_NUMBERS"},
    };
    LoadMenu();
    // A starting value other than zero shows that the count is added to and not set. The three
    // clicks take it from 11 to 12, 13 and 14.
    settings->SetValue(UserSettingsType::SceneExecutions, 11);
    int expected = 11;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        GuiJournal::entries.clear();
        analytics.Clear();
        Click(c.button);
        EXPECT_EQ(GuiJournal::entries, (std::vector<std::string>{"sound:sound_button", c.load}));
        EXPECT_EQ(settings->GetValue(UserSettingsType::SceneExecutions), ++expected);
        EXPECT_EQ(analytics.calls, (std::vector<AnalyticsHelper::Call>{{"LoadScene", {c.sceneName}}}));
    }
}

TEST_F(MainMenu, TheLaunchIsCountedAfterTheLoadRequest) {
    LoadMenu();
    settings->SetValue(UserSettingsType::SceneExecutions, 4);
    // The journal appends this text to a load entry when the load is requested, so the entry keeps
    // the count as it stood at that moment.
    GuiJournal::loadNote = [&] { return " count=" + std::to_string(settings->GetValue(UserSettingsType::SceneExecutions)); };
    // Called directly, without the button, which leaves out the click sound. The note reads 4 and
    // the count is 5 afterwards, so the increment comes after the request.
    menu->LoadScene(Brindle::Game::SceneLoader::SCENE_COLORS);
    EXPECT_EQ(GuiJournal::entries, std::vector<std::string>{"load:2 count=4"}) << "LoadScene itself plays no sound";
    EXPECT_EQ(settings->GetValue(UserSettingsType::SceneExecutions), 5);
}

// ---- credits ----

TEST_F(MainMenu, TheCreditsAreTranslatedOnceInTheLanguageOfTheFirstOpening) {
    LoadMenu();
    // By now the JSON parser has turned the template's \n into real line breaks, while the spaces
    // around credits_art are still there.
    const std::string authored = Credits();
    EXPECT_EQ(authored, "credits_title\n\ncredits_game\n  credits_art  \ncredits_music") << "untouched until opened";
    SetLanguage("es");
    // The expected text is taken while Spanish is current and before the panel opens, from the
    // same authored text the panel starts with.
    const std::string spanish = LocaleManager::GetGameCredits(authored);
    ASSERT_NE(spanish.find(LocaleManager::GetLiteral("credits_game")), std::string::npos);
    Click("/Canvas/Screen/Info");
    EXPECT_EQ(Credits(), spanish);
    // Spells out the format: the empty line is kept, the spaces around a key are dropped, and a
    // line break follows each line, the last one too.
    EXPECT_EQ(spanish, LocaleManager::GetLiteral("credits_title") + "\n\n" + LocaleManager::GetLiteral("credits_game") +
                           "\n" + LocaleManager::GetLiteral("credits_art") + "\n" +
                           LocaleManager::GetLiteral("credits_music") + "\n");
    Click("/Canvas/Screen/Panels/InfoPanel/Close");
    // Had the panel translated again on opening, it would look up the already translated lines as
    // keys, or show Japanese. The text has to remain the Spanish one.
    SetLanguage("ja");
    Click("/Canvas/Screen/Info");
    EXPECT_EQ(Credits(), spanish) << "a second opening leaves the translated text alone";
    // The panel is still open here, so this covers a second click without a close in between.
    Click("/Canvas/Screen/Info");
    EXPECT_EQ(Credits(), spanish);
    EXPECT_TRUE(f.Get<GUI_Main_Info>("/Canvas/Screen/Panels/InfoPanel")->credits_initialized);
}

// ---- quitting ----

TEST_F(MainMenu, WithoutWindowsTheInfoPanelHasNoQuitButton) {
    // Set ahead of LoadMenu so that the answer is the same whether it is asked for at start-up or
    // when the panel opens.
    f.system.hasWindows = false;
    LoadMenu();
    Click("/Canvas/Screen/Info");
    ASSERT_TRUE(Shown("/Canvas/Screen/Panels/InfoPanel"));
    // The quit button is hidden and not removed, since Shown needs the object to exist.
    EXPECT_FALSE(Shown("/Canvas/Screen/Panels/InfoPanel/Quit"));
    EXPECT_TRUE(UnexpectedErrors().empty()) << f.ErrorText();
}

TEST_F(MainMenu, WithWindowsTheQuitButtonQuitsOnceTheGateIsPassed) {
    f.system.hasWindows = true;
    LoadMenu();
    Click("/Canvas/Screen/Info");
    ASSERT_TRUE(Shown("/Canvas/Screen/Panels/InfoPanel/Quit"));
    Click("/Canvas/Screen/Panels/InfoPanel/Quit");
    EXPECT_TRUE(Gate()->IsOpen());
    EXPECT_FALSE(f.runtime.QuitRequested()) << "not before the gate is passed";
    // A failed gate uses up the request. The quit button has to be clicked again before a passed
    // gate can quit.
    AnswerGate(false);
    EXPECT_FALSE(f.runtime.QuitRequested());
    Click("/Canvas/Screen/Panels/InfoPanel/Quit");
    AnswerGate(true);
    EXPECT_TRUE(f.runtime.QuitRequested());
    EXPECT_TRUE(UnexpectedErrors().empty()) << f.ErrorText();
}

// ---- the prompts that leave the game ----

TEST_F(MainMenu, TheVideoChannelPromptOpensTheChannelOnYesOnly) {
    LoadMenu();
    auto links = Brindle::Game::LinkSettings::Shared();
    ASSERT_NE(links, nullptr);
    Click("/Canvas/Screen/Youtube");
    EXPECT_TRUE(Dialogs()->ConfirmationOpen());
    EXPECT_EQ(f.Get<Platform::Text>("/Canvas/Confirmation/Text")->text,
              LocaleManager::GetLiteral("watch_brindle_youtube_channel"));
    Click("/Canvas/Confirmation/No");
    EXPECT_TRUE(f.system.openedUrls.empty());
    Click("/Canvas/Screen/Youtube");
    Click("/Canvas/Confirmation/Yes");
    EXPECT_TRUE(f.system.openedUrls.empty()) << "a yes alone opens nothing";
    EXPECT_TRUE(Gate()->IsOpen());
    AnswerGate(true);
    EXPECT_EQ(f.system.openedUrls, std::vector<std::string>{links->videoChannelUrl});
    // The prompt is reported at each opening, so twice here. The external screen is reported once,
    // for the one time the gate was passed.
    EXPECT_EQ(analytics.Screens(), (std::vector<Screen>{{"YOUTUBE_PROMPT", ""}, {"YOUTUBE_PROMPT", ""},
                                                        {"YOUTUBE_EXTERNAL", ""}}));
    // no: open, answer; yes: open, answer (the gate opens in the answer's callback), a key click
    // for each of the gate's four digits
    EXPECT_EQ(GuiJournal::entries,
              (std::vector<std::string>{"sound:sound_open_panel", "sound:sound_button", "sound:sound_open_panel",
                                        "sound:sound_open_panel", "sound:sound_button", "sound:sound_button",
                                        "sound:sound_button", "sound:sound_button", "sound:sound_button"}));
}

TEST_F(MainMenu, TheSharePromptOpensTheSendLinkWithTheMessageOnYesOnly) {
    LoadMenu();
    auto links = Brindle::Game::LinkSettings::Shared();
    ASSERT_NE(links, nullptr);
    // Changed after loading, so the prompt and its button labels must take their texts from the
    // language current when the prompt opens.
    SetLanguage("es");
    Click("/Canvas/Screen/Share");
    EXPECT_EQ(f.Get<Platform::Text>("/Canvas/Confirmation/Text")->text, LocaleManager::GetLiteral("share_brindle_friends"));
    EXPECT_EQ(f.Get<Platform::Text>("/Canvas/Confirmation/Yes/Label")->text, "Sí");
    Click("/Canvas/Confirmation/No");
    EXPECT_TRUE(f.system.openedUrls.empty());
    Click("/Canvas/Screen/Share");
    Click("/Canvas/Confirmation/Yes");
    EXPECT_TRUE(f.system.openedUrls.empty()) << "a yes alone opens nothing";
    AnswerGate(true);
    const std::string message = LocaleManager::GetLiteral("share_brindle_friends_message");
    // Only the message is encoded. The prefix goes in as it is, because its own separators have to
    // keep their meaning.
    EXPECT_EQ(f.system.openedUrls,
              std::vector<std::string>{links->shareUrlPrefix + Brindle::GUI::PercentEncodeQueryValue(message)});
    EXPECT_EQ(analytics.Screens(), (std::vector<Screen>{{"SHARE_PROMPT", ""}, {"SHARE_PROMPT", ""},
                                                        {"SHARE_EXTERNAL", ""}}));
}

// A locale table whose share message holds every character that would break an unescaped query.
class TrickyShareText : public MainMenu {
protected:
    // Serves its own text for the locale table and hands all other requests to the store below, so
    // the scene still finds its usual resources.
    class Overlay : public Platform::ResourceStore {
    public:
        // Keeps a reference to the lower store without owning it, so that store must outlive the
        // overlay. The table text is taken over by move.
        Overlay(const Platform::ResourceStore& below, std::string table) : below_(below), table_(std::move(table)) {}
        std::optional<std::string> LoadText(const std::string& path) const override {
            if (path == "locales/locales") return table_;
            return below_.LoadText(path);
        }
        std::optional<std::filesystem::path> Resolve(const std::string& path,
                                                     const std::vector<std::string>& ext) const override {
            return below_.Resolve(path, ext);
        }

    private:
        const Platform::ResourceStore& below_;
        std::string table_;
    };
    // Copies the current services and exchanges only the resource store. The copy holds a bare
    // pointer, so the store has to live as long as the copy is in use.
    static Platform::Services WithResources(Platform::ResourceStore& store) {
        Platform::Services s = Platform::Services::Get();
        s.resources = &store;
        return s;
    }
    // The table is tab-separated, with a header row of language codes. The doubled backslash puts
    // the two characters \n into the cell, which the locale code turns into a line break; a real
    // one here would end the row.
    Overlay overlay{f.resources, "key\ten\nLanguage_name\tEnglish\nyes\tYes\nno\tNo\n"
                                 "share_brindle_friends_message\tFish & chips #1 + more? a=b%\\nsee you / là\n"};
    // Declared after the overlay on purpose: members are built in order and destroyed in reverse,
    // so the services stop pointing at the overlay before it goes away.
    Platform::ScopedServices scoped{WithResources(overlay)};
};

TEST_F(TrickyShareText, TheShareLinkCarriesTheMessageIntactInOneQueryValue) {
    LocaleManager::RestoreInitialState();
    LocaleManager::loadLocale("en");
    // Proves that the overlay's table is the one in use and that its \n was decoded, before
    // anything is concluded from the link.
    ASSERT_EQ(LocaleManager::GetLiteral("share_brindle_friends_message"), "Fish & chips #1 + more? a=b%\nsee you / là");
    LoadMenu();
    Click("/Canvas/Screen/Share");
    Click("/Canvas/Confirmation/Yes");
    AnswerGate(true);
    auto links = Brindle::Game::LinkSettings::Shared();
    ASSERT_NE(links, nullptr);
    ASSERT_EQ(f.system.openedUrls.size(), 1u);
    // A bare & or # would end the value early and a bare + could be read as a space. The à is two
    // bytes in UTF-8, C3 A0, and so becomes two escapes.
    EXPECT_EQ(f.system.openedUrls[0],
              links->shareUrlPrefix + "Fish%20%26%20chips%20%231%20%2B%20more%3F%20a%3Db%25%0Asee%20you%20%2F%20l%C3%A0");
}

// Works byte by byte, not by character: letters, digits and - . _ ~ stay, and anything else
// becomes % with two upper-case hex digits. The emoji is four bytes in UTF-8 and yields four
// escapes. A space gives %20, not +.
TEST(PercentEncoding, KeepsTheUnreservedSetAndEncodesEveryOtherByte) {
    struct Case {
        const char* text;
        const char* encoded;
    } cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b", "a%20b"},
        {"a&b=c", "a%26b%3Dc"},
        {"#1+1", "%231%2B1"},
        {"line\nbreak\r\n", "line%0Abreak%0D%0A"},
        {"100%", "100%25"},
        {"?/:@!$'()*,;[]", "%3F%2F%3A%40%21%24%27%28%29%2A%2C%3B%5B%5D"},
        {"¡Sí! 你好", "%C2%A1S%C3%AD%21%20%E4%BD%A0%E5%A5%BD"},
        {"😀", "%F0%9F%98%80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Brindle::GUI::PercentEncodeQueryValue(c.text), c.encoded);
    }
    // Kept out of the table because its fields are C strings, which end at the first zero byte.
    // The explicit length 3 carries the zero into the string, and it must be encoded like any
    // other byte.
    EXPECT_EQ(Brindle::GUI::PercentEncodeQueryValue(std::string("a\0b", 3)), "a%00b");
}

// Compares addresses, so each accessor has to return a reference to one lasting object and not a
// new one per call, and the two prompts must not share theirs.
TEST(MainMenuCallbacks, ThePromptCallbacksAreSharedInstances) {
    EXPECT_EQ(&GUI_Main::YoutubeCallback(), &GUI_Main::YoutubeCallback());
    EXPECT_EQ(&GUI_Main::ShareCallback(), &GUI_Main::ShareCallback());
    EXPECT_NE(&GUI_Main::ShareCallback(), &GUI_Main::YoutubeCallback());
}

}  // namespace
