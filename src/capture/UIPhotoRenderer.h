#pragma once
// The photo renderer's panel: a text field for the picture's name and a save button. A click
// raises GameEvent_PhotoRenderer_SaveImage with the field's text exactly as typed; the panel
// knows nothing of the renderer and gets no answer. The button stays usable, so several pictures
// can be saved in a row under different names.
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
    // On creation: the save button is made interactable and clicks call OnSaveButton.
    void Init();
    void OnSaveButton();

    // Editor-set.
    Platform::Ref<Platform::InputField> imageNameField;
    Platform::Ref<Platform::Button> saveButton;
};
