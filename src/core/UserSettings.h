#pragma once
// UserSettings: the few integers the game remembers between runs. A data asset: its defaults
// (initValues) are authored under assets/settings/ and never change at run time; the values in use
// (currentValues) are loaded from the preference store by Init and written back by Finish.
//
// One object is shared by everyone who holds it (the application controller, the sound manager,
// the main menu and its settings panel): get it with UserSettings::Shared(), which loads the
// asset once per path and hands every caller the same object. Main thread only.
//
// Stored form, under the preference key "user-save-values": compact JSON, one object per pair in
// list order, `key` (the enumeration's integer) then `value`, e.g.
// [{"key":1,"value":0},{"key":4,"value":7}]. Loading keeps everything it can read: pairs with an
// unknown key and second pairs of a key stay in the list and are written back; only the first pair
// of a key is ever read or changed. Text that is not such an array (not JSON, truncated, another
// shape, a member of the wrong type, nesting deeper than 64 levels) loads as if nothing were
// stored: one error line says what was wrong, and the text is copied to the key
// "user-save-values-unreadable" (or, when that holds an earlier unreadable text, to the first free
// of "user-save-values-unreadable-2", "-3", ...) so that it is not lost when the next save
// overwrites it. While the copy cannot be written, nothing is saved over the original.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/UserSettingsType.h"
#include "platform/scene/Fields.h"

namespace Platform {
class PreferenceStore;
}

namespace Brindle::Game {

class UserSettings {
public:
    struct SettingPair {
        UserSettingsType key = UserSettingsType::None;
        int32_t value = 0;

        void Fields(Platform::FieldVisitor& v) {
            v("key", key);
            v("value", value);
        }
        bool operator==(const SettingPair&) const = default;
    };

    // Defaults, one per setting; editor-set, never changed at run time.
    std::vector<SettingPair> initValues;
    // The values in use; replaced on load.
    std::vector<SettingPair> currentValues;
    static constexpr std::string_view listPersistentKey = "user-save-values";
    // Every value of the enumeration in ascending order, None first; filled by Init.
    std::vector<UserSettingsType> allSettingsKeys;

    // Where stored text that could not be read is kept.
    static constexpr std::string_view unreadableValuesKey = "user-save-values-unreadable";
    // Resource path of the defaults asset.
    static constexpr std::string_view defaultAssetPath = "settings/UserSettings";

    // Fills allSettingsKeys and loads the values. Called once per run, by the application
    // controller on creation.
    void Init();
    // Saves the values (application controller, on destruction).
    void Finish();
    // Saves the values now (the settings panel, when a change is made by hand). Atomic as every
    // save; nothing is written while stored text that could not be read is still unkept.
    void Save();
    // The first pair's value in currentValues, else the default, else 0; None gives 0.
    int32_t GetValue(UserSettingsType key) const;
    // Changes the first pair of `key`, or appends one. Nothing is saved.
    void SetValue(UserSettingsType key, int32_t newVal);
    // Adds 1 to the first pair of `key` (stopping at the largest int), or appends (key, 1).
    // Nothing is saved.
    void IncrementValue(UserSettingsType key);
    // Puts every default back and saves. Keys without a default keep their value.
    void ResetToDefault();

    void Fields(Platform::FieldVisitor& v) { v("initValues", initValues); }

    // The shared object of the defaults asset at `path` (a resource path without extension),
    // loaded through the resource store on first request. When the asset is missing or malformed
    // (an empty file), one error line says why and every caller shares one object with the
    // defaults built into the game (both volumes 0 dB, not rated, no launches), so the volumes,
    // the launch count and the review prompt go on working and the stored values still load.
    static std::shared_ptr<UserSettings> Shared(std::string_view path = defaultAssetPath);
    // The defaults built into the game: the shipped defaults asset's values.
    static std::shared_ptr<UserSettings> BuiltInDefaults();
    // Drops the shared objects, so that the next request loads the asset again (tests, reloads).
    static void ForgetShared();

    // The defaults asset: {"initValues":[{"key":1,"value":0}, ...]}, `key` being the
    // enumeration's integer or its name ("MusicVolume"). Null and `error` set (with the JSON
    // pointer of the fault) for anything else.
    static std::shared_ptr<UserSettings> FromJson(std::string_view text, std::string& error);

    // The stored form of a list of pairs.
    static std::string ToStoredText(const std::vector<SettingPair>& pairs);
    // Reads a stored form. Elements may lack `key` or `value` (they keep None or 0); members other
    // than these are ignored. Nothing and `error` set when the text is not such an array.
    static std::optional<std::vector<SettingPair>> ParseStoredText(std::string_view text, std::string& error);

private:
    void LoadValues();
    void SaveValues();
    void FillKeys();
    // Copies unkeptText_ to the first free "user-save-values-unreadable" slot (see above); the
    // slot's key, or nothing when the store refused the write.
    std::optional<std::string> KeepUnreadable(Platform::PreferenceStore& prefs);
    // Stored text that could not be read and is not yet copied aside (empty when none).
    std::string unkeptText_;
};

}  // namespace Brindle::Game
