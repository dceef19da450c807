/*
 * Opens the confirmation and alert dialogs through GUIController and answers them by clicking
 * buttons found by path. Order is the main subject: the probe screen, the sound requests and the
 * callbacks made by Noting() all append to the one static GuiJournal, so its entries show what ran
 * before what. Game time is shared as well: opening a dialog sets its scale to 0 and an answer
 * sets it to 1, without counting how many dialogs are open. Most tests call LoadDialogs first,
 * which also drops the journal entries of start-up.
 */
#include "gui/GUIController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "gui/GUI_Base.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Sequence.h"
#include "platform/ui/Graphic.h"

using Brindle::GUI::GUIController;
using GuiTest::GuiJournal;

namespace GuiTest {

// A screen GUI that notes whether the dialogs were still unprepared when it was initialized.
class ProbeScreen : public Brindle::GUI::GUI_Base {
public:
    // The state of the confirmation panel serves as a clock: "open" means that GUIController has
    // not closed the dialogs yet, "closed" that this screen was prepared too late.
    void Init() override {
        GUI_Base::Init();
        auto* confirmation = Owner()->GetScene()->Find("/Canvas/Confirmation");
        GuiJournal::Add(std::string("screen-init:confirmation-") + (confirmation->ActiveSelf() ? "open" : "closed"));
    }
};

// Counts game-time ticks of 0.1 s.
class GameTicker : public Platform::Component {
public:
    void OnSceneStart() override { StartSequence(Run()); }
    Platform::Sequence Run() {
        for (;;) {
            // The wait runs on game time, so at scale 0 the loop stays suspended here and ticks
            // stops growing.
            co_await Platform::WaitSeconds(0.1f);
            ++ticks;
        }
    }
    int ticks = 0;
};

}  // namespace GuiTest

// The names leave out the namespace, since the scene JSON refers to plain "ProbeScreen" and
// "GameTicker".
BRINDLE_COMPONENT_NAMED(GuiTest::ProbeScreen, "ProbeScreen")
BRINDLE_COMPONENT_NAMED(GuiTest::GameTicker, "GameTicker")

namespace {

class Dialog : public GuiTest::GuiFixture {
protected:
    void LoadDialogs() {
        ASSERT_TRUE(f.Load(GuiTest::DialogScene(GuiTest::ScreenObject("ProbeScreen", false),
                                                R"({"name": "Ticker", "components": [{"type": "GameTicker"}]})")));
        // Loading makes the probe screen write its own entry. Without this, comparisons of the
        // whole journal would have to list it too.
        GuiJournal::entries.clear();
    }
    std::string TextAt(const std::string& path) const { return f.Get<Platform::Text>(path)->text; }
    bool ConfirmationShown() const { return f.Find("/Canvas/Confirmation")->ActiveSelf(); }
    bool AlertShown() const { return f.Find("/Canvas/Alert")->ActiveSelf(); }
    // A callback that writes the state of the game at the moment it runs into the journal.
    Brindle::GUI::AnswerCallback Noting(const std::string& name) {
        // The name is copied into the callback, but the fixture is held by pointer, so the
        // callback must not run after the test has ended.
        return [this, name](bool answer) {
            // The scale is cut to a whole number to read as "0" or "1". A scale of 0.5 would show
            // as 0.
            GuiJournal::Add(name + "(" + (answer ? "yes" : "no") + ") scale=" + std::to_string(int(TimeScale())) +
                            " confirmation=" + (ConfirmationShown() ? "open" : "closed") +
                            " alert=" + (AlertShown() ? "open" : "closed"));
        };
    }
};

TEST_F(Dialog, InitPreparesTheScreenFirstThenClosesBothDialogs) {
    // Loads directly and not through LoadDialogs, which would clear the entry checked next.
    ASSERT_TRUE(f.Load(GuiTest::DialogScene(GuiTest::ScreenObject("ProbeScreen", false))));
    // A single entry also shows that the screen was initialized once.
    EXPECT_EQ(GuiJournal::entries, std::vector<std::string>{"screen-init:confirmation-open"});
    EXPECT_FALSE(ConfirmationShown());
    EXPECT_FALSE(AlertShown());
    ASSERT_NE(Dialogs(), nullptr);
    EXPECT_TRUE(Dialogs()->Initialized());
    EXPECT_EQ(Dialogs()->gui(), f.Get<Brindle::GUI::GUI_Base>("/Canvas/Screen"));
    EXPECT_TRUE(UnexpectedErrors().empty()) << f.ErrorText();
}

TEST_F(Dialog, ConfirmationShowsTheGivenTextsAndFallsBackToTheLanguagesYesAndNo) {
    struct Case {
        const char* language;
        const char* yes;
        const char* no;
        const char* expectYes;
        const char* expectNo;
    } cases[] = {
        {"en", "", "", "Yes", "No"},
        {"es", "", "", "Sí", "No"},
        {"de", "", "", "Ja", "Nein"},
        {"de", "Gern", "", "Gern", "Nein"},
        {"en", "", "Not now", "Yes", "Not now"},
    };
    LoadDialogs();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " '" + c.yes + "' '" + c.no + "'");
        // The scene is loaded once and the language changes between openings, so the fallback must
        // be looked up when the dialog opens, not kept from start-up. Each button falls back by
        // itself: "Gern" with an empty second text gives "Gern" and "Nein".
        SetLanguage(c.language);
        Dialogs()->ShowConfirmation("Shown as given & unchanged", c.yes, c.no, nullptr);
        EXPECT_TRUE(ConfirmationShown());
        EXPECT_EQ(TextAt("/Canvas/Confirmation/Text"), "Shown as given & unchanged");
        EXPECT_EQ(TextAt("/Canvas/Confirmation/Yes/Label"), c.expectYes);
        EXPECT_EQ(TextAt("/Canvas/Confirmation/No/Label"), c.expectNo);
        // Closes the dialog, so that the next case has to open it again.
        Click("/Canvas/Confirmation/No");
    }
}

