/*
 * Edits one line of UTF-8 text and mirrors it into a label and a placeholder. OnFrame feeds typed
 * text and edit keys through Append and Backspace into SetText, which limits, stores, redraws and
 * then notifies. Focus is not stored here: it is read from the event system's selected object, and
 * OnFrame compares it with wasFocused_ to detect the end of an edit.
 */
#include "platform/ui/InputField.h"

#include <cmath>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"

BRINDLE_COMPONENT_NAMED(Platform::InputField, "InputField")

namespace Platform {

namespace {
// UTF-8 continuation bytes have the form 10xxxxxx; counting the others counts code points, so é
// (C3 A9) counts as one.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }
size_t CodePoints(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += !IsContinuation(c);
    return n;
}
}  // namespace

void InputField::Fields(FieldVisitor& v) {
    v("text", text_);
    v("characterLimit", characterLimit);
    v("interactable", interactable);
    v("textComponent", textComponent);
    v("placeholder", placeholder);
}

void InputField::OnCreate() {
    text_ = Limited(text_);
    UpdateDisplay();
}

std::string InputField::Limited(const std::string& text) const {
    if (characterLimit <= 0 || CodePoints(text) <= static_cast<size_t>(characterLimit)) return text;
    size_t count = 0, i = 0;
    for (; i < text.size(); ++i) {
        // Cuts only before a lead byte, so no character is split: with limit 2, "aéb" (4 bytes)
        // stops at byte 3 and keeps "aé".
        if (!IsContinuation(static_cast<unsigned char>(text[i]))) {
            if (count == static_cast<size_t>(characterLimit)) break;
            ++count;
        }
    }
    return text.substr(0, i);
}

void InputField::SetTextWithoutNotify(const std::string& text) {
    text_ = Limited(text);
    UpdateDisplay();
}

void InputField::SetText(const std::string& text) {
    std::string limited = Limited(text);
    // Compared after limiting, so typing into a full field notifies nobody.
    if (limited == text_) return;
    text_ = std::move(limited);
    UpdateDisplay();
    onValueChanged.Invoke(text_);
}

void InputField::Append(const std::string& typed) {
    // Control characters never enter a one-line field.
    std::string clean;
    // The cast keeps bytes from 0x80 up, which are negative where char is signed and would fail
    // the test, losing non-ASCII text.
    for (char c : typed)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) clean += c;
    if (!clean.empty()) SetText(text_ + clean);
}

void InputField::Backspace() {
    if (text_.empty()) return;
    size_t i = text_.size() - 1;
    while (i > 0 && IsContinuation(static_cast<unsigned char>(text_[i]))) --i;
    SetText(text_.substr(0, i));
}

bool InputField::IsFocused() const {
    EventSystem* es = EventSystem::Current();
    return es && es->Selected() == Owner() && interactable && IsActiveAndEnabled();
}

void InputField::Focus() {
    if (EventSystem* es = EventSystem::Current()) es->SetSelected(Owner());
}

void InputField::Unfocus() {
    EventSystem* es = EventSystem::Current();
    if (es && es->Selected() == Owner()) es->SetSelected(nullptr);
}

void InputField::OnPress(Vector2) {
    if (interactable) Focus();
}

void InputField::OnFrame() {
    bool focused = IsFocused();
    if (focused) {
        InputState& input = Runtime::Current()->Input();
        input.textInputWanted = true;
        // Text goes in before the keys, so characters arriving in the same frame as Return are
        // part of what onEndEdit gets.
        if (!input.textInput.empty()) Append(input.textInput);
        for (EditKey k : input.editKeys) {
            if (k == EditKey::Backspace) Backspace();
            if (k == EditKey::Return || k == EditKey::Escape) {
                Unfocus();
                break;
            }
        }
    }
    bool now = IsFocused();
    // Focus lost since the last frame, or gained and ended within this one.
    if ((wasFocused_ || focused) && !now) onEndEdit.Invoke(text_);
    wasFocused_ = now;
    UpdateDisplay();
}

void InputField::UpdateDisplay() {
    bool focused = IsFocused();
    if (Text* t = textComponent.Get()) {
        Runtime* rt = Runtime::Current();
        // On for the first half of each second of real time: shown at 12.3, hidden at 12.7. The
        // caret goes into the label only, not into text_.
        bool caret = focused && rt && std::fmod(rt->Clock().realTime, 1.0) < 0.5;
        t->text = caret ? text_ + "|" : text_;
    }
    if (SceneObject* p = placeholder.Get()) {
        bool show = text_.empty() && !focused;
        if (p->ActiveSelf() != show) p->SetActive(show);
    }
}

}  // namespace Platform
