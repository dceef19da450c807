#pragma once
// Where the preference file lives: the --prefs folder when given, else the user's preference
// folder from SDL (created by SDL when missing).
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/system/PreferenceStore.h"

namespace Platform::Sdl {

std::optional<std::filesystem::path> PreferenceFolder(const std::string& overrideFolder);

// The device's store: a FilePreferenceStore in PreferenceFolder, or, when there is no folder, an
// in-memory store with an error logged (the values then last for this run only).
std::unique_ptr<PreferenceStore> OpenPreferenceStore(const std::string& overrideFolder);

}  // namespace Platform::Sdl