TEST_F(Dialog, AnOpenDialogStopsGameTimeAndEitherAnswerLetsItRunAgain) {
    for (const char* answer : {"/Canvas/Confirmation/Yes", "/Canvas/Confirmation/No"}) {
        SCOPED_TRACE(answer);
        LoadDialogs();
        auto* ticker = f.Get<GuiTest::GameTicker>("/Ticker");
        // Thirty frames are half a second, enough for about five waits of 0.1 s. Asking for at
        // least 4 leaves room for rounding to whole frames.
        f.Step(30);
        int before = ticker->ticks;
        EXPECT_GE(before, 4);
        Dialogs()->ShowConfirmation("Sure?", "", "", nullptr);
        EXPECT_EQ(TimeScale(), 0.0f);
        f.Step(60);  // a real second
        // Compared exactly: if time went on, about ten more ticks would have come in.
        EXPECT_EQ(ticker->ticks, before) << "game-time waits stand still while the dialog is open";
        Click(answer);
        EXPECT_EQ(TimeScale(), 1.0f);
        f.Step(30);
        EXPECT_GE(ticker->ticks, before + 4);
    }
}

TEST_F(Dialog, AnswerClosesAndResumesThenCallsBackThenRequestsTheButtonSound) {
    struct Case {
        const char* button;
        const char* callbackEntry;
    } cases[] = {
        {"/Canvas/Confirmation/Yes", "answer(yes) scale=1 confirmation=closed alert=closed"},
        {"/Canvas/Confirmation/No", "answer(no) scale=1 confirmation=closed alert=closed"},
    };
    LoadDialogs();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        GuiJournal::entries.clear();
        Dialogs()->ShowConfirmation("Sure?", "", "", Noting("answer"));
        // The opening sound is requested by the call itself, before any answer.
        EXPECT_EQ(GuiJournal::entries, std::vector<std::string>{"sound:sound_open_panel"});
        Click(c.button);
        // The middle entry was written from inside the callback and already sees scale 1 and a
        // closed panel, so closing and resuming come before it. The button sound comes after it.
        EXPECT_EQ(GuiJournal::entries,
                  (std::vector<std::string>{"sound:sound_open_panel", c.callbackEntry, "sound:sound_button"}));
    }
}

TEST_F(Dialog, ACallbackMayOpenTheNextDialogAtOnce) {
    LoadDialogs();
    // Works because the first dialog is closed before its callback runs. The other way round, that
    // closing would hide the second dialog and restart the game under it.
    Dialogs()->ShowConfirmation("First?", "", "", [this](bool) {
        Dialogs()->ShowConfirmation("Second?", "", "", Noting("second"));
    });
    Click("/Canvas/Confirmation/Yes");
    EXPECT_TRUE(ConfirmationShown());
    EXPECT_EQ(TextAt("/Canvas/Confirmation/Text"), "Second?");
    EXPECT_EQ(TimeScale(), 0.0f) << "the second dialog pauses again";
    // The second opening sound comes before the button sound because the callback, and with it the
    // new opening, runs inside the first click.
    EXPECT_EQ(GuiJournal::entries, (std::vector<std::string>{"sound:sound_open_panel", "sound:sound_open_panel",
                                                             "sound:sound_button"}));
    Click("/Canvas/Confirmation/No");
    EXPECT_EQ(GuiJournal::With("second"), std::vector<std::string>{"second(no) scale=1 confirmation=closed alert=closed"});
}

