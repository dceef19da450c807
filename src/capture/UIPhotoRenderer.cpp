/*
 * Joins a name field and a save button. Set-up moves the character limit out of the field and into
 * the panel, so the click handler sees the whole text and either raises the save event or logs a
 * refusal.
 */
#include "capture/UIPhotoRenderer.h"

#include <memory>
#include <string>

#include "core/EventManager.h"
#include "core/GameEvents.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/base/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"

BRINDLE_COMPONENT(UIPhotoRenderer)

namespace {
// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "né" is the three bytes 6E C3
// A9 and gives 2.
size_t CodePoints(const std::string& text) {
    size_t n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}
}  // namespace

void UIPhotoRenderer::Fields(Platform::FieldVisitor& v) {
    v("imageNameField", imageNameField);
    v("saveButton", saveButton);
}

void UIPhotoRenderer::OnCreate() { Init(); }

void UIPhotoRenderer::Init() {
    if (Platform::InputField* field = imageNameField.Get()) {
        // Read before it is zeroed; a second Init would read back that 0 and lose the limit.
        nameLimit_ = field->characterLimit;
        field->characterLimit = 0;
    }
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
    const std::string& name = field->GetText();
    // With a limit of 10, ten characters pass and eleven are refused. The first test also keeps a
    // negative limit from becoming a huge size_t.
    if (nameLimit_ > 0 && CodePoints(name) > static_cast<size_t>(nameLimit_)) {
        Platform::Debug::LogError("UIPhotoRenderer: refused an image name of " +
                                  std::to_string(CodePoints(name)) + " characters: the field holds " +
                                  std::to_string(nameLimit_) + "; nothing was saved");
        return;
    }
    EventManager::TriggerEvent(std::make_shared<GameEvent_PhotoRenderer_SaveImage>(name));
}
