/*
 * Drives the in-game screens with their exit prompt, name captions, sections and translated labels
 * through small JSON scenes. A test loads a scene into the fixture's runtime, then clicks buttons
 * by path or raises events on the EventManager bus. Results are mainly read back from the texts
 * and active flags of scene objects, from the static GuiJournal that lists sounds and scene
 * requests in order, and from the animator trigger log. Both lists grow until they are cleared,
 * which matters for the exact comparisons made inside loops.
 */
#include "gui/GUI_Screens.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "core/EventManager.h"
#include "core/GameEvents.h"
#include "gui/GUI_Base_Section.h"
#include "gui/UITextTranslate.h"
#include "platform/anim/Animator.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Graphic.h"

using GuiTest::GuiJournal;

namespace GuiTest {

// A section that notes whether it is visible when its hooks run.
class ProbeSection : public GUI_Base_Section {
protected:
    // Writing down the flag inside the hook is what lets a test tell whether the section was
    // activated before the hook ran or after it.
    void OnOpen() override { GuiJournal::Add(std::string("OnOpen visible=") + (Owner()->ActiveSelf() ? "1" : "0")); }
    void OnClose() override { GuiJournal::Add(std::string("OnClose visible=") + (Owner()->ActiveSelf() ? "1" : "0")); }
};

}  // namespace GuiTest

// Registration is what lets the scene JSON below name "ProbeSection" as a component type.
BRINDLE_COMPONENT_NAMED(GuiTest::ProbeSection, "ProbeSection")

