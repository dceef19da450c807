#pragma once
// A preference store laid over another: the overlay's values answer first and writes to their keys
// stay in memory, so a run can use a value (e.g. --lang) without storing it on the device. Every
// other key passes through.
#include <map>
#include <string>

#include "platform/system/PreferenceStore.h"

namespace Platform {

class OverlayPreferenceStore : public PreferenceStore {
public:
    OverlayPreferenceStore(PreferenceStore* under, std::map<std::string, std::string> overlay)
        : under_(under), overlay_(std::move(overlay)) {}

    std::optional<std::string> GetString(const std::string& key) const override {
        if (auto it = overlay_.find(key); it != overlay_.end()) return it->second;
        return under_ ? under_->GetString(key) : std::nullopt;
    }
    bool SetString(const std::string& key, const std::string& value) override {
        if (auto it = overlay_.find(key); it != overlay_.end()) {
            it->second = value;
            return true;
        }
        return under_ ? under_->SetString(key, value) : false;
    }
    bool HasKey(const std::string& key) const override {
        return overlay_.count(key) || (under_ && under_->HasKey(key));
    }
    void DeleteKey(const std::string& key) override {
        if (overlay_.erase(key)) return;
        if (under_) under_->DeleteKey(key);
    }

private:
    PreferenceStore* under_;
    std::map<std::string, std::string> overlay_;
};

}  // namespace Platform
