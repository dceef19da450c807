// The gate for grown-ups, and the back key on a play scene's screen and its dialogs.
#include "gui/ParentGate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "core/GUI_Loading.h"
#include "platform/base/Random.h"
#include "platform/ui/Graphic.h"

using Brindle::GUI::ParentGate;
using GuiTest::GuiJournal;

namespace {

TEST(ParentGateQuestion, AsksForAKnownNumberAmongThreeDistinctChoicesInRange) {
    Platform::Random::InitState(7);
    std::set<int> asked;
    std::set<int> placesOfTheAnswer;
    for (int i = 0; i < 500; ++i) {
        const ParentGate::Question q = ParentGate::MakeQuestion();
        asked.insert(q.answer);
        EXPECT_NE(std::find(ParentGate::kNumbers.begin(), ParentGate::kNumbers.end(), q.answer),
                  ParentGate::kNumbers.end());
        std::set<int> distinct(q.choices.begin(), q.choices.end());
        EXPECT_EQ(distinct.size(), 3u);
        for (int c : q.choices) {
            EXPECT_GE(c, ParentGate::kChoiceMin);
            EXPECT_LE(c, ParentGate::kChoiceMax);
        }
        const auto at = std::find(q.choices.begin(), q.choices.end(), q.answer);
        ASSERT_NE(at, q.choices.end());
        placesOfTheAnswer.insert(static_cast<int>(at - q.choices.begin()));
    }
    EXPECT_EQ(asked.size(), ParentGate::kNumbers.size()) << "every number gets asked";
    EXPECT_EQ(placesOfTheAnswer.size(), 3u) << "the right button is not always the same one";
}

// Every text of the gate is translated in every language of the table (not English laid under
// an empty cell), and the question carries the number's words, not its key.
class ParentGateTexts : public GuiTest::GuiFixture {};

TEST_F(ParentGateTexts, ExistInEveryLanguageOfTheTable) {
    const std::vector<std::string> codes = LocaleManager::LanguageCodes();
    ASSERT_EQ(codes.size(), 16u);
    std::vector<std::string> keys = {"parent_gate_title", "parent_gate_question", "parent_gate_back"};
    for (int n : ParentGate::kNumbers) keys.push_back("parent_gate_number_" + std::to_string(n));
    std::map<std::string, std::string> english;
    for (const std::string& code : codes) {
        SCOPED_TRACE(code);
        SetLanguage(code);
        for (const std::string& key : keys) {
            const std::string text = LocaleManager::GetLiteral(key);
            EXPECT_NE(text, key) << key << " is missing";
            EXPECT_FALSE(text.empty()) << key;
            if (code == "en") english[key] = text;
        }
        ParentGate::Question q;
        q.answer = 54;
        const std::string question = ParentGate::QuestionText(q);
        EXPECT_EQ(question.find("[number]"), std::string::npos) << question;
        EXPECT_NE(question.find(LocaleManager::GetLiteral("parent_gate_number_54")), std::string::npos) << question;
        EXPECT_EQ(question.find("54"), std::string::npos) << "the number is written in words: " << question;
    }
    SetLanguage("es");
    EXPECT_EQ(ParentGate::QuestionText(ParentGate::Question{54, {}}), "Toca el número cincuenta y cuatro");
    EXPECT_NE(LocaleManager::GetLiteral("parent_gate_title"), english["parent_gate_title"]);
}

class GateTest : public GuiTest::GuiFixture {
protected:
    void LoadScene() {
        ASSERT_TRUE(f.Load(GuiTest::DialogScene(GuiTest::ScreenObject("GUI_Numbers", true))));
        GuiJournal::entries.clear();
    }
    // Shows the gate with a callback that notes each pass.
    void ShowGate() {
        Dialogs()->ShowParentGate([this](bool) { ++passes; });
    }
    int passes = 0;
};

TEST_F(GateTest, StartsClosedAndOpensWithANewQuestionAndItsNumbersShown) {
    LoadScene();
    EXPECT_FALSE(Gate()->IsOpen());
    ShowGate();
    ASSERT_TRUE(Gate()->IsOpen());
    EXPECT_EQ(TimeScale(), 1.0f) << "game time runs on, so the television cursor can reach the numbers";
    const ParentGate::Question& q = Gate()->Current();
    EXPECT_EQ(f.Get<Platform::Text>("/Canvas/Gate/Text")->text, ParentGate::QuestionText(q));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(f.Get<Platform::Text>("/Canvas/Gate/Choice" + std::to_string(i) + "/Label")->text,
                  std::to_string(q.choices[static_cast<size_t>(i)]));
    EXPECT_EQ(GuiJournal::entries, std::vector<std::string>{"sound:sound_open_panel"});
}

TEST_F(GateTest, TheRightNumberPassesOnceAndClosesFirst) {
    LoadScene();
    bool openDuringCallback = true;
    Dialogs()->ShowParentGate([&](bool) {
        openDuringCallback = Gate()->IsOpen();
        ++passes;
    });
    AnswerGate(true);
    EXPECT_EQ(passes, 1);
    EXPECT_FALSE(openDuringCallback);
    EXPECT_FALSE(Gate()->IsOpen());
    EXPECT_EQ(TimeScale(), 1.0f);
    for (int i = 0; i < 3; ++i) Gate()->OnChoice(i);  // closed: nothing to answer
    EXPECT_EQ(passes, 1);
}

TEST_F(GateTest, AWrongNumberTheBackButtonAndTheBackKeyCloseItAndOpenNothing) {
    struct Case {
        const char* how;
        std::function<void()> act;
    } cases[] = {
        {"wrong number", [this] { AnswerGate(false); }},
        {"back button", [this] { Click("/Canvas/Gate/Back"); }},
        {"back key", [this] { PressBack(); }},
    };
    LoadScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ShowGate();
        c.act();
        EXPECT_FALSE(Gate()->IsOpen());
        EXPECT_EQ(TimeScale(), 1.0f);
        EXPECT_FALSE(Dialogs()->ConfirmationOpen()) << "the back key closed the gate only";
        // A later right answer belongs to a new opening only.
        Gate()->OnChoice(0);
        Gate()->OnChoice(1);
        Gate()->OnChoice(2);
    }
    EXPECT_EQ(passes, 0);
    EXPECT_TRUE(f.system.openedUrls.empty());
}

