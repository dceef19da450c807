#pragma once
// Window or desktop full screen. The choice lives in the preference store under "FULLSCREEN"
// ("1" full screen, "0" window), so the next start opens the way the player left it.
#include <SDL.h>

#include <string>

namespace Platform {
class PreferenceStore;
}

namespace Platform::Sdl {

constexpr const char* kFullscreenKey = "FULLSCREEN";

// F11, or Alt with Return or keypad Enter, pressed (not a key repeat).
bool IsFullscreenToggle(const SDL_KeyboardEvent& key);
// Ctrl (either) with Q, by the key's meaning in the keyboard layout, pressed (not a key repeat);
// Shift does not matter, Alt held as well (AltGr on some layouts) is not it.
bool IsQuitKey(const SDL_KeyboardEvent& key);

// The stored choice; false when none is stored or there is no store.
bool StoredFullscreen(const PreferenceStore* prefs);
void StoreFullscreen(PreferenceStore* prefs, bool fullscreen);

// What switching the window mode asks of the window system: SDL's calls over one window, or a
// test's stand-in. Sizes are in SDL's window units.
class WindowSystem {
  public:
    virtual ~WindowSystem() = default;
    // Asks for desktop full screen or a window; false when refused, the reason in Error().
    virtual bool Request(bool fullscreen) = 0;
    virtual std::string Error() = 0;
    // The size SDL takes the window to have (what the game draws for).
    virtual SDL_Point Size() = 0;
    // The size the window really has on the screen. Without a window manager, an X server leaves
    // a window as it is when full screen is asked for, while SDL takes it to fill the display.
    virtual SDL_Point ScreenSize() = 0;
    // The size of the display the window is on.
    virtual SDL_Point DisplaySize() = 0;
    // Gives a window (not full screen) this size.
    virtual void Resize(SDL_Point size) = 0;
};

// Switches to desktop full screen or back. Full screen took when the window now fills its display
// or its size changed on the screen (a window manager answered); when it did not, the request is
// taken back. Afterwards a window that is not full screen has in SDL the size it has on the
// screen, so the game draws for the window it really has. False, with a warning logged, when the
// switch was refused or did not take: the window is then as before.
bool SwitchFullscreen(WindowSystem& system, bool fullscreen);
// The same over SDL's window.
bool SetFullscreen(SDL_Window* window, bool fullscreen);
bool IsFullscreen(SDL_Window* window);

}  // namespace Platform::Sdl
