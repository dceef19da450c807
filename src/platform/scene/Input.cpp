#include "platform/scene/Input.h"

#include <algorithm>
#include <cmath>

namespace Platform {

namespace {
// The virtual buttons and what drives each. A new button is one more row here (with its keys in
// InputKey and PadButton and the backend's map of device keys to them).
constexpr size_t kMaxSources = 3;
constexpr InputKey kNoKey = InputKey::Count;
constexpr PadButton kNoPad = PadButton::Count;
struct ButtonSources {
    const char* name;
    std::array<InputKey, kMaxSources> keys;   // unused slots: kNoKey
    std::array<PadButton, kMaxSources> pads;  // unused slots: kNoPad
};
constexpr ButtonSources kButtons[] = {
    {"Submit", {InputKey::Return, InputKey::KeypadEnter, InputKey::Space}, {PadButton::A, kNoPad, kNoPad}},
    // The controller's B is the back key alone: a select there would press what lies under the TV
    // cursor while the same press closes or answers what is open.
    {"Fire1", {InputKey::LeftCtrl, kNoKey, kNoKey}, {kNoPad, kNoPad, kNoPad}},
    {"Jump", {InputKey::Space, kNoKey, kNoKey}, {PadButton::A, kNoPad, kNoPad}},
    {"Cancel", {InputKey::Escape, InputKey::Back, kNoKey}, {PadButton::B, kNoPad, kNoPad}},
};

float DeadZone(float v) {
    float m = std::fabs(v);
    if (m < VirtualInput::StickDeadZone) return 0.0f;
    float scaled = std::min(1.0f, (m - VirtualInput::StickDeadZone) / (1.0f - VirtualInput::StickDeadZone));
    return v < 0 ? -scaled : scaled;
}
// The source with the largest magnitude wins; ties keep the earlier.
void TakeLarger(float& current, float candidate) {
    if (std::fabs(candidate) > std::fabs(current)) current = candidate;
}
}  // namespace

void VirtualInput::SetKey(InputKey key, bool down) {
    keys_[static_cast<size_t>(key)] = down;
    NoteButtonSources();
}

VirtualInput::Pad& VirtualInput::PadFor(int id) {
    for (Pad& p : pads_)
        if (p.id == id) return p;
    pads_.push_back(Pad{id, {}, {}});
    return pads_.back();
}

void VirtualInput::SetPadButton(int pad, PadButton button, bool down) {
    PadFor(pad).buttons[static_cast<size_t>(button)] = down;
    NoteButtonSources();
}

void VirtualInput::SetPadStick(int pad, Vector2 stick) { PadFor(pad).stick = stick; }

void VirtualInput::RemovePad(int pad) {
    for (auto it = pads_.begin(); it != pads_.end(); ++it)
        if (it->id == pad) {
            pads_.erase(it);
            break;
        }
    NoteButtonSources();
}

void VirtualInput::NoteButtonSources() {
    for (const ButtonSources& b : kButtons) {
        bool held = false;
        for (InputKey k : b.keys)
            if (k != kNoKey) held = held || keys_[static_cast<size_t>(k)];
        for (const Pad& p : pads_)
            for (PadButton pb : b.pads)
                if (pb != kNoPad) held = held || p.buttons[static_cast<size_t>(pb)];
        bool& was = wasHeld_[b.name];
        if (held && !was) pressedThisFrame_[b.name] = true;
        was = held;
    }
}

void VirtualInput::Apply(InputState& state) {
    auto key = [&](InputKey k) { return keys_[static_cast<size_t>(k)] ? 1.0f : 0.0f; };
    float h = std::clamp(std::max(key(InputKey::Right), key(InputKey::D)) - std::max(key(InputKey::Left), key(InputKey::A)),
                         -1.0f, 1.0f);
    float v = std::clamp(std::max(key(InputKey::Up), key(InputKey::W)) - std::max(key(InputKey::Down), key(InputKey::S)),
                         -1.0f, 1.0f);
    for (const Pad& p : pads_) {
        auto b = [&](PadButton pb) { return p.buttons[static_cast<size_t>(pb)] ? 1.0f : 0.0f; };
        TakeLarger(h, b(PadButton::DpadRight) - b(PadButton::DpadLeft));
        TakeLarger(v, b(PadButton::DpadUp) - b(PadButton::DpadDown));
        TakeLarger(h, DeadZone(p.stick.x));
        TakeLarger(v, DeadZone(p.stick.y));
    }
    state.axes["Horizontal"] = std::clamp(h, -1.0f, 1.0f);
    state.axes["Vertical"] = std::clamp(v, -1.0f, 1.0f);
    for (const ButtonSources& b : kButtons) {
        state.buttonsHeld[b.name] = wasHeld_[b.name];
        auto it = pressedThisFrame_.find(b.name);
        state.buttonsDown[b.name] = it != pressedThisFrame_.end() && it->second;
    }
    pressedThisFrame_.clear();
    state.controllers = PadCount();
}

}  // namespace Platform
