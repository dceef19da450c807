// The shipped main menu as a child meets it: the objects other tools tap by path, the panels and
// dialogs closed at start, and the layout rules at every supported window shape.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "core/AppController.h"
#include "core/GUI_Loading.h"
#include "core/UserSettings.h"
#include "core/GameVersion.h"
#include "gui/GUI_Main.h"
#include "gui/GUI_Main_Panels.h"
#include "platform/anim/Animator.h"
#include "platform/render/RenderModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Slider.h"

namespace {

using GuiTest::GuiJournal;
using Platform::Rect;

// Loads the real main menu scene for each test, on top of the clean state that GuiFixture's
// constructor sets up.
class MainMenuScene : public GuiTest::GuiFixture {
protected:
    void SetUp() override {
        // Both statics may still point at objects from an earlier test's runtime, so they are
        // emptied before the scene creates its own.
        GUI_Loading::instance = nullptr;
        Brindle::Game::AppController::Instance = nullptr;
        ASSERT_TRUE(f.runtime.LoadSceneNow("SCENE_MAIN")) << f.ErrorText();
        f.Step(2);
    }
    // The screen size is static and would carry over to later tests. TearDown also runs after a
    // failed assertion, so the size is restored in that case too.
    void TearDown() override { Platform::Display::SetScreenSize({1920, 1080}); }
    // Errors other than audio clips, which these tests load without a decoder.
    std::vector<std::string> SceneErrors() const {
        std::vector<std::string> out;
        for (const std::string& e : f.log.Texts(Platform::LogLevel::Error))
            if (e.rfind("AudioSource:", 0) != 0) out.push_back(e);
        return out;
    }
    Rect ScreenRectOf(const std::string& path) const {
        auto* rt = f.Get<Platform::RectTransform>(path);
        // A fatal ASSERT is not possible in a function that returns a value. A missing object is
        // therefore reported here and yields an empty rectangle.
        EXPECT_NE(rt, nullptr) << path;
        return rt ? rt->ScreenRect() : Rect{};
    }
};

// The paths scripts tap, and what each one is.
TEST_F(MainMenuScene, TheTappedObjectsAreWhereScriptsLookForThem) {
    // EXPECT keeps the loop going, so one run lists every missing path and not just the first.
    for (const char* path : {"/Canvas/AnimalsButton", "/Canvas/ColorsButton", "/Canvas/NumbersButton",
                             "/Canvas/SettingsButton", "/Canvas/InfoButton", "/Canvas/VideoButton",
                             "/Canvas/ShareButton", "/Canvas/MoreScenesButton", "/Canvas/Settings/CloseButton",
                             "/Canvas/Info/CloseButton", "/Canvas/MoreScenes/CloseButton",
                             "/Canvas/Dialogs/Confirmation/Yes", "/Canvas/Dialogs/Confirmation/No",
                             "/Canvas/Dialogs/Alert/Close"})
        EXPECT_NE(f.Get<Platform::Button>(path), nullptr) << path;
    for (const char* path : {"/Canvas/Settings/MusicSlider", "/Canvas/Settings/SoundSlider"}) {
        auto* slider = f.Get<Platform::Slider>(path);
        ASSERT_NE(slider, nullptr) << path;
        // The volume test below relies on this range when it presses at fractions of the slider's
        // width.
        EXPECT_EQ(slider->minValue, 0.0f);
        EXPECT_EQ(slider->maxValue, 1.0f);
    }
    EXPECT_NE(f.Get<Platform::Text>("/Canvas/Info/Card/Credits"), nullptr);
    EXPECT_NE(f.Get<Platform::Text>("/Canvas/Dialogs/Confirmation/Text"), nullptr);
    EXPECT_TRUE(SceneErrors().empty()) << f.ErrorText();
}

TEST_F(MainMenuScene, StartsWithEveryPanelDialogAndTheOverlayClosed) {
    for (const char* path : {"/Canvas/Settings", "/Canvas/Info", "/Canvas/MoreScenes", "/Canvas/Dialogs/Confirmation",
                             "/Canvas/Dialogs/Alert"})
        EXPECT_FALSE(f.Find(path)->ActiveSelf()) << path;
    EXPECT_FALSE(Gate()->IsOpen());
    // Asserted first, because the next line goes through the reference.
    ASSERT_TRUE(GUI_Loading::child);
    EXPECT_FALSE(GUI_Loading::child->ActiveSelf());
    auto* menu = f.Get<Brindle::GUI::GUI_Main>("/Canvas");
    ASSERT_NE(menu, nullptr);
    // The controller must know the very menu component that sits on the canvas.
    EXPECT_EQ(Brindle::Game::G::Get()->gui()->gui(), menu);
}

TEST_F(MainMenuScene, TheCreditsTemplateNamesOnlyKeysOfTheTable) {
    // Read before the panel is opened, because opening replaces the template with the finished
    // credits. The same template is needed for the comparison at the end.
    const std::string authored = f.Get<Platform::Text>("/Canvas/Info/Card/Credits")->text;
    size_t start = 0;
    // Splits the template at line breaks. For "a\nb" the rounds give "a" from 0 to 1 and "b" from
    // 2 to 3, then start is 4 and the loop ends. The comparison with <= only adds an empty last
    // line when the text ends in a line break.
    while (start <= authored.size()) {
        size_t end = authored.find('\n', start);
        if (end == std::string::npos) end = authored.size();
        std::string line = authored.substr(start, end - start);
        // Blank lines are allowed as spacing and are not looked up.
        if (!line.empty()) {
            EXPECT_TRUE(LocaleManager::existsLiteral(line)) << line;
        }
        start = end + 1;
    }
    Click("/Canvas/InfoButton");
    EXPECT_EQ(f.Get<Platform::Text>("/Canvas/Info/Card/Credits")->text, LocaleManager::GetGameCredits(authored));
}

TEST_F(MainMenuScene, TheInformationPanelShowsTheVersionAndThePrivacyLineInTheLanguage) {
    // SetUp has already loaded the scene in English, so the change of language needs the second
    // load to show up.
    SetLanguage("de");
    ASSERT_TRUE(f.runtime.LoadSceneNow("SCENE_MAIN")) << f.ErrorText();  // labels translate on creation
    f.Step(2);
    Click("/Canvas/InfoButton");
    EXPECT_EQ(f.Get<Platform::Text>("/Canvas/Info/Version")->text, std::string("Version ") + Brindle::Game::kGameVersion);
    EXPECT_EQ(f.Get<Platform::Text>("/Canvas/Info/Privacy")->text,
              "Dieses Spiel sammelt keine Daten und braucht kein Konto.");
}

// Layout rules for young children, checked on every window shape the game supports. A dp is taken
// as 1/360 of the screen height (a small phone held sideways), the strictest common case.
struct Layer {
    const char* open;  // the button that shows it, or null for the menu itself
    std::vector<const char*> targets;  // the first one closes it
    bool behindGate = false;           // shown once the gate for grown-ups is passed
    const char* then = nullptr;        // a second button that shows it (over the first layer)
};

// True when the rectangles are closer than the gap on both axes at once. The comparisons are
// strict: with a gap of 8, one ending at x = 10 and one starting at x = 18 do not overlap, while a
// start at 17 does if their heights meet. With a gap of 0, touching edges are fine.
bool Overlap(const Rect& a, const Rect& b, float gap) {
    return a.x < b.xMax() + gap && b.x < a.xMax() + gap && a.y < b.yMax() + gap && b.y < a.yMax() + gap;
}

TEST_F(MainMenuScene, ButtonsAreBigApartAndClearOfTheEdgesAtEveryAspect) {
    // Each layer is opened from the plain menu and closed again before the next one. The settings
    // button appears three times: once to measure the gate itself, once to measure the settings
    // behind it, and once on the way to the language list.
    const Layer layers[] = {
        {nullptr,
         {"/Canvas/AnimalsButton", "/Canvas/ColorsButton", "/Canvas/NumbersButton", "/Canvas/SettingsButton",
          "/Canvas/InfoButton", "/Canvas/VideoButton", "/Canvas/ShareButton", "/Canvas/MoreScenesButton"}},
        {"/Canvas/SettingsButton",
         {"/Canvas/Dialogs/Gate/Back", "/Canvas/Dialogs/Gate/Key0", "/Canvas/Dialogs/Gate/Key1",
          "/Canvas/Dialogs/Gate/Key2", "/Canvas/Dialogs/Gate/Key3", "/Canvas/Dialogs/Gate/Key4",
          "/Canvas/Dialogs/Gate/Key5", "/Canvas/Dialogs/Gate/Key6", "/Canvas/Dialogs/Gate/Key7",
          "/Canvas/Dialogs/Gate/Key8", "/Canvas/Dialogs/Gate/Key9", "/Canvas/Dialogs/Gate/Entry",
          "/Canvas/Dialogs/Gate/Text", "/Canvas/Dialogs/Gate/Title"}},
        {"/Canvas/SettingsButton",
         {"/Canvas/Settings/CloseButton", "/Canvas/Settings/MusicSlider", "/Canvas/Settings/SoundSlider",
          "/Canvas/Settings/Title", "/Canvas/Settings/MusicLabel", "/Canvas/Settings/SoundLabel",
          "/Canvas/Settings/LanguageLabel", "/Canvas/Settings/LanguageButton"},
         true},
        {"/Canvas/SettingsButton",
         {"/Canvas/Language/CloseButton", "/Canvas/Language/Title", "/Canvas/Language/Grid/en",
          "/Canvas/Language/Grid/es", "/Canvas/Language/Grid/de", "/Canvas/Language/Grid/pt-br",
          "/Canvas/Language/Grid/fr", "/Canvas/Language/Grid/it", "/Canvas/Language/Grid/pl",
          "/Canvas/Language/Grid/tw", "/Canvas/Language/Grid/ru", "/Canvas/Language/Grid/zh",
          "/Canvas/Language/Grid/ja", "/Canvas/Language/Grid/vi", "/Canvas/Language/Grid/cs",
          "/Canvas/Language/Grid/tr", "/Canvas/Language/Grid/uk", "/Canvas/Language/Grid/ca"},
         true, "/Canvas/Settings/LanguageButton"},
        {"/Canvas/InfoButton",
         {"/Canvas/Info/CloseButton", "/Canvas/Info/Title", "/Canvas/Info/Card/Credits", "/Canvas/Info/Privacy",
          "/Canvas/Info/Version"}},
        {"/Canvas/MoreScenesButton",
         {"/Canvas/MoreScenes/CloseButton", "/Canvas/MoreScenes/Title", "/Canvas/MoreScenes/Picture",
          "/Canvas/MoreScenes/Text"}},
        {"/Canvas/ShareButton",
         {"/Canvas/Dialogs/Confirmation/Text", "/Canvas/Dialogs/Confirmation/Yes", "/Canvas/Dialogs/Confirmation/No"}},
    };
    // Two sizes share the 16:9 shape at different resolutions. The others are a wider phone shape
    // and the narrower 4:3.
    const Platform::Vector2 sizes[] = {{1920, 1080}, {1280, 720}, {2340, 1080}, {1440, 1080}};
    for (Platform::Vector2 size : sizes) {
        Platform::Display::SetScreenSize(size);
        // Gives 3 pixels per dp at a height of 1080 and 2 at 720, so the 48 dp minimum is 144 or
        // 96 pixels.
        const float dp = size.y / 360.0f;
        // A margin of 5 percent on each side. At 1920x1080 the content must stay within 96 to 1824
        // across and 54 to 1026 in height.
        const Rect safe{size.x * 0.05f, size.y * 0.05f, size.x * 0.9f, size.y * 0.9f};
        for (const Layer& layer : layers) {
            SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)) + " " +
                         (layer.open ? layer.open : "menu"));
            if (layer.open) Click(layer.open);
            // The gate stands between the settings button and the panel, so it is answered before
            // the second button can be clicked.
            if (layer.behindGate) AnswerGate(true);
            if (layer.then) Click(layer.then);
            std::vector<std::pair<std::string, Rect>> rects;
            for (const char* path : layer.targets) {
                // Fatal, because a layer that did not open would leave the following layers
                // starting from the wrong state.
                ASSERT_TRUE(f.Find(path)->ActiveInHierarchy()) << path;
                Rect r = ScreenRectOf(path);
                rects.push_back({path, r});
                // Half a pixel of slack absorbs rounding in the layout at the different sizes.
                EXPECT_GE(r.x, safe.x - 0.5f) << path;
                EXPECT_GE(r.y, safe.y - 0.5f) << path;
                EXPECT_LE(r.xMax(), safe.xMax() + 0.5f) << path;
                EXPECT_LE(r.yMax(), safe.yMax() + 0.5f) << path;
                // Only things a finger must hit have a minimum size. Titles and labels still have
                // to respect the margins and keep clear of their neighbours.
                if (f.Get<Platform::Button>(path) || f.Get<Platform::Slider>(path)) {
                    EXPECT_GE(r.height, 48 * dp) << path;
                    EXPECT_GE(r.width, 48 * dp) << path;
                }
            }
            // Touch targets keep 8 dp between each other; nothing overlaps anything.
            auto touchable = [&](const std::string& path) {
                return f.Get<Platform::Button>(path) || f.Get<Platform::Slider>(path);
            };
            // Starting j after i compares each pair once and never a rectangle with itself.
            for (size_t i = 0; i < rects.size(); ++i)
                for (size_t j = i + 1; j < rects.size(); ++j) {
                    // The wider gap applies only when both can be touched, 24 pixels at a height
                    // of 1080. A label may sit right next to its slider as long as they do not
                    // overlap.
                    const bool targets = touchable(rects[i].first) && touchable(rects[j].first);
                    EXPECT_FALSE(Overlap(rects[i].second, rects[j].second, targets ? 8 * dp : 0))
                        << rects[i].first << " and " << rects[j].first
                        << (targets ? " are closer than 8 dp" : " overlap");
                }
            if (!layer.open) {
                // The three play buttons have a stricter minimum: 162 pixels at a height of 1080,
                // against 144 for the other buttons.
                for (const char* play : {"/Canvas/AnimalsButton", "/Canvas/ColorsButton", "/Canvas/NumbersButton"})
                    EXPECT_GE(ScreenRectOf(play).height, 0.15f * size.y) << play;
            }
            // The string_view makes this a comparison of characters; two char pointers would be
            // compared by address. The share prompt needs its own branch because its first target
            // is the question text, which cannot be clicked.
            if (layer.open && layer.open == std::string_view("/Canvas/ShareButton"))
                Click("/Canvas/Dialogs/Confirmation/No");
            else if (layer.open)
                Click(std::string(layer.targets[0]));  // its close button
            // Closing the language list leaves the settings open underneath, so they are closed as
            // well to get back to the menu.
            if (layer.then) Click("/Canvas/Settings/CloseButton");
        }
    }
}

}  // namespace

