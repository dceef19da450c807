#pragma once
// The scene's two modal dialogs, a confirmation (yes / no) and an alert (close), and the start of
// the scene's screen GUI. Each playing scene holds exactly one, reached through G::Get()->gui().
//
// While a dialog is open the game-time scale is 0; answering sets it to exactly 1 (the earlier
// scale is not remembered). UI input, real-time waits and the scene switch go on meanwhile.
#include <functional>
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Fields.h"
#include "platform/scene/Ref.h"

namespace Platform {
class SceneObject;
class Text;
class Button;
}  // namespace Platform

namespace Brindle::GUI {

class GUI_Base;
class ParentGate;

// Receives a dialog's answer: true for yes (and always for a closed alert), false for no. May be
// empty. Callers that capture nothing keep one shared instance in a static field.
using AnswerCallback = std::function<void(bool)>;

// Speaks a question of the locale table in the current language (GameEvent_SpeakPrompt); an
// empty key stops the one being spoken. For the dialogs and the gate.
void SpeakQuestion(const std::string& key);

class GUIController : public Platform::Component {
public:
    void Fields(Platform::FieldVisitor& v) override;
    // The back key ("Cancel": Escape, Back, controller B), once per press, the topmost thing first:
    // an open gate closes (opening nothing), an open confirmation is answered no, an open alert
    // closes; with nothing of these open the screen GUI decides (GUI_Base::OnBackKey). Ignored
    // while the loading overlay is shown (a scene switch is under way).
    void OnFrame() override;
    void HandleBackKey();

    // Called once on scene start by the GameController, after the sound manager and before the
    // camera controller. Initializes the scene's screen GUI first (the first active GUI_Base in
    // the scene), then wires both dialogs and closes them.
    void Init();
    bool Initialized() const { return initialized_; }

    // Opens the confirmation. `text` is shown as given (callers look it up in the locale table);
    // an empty textYes / textNo falls back to the literals of "yes" / "no". Replaces the texts and
    // the callback of a confirmation already open; the replaced callback is never called.
    // Game-time scale 0, then "sound_open_panel" is requested.
    void ShowConfirmation(const std::string& text, const std::string& textYes, const std::string& textNo,
                          AnswerCallback callback);
    // The same for a question of the locale table: shows the literals of `key`, `keyYes` and
    // `keyNo` and speaks the question (GameEvent_SpeakPrompt with `key`), for a child who cannot
    // read it yet. Answering stops the voice.
    void ShowQuestion(const std::string& key, const std::string& keyYes, const std::string& keyNo,
                      AnswerCallback callback);
    // Opens the alert with `text` shown as given; its callback receives true when it closes.
    void ShowAlert(const std::string& text, AnswerCallback callback);
    // Opens the gate for grown-ups (ParentGate); `onPassed` runs only once it is passed. Without a
    // gate in the scene nothing opens and an error is logged: what it guards stays closed.
    void ShowParentGate(AnswerCallback onPassed);

    // Button listeners. Answering: presses reach nothing for the next 0.3 real seconds (the rest
    // of a double tap stays off what lay behind), game-time scale 1, panel closed, a spoken
    // question stopped, then the
    // callback (so it may open another dialog or switch scenes), then "sound_button" is
    // requested. The stored callback is kept after the answer.
    void OnConfirmationYes();
    void OnConfirmationNo();
    void OnAlertClose();

    // The screen GUI found by Init.
    GUI_Base* gui() const;
    bool ConfirmationOpen() const;
    bool AlertOpen() const;
    bool ParentGateOpen() const;

    // Editor-set.
    Platform::Ref<Platform::SceneObject> confirmation_panel;
    Platform::Ref<Platform::Text> confirmation_text;
    Platform::Ref<Platform::Text> confirmation_textYes;
    Platform::Ref<Platform::Text> confirmation_textNo;
    Platform::Ref<Platform::Button> confirmation_buttonYes;
    Platform::Ref<Platform::Button> confirmation_buttonNo;
    Platform::Ref<Platform::SceneObject> alert_panel;
    Platform::Ref<Platform::Text> alert_text;
    Platform::Ref<Platform::Button> alert_button;
    Platform::Ref<ParentGate> parent_gate;  // may be absent (then nothing it guards opens)

private:
    void InitConfirmation();
    void InitAlert();
    void AnswerConfirmation(bool answer);

    Platform::Ref<GUI_Base> _gui;
    AnswerCallback confirmationCallback;
    AnswerCallback alertCallback;
    bool initialized_ = false;
};

}  // namespace Brindle::GUI
