/*
 * Reads the label's text as a key and writes the translation over it, so a second run would look
 * up the translated text instead of the key.
 */
#include "gui/UITextTranslate.h"

#include "locale/LocaleManager.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Graphic.h"

BRINDLE_COMPONENT_NAMED(Brindle::Translation::UITextTranslate, "UITextTranslate")

namespace Brindle::Translation {

void UITextTranslate::OnCreate() {
    UIText = GetComponent<Platform::Text>();
    if (Platform::Text* label = UIText.Get()) label->text = LocaleManager::GetLiteral(label->text);
}

}  // namespace Brindle::Translation