namespace {

using GuiTest::GuiJournal;
using Platform::Rect;

// The screen GUIs the play scenes place: each brings its exit button, its dialogs and (for the
// naming scenes) its caption, and the exit button is a big target clear of the edges.
class PlaySceneScreens : public GuiTest::GuiFixture {
protected:
    void TearDown() override { Platform::Display::SetScreenSize({1920, 1080}); }
};

TEST_F(PlaySceneScreens, EachTemplateBringsItsScreenExitAndDialogs) {
    struct Case {
        const char* tmpl;
        bool caption;
    } cases[] = {{"GUI_Animals", true}, {"GUI_Colors", true}, {"GUI_Numbers", false}, {"GUI_ToCopy", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tmpl);
        GuiJournal::entries.clear();
        // The template is named "Canvas", so the screen component sits on /Canvas itself and its
        // exit is /Canvas/Exit. In the scenes from DialogScene the screen is a child object
        // instead.
        ASSERT_TRUE(f.Load(std::string(R"({"objects": [
            {"name": "Bus", "components": [{"type": "EventManager"}, {"type": "GuiProbe"}]},
            {"name": "GameController", "components": [{"type": "GameController", "gameModeType": "template:GameMode_ToCopy"}]},
            {"name": "Camera", "components": [{"type": "Camera"}, {"type": "CameraController"}]},
            {"template": ")") + c.tmpl + R"(", "name": "Canvas"}]})"));
        EXPECT_TRUE(UnexpectedErrors().empty()) << f.ErrorText();
        ASSERT_NE(Dialogs(), nullptr);
        // The dialogs and the screen share one canvas here, and the controller must have picked up
        // that screen.
        EXPECT_EQ(Dialogs()->gui(), f.Get<Brindle::GUI::GUI_Base>("/Canvas"));
        EXPECT_FALSE(Dialogs()->ConfirmationOpen());
        // The check works both ways: a naming screen must have the caption, and the other two must
        // not.
        EXPECT_EQ(f.Find("/Canvas/Caption") != nullptr, c.caption);
        if (c.caption) {
            // No name event has been raised yet, so a caption in any other state would show at the
            // start of the scene.
            EXPECT_EQ(f.Get<Platform::Animator>("/Canvas/Caption")->CurrentStateName(), "Hidden");
        }
        for (Platform::Vector2 size : {Platform::Vector2{1920, 1080}, {2340, 1080}, {1440, 1080}, {1280, 720}}) {
            Platform::Display::SetScreenSize(size);
            // Fetched again for each size, because the rectangle follows the screen. At 1920x1080
            // the button must be at least 144 pixels high, start at x = 96 or beyond and end at y
            // = 1026 or below, give or take half a pixel.
            Rect exit = f.Get<Platform::RectTransform>("/Canvas/Exit")->ScreenRect();
            EXPECT_GE(exit.height, 48 * size.y / 360.0f);
            EXPECT_GE(exit.x, size.x * 0.05f - 0.5f);
            EXPECT_LE(exit.yMax(), size.y * 0.95f + 0.5f);
        }
        Click("/Canvas/Exit");
        Click("/Canvas/Dialogs/Confirmation/Yes");
        EXPECT_EQ(GuiJournal::With("load:"), std::vector<std::string>{"load:0"});
    }
}

}  // namespace

