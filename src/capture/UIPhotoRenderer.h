#pragma once
// The photo renderer's panel: a text field for the picture's name and a save button. A click
// raises GameEvent_PhotoRenderer_SaveImage with the field's text exactly as typed; the panel
// knows nothing of the renderer and gets no answer. The button stays usable, so several pictures
// can be saved in a row under different names. A name longer than the field's character limit is
// refused with an error line rather than cut: the panel takes the limit over from the field on
// Init, so the field keeps all that is typed.
#include "platform/scene/Component.h"
#include "platform/scene/Fields.h"
#include "platform/scene/Ref.h"

namespace Platform {
class Button;
class InputField;
}  // namespace Platform

class UIPhotoRenderer : public Platform::Component {
public:
    void Fields(Platform::FieldVisitor& v) override;
    // Init.
    void OnCreate() override;
    // On creation: takes the field's character limit over, makes the save button interactable
    // and has clicks call OnSaveButton.
    void Init();
    // Raises the save event with the field's text, unless it is over the limit.
    void OnSaveButton();

    // Editor-set.
    Platform::Ref<Platform::InputField> imageNameField;
    Platform::Ref<Platform::Button> saveButton;

private:
    int nameLimit_ = 0;  // the field's character limit as authored; 0: none
};
