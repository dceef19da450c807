// The gate for grown-ups, and the back key on a play scene's screen and its dialogs.
#include "gui/ParentGate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "core/GUI_Loading.h"
#include "platform/base/Random.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/render/RenderModel.h"

using Brindle::GUI::ParentGate;
using GuiTest::GuiJournal;

namespace {

// Draws 2000 questions, checks each one's numbers against the range, and gathers the numbers in a
// set, so that full coverage can be read from the set's size at the end.
TEST(ParentGateQuestion, AsksForTwoDistinctNumbersOfTheRangeAndEveryNumberGetsAsked) {
    // The fixed seed makes the draws repeatable, so the coverage check at the end cannot pass on
    // one run and fail on the next.
    Platform::Random::InitState(7);
    std::set<int> asked;
    for (int i = 0; i < 2000; ++i) {
        const ParentGate::Question q = ParentGate::MakeQuestion();
        EXPECT_NE(q.numbers[0], q.numbers[1]);
        for (int n : q.numbers) {
            EXPECT_GE(n, ParentGate::kFirstNumber);
            EXPECT_LE(n, ParentGate::kLastNumber);
            asked.insert(n);
        }
        // The digits to type are the two numbers written one after the other: 54 and 23 give
        // "5423".
        EXPECT_EQ(q.Digits(), std::to_string(q.numbers[0]) + std::to_string(q.numbers[1]));
    }
    // Both ends of the range count, hence the + 1. Duplicates vanish in the set and the loop has
    // kept strays out, so an equal size means that no number was left unasked.
    EXPECT_EQ(asked.size(), static_cast<size_t>(ParentGate::kLastNumber - ParentGate::kFirstNumber + 1));
}

// Every text of the gate is translated in every language of the table (not English laid under
// an empty cell); the question carries the numbers' words, never digits; a number's words are
// joined by no-break spaces, so a line never breaks inside one.
class ParentGateTexts : public GuiTest::GuiFixture {};

TEST_F(ParentGateTexts, ExistInEveryLanguageOfTheTable) {
    const std::vector<std::string> codes = LocaleManager::LanguageCodes();
    // A fatal check on the exact count: a language added to or dropped from the table must be
    // reflected here, and an empty list cannot let the loop below pass without testing anything.
    ASSERT_EQ(codes.size(), 16u);
    // These three keys are the ones that are not numbers; the word count below subtracts exactly 3
    // for them, so the two must change together.
    std::vector<std::string> keys = {"parent_gate_title", "parent_gate_question", "parent_gate_back"};
    for (int n = ParentGate::kFirstNumber; n <= ParentGate::kLastNumber; ++n) keys.push_back(ParentGate::NumberKey(n));
    std::map<std::string, std::string> english;
    for (const std::string& code : codes) {
        SCOPED_TRACE(code);
        SetLanguage(code);
        std::set<std::string> words;
        for (const std::string& key : keys) {
            const std::string text = LocaleManager::GetLiteral(key);
            EXPECT_NE(text, key) << key << " is missing";
            EXPECT_FALSE(text.empty()) << key;
            if (key.starts_with("parent_gate_number_")) {
                EXPECT_EQ(text.find(' '), std::string::npos) << key << ": " << text;
                words.insert(text);
            }
            if (code == "en") english[key] = text;
        }
        // The set drops repeats, so its size equals the count of number keys only if each number
        // has words of its own in this language.
        EXPECT_EQ(words.size(), keys.size() - 3) << "two numbers with the same words";
        const ParentGate::Question q{{54, 23}};
        const std::string question = ParentGate::QuestionText(q);
        EXPECT_EQ(question.find('['), std::string::npos) << question;
        // The number is searched for in its WholeWords form, because the question holds the joined
        // words; the plain literal would not match wherever a space or hyphen was changed.
        const size_t first =
            question.find(ParentGate::WholeWords(LocaleManager::GetLiteral(ParentGate::NumberKey(54))));
        const size_t second =
            question.find(ParentGate::WholeWords(LocaleManager::GetLiteral(ParentGate::NumberKey(23))));
        EXPECT_NE(first, std::string::npos) << question;
        EXPECT_NE(second, std::string::npos) << question;
        // npos is the largest size_t, so a missing second number would still satisfy this
        // comparison; the two checks before it rule that out.
        EXPECT_LT(first, second) << "the numbers are asked in the order they are typed: " << question;
        EXPECT_EQ(question.find_first_of("0123456789"), std::string::npos) << "written in words: " << question;
    }
    SetLanguage("es");
    EXPECT_EQ(ParentGate::QuestionText(ParentGate::Question{{54, 23}}),
              "Escribe cincuenta\u00A0y\u00A0cuatro y luego veintitrés");
    EXPECT_NE(LocaleManager::GetLiteral("parent_gate_title"), english["parent_gate_title"]);
    // No line breaks inside a number: its spaces do not break, nor do its hyphens.
    SetLanguage("en");
    EXPECT_EQ(ParentGate::QuestionText(ParentGate::Question{{54, 23}}),
              "Type fifty-\u2060four, then twenty-\u2060three");
    // Both rules in one string: the hyphen stays and gets a word joiner (U+2060) after it, while
    // the plain space is replaced by a no-break space (U+00A0).
    EXPECT_EQ(ParentGate::WholeWords("quatre-vingt dix"), "quatre-\u2060vingt\u00A0dix");
}

// Drives the gate through its keys in a dialog scene and counts in `passes` how often the callback
// ran. The count starts at 0 for each test, since the test framework builds a new fixture object
// every time.
class GateTest : public GuiTest::GuiFixture {
protected:
    void LoadScene() {
        ASSERT_TRUE(f.Load(GuiTest::DialogScene(GuiTest::ScreenObject("GUI_Numbers", true))));
        // Cleared after the load, so a test that compares the whole journal sees only what its own
        // actions caused.
        GuiJournal::entries.clear();
    }
    // Shows the gate with a callback that notes each pass.
    void ShowGate() {
        Dialogs()->ShowParentGate([this](bool) { ++passes; });
    }
    void Key(int digit) { Click("/Canvas/Gate/Key" + std::to_string(digit)); }
    // A digit that is not the next one to type.
    int WrongKey() const {
        const std::string digits = Gate()->Current().Digits();
        // Takes the digit due at the current position and adds one, wrapping 9 to 0. With "5423"
        // asked and "5" typed, position 1 holds 4, so the result is 5. It depends on what is typed
        // so far, so call it afresh before each press and only while a digit is still due.
        return (digits[Gate()->Typed().size()] - '0' + 1) % 10;
    }
    std::string Entry() { return f.Get<Platform::Text>("/Canvas/Gate/Entry")->text; }
    // Lets real time pass.
    void Wait(double seconds) { f.Step(static_cast<int>(seconds * 60) + 1); }
    int passes = 0;
};

TEST_F(GateTest, StartsClosedAndOpensWithANewQuestionAndAnEmptyEntry) {
    LoadScene();
    EXPECT_FALSE(Gate()->IsOpen());
    ShowGate();
    ASSERT_TRUE(Gate()->IsOpen());
    EXPECT_EQ(TimeScale(), 1.0f) << "game time runs on, so the television cursor can reach the keys";
    EXPECT_EQ(f.Get<Platform::Text>("/Canvas/Gate/Text")->text, ParentGate::QuestionText(Gate()->Current()));
    // Four places in two pairs, one for each number: one space inside a pair, three between the
    // pairs.
    EXPECT_EQ(Entry(), "_ _   _ _");
    EXPECT_EQ(GuiJournal::entries, std::vector<std::string>{"sound:sound_open_panel"});
}

TEST_F(GateTest, TheRightDigitsPassOnceInFourTapsAndCloseFirst) {
    LoadScene();
    // Starts as true so that the check below also fails if the callback never runs; only a
    // callback that finds the gate already closed sets it to false.
    bool openDuringCallback = true;
    Dialogs()->ShowParentGate([&](bool) {
        openDuringCallback = Gate()->IsOpen();
        ++passes;
    });
    const std::string digits = Gate()->Current().Digits();
    ASSERT_EQ(digits.size(), 4u);
    Key(digits[0] - '0');
    Key(digits[1] - '0');
    Key(digits[2] - '0');
    // For "5423" the entry now reads "5 4   2 _": typed digits replace the underscores from the
    // left and the spacing stays.
    EXPECT_EQ(Entry(), digits.substr(0, 1) + " " + digits.substr(1, 1) + "   " + digits.substr(2, 1) + " _");
    EXPECT_EQ(passes, 0);
    Key(digits[3] - '0');
    EXPECT_EQ(passes, 1);
    EXPECT_FALSE(openDuringCallback);
    EXPECT_FALSE(Gate()->IsOpen());
    EXPECT_EQ(f.Get<Platform::Text>("/Canvas/Gate/Text")->text, "") << "a closed gate shows no question";
    for (int d = 0; d < 10; ++d) Gate()->OnKey(d);  // closed: nothing to answer
    EXPECT_EQ(passes, 1);
}

TEST_F(GateTest, AWrongDigitStartsOverAndThreeInARowCloseTheGateForThirtySeconds) {
    LoadScene();
    ShowGate();
    const std::string digits = Gate()->Current().Digits();
    // A right digit goes in first, so that the empty entry after the wrong one proves that earlier
    // progress is lost too.
    Key(digits[0] - '0');
    Key(WrongKey());
    EXPECT_TRUE(Gate()->IsOpen());
    EXPECT_EQ(Gate()->Typed(), "") << "a wrong digit starts over";
    EXPECT_EQ(Entry(), "_ _   _ _");
    Key(WrongKey());
    // Closing and opening again does not forget the wrong answers.
    Click("/Canvas/Gate/Back");
    ShowGate();
    // This opening has a question of its own, and WrongKey reads that one. The mistake is the
    // first of this opening but the third in the running count, which is what closes the gate.
    Key(WrongKey());
    EXPECT_FALSE(Gate()->IsOpen()) << "the third wrong answer in a row closes the gate";
    EXPECT_TRUE(ParentGate::IsLocked());
    Wait(0.5);
    ShowGate();
    EXPECT_FALSE(Gate()->IsOpen()) << "locked";
    // Wait runs 60 frames a second plus one more. The waits of 0.5 and 29 seconds come to about
    // 29.5 s, just short of the lock's end; the last second takes the total past 30 s.
    Wait(29);
    ShowGate();
    EXPECT_FALSE(Gate()->IsOpen()) << "still locked";
    Wait(1);
    ShowGate();
    ASSERT_TRUE(Gate()->IsOpen()) << "open again after 30 s";
    // Two wrong answers are one short of a lock, so the gate is still open for the right answer,
    // and the count that the pass must clear is not zero.
    Key(WrongKey());
    Key(WrongKey());
    AnswerGate(true);
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(ParentGate::WrongInARow(), 0) << "a pass forgets the wrong answers";
    EXPECT_TRUE(f.system.openedUrls.empty());
}

TEST_F(GateTest, TheBackButtonAndTheBackKeyCloseItAndOpenNothing) {
    // Both ways of going back run through the same steps, so they are held to the same result;
    // `passes` and the wrong count are checked once, after both.
    struct Case {
        const char* how;
        std::function<void()> act;
    } cases[] = {
        {"back button", [this] { Click("/Canvas/Gate/Back"); }},
        {"back key", [this] { PressBack(); }},
    };
    LoadScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ShowGate();
        const std::string digits = Gate()->Current().Digits();
        Key(digits[0] - '0');
        c.act();
        EXPECT_FALSE(Gate()->IsOpen());
        EXPECT_EQ(TimeScale(), 1.0f);
        // With no gate open, the back key brings up the exit confirmation in a play scene, so one
        // press must not both close the gate and open that prompt.
        EXPECT_FALSE(Dialogs()->ConfirmationOpen()) << "the back key closed the gate only";
        // The rest of the digits belong to nothing now.
        for (size_t i = 1; i < digits.size(); ++i) Gate()->OnKey(digits[i] - '0');
    }
    EXPECT_EQ(passes, 0);
    EXPECT_EQ(ParentGate::WrongInARow(), 0) << "going back is no wrong answer";
    EXPECT_TRUE(f.system.openedUrls.empty());
}

