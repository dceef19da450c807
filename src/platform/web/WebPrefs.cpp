/*
 * Stores each preference change through the wrapped store first, then starts a copy of the page's
 * file system to IndexedDB. State on the page's Module object joins requests that overlap.
 */
#include "platform/web/WebPrefs.h"

#include <emscripten.h>

namespace Platform::Web {

void SyncPreferenceFolder() {
    // One write at a time: a change made while one runs is written by a second one after it.
    EM_ASM({
        if (typeof FS === 'undefined' || typeof IDBFS === 'undefined') return;
        Module.brindlePrefsSynced = Module.brindlePrefsSynced || 0;
        if (Module.brindlePrefsSyncing) { Module.brindlePrefsDirty = true; return; }
        var run = function() {
            Module.brindlePrefsSyncing = true;
            // Cleared before the copy begins, so a later change can set it again. Three changes
            // during one write cause a single further run, started by the callback.
            Module.brindlePrefsDirty = false;
            FS.syncfs(false, function(err) {
                Module.brindlePrefsSyncing = false;
                if (err) console.error('[Error] preferences not stored in the browser: ' + err);
                else Module.brindlePrefsSynced++;
                if (Module.brindlePrefsDirty) run();
            });
        };
        run();
    });
}

bool SyncedPreferenceStore::SetString(const std::string& key, const std::string& value) {
    // The result tells of the wrapped store's write alone; the browser's copy is still running
    // when it returns.
    bool ok = under_->SetString(key, value);
    SyncPreferenceFolder();
    return ok;
}

void SyncedPreferenceStore::DeleteKey(const std::string& key) {
    under_->DeleteKey(key);
    SyncPreferenceFolder();
}

}  // namespace Platform::Web
