/*
 * Builds the JSON scenes, the event recorder and the fixture that the GUI tests share. DialogScene
 * wraps a screen object, such as one from ScreenObject, in a scene whose probe component listens
 * on the bus and writes sounds, scene requests and volume changes to the journal. The fixture
 * resets shared static state around each test and then acts on the loaded scene through clicks,
 * answers to the parent gate and back key presses. Dialogs and Gate look their objects up at each
 * call, so they follow a newly loaded scene.
 */
#include "GuiTestSupport.h"

#include "core/EventManager.h"
#include "core/GameEvents.h"
#include "gui/ParentGate.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Button.h"

namespace GuiTest {

// Records the bus traffic the GUI produces into the journal.
class GuiProbe : public Platform::Component {
public:
    void OnCreate() override {
        EventManager::AddListener(EventManager::EventDelegate<GameEvent_PlaySoundClip>::Bind(this, &GuiProbe::OnSound));
        EventManager::AddListener(EventManager::EventDelegate<GameEvent_LoadScene>::Bind(this, &GuiProbe::OnLoad));
        EventManager::AddListener(EventManager::EventDelegate<GameEvent_MusicVolumeChange>::Bind(this, &GuiProbe::OnMusic));
        EventManager::AddListener(EventManager::EventDelegate<GameEvent_SoundVolumeChange>::Bind(this, &GuiProbe::OnSoundVol));
    }
    void OnSound(GameEvent_PlaySoundClip& e) { GuiJournal::Add("sound:" + e.soundName); }
    // The scene is written as its enum number, so value 0 gives "load:0". The note is called while
    // the event is being delivered, which captures the state at that moment and not at the end of
    // the test.
    void OnLoad(GameEvent_LoadScene& e) { GuiJournal::Add("load:" + std::to_string(static_cast<int>(e.scene)) + (GuiJournal::loadNote ? GuiJournal::loadNote() : "")); }
    void OnMusic(GameEvent_MusicVolumeChange& e) { GuiJournal::Add("music:" + std::to_string(e.volume)); }
    void OnSoundVol(GameEvent_SoundVolumeChange& e) { GuiJournal::Add("soundvol:" + std::to_string(e.volume)); }
};

}  // namespace GuiTest

// DialogScene and the play scene tests place the probe by this name.
BRINDLE_COMPONENT_NAMED(GuiTest::GuiProbe, "GuiProbe")

namespace GuiTest {

std::vector<std::string> GuiJournal::With(const std::string& prefix) {
    std::vector<std::string> out;
    // Searching backwards from position 0 can only match at the very start, so "load:" finds
    // "load:0" but not an entry that merely contains it. The order of the entries is kept.
    for (auto& e : entries)
        if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
}

std::string ScreenObject(const std::string& type, bool withExit, const std::string& extraFields) {
    // Each optional fragment brings its own leading comma, so leaving it out still gives valid
    // JSON. A caller's extraFields must start with a comma too.
    std::string exitField = withExit ? R"(, "exitButton": "@/Canvas/Screen/Exit:Button")" : "";
    std::string children = withExit ? R"(, "children": [{"name": "Exit", "components": [{"type": "Button"}]}])" : "";
    // For type "GUI_Colors" without an exit this gives {"name": "Screen", "components": [{"type":
    // "GUI_Colors"}]}.
    return R"({"name": "Screen", "components": [{"type": ")" + type + "\"" + exitField + extraFields + "}]" + children +
           "}";
}

std::string DialogScene(const std::string& screen, const std::string& extraRoots) {
    // The text is pasted together without any escaping. A comma follows the screen, so it must be
    // one complete JSON object and not empty. The comma before extraRoots is added only when there
    // is something to follow it, and several extra roots need their own commas between them.
    return R"({"objects": [
        {"name": "Bus", "components": [{"type": "EventManager"}, {"type": "GuiProbe"}]},
        {"name": "GameController", "components": [{"type": "GameController", "gameModeType": "template:GameMode_ToCopy"}]},
        {"name": "Camera", "components": [{"type": "Camera"}, {"type": "CameraController"}]},
        {"name": "Canvas", "components": [{"type": "GUIController",
            "confirmation_panel": "@/Canvas/Confirmation",
            "confirmation_text": "@/Canvas/Confirmation/Text:Text",
            "confirmation_textYes": "@/Canvas/Confirmation/Yes/Label:Text",
            "confirmation_textNo": "@/Canvas/Confirmation/No/Label:Text",
            "confirmation_buttonYes": "@/Canvas/Confirmation/Yes:Button",
            "confirmation_buttonNo": "@/Canvas/Confirmation/No:Button",
            "alert_panel": "@/Canvas/Alert",
            "alert_text": "@/Canvas/Alert/Text:Text",
            "alert_button": "@/Canvas/Alert/Close:Button",
            "parent_gate": "@/Canvas/Gate:ParentGate"}],
         "children": [
            )" + screen + R"(,
            {"name": "Confirmation", "children": [
                {"name": "Text", "components": [{"type": "Text", "text": "authored question"}]},
                {"name": "Yes", "components": [{"type": "Button"}],
                 "children": [{"name": "Label", "components": [{"type": "Text", "text": "authored yes"}]}]},
                {"name": "No", "components": [{"type": "Button"}],
                 "children": [{"name": "Label", "components": [{"type": "Text", "text": "authored no"}]}]}]},
            {"name": "Alert", "children": [
                {"name": "Text", "components": [{"type": "Text", "text": "authored alert"}]},
                {"name": "Close", "components": [{"type": "Button"}]}]},
            {"name": "Gate", "components": [{"type": "ParentGate", "gate_panel": "@/Canvas/Gate",
                "gate_text": "@/Canvas/Gate/Text:Text", "gate_entry": "@/Canvas/Gate/Entry:Text",
                "gate_key0": "@/Canvas/Gate/Key0:Button", "gate_key1": "@/Canvas/Gate/Key1:Button",
                "gate_key2": "@/Canvas/Gate/Key2:Button", "gate_key3": "@/Canvas/Gate/Key3:Button",
                "gate_key4": "@/Canvas/Gate/Key4:Button", "gate_key5": "@/Canvas/Gate/Key5:Button",
                "gate_key6": "@/Canvas/Gate/Key6:Button", "gate_key7": "@/Canvas/Gate/Key7:Button",
                "gate_key8": "@/Canvas/Gate/Key8:Button", "gate_key9": "@/Canvas/Gate/Key9:Button",
                "gate_buttonBack": "@/Canvas/Gate/Back:Button"}],
             "children": [
                {"name": "Text", "components": [{"type": "Text", "text": "authored gate"}]},
                {"name": "Entry", "components": [{"type": "Text"}]},
                {"name": "Key0", "components": [{"type": "Button"}]}, {"name": "Key1", "components": [{"type": "Button"}]},
                {"name": "Key2", "components": [{"type": "Button"}]}, {"name": "Key3", "components": [{"type": "Button"}]},
                {"name": "Key4", "components": [{"type": "Button"}]}, {"name": "Key5", "components": [{"type": "Button"}]},
                {"name": "Key6", "components": [{"type": "Button"}]}, {"name": "Key7", "components": [{"type": "Button"}]},
                {"name": "Key8", "components": [{"type": "Button"}]}, {"name": "Key9", "components": [{"type": "Button"}]},
                {"name": "Back", "components": [{"type": "Button"}]}]}
         ]}
        )" + (extraRoots.empty() ? "" : "," + extraRoots) + R"(
    ]})";
}

