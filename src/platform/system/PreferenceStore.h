#pragma once
// The persistent preference store: string values by string key. SetString writes through to the
// device at once (the caller never needs a separate save). Installed through Services.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// The refusal-log key (Debug::Refuse) of a failed preference save: a store and the settings that
// saved through it write one line between them while saves fail, until one works again.
constexpr std::string_view kSaveRefusalKey = "preferences:save";

class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;
    virtual std::optional<std::string> GetString(const std::string& key) const = 0;
    // Stores the value and makes it durable before returning. Returns false when the device
    // write failed (the value is still kept in memory for this run).
    virtual bool SetString(const std::string& key, const std::string& value) = 0;
    virtual bool HasKey(const std::string& key) const = 0;
    virtual void DeleteKey(const std::string& key) = 0;
};

// Keeps values in memory only: for tests and for runs that must not touch the device.
class MemoryPreferenceStore : public PreferenceStore {
public:
    std::optional<std::string> GetString(const std::string& key) const override {
        auto it = values.find(key);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    bool SetString(const std::string& key, const std::string& value) override {
        values[key] = value;
        ++writes;
        return true;
    }
    bool HasKey(const std::string& key) const override { return values.count(key) != 0; }
    void DeleteKey(const std::string& key) override { values.erase(key); }

    std::map<std::string, std::string> values;
    int writes = 0;
};

}  // namespace Platform
