/*
 * Recognises the full-screen and quit keys, reads and writes the stored choice, and switches an
 * SDL window between desktop full screen and a window. SwitchFullscreen makes the decisions
 * through the WindowSystem interface alone; SdlWindowSystem answers it with SDL calls and, under
 * X11, by asking the X server for the window's real size. Switching does not store the choice:
 * StoreFullscreen is a separate call.
 */
#include "platform/sdl/SdlWindowMode.h"

#include <string>

#include "platform/base/Log.h"
#include "platform/system/PreferenceStore.h"

// Last: with X11 it brings Xlib's macros (None, Status, ...).
#include <SDL_syswm.h>

namespace Platform::Sdl {

bool IsFullscreenToggle(const SDL_KeyboardEvent& key) {
    // Without the repeat test, holding the key down would flip the mode back and forth.
    if (key.type != SDL_KEYDOWN || key.repeat) return false;
    if (key.keysym.scancode == SDL_SCANCODE_F11) return true;
    const bool enter = key.keysym.scancode == SDL_SCANCODE_RETURN || key.keysym.scancode == SDL_SCANCODE_KP_ENTER;
    return enter && (key.keysym.mod & KMOD_ALT) != 0;
}

bool IsQuitKey(const SDL_KeyboardEvent& key) {
    if (key.type != SDL_KEYDOWN || key.repeat || key.keysym.sym != SDLK_q) return false;
    return (key.keysym.mod & KMOD_CTRL) != 0 && (key.keysym.mod & KMOD_ALT) == 0;
}

bool StoredFullscreen(const PreferenceStore* prefs) {
    // Anything stored other than exactly "1" counts as a window.
    return prefs && prefs->GetString(kFullscreenKey).value_or("") == "1";
}

void StoreFullscreen(PreferenceStore* prefs, bool fullscreen) {
    if (prefs) prefs->SetString(kFullscreenKey, fullscreen ? "1" : "0");
}

namespace {
bool operator==(SDL_Point a, SDL_Point b) {
    return a.x == b.x && a.y == b.y;
}

// After a switch: a window that is not full screen gets in SDL the size it has on the screen.
void FollowScreenSize(WindowSystem& system, bool fullscreen) {
    if (fullscreen) return;
    const SDL_Point screen = system.ScreenSize();
    // Where ScreenSize falls back to Size the two are equal, so nothing is resized.
    if (!(system.Size() == screen)) system.Resize(screen);
}

// XGetGeometry from the X library SDL has loaded, or null when there is none.
#if defined(SDL_VIDEO_DRIVER_X11)
decltype(&XGetGeometry) LoadXGetGeometry() {
    // Looked up once and kept for the life of the process, a failure too; the library is not
    // unloaded, so the pointer stays valid.
    static void* library = SDL_LoadObject("libX11.so.6");
    static auto function =
        library ? reinterpret_cast<decltype(&XGetGeometry)>(SDL_LoadFunction(library, "XGetGeometry"))
                : nullptr;
    return function;
}
#endif

class SdlWindowSystem : public WindowSystem {
  public:
    explicit SdlWindowSystem(SDL_Window* window) : window_(window) {}
    bool Request(bool fullscreen) override {
        return SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
    }
    std::string Error() override { return SDL_GetError(); }
    SDL_Point Size() override {
        SDL_Point size{};
        SDL_GetWindowSize(window_, &size.x, &size.y);
        return size;
    }
    SDL_Point ScreenSize() override {
#if defined(SDL_VIDEO_DRIVER_X11)
        SDL_SysWMinfo info;
        // SDL reads the version from the caller's struct and refuses the query if it is not filled
        // in.
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
            if (auto getGeometry = LoadXGetGeometry()) {
                ::Window root;
                int x, y;
                unsigned w, h, border, depth;
                // XGetGeometry returns zero on failure, which leads to the fallback below.
                if (getGeometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &w, &h, &border,
                                &depth))
                    return {static_cast<int>(w), static_cast<int>(h)};
            }
        }
#endif
        return Size();  // other window systems resize the window themselves
    }
    SDL_Point DisplaySize() override {
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &bounds) != 0) return Size();
        return {bounds.w, bounds.h};
    }
    void Resize(SDL_Point size) override {
        SDL_SetWindowSize(window_, size.x, size.y);
    }

  private:
    SDL_Window* window_;
};
}  // namespace

bool SwitchFullscreen(WindowSystem& system, bool fullscreen) {
    // Read before the request, as the test below needs the old size.
    const SDL_Point before = system.ScreenSize();
    if (!system.Request(fullscreen)) {
        Debug::LogWarning(std::string(fullscreen ? "Full screen" : "Leaving full screen") +
                          " failed: " + system.Error());
        return false;
    }
    if (fullscreen) {
        const SDL_Point now = system.ScreenSize();
        // A 1280x720 window on a 1920x1080 display that stays 1280x720 has failed; one that
        // becomes 1920x1040 has changed, and one that already filled the display matches it, so
        // both pass.
        if (!(now == system.DisplaySize()) && now == before) {
            Debug::LogWarning(
                "Full screen failed: the window kept its size (no window manager to switch it?)");
            // Clears SDL's full-screen state first, so that IsFullscreen reports a window and the
            // resize that may follow applies to one.
            system.Request(false);
            FollowScreenSize(system, false);
            return false;
        }
    }
    FollowScreenSize(system, fullscreen);
    return true;
}

bool SetFullscreen(SDL_Window* window, bool fullscreen) {
    SdlWindowSystem system(window);
    return SwitchFullscreen(system, fullscreen);
}

bool IsFullscreen(SDL_Window* window) {
    return (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

}  // namespace Platform::Sdl
