/*
 * Picks the folder for saved preferences and opens the matching store, falling back to memory when
 * SDL yields no path.
 */
#include "platform/sdl/SdlPrefs.h"

#include <SDL.h>

#include "platform/system/FilePreferenceStore.h"
#include "platform/base/Log.h"

namespace Platform::Sdl {

std::optional<std::filesystem::path> PreferenceFolder(const std::string& overrideFolder) {
    if (!overrideFolder.empty()) return std::filesystem::path(overrideFolder);
    char* path = SDL_GetPrefPath("Brindle", "Brindle");
    if (!path) return std::nullopt;
    std::filesystem::path folder(path);
    // The string belongs to the caller; the path above already holds its own copy.
    SDL_free(path);
    return folder;
}

std::unique_ptr<PreferenceStore> OpenPreferenceStore(const std::string& overrideFolder) {
    if (auto folder = PreferenceFolder(overrideFolder)) return std::make_unique<FilePreferenceStore>(*folder);
    // Only a failed SDL_GetPrefPath leads here, so SDL's error text gives its reason.
    Debug::LogError(std::string("No preference folder (") + SDL_GetError() + "); preferences last for this run only");
    return std::make_unique<MemoryPreferenceStore>();
}

}  // namespace Platform::Sdl
