#pragma once
// The screen GUI of a scene: exactly one component derived from GUI_Base per playing scene,
// initialized once on scene start by the scene's dialogs (GUIController::Init).
#include "gui/GUIController.h"
#include "platform/scene/Component.h"
#include "platform/scene/Fields.h"
#include "platform/scene/Ref.h"

namespace Platform {
class Button;
}

namespace Brindle::GUI {

class GUI_Base : public Platform::Component {
public:
    void Fields(Platform::FieldVisitor& v) override;

    // Wires the exit button, if there is one. Overrides call this first.
    virtual void Init();
    // Hides the exit button (for recording the screen without it). Nothing in the game calls it.
    virtual void PrepareForRecordScene();
    // The back key with no dialog open (GUIController::HandleBackKey). A play scene's screen opens
    // the exit confirmation, as its exit button does, when the button is there and shown; the
    // main menu closes its open panel and otherwise does nothing, so a child cannot leave by
    // accident. Returns whether the key did something.
    virtual bool OnBackKey();

    // Editor-set; may be absent (the screen then has no exit).
    Platform::Ref<Platform::Button> exitButton;

    // The answer handler of the exit confirmation: one shared instance, made on first use. On
    // yes it raises GameEvent_LoadScene(SCENE_MAIN); on no it does nothing.
    static const AnswerCallback& ExitCallback();

protected:
    GUI_Base() = default;
    // Asks for the exit confirmation ("sure_to_Exit_text", "yes", "no").
    virtual void OnExitButton();
};

}  // namespace Brindle::GUI
