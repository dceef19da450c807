#pragma once
// This frame's input, built by the backend in frame step 1 and read by everyone afterwards.
// Touch, mouse and pen are one primary pointer. Screen positions are pixels from the window's
// lower-left corner, y up (see render/RenderModel.h).
//
// Virtual axes and buttons (VirtualInput below maps devices to them):
//   "Horizontal"  -1..1: Left/Right arrows, A/D, controller D-pad left/right, left stick x
//   "Vertical"    -1..1: Down/Up arrows, S/W, controller D-pad down/up, left stick y (up is +)
//   "Submit"      Return, keypad Enter, Space, controller A
//   "Fire1"       left Ctrl, controller B
//   "Jump"        Space, controller A
//   "Cancel"      Escape, the Back key (Android, TV remotes), controller B: the back key
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/base/Math.h"

namespace Platform {

struct PointerState {
    Vector2 position;        // screen pixels, origin lower-left, y up
    bool down = false;       // held now
    bool wentDown = false;   // pressed during this frame
    bool wentUp = false;     // released during this frame
    bool moved = false;
};

// Editing keys a focused text field reacts to (text itself arrives as UTF-8 in textInput).
enum class EditKey { Backspace, Return, Escape };

struct InputState {
    PointerState pointer;
    // Virtual axes in [-1, 1] ("Horizontal", "Vertical") and buttons ("Submit", "Fire1", "Jump", "Cancel").
    std::map<std::string, float, std::less<>> axes;
    std::map<std::string, bool, std::less<>> buttonsHeld;
    std::map<std::string, bool, std::less<>> buttonsDown;  // went down this frame
    std::string textInput;              // text typed this frame (UTF-8)
    std::vector<EditKey> editKeys;      // editing keys pressed this frame, in order
    // Set by a focused text field each frame; the backend opens the platform's text input
    // (on-screen keyboard, IME) while it is true.
    bool textInputWanted = false;
    // Set by the game when this frame's back key found nothing to close, answer or leave and the
    // game would let the app itself go (its main menu, nothing open); a backend whose system has
    // a back of its own (a browser's history) may then hand the key on to it.
    bool backKeyUnused = false;
    int controllers = 0;                // game controllers connected now

    float Axis(std::string_view name) const {
        auto it = axes.find(name);
        return it == axes.end() ? 0.0f : it->second;
    }
    bool ButtonDown(std::string_view name) const {
        auto it = buttonsDown.find(name);
        return it != buttonsDown.end() && it->second;
    }
    bool Button(std::string_view name) const {
        auto it = buttonsHeld.find(name);
        return it != buttonsHeld.end() && it->second;
    }
    // The primary pointer's button went down during this frame.
    bool PrimaryButtonDown() const { return pointer.wentDown; }
    // Clears the per-frame edges and typed text before the next frame's events are read.
    void BeginFrame() {
        pointer.wentDown = pointer.wentUp = pointer.moved = false;
        buttonsDown.clear();
        textInput.clear();
        editKeys.clear();
        textInputWanted = false;
        backKeyUnused = false;
    }
};

// Device sources of the virtual axes and buttons.
enum class InputKey {
    Left, Right, Up, Down, A, D, W, S, Return, KeypadEnter, Space, LeftCtrl, Escape, Back,
    Count
};
enum class PadButton { A, B, DpadLeft, DpadRight, DpadUp, DpadDown, Count };

// Turns raw device state (keys and controller buttons held, left sticks) into the virtual axes
// and buttons. The backend feeds it events in arrival order and calls Apply once per frame,
// after the events; a press and release within one frame still counts as went-down.
class VirtualInput {
public:
    static constexpr float StickDeadZone = 0.2f;

    void SetKey(InputKey key, bool down);
    // Controllers are told apart by an id (the backend's instance id).
    void SetPadButton(int pad, PadButton button, bool down);
    // Stick axes in -1..1, y up positive.
    void SetPadStick(int pad, Vector2 stick);
    void RemovePad(int pad);
    int PadCount() const { return static_cast<int>(pads_.size()); }

    // Writes the axes and buttons of this frame into `state` and starts the next frame's edges.
    void Apply(InputState& state);

private:
    struct Pad {
        int id;
        std::array<bool, static_cast<size_t>(PadButton::Count)> buttons{};
        Vector2 stick;
    };
    Pad& PadFor(int id);
    void NoteButtonSources();

    std::array<bool, static_cast<size_t>(InputKey::Count)> keys_{};
    std::vector<Pad> pads_;
    std::map<std::string, bool, std::less<>> wasHeld_;
    std::map<std::string, bool, std::less<>> pressedThisFrame_;
};

}  // namespace Platform
