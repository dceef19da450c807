#pragma once
// Scenes and recorders for the dialog, screen-GUI and main-menu tests.
//
// GuiJournal collects, in order, what went over the bus ("sound:sound_button", "load:1",
// "music:-12", "soundvol:0", "shownAnimal:...") plus whatever a test appends itself, so that one
// list shows the order of callbacks, sounds and scene requests.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "camera/CameraController.h"
#include "core/AnalyticsHelper.h"
#include "core/GameController.h"
#include "core/LinkSettings.h"
#include "core/UserSettings.h"
#include "gui/GUIController.h"
#include "gui/ParentGate.h"
#include "locale/LocaleManager.h"
#include "platform/base/Time.h"
#include "support/SceneFixture.h"

namespace GuiTest {

struct GuiJournal {
    static inline std::vector<std::string> entries;
    // When set, its text is appended to each "load:" entry (what a listener sees at that moment).
    static inline std::function<std::string()> loadNote;
    static void Add(std::string e) { entries.push_back(std::move(e)); }
    // The entries that start with `prefix`.
    static std::vector<std::string> With(const std::string& prefix);
};

// The dialogs' objects under /Canvas, wired to a GUIController on /Canvas. `screen` is the JSON of
// the screen GUI's object (placed as /Canvas/Screen's sibling, first child of the canvas); the
// confirmation and alert panels start active, as authored, so tests can see Init close them.
std::string DialogScene(const std::string& screen, const std::string& extraRoots = "");

// A screen object "/Canvas/Screen" with the given GUI component type and an exit button at
// /Canvas/Screen/Exit (when withExit).
std::string ScreenObject(const std::string& type, bool withExit, const std::string& extraFields = "");

// The fixture of the GUI tests: fresh locale state in English, fresh shared assets, game time
// running, the journal cleared, analytics recorded.
class GuiFixture : public ::testing::Test {
protected:
    GuiFixture();
    ~GuiFixture() override;

    Brindle::GUI::GUIController* Dialogs() const;
    void SetLanguage(const std::string& code) { LocaleManager::loadLocale(code); }
    float TimeScale() const { return Platform::Time::TimeScale(); }
    void Click(const std::string& path);
    // The scene's gate for grown-ups (/Canvas/Gate in DialogScene), and taps on its keys: the
    // right digits (or, with right false, one wrong first digit).
    Brindle::GUI::ParentGate* Gate() const;
    void AnswerGate(bool right = true);
    // One frame in which the back key ("Cancel") went down; whether the game left it unused
    // (InputState::backKeyUnused).
    bool PressBack();
    // Error lines other than the start-up's note that these scenes have no sound manager.
    std::vector<std::string> UnexpectedErrors() const;

    TestSupport::SceneFixture f;
    AnalyticsHelper::Recorder analytics;
};

}  // namespace GuiTest