namespace {

// A child's double tap on "No" of the video-channel prompt: the first tap answers, the second
// (two frames, 33 ms, later) lands where the button was and must reach nothing behind it.
TEST_F(MainMenuScene, TheRestOfADoubleTapOnADialogAnswerReachesNothingBehindIt) {
    // Taps go through the event system at a screen position, so whatever lies at that point
    // decides what is hit. Clicking the button by path would bypass exactly what is tested here.
    auto* events = Platform::EventSystem::Current();
    ASSERT_NE(events, nullptr);
    // Returns the object that took the press, or null when the press reached nothing.
    auto tap = [&](Platform::Vector2 at) {
        Platform::SceneObject* pressed = events->Press(at);
        events->Release(at);
        return pressed;
    };
    tap(ScreenRectOf("/Canvas/VideoButton").Center());
    f.Step();
    ASSERT_TRUE(f.Find("/Canvas/Dialogs/Confirmation")->ActiveSelf());
    // Remembered while the dialog is open. All later taps use this same point, although the button
    // is gone by then.
    const Platform::Vector2 no = ScreenRectOf("/Canvas/Dialogs/Confirmation/No").Center();
    EXPECT_EQ(tap(no), f.Find("/Canvas/Dialogs/Confirmation/No"));
    EXPECT_FALSE(f.Find("/Canvas/Dialogs/Confirmation")->ActiveSelf());
    // Emptied after the answer, so the check for load requests covers only the stray taps.
    GuiJournal::entries.clear();
    f.Step(2);
    EXPECT_EQ(tap(no), nullptr);
    // With the two frames before, this makes 16 frames, about 0.27 s at 60 frames per second.
    f.Step(14);  // still within 0.3 s of the answer
    EXPECT_EQ(tap(no), nullptr);
    EXPECT_TRUE(GuiJournal::With("load:").empty());
    EXPECT_FALSE(f.Find("/Canvas/Dialogs/Confirmation")->ActiveSelf());
    // Then presses reach the menu again.
    f.Step(4);
    // By now 20 frames have passed, about 0.33 s. Hitting something here also shows that the point
    // is not over empty space, so the earlier nulls came from the pause after the answer.
    EXPECT_NE(tap(no), nullptr);
}

}  // namespace

