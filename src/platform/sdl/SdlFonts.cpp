/*
 * Builds the ordered list of font files for a text's language and classifies the characters whose
 * form depends on Han text. BuiltInChain puts the system's Latin fonts first, then the game's Han
 * fonts found through GameFont, then the desktop's fallback. Game fonts are read into shared
 * memory from the asset files or, failing that, named by a path beside the binary. The order of
 * the list matters, since an earlier font wins a character that several have.
 */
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
#ifndef __EMSCRIPTEN__
const char* const kDroidFallback = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
#endif

// The path is not checked here, so a system font stays in the chain even when it is not installed.
FontFile System(const char* path) {
    return {path, path, nullptr};
}

}  // namespace

bool IsSharedPunctuation(char32_t c) {
    switch (c) {
        case 0x00B7:
        case 0x2014:
        case 0x2015:
        case 0x2018:
        case 0x2019:
        case 0x201C:
        case 0x201D:
        case 0x2025:
        case 0x2026:
            return true;
        default:
            return false;
    }
}

bool IsHanScript(char32_t c) {
    // Whole ranges are taken rather than single characters: kana lie inside the first one, while
    // Hangul syllables (from U+AC00) fall between the first and the second and do not count.
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x3FFFF);
}

const std::filesystem::path& FontsBesideBinary() {
    static const std::filesystem::path dir = [] {
        char* base = SDL_GetBasePath();
        // An empty path makes GameFont skip the folder beside the binary.
        if (!base) return std::filesystem::path();
        std::filesystem::path fonts = std::filesystem::path(base) / "fonts";
        SDL_free(base);
        return fonts;
    }();
    return dir;
}

FontFile GameFont(const std::string& name, const std::filesystem::path& assetRoot,
                  const std::filesystem::path& beside) {
    const std::string relative = "fonts/" + name;
    const FolderAssetFiles folder(assetRoot);
    const AssetFiles* installed = Services::Get().assets;
    // The plain folder is read only when no asset files are installed; it is a local, so the
    // reference must not outlive this call.
    const AssetFiles& assets = installed ? *installed : static_cast<const AssetFiles&>(folder);
    if (std::optional<std::string> bytes = assets.Read(relative))
        return {assets.Describe(relative), {}, std::make_shared<const std::string>(std::move(*bytes))};
    // With an error code, a folder that cannot be read counts as not found instead of throwing.
    std::error_code error;
    if (!beside.empty() && std::filesystem::is_regular_file(beside / name, error))
        return {(beside / name).string(), beside / name, nullptr};
    return {name, {}, nullptr};
}

std::vector<FontFile> BuiltInChain(bool rounded, std::string_view language,
                                   const std::filesystem::path& assetRoot,
                                   const std::filesystem::path& beside) {
    std::vector<FontFile> files;
    if (rounded) {
        files.push_back(System(kComfortaaBold));
        files.push_back(System(kDejaVuBold));
    } else {
        files.push_back(System(kDejaVu));
    }
    auto add = [&](const std::string& name) {
        FontFile f = GameFont(name, assetRoot, beside);
        if (!f.bytes && f.path.empty()) return false;
        files.push_back(std::move(f));
        return true;
    };
    auto missing = [](LogLevel level, const std::string& name, const std::string& more) {
        Debug::WriteOnce(level, "Font '" + name +
                                    "' not found in the assets' fonts/ nor beside the binary (the build " +
                                    "makes it with tools/subset-fonts)" + more);
    };
    // The language's own font first: it draws every character it has in its region's forms.
    for (std::string_view code : kHanLanguages) {
        if (code != language) continue;
        const std::string own = "brindle-" + std::string(code) + ".otf",
                          name = "brindle-" + std::string(code) + "-name.otf";
        if (add(own)) {
            // Only the full font gets this mark; a -name font standing in for it does not.
            files.back().hanForms = true;
            continue;
        }
        // Where each language's font comes with that language's data (the browser), a text in
        // another language than the current one (a name in the picker) has its name font.
        if (add(name))
            missing(LogLevel::Log, own, "; " + name + " stands in");
        else
            missing(LogLevel::Warning, own, "");
    }
    // The text's own language was dealt with above. For "zh" the Han part becomes brindle-zh.otf,
    // brindle-ja-name.otf, brindle-tw-name.otf; for a language outside the table it is all three
    // -name fonts.
    for (std::string_view code : kHanLanguages) {
        const std::string name = "brindle-" + std::string(code) + "-name.otf";
        if (code != language && !add(name)) missing(LogLevel::Warning, name, "");
    }
#ifndef __EMSCRIPTEN__
    // Han text of no language of the table (the showcase, a text typed in): not in the subsets.
    files.push_back(System(kDroidFallback));
#endif
    return files;
}

}  // namespace Platform::Sdl
