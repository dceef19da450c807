#pragma once
// Window or desktop full screen. The choice lives in the preference store under "FULLSCREEN"
// ("1" full screen, "0" window), so the next start opens the way the player left it.
#include <SDL.h>

namespace Platform {
class PreferenceStore;
}

namespace Platform::Sdl {

constexpr const char* kFullscreenKey = "FULLSCREEN";

// F11, or Alt with Return or keypad Enter, pressed (not a key repeat).
bool IsFullscreenToggle(const SDL_KeyboardEvent& key);

// The stored choice; false when none is stored or there is no store.
bool StoredFullscreen(const PreferenceStore* prefs);
void StoreFullscreen(PreferenceStore* prefs, bool fullscreen);

// Switches the window to desktop full screen or back; false (with a log line) when the video
// driver refuses.
bool SetFullscreen(SDL_Window* window, bool fullscreen);
bool IsFullscreen(SDL_Window* window);

}  // namespace Platform::Sdl
