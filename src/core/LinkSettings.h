#pragma once
// The addresses the game opens outside itself, as settings of the build: the maker's video-channel
// page, the review page, and the messaging app's send link, which the share message is appended
// to (percent-encoded by the caller). Authored in assets/settings/links.json:
//
//   {"videoChannelUrl": "https://...", "reviewUrl": "https://...", "shareUrlPrefix": "https://...?text="}
//
// All three members are required strings; anything else in the file is an error.
#include <memory>
#include <string>
#include <string_view>

namespace Brindle::Game {

struct LinkSettings {
    std::string videoChannelUrl;
    std::string reviewUrl;
    std::string shareUrlPrefix;

    // Resource path of the asset.
    static constexpr std::string_view defaultAssetPath = "settings/links";

    // The asset at `path`, loaded through the resource store on first request and shared after.
    // Null, with an error line naming the asset and the fault, when it is missing or malformed
    // (not remembered: the next request tries again).
    static std::shared_ptr<const LinkSettings> Shared(std::string_view path = defaultAssetPath);
    // Drops the loaded assets (tests, reloads).
    static void ForgetShared();

    // Parses the asset's text. Null and `error` set (with the JSON pointer of the fault) when it
    // is not the object above.
    static std::shared_ptr<const LinkSettings> FromJson(std::string_view text, std::string& error);
};

}  // namespace Brindle::Game