TEST_F(GateTest, EachOpeningAsksAgain) {
    LoadScene();
    // Seeded after the load, so numbers drawn while loading do not shift the questions asked
    // below.
    Platform::Random::InitState(3);
    std::set<std::string> seen;
    for (int i = 0; i < 6; ++i) {
        ShowGate();
        seen.insert(Gate()->Current().Digits());
        Click("/Canvas/Gate/Back");
    }
    // Questions are random and may repeat, so the test asks only that the six openings were not
    // all alike.
    EXPECT_GT(seen.size(), 1u);
}

TEST_F(GateTest, WithoutAGateInTheSceneNothingOpens) {
    ASSERT_TRUE(f.Load(GuiTest::DialogScene(GuiTest::ScreenObject("GUI_Numbers", true))));
    Dialogs()->parent_gate = nullptr;
    f.log.Clear();
    ShowGate();
    // A missing gate counts as a refusal: the callback must not run, or whatever lies behind the
    // gate would open unasked.
    EXPECT_EQ(passes, 0);
    EXPECT_TRUE(f.log.Contains("GUIController: no parent gate in the scene; nothing is opened"));
}

// The gate as the game builds it, tapped at screen positions: a child tapping at random over its
// panel, and a grown-up typing the numbers.
class GateByTouch : public ::testing::Test {
protected:
    // Half a second of real time per frame: the lock runs out in 61 frames.
    TestSupport::SceneFixture f{0.5};
    ParentGate* gate = nullptr;
    Platform::EventSystem* events = nullptr;