namespace {

// A plain function template, so that its address fits the show pointer of CaptionCase for either
// event class.
template <class Shown>
void RaiseShown(const std::string& key) {
    EventManager::TriggerEvent(std::make_shared<Shown>(key));
}

// ---- the exit button ----

class ExitFlow : public GuiTest::GuiFixture {};

TEST_F(ExitFlow, NoThenYesLeadsToExactlyOneRequestForTheMainMenu) {
    // The scene name passed here comes back as the second half of each analytics pair checked at
    // the end.
    ASSERT_TRUE(f.Load(GuiTest::DialogScene(GuiTest::ScreenObject("GUI_Numbers", true)), "SCENE_NUMBERS"));
    // Cleared after the load, so that the exact list below holds only what the clicks cause.
    GuiJournal::entries.clear();

    Click("/Canvas/Screen/Exit");
    EXPECT_TRUE(Dialogs()->ConfirmationOpen());
    EXPECT_EQ(f.Get<Platform::Text>("/Canvas/Confirmation/Text")->text, "Go back to the menu?");
    EXPECT_EQ(f.Get<Platform::Text>("/Canvas/Confirmation/Yes/Label")->text, "Yes");
    EXPECT_EQ(f.Get<Platform::Text>("/Canvas/Confirmation/No/Label")->text, "No");
    // Game time stands still while the question is open, and the answer "No" must start it again
    // without requesting a scene.
    EXPECT_EQ(TimeScale(), 0.0f);
    Click("/Canvas/Confirmation/No");
    EXPECT_TRUE(GuiJournal::With("load:").empty());
    EXPECT_EQ(TimeScale(), 1.0f);

    Click("/Canvas/Screen/Exit");
    Click("/Canvas/Confirmation/Yes");
    // In click order: Exit gives the panel sound, No the button sound, Exit the panel sound again,
    // and Yes the load followed by its button sound. Comparing the whole list also catches a
    // second load request.
    EXPECT_EQ(GuiJournal::entries,
              (std::vector<std::string>{"sound:sound_open_panel", "sound:sound_button", "sound:sound_open_panel",
                                        "load:0", "sound:sound_button"}))
        << "the load request comes from the callback, before the button sound";
    using Screen = std::pair<std::string, std::string>;
    // Two prompts and one acceptance: answering "No" records no screen of its own.
    EXPECT_EQ(analytics.Screens(), (std::vector<Screen>{{"SCENE_EXIT_PROMPT", "SCENE_NUMBERS"},
                                                        {"SCENE_EXIT_PROMPT", "SCENE_NUMBERS"},
                                                        {"SCENE_EXIT_OK", "SCENE_NUMBERS"}}));
    EXPECT_TRUE(UnexpectedErrors().empty()) << f.ErrorText();
}

TEST_F(ExitFlow, TheExitCallbackIsOneSharedInstance) {
    // Comparing addresses shows that both calls return the same object and not two equal ones.
    EXPECT_EQ(&Brindle::GUI::GUI_Base::ExitCallback(), &Brindle::GUI::GUI_Base::ExitCallback());
}

TEST_F(ExitFlow, EveryScreenOffersTheExitWhenItHasTheButton) {
    for (const char* type : {"GUI_Animals", "GUI_Colors", "GUI_Numbers", "GUI_ToCopy"}) {
        SCOPED_TRACE(type);
        // The journal is static and outlives a scene load. Without this, the second type would
        // find two "load:0" entries and fail.
        GuiJournal::entries.clear();
        ASSERT_TRUE(f.Load(GuiTest::DialogScene(GuiTest::ScreenObject(type, true))));
        Click("/Canvas/Screen/Exit");
        Click("/Canvas/Confirmation/Yes");
        EXPECT_EQ(GuiJournal::With("load:"), std::vector<std::string>{"load:0"});
    }
}

TEST_F(ExitFlow, AScreenWithoutAnExitButtonInitializesQuietlyAndRecordingPreparationDoesNothing) {
    for (const char* type : {"GUI_Animals", "GUI_Colors", "GUI_Numbers", "GUI_ToCopy"}) {
        SCOPED_TRACE(type);
        ASSERT_TRUE(f.Load(GuiTest::DialogScene(GuiTest::ScreenObject(type, false))));
        auto* screen = f.Get<Brindle::GUI::GUI_Base>("/Canvas/Screen");
        ASSERT_NE(screen, nullptr);
        // The exitButton field is unset here, so this call has to cope with a null reference and
        // leave the screen active.
        screen->PrepareForRecordScene();
        EXPECT_TRUE(f.Find("/Canvas/Screen")->ActiveSelf());
        EXPECT_TRUE(UnexpectedErrors().empty()) << f.ErrorText();
    }
}

TEST_F(ExitFlow, RecordingPreparationHidesTheExitButton) {
    ASSERT_TRUE(f.Load(GuiTest::DialogScene(GuiTest::ScreenObject("GUI_Animals", true))));
    f.Get<Brindle::GUI::GUI_Base>("/Canvas/Screen")->PrepareForRecordScene();
    EXPECT_FALSE(f.Find("/Canvas/Screen/Exit")->ActiveSelf());
    EXPECT_TRUE(f.Find("/Canvas/Screen")->ActiveSelf());
}

// ---- the name captions ----

class Caption : public GuiTest::GuiFixture {
protected:
    // The caption at /Canvas/Screen/Caption, authored with `authored` text.
    void LoadScreen(const std::string& type, const std::string& authored = "authored caption") {
        // The references are absolute paths, which work because DialogScene places this object
        // under /Canvas. The animator sits on Caption and the text on its child Label, so the two
        // fields point at different objects.
        std::string screen = R"({"name": "Screen", "components": [{"type": ")" + type +
                             R"(", "animalNameAnimator": "@/Canvas/Screen/Caption:Animator",
                                 "animalName": "@/Canvas/Screen/Caption/Label:Text"}],
            "children": [{"name": "Caption", "components": [{"type": "Animator", "controller": "anim/caption"}],
                          "children": [{"name": "Label", "components": [{"type": "Text", "text": ")" +
                             authored + R"("}]}]}]})";
        ASSERT_TRUE(f.Load(GuiTest::DialogScene(screen)));
        // Drops what was fired during loading or by the previous case, so each trigger list starts
        // empty.
        triggers.Clear();
    }
    std::string CaptionText() const { return f.Get<Platform::Text>("/Canvas/Screen/Caption/Label")->text; }
    std::vector<std::string> CaptionTriggers() const { return triggers.Triggers("/Canvas/Screen/Caption"); }
    Platform::AnimatorTriggerLog triggers;
};

