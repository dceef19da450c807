#pragma once
// The preference file in the browser's storage. The page mounts the preference folder on
// IndexedDB and reads it back before the game starts; this store writes the file as the desktop
// does and then hands the folder to the browser's storage after every change, so a value set
// before a reload or a closed tab is there the next time.
#include <memory>

#include "platform/system/PreferenceStore.h"

namespace Platform::Web {

class SyncedPreferenceStore : public PreferenceStore {
public:
    explicit SyncedPreferenceStore(PreferenceStore* under) : under_(under) {}

    std::optional<std::string> GetString(const std::string& key) const override { return under_->GetString(key); }
    bool SetString(const std::string& key, const std::string& value) override;
    bool HasKey(const std::string& key) const override { return under_->HasKey(key); }
    void DeleteKey(const std::string& key) override;

private:
    PreferenceStore* under_;
};

// Starts writing the page's preference folder to IndexedDB (asynchronous; the page counts the
// writes that finished in Module.brindlePrefsSynced).
void SyncPreferenceFolder();

}  // namespace Platform::Web
