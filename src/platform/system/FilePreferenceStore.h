#pragma once
// The preference store on the device: one JSON file (an object of strings) in a folder, rewritten
// whole and replaced atomically on every change (see AtomicFile.h), so a crash or kill at any
// moment leaves the old or the new contents.
//
// Opening: a missing file is an empty store. A file that is not a JSON object of strings is moved
// aside to "<file>.corrupt-<YYYYMMDD-HHMMSS>" (kept, never deleted), an error is logged, and the
// store starts empty. If it cannot be moved aside, the store never writes over it during this
// run (changes stay in memory, SetString returns false). Temporary files left by an interrupted
// write are removed; those another running copy of the program may be writing are kept (see
// RemoveAbandonedTempFiles), so copies sharing one folder never break each other's saves.
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/system/AtomicFile.h"
#include "platform/system/PreferenceStore.h"

namespace Platform {

class FilePreferenceStore : public PreferenceStore {
public:
    static constexpr const char* kDefaultFileName = "prefs.json";

    // Creates the folder when it is missing.
    explicit FilePreferenceStore(std::filesystem::path folder, std::string fileName = kDefaultFileName);

    std::optional<std::string> GetString(const std::string& key) const override;
    // Writes the whole store before returning (nothing to write when the value is unchanged and
    // the file holds exactly this store's values; another copy of the program may have replaced
    // it since this store's last write, and then this store's values are written). A key or value that is not valid UTF-8 is refused (error logged, nothing changes,
    // false); a failed write is logged and returns false, the value staying in memory for this
    // run and the next setting writing again, whatever its value.
    bool SetString(const std::string& key, const std::string& value) override;
    bool HasKey(const std::string& key) const override;
    void DeleteKey(const std::string& key) override;

    const std::filesystem::path& File() const { return file_; }
    const std::map<std::string, std::string>& Values() const { return values_; }
    // The file moved aside at opening, if any.
    const std::optional<std::filesystem::path>& SetAside() const { return setAside_; }
    // Called between the steps of every write (tests).
    void SetWriteHook(WriteStepHook hook) { hook_ = std::move(hook); }

private:
    // Whether the file's bytes are what this store would write now.
    bool FileHoldsTheValues() const;

    void Load();
    bool Save();

    std::filesystem::path file_;
    std::map<std::string, std::string> values_;
    std::optional<std::filesystem::path> setAside_;
    bool writeBlocked_ = false;
    bool unsaved_ = false;  // the last write failed: the file is behind the values
    WriteStepHook hook_;
};

// The file content for a set of values (compact JSON object), and back. Parse gives nothing for
// text that is not a JSON object whose values are all strings.
std::string SerializePreferences(const std::map<std::string, std::string>& values);
std::optional<std::map<std::string, std::string>> ParsePreferences(const std::string& text);

}  // namespace Platform