TEST_F(GateTest, EachOpeningAsksAgain) {
    LoadScene();
    Platform::Random::InitState(3);
    std::set<std::pair<int, std::array<int, 3>>> seen;
    for (int i = 0; i < 6; ++i) {
        ShowGate();
        seen.insert({Gate()->Current().answer, Gate()->Current().choices});
        Click("/Canvas/Gate/Back");
    }
    EXPECT_GT(seen.size(), 1u);
}

TEST_F(GateTest, WithoutAGateInTheSceneNothingOpens) {
    ASSERT_TRUE(f.Load(GuiTest::DialogScene(GuiTest::ScreenObject("GUI_Numbers", true))));
    Dialogs()->parent_gate = nullptr;
    f.log.Clear();
    ShowGate();
    EXPECT_EQ(passes, 0);
    EXPECT_TRUE(f.log.Contains("GUIController: no parent gate in the scene; nothing is opened"));
}

// ---- the back key in a play scene ----

class PlaySceneBackKey : public GuiTest::GuiFixture {
protected:
    void LoadScene() {
        ASSERT_TRUE(f.Load(GuiTest::DialogScene(GuiTest::ScreenObject("GUI_Numbers", true)), "SCENE_NUMBERS"));
        GuiJournal::entries.clear();
    }
};

TEST_F(PlaySceneBackKey, OpensTheExitConfirmationAndASecondPressAnswersNo) {
    LoadScene();
    PressBack();
    ASSERT_TRUE(Dialogs()->ConfirmationOpen());
    EXPECT_EQ(f.Get<Platform::Text>("/Canvas/Confirmation/Text")->text, LocaleManager::GetLiteral("sure_to_Exit_text"));
    PressBack();
    EXPECT_FALSE(Dialogs()->ConfirmationOpen());
    EXPECT_EQ(TimeScale(), 1.0f);
    EXPECT_TRUE(GuiJournal::With("load:").empty()) << "no is not an exit";
    EXPECT_EQ(GuiJournal::entries, (std::vector<std::string>{"sound:sound_open_panel", "sound:sound_button"}));
}

TEST_F(PlaySceneBackKey, AnswersNoToAnyOpenConfirmationAndClosesAnAlert) {
    LoadScene();
    std::vector<bool> answers;
    Dialogs()->ShowConfirmation("question", "", "", [&](bool a) { answers.push_back(a); });
    PressBack();
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_FALSE(Dialogs()->ConfirmationOpen());
    Dialogs()->ShowAlert("note", [&](bool a) { answers.push_back(a); });
    PressBack();
    EXPECT_FALSE(Dialogs()->AlertOpen());
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    EXPECT_FALSE(Dialogs()->ConfirmationOpen()) << "closing the alert opened no exit prompt";
}

TEST_F(PlaySceneBackKey, IsIgnoredWhileTheLoadingOverlayIsShown) {
    LoadScene();
    GUI_Loading::child = f.Find("/Canvas/Screen");  // stands in for the shown overlay
    PressBack();
    GUI_Loading::child = nullptr;
    EXPECT_FALSE(Dialogs()->ConfirmationOpen());
    PressBack();
    EXPECT_TRUE(Dialogs()->ConfirmationOpen());
}

TEST_F(PlaySceneBackKey, AHiddenExitButtonMeansNoExitPrompt) {
    LoadScene();
    f.Find("/Canvas/Screen/Exit")->SetActive(false);  // as when recording the scene
    PressBack();
    EXPECT_FALSE(Dialogs()->ConfirmationOpen());
}

}  // namespace