namespace {

// A game killed (or crashing) after a volume change must not lose it: it is saved when the
// slider is let go, and again when the panel closes.
TEST_F(MainMenuScene, AVolumeChangeIsSavedWhenTheSliderIsLetGoAndWhenThePanelCloses) {
    auto* events = Platform::EventSystem::Current();
    ASSERT_NE(events, nullptr);
    auto tap = [&](Platform::Vector2 at) {
        events->Press(at);
        events->Release(at);
    };
    tap(ScreenRectOf("/Canvas/SettingsButton").Center());
    f.Step(2);
    AnswerGate(true);  // the settings are for grown-ups
    // About 0.33 s at 60 frames per second, longer than the 0.3 s in which presses are ignored
    // after a dialog answer.
    f.Step(20);        // past the gate's answer
    ASSERT_TRUE(f.Find("/Canvas/Settings")->ActiveSelf());
    // An empty string if nothing has been saved yet, which still serves for the comparisons below.
    const std::string before = f.prefs.values["user-save-values"];

    const Rect music = ScreenRectOf("/Canvas/Settings/MusicSlider");
    events->Press({music.x + music.width * 0.3f, music.Center().y});
    // The press alone already moves the slider, and the drag then takes it to its final place at
    // 0.2. Neither may write to the stored values.
    events->Drag({music.x + music.width * 0.2f, music.Center().y});
    EXPECT_EQ(f.prefs.values["user-save-values"], before);  // nothing written while held
    events->Release({music.x + music.width * 0.2f, music.Center().y});
    const std::string afterRelease = f.prefs.values["user-save-values"];
    EXPECT_NE(afterRelease, before);
    std::string error;
    // The stored text is parsed and not compared literally, so the test depends on the value and
    // not on how it is written.
    auto saved = Brindle::Game::UserSettings::ParseStoredText(afterRelease, error);
    ASSERT_TRUE(saved) << error;
    const auto music_db = [](const std::vector<Brindle::Game::UserSettings::SettingPair>& pairs) {
        for (const auto& p : pairs)
            if (p.key == Brindle::Game::UserSettingsType::MusicVolume) return p.value;
        return 1;
    };
    EXPECT_LT(music_db(*saved), -20);  // 0.2 of the way: about -28 dB

    events->Press({music.x + music.width * 0.9f, music.Center().y});  // a change with no release yet
    // Erased after the press, so an entry found below can only have been written by the steps that
    // follow.
    f.prefs.values.erase("user-save-values");
    tap(ScreenRectOf("/Canvas/Settings/CloseButton").Center());
    f.Step(2);
    ASSERT_TRUE(f.prefs.values.count("user-save-values"));
    saved = Brindle::Game::UserSettings::ParseStoredText(f.prefs.values["user-save-values"], error);
    ASSERT_TRUE(saved) << error;
    // At 0.9 of the way the volume is close to full. The value saved earlier was below -20, so
    // this bound also shows that the new change was stored and not the old one.
    EXPECT_GT(music_db(*saved), -5);
}

}  // namespace
