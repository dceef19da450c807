#pragma once
// Data assets: editor-authored, read-only data objects kept as JSON text resources. A cache parses
// each path once and shares the object with everyone who asks; a missing or malformed asset logs
// an error (naming its owner; the same error once per run) and gives null, and is tried again on
// the next request.
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Log.h"
#include "platform/system/ResourceStore.h"
#include "platform/system/Services.h"
#include "platform/base/TextResource.h"

namespace Platform {

template <class T>
class DataAssetCache {
public:
    using Parse = std::shared_ptr<T> (*)(std::string_view text, std::string& error);

    // owner: the class name for the log ("UserSettings"); what: the asset's kind ("defaults asset").
    std::shared_ptr<T> Get(std::string_view path, const char* owner, const char* what, Parse parse) {
        if (auto it = loaded_.find(path); it != loaded_.end()) return it->second;
        const std::string name(path);
        const ResourceStore* store = Services::Get().resources;
        const std::optional<std::string> text = store ? store->LoadText(name) : std::nullopt;
        if (!text) {
            Debug::LogErrorOnce(std::string(owner) + ": the " + what + " \"" + name + "\" is missing");
            return nullptr;
        }
        std::string error;
        std::shared_ptr<T> asset;
        // A parser's library may throw (a number out of range, say): that is a malformed asset too.
        try {
            asset = parse(StripByteOrderMark(*text), error);
        } catch (const std::exception& e) {
            asset = nullptr;
            error = e.what();
        }
        if (!asset) {
            Debug::LogErrorOnce(std::string(owner) + ": " + name + ": " + error);
            return nullptr;
        }
        loaded_.emplace(name, asset);
        return asset;
    }
    void Clear() { loaded_.clear(); }

private:
    std::map<std::string, std::shared_ptr<T>, std::less<>> loaded_;
};

}  // namespace Platform
