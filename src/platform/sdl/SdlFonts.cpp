#include "platform/sdl/SdlFonts.h"

#include <SDL.h>

#include <optional>
#include <system_error>

#include "platform/base/Log.h"
#include "platform/system/AssetFiles.h"
#include "platform/system/Services.h"

namespace Platform::Sdl {

namespace {
const char* const kDejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kComfortaaBold = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";
const char* const kDroidFallback = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

FontFile System(const char* path) {
    return {path, path, nullptr};
}

// fonts/ beside the binary, or empty where SDL cannot tell.
std::filesystem::path BesideBinary() {
    char* base = SDL_GetBasePath();
    if (!base) return {};
    std::filesystem::path dir = std::filesystem::path(base) / "fonts";
    SDL_free(base);
    return dir;
}
}  // namespace

FontFile GameFont(const std::string& name, const std::filesystem::path& assetRoot) {
    const std::string relative = "fonts/" + name;
    const FolderAssetFiles folder(assetRoot);
    const AssetFiles* installed = Services::Get().assets;
    const AssetFiles& assets = installed ? *installed : static_cast<const AssetFiles&>(folder);
    if (std::optional<std::string> bytes = assets.Read(relative))
        return {assets.Describe(relative), {}, std::make_shared<const std::string>(std::move(*bytes))};
    static const std::filesystem::path beside = BesideBinary();
    std::error_code error;
    if (!beside.empty() && std::filesystem::is_regular_file(beside / name, error))
        return {(beside / name).string(), beside / name, nullptr};
    return {name, {}, nullptr};
}

std::vector<FontFile> BuiltInChain(bool rounded, std::string_view language,
                                   const std::filesystem::path& assetRoot) {
    std::vector<FontFile> files;
    if (rounded) {
        files.push_back(System(kComfortaaBold));
        files.push_back(System(kDejaVuBold));
    } else {
        files.push_back(System(kDejaVu));
    }
    auto add = [&](const std::string& name) {
        FontFile f = GameFont(name, assetRoot);
        if (f.bytes || !f.path.empty())
            files.push_back(std::move(f));
        else
            Debug::WriteOnce(LogLevel::Warning,
                             "Font '" + name + "' not found in the assets' fonts/ nor beside the binary " +
                                 "(the build makes it with tools/subset-fonts)");
    };
    for (std::string_view own : kHanLanguages) {
        if (own != language) continue;
        // Where the language's own font has not come (the browser fetches it with the language's
        // package, when the language is chosen), its -name font still draws its name.
        if (FontFile f = GameFont("brindle-" + std::string(own) + ".otf", assetRoot);
            f.bytes || !f.path.empty())
            files.push_back(std::move(f));
        else if (FontFile name = GameFont("brindle-" + std::string(own) + "-name.otf", assetRoot);
                 name.bytes || !name.path.empty())
            files.push_back(std::move(name));
        else
            add("brindle-" + std::string(own) + ".otf");  // neither: the warning
    }
    for (std::string_view other : kHanLanguages)
        if (other != language) add("brindle-" + std::string(other) + "-name.otf");
#ifndef __EMSCRIPTEN__
    // Han text of no language of the table (the showcase, a text typed in): not in the subsets.
    files.push_back(System(kDroidFallback));
#endif
    return files;
}

}  // namespace Platform::Sdl
