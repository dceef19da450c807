// The stored settings (the "user-save-values" preference): parsed, written back and read again
// unchanged; and loaded by UserSettings as at start-up, unreadable text kept aside.
#include <cstdlib>

#include "FuzzSupport.h"
#include "core/UserSettings.h"

using Brindle::Game::UserSettings;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::Environment& env = Fuzz::Env();
    const std::string text = Fuzz::Text(data, size);
    std::string error;
    if (auto pairs = UserSettings::ParseStoredText(text, error)) {
        const std::string written = UserSettings::ToStoredText(*pairs);
        auto again = UserSettings::ParseStoredText(written, error);
        if (!again || *again != *pairs) std::abort();  // what is written must read back the same
    }
    env.prefs.values.clear();
    env.prefs.values[std::string(UserSettings::listPersistentKey)] = text;
    UserSettings settings;
    settings.initValues = {{Brindle::Game::UserSettingsType::MusicVolume, 0}};
    settings.Init();
    settings.IncrementValue(Brindle::Game::UserSettingsType::SceneExecutions);
    settings.Finish();
    // The text that could not be read is never lost.
    if (!error.empty() && !text.empty()) {
        bool kept = false;
        for (const auto& [key, value] : env.prefs.values)
            kept = kept || (key.rfind(std::string(UserSettings::unreadableValuesKey), 0) == 0 && value == text);
        if (!kept && !UserSettings::ParseStoredText(text, error)) std::abort();
    }
    return 0;
}