// The two naming screens differ only in their events.
struct CaptionCase {
    const char* screen;
    // The lambdas in the table capture nothing and therefore convert to these plain function
    // pointers.
    void (*show)(const std::string& key);
    void (*hide)();
    const char* key;
    const char* english;
    // Null means that no fixed wording is expected. The test then relies on the table's literal
    // alone, which must still differ from the English one.
    const char* spanish;
    const char* japanese;
};
const CaptionCase kCaptionCases[] = {
    {"GUI_Animals", &RaiseShown<GameEvent_ShownAnimalName>,
     [] { EventManager::TriggerEvent(std::make_shared<GameEvent_HideAnimalName>()); }, "animal_cow", "Cow", "Vaca",
     nullptr},
    {"GUI_Colors", &RaiseShown<GameEvent_ShownColorName>,
     [] { EventManager::TriggerEvent(std::make_shared<GameEvent_HideColorName>()); }, "color_red", "Red", nullptr,
     nullptr},
};

TEST_F(Caption, ShowsTheLiteralOfTheEventsKeyInTheLanguageOfThatMoment) {
    for (const CaptionCase& c : kCaptionCases) {
        SCOPED_TRACE(c.screen);
        // Set again in each round because the round before ends in Japanese.
        SetLanguage("en");
        LoadScreen(c.screen);
        c.show(c.key);
        EXPECT_EQ(CaptionText(), c.english);
        EXPECT_EQ(CaptionTriggers(), std::vector<std::string>{"In"});
        c.hide();
        EXPECT_EQ(CaptionText(), c.english) << "hiding leaves the text";

        SetLanguage("es");
        const std::string expectedSpanish = LocaleManager::GetLiteral(c.key);
        // If both languages had the same word, the check after the next show could not tell a
        // fresh text from a stale one.
        EXPECT_NE(expectedSpanish, c.english);
        if (c.spanish) {
            EXPECT_EQ(expectedSpanish, c.spanish);
        }
        c.show(c.key);
        EXPECT_EQ(CaptionText(), expectedSpanish) << "the next performance shows the new language";
        SetLanguage("ja");
        c.show(c.key);
        EXPECT_EQ(CaptionText(), LocaleManager::GetLiteral(c.key));
        EXPECT_NE(CaptionText(), expectedSpanish);
        // One "In" for each of the three shows and one "Out" for the hide. The Japanese show
        // follows the Spanish one with no hide between them and still fires "In" again.
        EXPECT_EQ(CaptionTriggers(), (std::vector<std::string>{"In", "Out", "In", "In"}));
    }
}

TEST_F(Caption, AKeyMissingFromTheTableShowsTheKey) {
    for (const CaptionCase& c : kCaptionCases) {
        SCOPED_TRACE(c.screen);
        LoadScreen(c.screen);
        c.show("animal_unicorn");
        EXPECT_EQ(CaptionText(), "animal_unicorn");
    }
}

TEST_F(Caption, HideWithoutShowFiresOutAndLeavesTheText) {
    for (const CaptionCase& c : kCaptionCases) {
        SCOPED_TRACE(c.screen);
        LoadScreen(c.screen, "as authored");
        c.hide();
        EXPECT_EQ(CaptionTriggers(), std::vector<std::string>{"Out"});
        EXPECT_EQ(CaptionText(), "as authored");
    }
}

TEST_F(Caption, AScreenHearsOnlyItsOwnEvents) {
    LoadScreen("GUI_Animals", "as authored");
    // The key exists in the table, so a screen that listened to the wrong event class would
    // visibly change its caption.
    RaiseShown<GameEvent_ShownColorName>("color_red");
    EventManager::TriggerEvent(std::make_shared<GameEvent_HideColorName>());
    EXPECT_EQ(CaptionText(), "as authored");
    EXPECT_TRUE(CaptionTriggers().empty());
}

