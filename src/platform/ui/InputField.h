#pragma once
// A one-line text input field. A press on it takes the focus (it becomes the event system's
// selected object); while focused it asks the backend for text input (on-screen keyboard, IME),
// appends what is typed, Backspace removes the last character, Return ends the edit
// (onEndEdit) and Escape or a press elsewhere drops the focus. textComponent shows the text,
// with a blinking caret while focused; placeholder shows while the text is empty and the field
// not focused. characterLimit > 0 caps the length in characters (code points).
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Listeners.h"

namespace Platform {

class Text;
class SceneObject;

class InputField : public Component {
public:
    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void OnFrame() override;
    bool HandlesPointer() const override { return true; }
    void OnPress(Vector2 screen) override;

    int characterLimit = 0;
    bool interactable = true;
    Ref<Text> textComponent;
    Ref<SceneObject> placeholder;

    Listeners<const std::string&> onValueChanged;
    Listeners<const std::string&> onEndEdit;

    const std::string& GetText() const { return text_; }
    void SetText(const std::string& text);  // notifies onValueChanged when it changes
    void SetTextWithoutNotify(const std::string& text);
    // Typing, as the backend's text input delivers it.
    void Append(const std::string& typed);
    void Backspace();
    bool IsFocused() const;
    void Focus();
    void Unfocus();

private:
    std::string Limited(const std::string& text) const;
    void UpdateDisplay();
    std::string text_;
    bool wasFocused_ = false;
};

}  // namespace Platform