    void SetUp() override {
        LocaleManager::RestoreInitialState();
        LocaleManager::loadLocale("en");
        // The wrong count and the lock belong to the class, not to one gate, so they outlast a
        // scene. They are reset here and again in TearDown, to keep one test's mistakes from
        // locking the gate in another.
        ParentGate::ResetMistakes();
        Platform::Display::SetScreenSize({1920, 1080});
        ASSERT_TRUE(f.Load(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas",
            "referenceResolution": [1920, 1080], "matchWidthOrHeight": 1}],
            "children": [{"template": "Dialogs", "name": "Dialogs"}]}]})"))
            << f.ErrorText();
        gate = f.Get<ParentGate>("/Canvas/Dialogs/Gate");
        ASSERT_NE(gate, nullptr);
        gate->Init();
        events = Platform::EventSystem::Current();
        ASSERT_NE(events, nullptr);
    }
    void TearDown() override {
        ParentGate::ResetMistakes();
        LocaleManager::RestoreInitialState();
    }
    Platform::Rect ScreenRectOf(const std::string& path) const {
        return f.Get<Platform::RectTransform>(path)->ScreenRect();
    }
    // Presses and releases at one point with no frame in between. The event system finds the
    // target by position, so a tap may also hit a gap and do nothing.
    void Tap(Platform::Vector2 at) {
        events->Press(at);
        events->Release(at);
    }
};

