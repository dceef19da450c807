#include "platform/sdl/SdlWindowMode.h"

#include <string>

#include "platform/base/Log.h"
#include "platform/system/PreferenceStore.h"

namespace Platform::Sdl {

bool IsFullscreenToggle(const SDL_KeyboardEvent& key) {
    if (key.type != SDL_KEYDOWN || key.repeat) return false;
    if (key.keysym.scancode == SDL_SCANCODE_F11) return true;
    const bool enter = key.keysym.scancode == SDL_SCANCODE_RETURN || key.keysym.scancode == SDL_SCANCODE_KP_ENTER;
    return enter && (key.keysym.mod & KMOD_ALT) != 0;
}

bool StoredFullscreen(const PreferenceStore* prefs) {
    return prefs && prefs->GetString(kFullscreenKey).value_or("") == "1";
}

void StoreFullscreen(PreferenceStore* prefs, bool fullscreen) {
    if (prefs) prefs->SetString(kFullscreenKey, fullscreen ? "1" : "0");
}

bool SetFullscreen(SDL_Window* window, bool fullscreen) {
    if (SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) return true;
    Debug::LogWarning(std::string(fullscreen ? "Full screen" : "Leaving full screen") + " failed: " + SDL_GetError());
    return false;
}

bool IsFullscreen(SDL_Window* window) {
    return (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

}  // namespace Platform::Sdl