TEST_F(Caption, AfterTheScreenIsDestroyedNameEventsNoLongerReachIt) {
    for (const CaptionCase& c : kCaptionCases) {
        SCOPED_TRACE(c.screen);
        LoadScreen(c.screen);
        auto* screen = f.Get<Brindle::GUI::GUI_Base>("/Canvas/Screen");
        auto* bus = EventManager::Instance();
        Platform::Ref<Brindle::GUI::GUI_Base> ref(screen);
        // The count is taken while the screen still listens. The scene's probe listens to other
        // event classes, so the show and hide classes should drop out together with the screen.
        const size_t heard = bus->ListenedClassCount();
        // Only the GUI component is destroyed, not its object. The caption stays in the scene, so
        // its text and triggers can still be read after the events below.
        f.runtime.Destroy(screen);
        f.Step();
        EXPECT_FALSE(ref);
        EXPECT_EQ(bus->ListenedClassCount(), heard - 2) << "the screen's two listeners were removed";
        c.show(c.key);
        c.hide();
        EXPECT_TRUE(CaptionTriggers().empty());
        EXPECT_EQ(CaptionText(), "authored caption");
    }
}

// ---- sections ----

class Section : public GuiTest::GuiFixture {
protected:
    void LoadSection() {
        ASSERT_TRUE(f.Load(R"({"objects": [{"name": "Panel", "components": [{"type": "ProbeSection",
            "closeButton": "@/Panel/Close:Button"}], "children": [{"name": "Close", "components": [{"type": "Button"}]}]}]})"));
        section = f.Get<GUI_Base_Section>("/Panel");
        // Init runs neither hook: the journal checked below starts with the explicit Close.
        section->Init();
    }
    GUI_Base_Section* section = nullptr;
};

TEST_F(Section, OpenShowsTheSectionBeforeOnOpenAndCloseRunsOnCloseWhileItIsStillShown) {
    LoadSection();
    // The panel is authored active, so this first Close finds it visible and gives the first
    // "OnClose visible=1".
    section->Close();
    EXPECT_FALSE(section->IsOpen());
    section->Open();
    EXPECT_TRUE(section->IsOpen());
    section->Open();  // again: OnOpen runs again
    Click("/Panel/Close");
    EXPECT_FALSE(section->IsOpen());
    // One entry each for Close, Open, the repeated Open and the click on the close button. A 0 in
    // the first or last entry would mean that the section was hidden before OnClose ran.
    EXPECT_EQ(GuiJournal::entries, (std::vector<std::string>{"OnClose visible=1", "OnOpen visible=1",
                                                             "OnOpen visible=1", "OnClose visible=1"}));
}

TEST_F(Section, AMissingCloseButtonIsReported) {
    ASSERT_TRUE(f.Load(R"({"objects": [{"name": "Panel", "components": [{"type": "ProbeSection"}]}]})"));
    f.Get<GUI_Base_Section>("/Panel")->Init();
    EXPECT_TRUE(f.log.Contains("closeButton is not set"));
}

// ---- label translation ----

class LabelTranslation : public GuiTest::GuiFixture {};

TEST_F(LabelTranslation, ALabelIsTranslatedOnceOnCreation) {
    struct Case {
        const char* language;
        const char* authored;
        // Null stands for whatever the table holds for the key, used where the wording itself is
        // not under test.
        const char* shown;
    } cases[] = {
        {"en", "yes", "Yes"},
        {"es", "yes", "Sí"},
        {"de", "menu_settings", nullptr},
        {"en", "no_such_key", "no_such_key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.authored);
        // Must come before the load, since the label is translated when it is created.
        SetLanguage(c.language);
        ASSERT_TRUE(f.Load(std::string(R"({"objects": [{"name": "Label", "components": [{"type": "Text", "text": ")") +
                           c.authored + R"("}, {"type": "UITextTranslate"}]}]})"));
        auto* label = f.Get<Platform::Text>("/Label");
        const std::string expected = c.shown ? c.shown : LocaleManager::GetLiteral(c.authored);
        EXPECT_EQ(label->text, expected);
        // The component has to find the Text on its own object, as the JSON sets no reference.
        EXPECT_EQ(f.Get<Brindle::Translation::UITextTranslate>("/Label")->UIText.Get(), label);
        // Picks a language that differs from the case's own, so that a label which followed the
        // change would show it within the next two frames.
        SetLanguage(c.language == std::string("ja") ? "en" : "ja");
        f.Step(2);
        EXPECT_EQ(label->text, expected) << "a later change of language is not followed";
    }
}

}  // namespace