// Locale, shared settings, journal and gate mistakes are static and would leak from one test to
// the next. English is loaded on top of the restored state, hence the order of the first two
// calls.
GuiFixture::GuiFixture() {
    LocaleManager::RestoreInitialState();
    LocaleManager::loadLocale("en");
    Brindle::Game::UserSettings::ForgetShared();
    Brindle::Game::LinkSettings::ForgetShared();
    GuiJournal::entries.clear();
    GuiJournal::loadNote = nullptr;
    Brindle::GUI::ParentGate::ResetMistakes();
}

GuiFixture::~GuiFixture() {
    // A note may capture variables of the test that set it, so it must not outlive that test.
    GuiJournal::loadNote = nullptr;
    LocaleManager::RestoreInitialState();
    Brindle::Game::UserSettings::ForgetShared();
    Brindle::Game::LinkSettings::ForgetShared();
}

Brindle::GUI::GUIController* GuiFixture::Dialogs() const {
    // Null when no game controller exists, for instance before a scene is loaded.
    auto* game = Brindle::Game::G::Get();
    return game ? game->gui() : nullptr;
}

// Calls the button directly, without a screen position, so nothing lying over it can catch the
// click. Tests about real touches use the EventSystem instead.
void GuiFixture::Click(const std::string& path) {
    auto* button = f.Get<Platform::Button>(path);
    ASSERT_NE(button, nullptr) << path;
    button->Click();
}

Brindle::GUI::ParentGate* GuiFixture::Gate() const {
    Brindle::GUI::GUIController* dialogs = Dialogs();
    return dialogs ? dialogs->parent_gate.Get() : nullptr;
}

void GuiFixture::AnswerGate(bool right) {
    Brindle::GUI::ParentGate* gate = Gate();
    ASSERT_NE(gate, nullptr);
    ASSERT_TRUE(gate->IsOpen()) << "the gate for grown-ups is not open";
    // A copy, so the loop below types the answer to this question even if a tap changes the gate's
    // state.
    const std::string digits = gate->Current().Digits();
    // The wrong digit is the right one plus one, wrapping at ten: 4 becomes 5 and 9 becomes 0. It
    // therefore never equals the right digit.
    if (!right) {
        // One wrong first digit: a single wrong answer.
        const int wrong = (digits[0] - '0' + 1) % 10;
        ASSERT_NE(gate->gate_keys[static_cast<size_t>(wrong)].Get(), nullptr);
        gate->gate_keys[static_cast<size_t>(wrong)].Get()->Click();
        return;
    }
    // The keys are indexed by their digit, so '7' - '0' selects gate_keys[7].
    for (char digit : digits) {
        Platform::Button* key = gate->gate_keys[static_cast<size_t>(digit - '0')].Get();
        ASSERT_NE(key, nullptr);
        key->Click();
    }
}

bool GuiFixture::PressBack() {
    Platform::InputState& input = f.runtime.Input();
    input.buttonsDown["Cancel"] = true;
    input.buttonsHeld["Cancel"] = true;
    f.Step();
    // Read before BeginFrame, because the flag belongs to the frame that has just run.
    const bool unused = input.backKeyUnused;
    input.BeginFrame();
    // Released by hand, so that later frames do not see the key as still held.
    input.buttonsHeld["Cancel"] = false;
    return unused;
}

// Drops only lines that begin with the known note. An error that quotes it further on is still
// returned.
std::vector<std::string> GuiFixture::UnexpectedErrors() const {
    std::vector<std::string> out;
    for (const std::string& e : f.log.Texts(Platform::LogLevel::Error))
        if (e.rfind("GameController: no SoundManager", 0) != 0) out.push_back(e);
    return out;
}

}  // namespace GuiTest
