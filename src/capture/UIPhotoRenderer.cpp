#include "capture/UIPhotoRenderer.h"

#include <memory>

#include "core/EventManager.h"
#include "core/GameEvents.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/base/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"

BRINDLE_COMPONENT(UIPhotoRenderer)

void UIPhotoRenderer::Fields(Platform::FieldVisitor& v) {
    v("imageNameField", imageNameField);
    v("saveButton", saveButton);
}

void UIPhotoRenderer::OnCreate() { Init(); }

void UIPhotoRenderer::Init() {
    Platform::Button* button = saveButton.Get();
    if (!button) {
        Platform::Debug::LogError("UIPhotoRenderer: no save button");
        return;
    }
    button->interactable = true;
    button->onClick.AddListener(this, &UIPhotoRenderer::OnSaveButton);
}

void UIPhotoRenderer::OnSaveButton() {
    Platform::InputField* field = imageNameField.Get();
    if (!field) {
        Platform::Debug::LogError("UIPhotoRenderer: no name field");
        return;
    }
    EventManager::TriggerEvent(std::make_shared<GameEvent_PhotoRenderer_SaveImage>(field->GetText()));
}
