#pragma once
// Translates the text label on its own object once, on creation: the label's authored text is a
// literal key and becomes that key's literal in the language current then. A later change of
// language is not followed.
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace Platform {
class Text;
}

namespace Brindle::Translation {

class UITextTranslate : public Platform::Component {
public:
    void OnCreate() override;

    // The label on the same object, found on creation.
    Platform::Ref<Platform::Text> UIText;
};

}  // namespace Brindle::Translation