TEST_F(GateByTouch, RandomTapsPassAtMostOnceInAThousandOpeningsAndAGrownUpInFourTaps) {
    const Platform::Rect panel = ScreenRectOf("/Canvas/Dialogs/Gate/Card");
    std::mt19937 random(20240611);
    // The points cover the whole card, so a tap can land on a key, on the back button or between
    // them.
    std::uniform_real_distribution<float> x(panel.x, panel.xMax()), y(panel.y, panel.yMax());
    constexpr int kOpenings = 10000;
    int passes = 0, locks = 0, backs = 0;
    long taps = 0;
    for (int opening = 0; opening < kOpenings; ++opening) {
        while (ParentGate::IsLocked()) f.Step();
        bool passed = false;
        gate->Show([&](bool) { passed = true; });
        ASSERT_TRUE(gate->IsOpen());
        // An opening ends in one of three ways: the right digits, the third wrong answer in a row,
        // or the back button. Wrong answers are not reset between openings, so a lock may build up
        // over several of them.
        while (gate->IsOpen()) {
            Tap({x(random), y(random)});
            ++taps;
        }
        // The order of the tests matters: a pass is noted by the callback, a lock is read from the
        // gate, and what is left over is counted as the back button.
        if (passed) ++passes;
        else if (ParentGate::IsLocked()) ++locks;
        else ++backs;
        f.Step();  // past the moment in which presses are ignored after a closing
    }
    std::printf("random taps over the gate's panel: %d passes in %d openings (%d closed for 30 s, %d by the back "
                "button), %ld taps\n", passes, kOpenings, locks, backs, taps);
    // Multiplying keeps the comparison in whole numbers: with 10000 openings, at most 10 passes
    // are allowed.
    EXPECT_LE(passes * 1000, kOpenings);

    // A grown-up: one tap on the middle of each key of the asked digits.
    ParentGate::ResetMistakes();
    bool passed = false;
    gate->Show([&](bool) { passed = true; });
    int grownUpTaps = 0;
    for (char digit : gate->Current().Digits()) {
        // `digit` is a character and is appended as it stands, so '5' leads to the object named
        // Key5.
        Tap(ScreenRectOf(std::string("/Canvas/Dialogs/Gate/Key") + digit).Center());
        ++grownUpTaps;
    }
    std::printf("a grown-up passes in %d taps\n", grownUpTaps);
    EXPECT_TRUE(passed);
    EXPECT_LE(grownUpTaps, 4);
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
    // The whole journal is compared, so the two presses may cause one opening sound and one button
    // sound, in this order, and nothing else.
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
    // The same press means different answers: a confirmation hears false, an alert hears true,
    // since closing a note is its only answer. The shared list also shows that each callback ran
    // once.
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    EXPECT_FALSE(Dialogs()->ConfirmationOpen()) << "closing the alert opened no exit prompt";
}

TEST_F(PlaySceneBackKey, IsIgnoredWhileTheLoadingOverlayIsShown) {
    LoadScene();
    GUI_Loading::child = f.Find("/Canvas/Screen");  // stands in for the shown overlay
    PressBack();
    // The pointer is static and would outlive this test, so it is put back before the checks. The
    // second press then shows that the overlay alone had held the prompt back.
    GUI_Loading::child = nullptr;
    EXPECT_FALSE(Dialogs()->ConfirmationOpen());
    PressBack();
    EXPECT_TRUE(Dialogs()->ConfirmationOpen());
}

TEST_F(PlaySceneBackKey, AHiddenExitButtonMeansNoExitPrompt) {
    LoadScene();
    // Only the button is hidden and the dialogs stay in place, so the missing prompt is due to the
    // button's state.
    f.Find("/Canvas/Screen/Exit")->SetActive(false);  // as when recording the scene
    PressBack();
    EXPECT_FALSE(Dialogs()->ConfirmationOpen());
}

}  // namespace
