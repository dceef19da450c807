#pragma once
// Which font files draw text: the fallback chains of the text renderer's built-in families, by
// the language the text is written in. Each code point is drawn by the first font of a chain
// that has it (platform/sdl/SdlText.h).
//
//   "rounded" (the default)   Comfortaa Bold (Latin, Cyrillic, Vietnamese), DejaVu Sans Bold,
//   "sans"                    DejaVu Sans instead of the first two,
// then, for the Han characters, kana and CJK punctuation:
//   - text in Japanese ("ja"), Chinese simplified ("zh") or Chinese traditional ("tw"): the game's
//     subset of Noto Sans CJK Bold in that region's face, brindle-<code>.otf, which holds every
//     character the locale table can show in that language;
//   - then the small brindle-<code>-name.otf of each of the other two (its own name and credit
//     line, which the language picker and the credits show in every language); where the
//     language's own font is not there (the browser loads each language's font with that
//     language's data), its -name font stands in;
//   - last, on the desktop only, the system's Droid Sans Fallback for any other Han text.
// tools/subset-fonts makes the subsets (its header says where they go). They are looked up as
// fonts/<name> through the installed asset files (the package, the browser's bundle), then in
// fonts/ beside the binary (the build tree).
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Sdl {

// One font file of a chain: the game's own fonts come as bytes read through the file layer, the
// system's (installed by the platform's font packages, outside the asset folder) by path.
struct FontFile {
    std::string name;                          // for messages
    std::filesystem::path path;                // a system font: opened from here
    std::shared_ptr<const std::string> bytes;  // else the font's contents, kept while it is open
    // The text language's own Han font: beside Han text it draws the punctuation that the Latin
    // fonts also have (“…” in Chinese is the Han font's, full width and centred).
    bool hanForms = false;
};

// Punctuation written with Han text and with Latin text alike: quotes, ellipses, dashes, the
// middle dot. Beside a Han character it takes the Han font's form.
bool IsSharedPunctuation(char32_t c);
// Han characters, kana, CJK punctuation and full-width forms.
bool IsHanScript(char32_t c);

// The languages with Han fonts of their own, in the order their -name fonts follow in a chain.
inline constexpr std::string_view kHanLanguages[] = {"ja", "zh", "tw"};

// fonts/ in the binary's folder; empty where SDL cannot tell.
const std::filesystem::path& FontsBesideBinary();

// The chain of a built-in family: `rounded` true for "rounded", false for "sans"; `language` a
// locale-table code (empty or any other: no Han font of its own). A game font that is not found
// is left out of the chain with a warning; `assetRoot` is the asset folder used when no asset
// files are installed, `beside` the folder looked in after the asset files.
std::vector<FontFile> BuiltInChain(bool rounded, std::string_view language,
                                   const std::filesystem::path& assetRoot,
                                   const std::filesystem::path& beside = FontsBesideBinary());

// The game's font `name` (a file name such as "brindle-ja.otf") as FontChain opens it: fonts/<name>
// through the asset files, else <name> in `beside`; a file without path or bytes when it is in
// neither place (nothing is logged).
FontFile GameFont(const std::string& name, const std::filesystem::path& assetRoot,
                  const std::filesystem::path& beside = FontsBesideBinary());

}  // namespace Platform::Sdl
