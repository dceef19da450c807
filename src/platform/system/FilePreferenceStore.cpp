/*
 * Holds the preferences in a map that is filled from the file once, at construction, and answers
 * every read from then on. SetString and DeleteKey change the map first and then call Save, which
 * writes the whole map out. Two flags steer this: `writeBlocked_`, set only while loading, stops
 * every write of the run, and `unsaved_` remembers that the last write failed.
 */
#include "platform/system/FilePreferenceStore.h"

#include <ctime>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/base/TextResource.h"

namespace Platform {

namespace {
// Serializing is the test: the library's dump throws on a string that is not valid UTF-8. Refusing
// such text here keeps it out of the map, where it would make each later Save throw.
bool IsValidUtf8(const std::string& s) {
    try {
        (void)nlohmann::json(s).dump();
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}
}  // namespace

// Keys come out sorted, so equal maps always give identical text; FileHoldsTheValues relies on
// this.
std::string SerializePreferences(const std::map<std::string, std::string>& values) {
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [k, v] : values) j[k] = v;
    return j.dump();
}

std::optional<std::map<std::string, std::string>> ParsePreferences(const std::string& text) {
    try {
        nlohmann::json j = nlohmann::json::parse(StripByteOrderMark(text), nullptr, /*allow_exceptions=*/false);
        if (j.is_discarded() || !j.is_object()) return std::nullopt;
        std::map<std::string, std::string> values;
        for (auto it = j.begin(); it != j.end(); ++it) {
            // One value of another type rejects the whole file: {"a":"1","b":2} gives nothing, not
            // just "a". Dropping "b" quietly would let the next save erase it.
            if (!it.value().is_string()) return std::nullopt;
            values[it.key()] = it.value().get<std::string>();
        }
        return values;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;  // unreadable, like any other malformed file
    }
}

FilePreferenceStore::FilePreferenceStore(std::filesystem::path folder, std::string fileName)
    : file_(std::move(folder) / std::move(fileName)) {
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    if (ec) Debug::LogError("Preference folder '" + file_.parent_path().string() + "' cannot be created: " + ec.message());
    Load();
}

void FilePreferenceStore::Load() {
    // Leftovers of an interrupted write, never another running copy's save in progress.
    RemoveAbandonedTempFiles(file_);
    std::error_code ec;

    if (!std::filesystem::exists(file_, ec)) return;
    std::ifstream in(file_, std::ios::binary);
    if (!in) {
        Debug::LogError("Preference file '" + file_.string() + "' cannot be read; not writing over it in this run");
        // Nothing resets this flag, so the unread contents survive whatever is set later.
        writeBlocked_ = true;
        return;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    in.close();
    if (auto parsed = ParsePreferences(ss.str())) {
        values_ = std::move(*parsed);
        return;
    }

    std::filesystem::path aside = file_;
    aside += ".corrupt-" + Timestamp();
    // The stamp counts whole seconds, so a name can be taken already, and a rename would replace
    // that earlier copy. The suffix then grows from none to "-1", "-2" and so on, each time
    // starting again from the plain file name because += appends.
    for (int n = 1; std::filesystem::exists(aside, ec); ++n) {
        aside = file_;
        aside += ".corrupt-" + Timestamp() + "-" + std::to_string(n);
    }
    std::filesystem::rename(file_, aside, ec);
    if (ec) {
        Debug::LogError("Preference file '" + file_.string() + "' cannot be parsed and cannot be moved aside (" +
                        ec.message() + "); starting empty without writing over it");
        writeBlocked_ = true;
        return;
    }
    setAside_ = aside;
    Debug::LogError("Preference file '" + file_.string() + "' cannot be parsed; kept as '" + aside.string() +
                    "', starting empty");
}

bool FilePreferenceStore::Save() {
    // The caller's change is already in the map, so it still counts for this run.
    if (writeBlocked_) return false;
    std::string error;
    unsaved_ = !WriteFileAtomically(file_, SerializePreferences(values_), &error, hook_);
    // One line while saves fail (a full disk fails every one of them), until one works again.
    if (!unsaved_) {
        Debug::Loaded(kSaveRefusalKey);
        return true;
    }
    Debug::Refuse(kSaveRefusalKey, LogLevel::Error, "Preferences not saved: " + error);
    return false;
}

// Compares bytes, not meaning: a file edited to { "a": "1" } differs from the compact {"a":"1"}
// and gets rewritten. A file that can't be opened counts as different.
bool FilePreferenceStore::FileHoldsTheValues() const {
    std::ifstream in(file_, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str() == SerializePreferences(values_);
}

std::optional<std::string> FilePreferenceStore::GetString(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

bool FilePreferenceStore::SetString(const std::string& key, const std::string& value) {
    if (!IsValidUtf8(key) || !IsValidUtf8(value)) {
        Debug::LogError("Preference '" + key + "' not stored: key and value must be UTF-8 text");
        return false;
    }
    auto [it, added] = values_.try_emplace(key, value);
    // The write is skipped only if all of these hold. A new key has just been inserted with this
    // value, so `added` is what sends it on to Save. A blocked store goes on to Save too, which
    // returns false instead of reporting the value as stored.
    if (!added && it->second == value && !unsaved_ && !writeBlocked_ && FileHoldsTheValues()) return true;
    it->second = value;
    return Save();
}

bool FilePreferenceStore::HasKey(const std::string& key) const { return values_.count(key) != 0; }

void FilePreferenceStore::DeleteKey(const std::string& key) {
    // Deleting an absent key writes nothing. The result of Save is dropped here, but a failed
    // write leaves `unsaved_` set, so the next SetString writes the map without this key.
    if (values_.erase(key) != 0) Save();
}

}  // namespace Platform
