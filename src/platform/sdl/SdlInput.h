#pragma once
// SDL events into the engine's input state: mouse, touch and pen as one primary pointer (the
// first finger down owns it until it lifts), keyboard and game controllers into the virtual axes
// and buttons, typed text and editing keys for text fields. Controllers plugged in or out while
// running are opened and closed as their events arrive.
#include <SDL.h>

#include <map>

#include "platform/scene/Input.h"

namespace Platform::Sdl {

class SdlInput {
public:
    SdlInput();
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // One event. windowSize is the window in its own units (for mouse coordinates), outputSize the
    // drawable in pixels; positions are scaled to pixels and turned to y up.
    void Handle(const SDL_Event& event, InputState& state, Vector2 windowSize, Vector2 outputSize);
    // After this frame's events: fills the virtual axes and buttons.
    void FinishFrame(InputState& state);
    // Opens or closes the platform's text input to match what the frame asked for.
    void UpdateTextInput(const InputState& state);

    int Controllers() const { return static_cast<int>(controllers_.size()); }

private:
    void SetPointer(InputState& state, Vector2 position, int change);  // change: +1 down, -1 up, 0 move
    void Open(int deviceIndex);
    VirtualInput virtual_;
    std::map<SDL_JoystickID, SDL_GameController*> controllers_;
    bool fingerOwnsPointer_ = false;
    SDL_FingerID finger_ = 0;
    bool textInputOn_ = false;
};

}  // namespace Platform::Sdl