TEST_F(Dialog, OfTwoUnansweredConfirmationsOnlyTheSecondCallbackIsCalledAndOnce) {
    LoadDialogs();
    Dialogs()->ShowConfirmation("First?", "One", "", Noting("first"));
    // There is one place for the callback, so the second opening replaces the first, which is
    // dropped without an answer. The label goes from "One" back to the language's "Yes".
    Dialogs()->ShowConfirmation("Second?", "", "", Noting("second"));
    EXPECT_EQ(TextAt("/Canvas/Confirmation/Text"), "Second?");
    EXPECT_EQ(TextAt("/Canvas/Confirmation/Yes/Label"), "Yes") << "the texts are replaced too";
    EXPECT_EQ(GuiJournal::With("sound:"), (std::vector<std::string>{"sound:sound_open_panel", "sound:sound_open_panel"}))
        << "the opening sound is requested again";
    Click("/Canvas/Confirmation/Yes");
    Click("/Canvas/Confirmation/Yes");  // the panel is closed: a button on it does not click
    // A few frames more, in case a callback were called late.
    f.Step(3);
    EXPECT_TRUE(GuiJournal::With("first").empty());
    EXPECT_EQ(GuiJournal::With("second"), std::vector<std::string>{"second(yes) scale=1 confirmation=closed alert=closed"});
}

TEST_F(Dialog, TheStoredCallbackIsKeptAfterTheAnswer) {
    LoadDialogs();
    Dialogs()->ShowConfirmation("Sure?", "", "", Noting("kept"));
    Click("/Canvas/Confirmation/Yes");
    // Calls the handler directly, because a button on the closed panel would not click. One entry
    // comes from the Yes click and one from this call.
    Dialogs()->OnConfirmationNo();  // an answer without a new opening reaches the same callback
    EXPECT_EQ(GuiJournal::With("kept").size(), 2u);
}

TEST_F(Dialog, ANullCallbackIsSkipped) {
    LoadDialogs();
    Dialogs()->ShowConfirmation("Sure?", "", "", nullptr);
    Click("/Canvas/Confirmation/Yes");
    Dialogs()->ShowAlert("Note", nullptr);
    Click("/Canvas/Alert/Close");
    // Only sounds are in the journal: a null callback takes away the call but neither of the two
    // sound requests.
    EXPECT_EQ(GuiJournal::entries, (std::vector<std::string>{"sound:sound_open_panel", "sound:sound_button",
                                                             "sound:sound_open_panel", "sound:sound_button"}));
}

TEST_F(Dialog, TheAlertShowsItsTextPausesAndAlwaysAnswersTrue) {
    LoadDialogs();
    Dialogs()->ShowAlert("Nothing more today", Noting("alert"));
    EXPECT_TRUE(AlertShown());
    EXPECT_EQ(TextAt("/Canvas/Alert/Text"), "Nothing more today");
    EXPECT_EQ(TimeScale(), 0.0f);
    Click("/Canvas/Alert/Close");
    // The alert uses the same callback type but has a single button, so the answer is "yes" and
    // carries no choice.
    EXPECT_EQ(GuiJournal::entries, (std::vector<std::string>{"sound:sound_open_panel",
                                                             "alert(yes) scale=1 confirmation=closed alert=closed",
                                                             "sound:sound_button"}));
}

TEST_F(Dialog, ClosingAnAlertOverAnOpenConfirmationResumesTheGameAnyway) {
    LoadDialogs();
    Dialogs()->ShowConfirmation("Sure?", "", "", Noting("confirmation"));
    Dialogs()->ShowAlert("Note", Noting("alert"));
    // The scale goes to 0 for the confirmation, is set to 0 again for the alert, and becomes 1
    // here although the confirmation is still open.
    Click("/Canvas/Alert/Close");
    EXPECT_TRUE(ConfirmationShown());
    EXPECT_EQ(TimeScale(), 1.0f) << "the scale is set, not restored";
    EXPECT_EQ(GuiJournal::With("alert"), std::vector<std::string>{"alert(yes) scale=1 confirmation=open alert=closed"});
    Click("/Canvas/Confirmation/No");
    // Each dialog keeps a callback of its own: opening and answering the alert has not replaced
    // the one that waits for the confirmation.
    EXPECT_EQ(GuiJournal::With("confirmation"),
              std::vector<std::string>{"confirmation(no) scale=1 confirmation=closed alert=closed"});
}

TEST_F(Dialog, DialogButtonsStillWorkWhileGameTimeStandsStill) {
    LoadDialogs();
    Dialogs()->ShowConfirmation("Sure?", "", "", Noting("answer"));
    // Frames go on while the scale is 0. A click that waited for game time would not get through
    // here, and the dialog could not be closed.
    f.Step(10);
    Click("/Canvas/Confirmation/Yes");
    EXPECT_EQ(GuiJournal::With("answer").size(), 1u);
}

}  // namespace
