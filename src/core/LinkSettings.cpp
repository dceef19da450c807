/*
 * Turns the link asset's JSON text into an immutable shared record and caches it by path. FromJson
 * is strict: it rejects unknown, non-string and missing members, and returns a record only when
 * all three are filled.
 */
#include "core/LinkSettings.h"

#include <map>
#include <nlohmann/json.hpp>

#include "platform/scene/DataAsset.h"
#include "platform/base/Log.h"
#include "platform/system/ResourceStore.h"
#include "platform/system/Services.h"

namespace Brindle::Game {

namespace {

// Built on first use, so it does not depend on the initialization order of other files' statics.
Platform::DataAssetCache<const LinkSettings>& Loaded() {
    static Platform::DataAssetCache<const LinkSettings> cache;
    return cache;
}

}  // namespace

std::shared_ptr<const LinkSettings> LinkSettings::FromJson(std::string_view text, std::string& error) {
    // The last argument turns off exceptions; bad text gives a discarded value instead.
    const nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) {
        error = "not JSON";
        return nullptr;
    }
    if (!doc.is_object()) {
        error = "/: not an object";
        return nullptr;
    }
    auto links = std::make_shared<LinkSettings>();
    const std::pair<const char*, std::string*> members[] = {{"videoChannelUrl", &links->videoChannelUrl},
                                                            {"reviewUrl", &links->reviewUrl},
                                                            {"shareUrlPrefix", &links->shareUrlPrefix}};
    // Stops at the first fault: {"reviewUrl": 5} gives "/reviewUrl: not a string".
    for (const auto& [name, value] : doc.items()) {
        bool known = false;
        for (const auto& [member, target] : members) {
            if (name != member) continue;
            if (!value.is_string()) {
                error = "/" + name + ": not a string";
                return nullptr;
            }
            *target = value.get<std::string>();
            known = true;
        }
        if (!known) {
            error = "/" + name + ": unknown field";
            return nullptr;
        }
    }
    // The loop above sees only members that are present, so absent ones are caught here, in table
    // order: {} reports "/videoChannelUrl: missing".
    for (const auto& [member, target] : members) {
        if (!doc.contains(member)) {
            error = std::string("/") + member + ": missing";
            return nullptr;
        }
    }
    error.clear();
    return links;
}

std::shared_ptr<const LinkSettings> LinkSettings::Shared(std::string_view path) {
    return Loaded().Get(path, "LinkSettings", "asset", &LinkSettings::FromJson);
}

void LinkSettings::ForgetShared() { Loaded().Clear(); }

}  // namespace Brindle::Game
