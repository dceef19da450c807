#pragma once
// This frame's input, built by the backend in frame step 1 and read by everyone afterwards.
// Touch, mouse and pen are one primary pointer.
#include <map>
#include <string>

#include "platform/Math.h"

namespace Platform {

struct PointerState {
    Vector2 position;        // screen pixels, origin top-left
    bool down = false;       // held now
    bool wentDown = false;   // pressed during this frame
    bool wentUp = false;     // released during this frame
    bool moved = false;
};

struct InputState {
    PointerState pointer;
    // Virtual axes in [-1, 1] ("Horizontal", "Vertical") and buttons ("Submit", "Fire1", "Jump").
    std::map<std::string, float, std::less<>> axes;
    std::map<std::string, bool, std::less<>> buttonsHeld;
    std::map<std::string, bool, std::less<>> buttonsDown;  // went down this frame

    float Axis(const std::string& name) const {
        auto it = axes.find(name);
        return it == axes.end() ? 0.0f : it->second;
    }
    bool ButtonDown(const std::string& name) const {
        auto it = buttonsDown.find(name);
        return it != buttonsDown.end() && it->second;
    }
    bool Button(const std::string& name) const {
        auto it = buttonsHeld.find(name);
        return it != buttonsHeld.end() && it->second;
    }
    // Clears the went-down/went-up edges before the next frame's events are read.
    void BeginFrame() {
        pointer.wentDown = pointer.wentUp = pointer.moved = false;
        buttonsDown.clear();
    }
};

}  // namespace Platform
