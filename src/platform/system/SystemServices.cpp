#include "platform/system/SystemServices.h"

#include <algorithm>
#include <string>

#include "platform/base/Ascii.h"

namespace Platform {

bool RecordingSystemServices::FileExists(const std::string& path) const {
    return std::any_of(writtenFiles.begin(), writtenFiles.end(), [&](const auto& f) { return f.first == path; });
}
std::optional<std::string> RecordingSystemServices::ReadText(const std::string& path) const {
    // Searched from the back because writes are appended, never replaced: the latest write to a
    // path wins, while earlier ones stay available for inspection.
    for (auto it = writtenFiles.rbegin(); it != writtenFiles.rend(); ++it)
        if (it->first == path) return std::string(it->second.begin(), it->second.end());
    return std::nullopt;
}
bool RecordingSystemServices::WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    writtenFiles.emplace_back(path, bytes);
    return true;
}
// The length is given because the text begins with a null character, at which a plain C string
// would end and come out empty.
std::string RecordingSystemServices::InvalidFileNameChars() const { return std::string("\0/", 2); }
std::string RecordingSystemServices::InvalidPathChars() const { return std::string("\0", 1); }

}  // namespace Platform

namespace Platform {

namespace {
struct LanguageEntry {
    const char* code;
    const char* name;
};
// ISO 639-1 codes (and the older or three-letter ones devices still report).
constexpr LanguageEntry kLanguages[] = {
    {"af", "Afrikaans"},  {"ar", "Arabic"},      {"eu", "Basque"},     {"be", "Belarusian"},  {"bg", "Bulgarian"},
    {"ca", "Catalan"},    {"cs", "Czech"},       {"da", "Danish"},     {"nl", "Dutch"},       {"en", "English"},
    {"et", "Estonian"},   {"fo", "Faroese"},     {"fi", "Finnish"},    {"fr", "French"},
    {"de", "German"},     {"el", "Greek"},       {"he", "Hebrew"},     {"iw", "Hebrew"},      {"hi", "Hindi"},
    {"hu", "Hungarian"},  {"is", "Icelandic"},   {"id", "Indonesian"}, {"in", "Indonesian"},  {"it", "Italian"},
    {"ja", "Japanese"},   {"ko", "Korean"},      {"lv", "Latvian"},    {"lt", "Lithuanian"},  {"nb", "Norwegian"},
    {"nn", "Norwegian"},  {"no", "Norwegian"},   {"pl", "Polish"},     {"pt", "Portuguese"},  {"ro", "Romanian"},
    {"ru", "Russian"},    {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"}, {"bs", "SerboCroatian"},
    {"sh", "SerboCroatian"}, {"sk", "Slovak"},   {"sl", "Slovenian"},  {"es", "Spanish"},     {"sv", "Swedish"},
    {"th", "Thai"},       {"tr", "Turkish"},     {"uk", "Ukrainian"},  {"vi", "Vietnamese"},
};

// Splits "zh-Hant_TW.UTF-8@x" into its parts at '-' and '_', dropping an encoding or modifier.
std::vector<std::string> Parts(std::string_view s) {
    if (auto cut = s.find_first_of(".@"); cut != std::string_view::npos) s = s.substr(0, cut);
    std::vector<std::string> parts;
    size_t start = 0;
    // For "pt_BR" start goes 0, 3, 6 and the loop ends past the size of 5. Empty parts, as in
    // "a--b" or an empty string, are dropped.
    while (start <= s.size()) {
        size_t end = s.find_first_of("-_", start);
        if (end == std::string_view::npos) end = s.size();
        if (end > start) parts.emplace_back(s.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}
}  // namespace

std::string SystemLanguageName(std::string_view language, std::string_view country) {
    std::vector<std::string> parts = Parts(language);
    if (parts.empty()) return "Unknown";
    std::string code = AsciiLower(parts[0]);
    // Appended after the language's own parts, so a script or region in the language string takes
    // precedence over one in the country.
    for (const std::string& p : Parts(country)) parts.push_back(p);
    std::string script, region;
    for (size_t i = 1; i < parts.size(); ++i) {
        // Parts are told apart by length alone: four characters make a script, two or three a
        // region, and the first of each kind is kept.
        if (parts[i].size() == 4 && script.empty()) script = AsciiLower(parts[i]);
        else if ((parts[i].size() == 2 || parts[i].size() == 3) && region.empty()) region = AsciiLower(parts[i]);
    }
    // Script is tested before region, so "zh-Hant" with country "CN" is traditional.
    if (code == "zh") {
        if (script == "hans") return "ChineseSimplified";
        if (script == "hant") return "ChineseTraditional";
        if (region == "tw" || region == "hk" || region == "mo") return "ChineseTraditional";
        if (region == "cn" || region == "sg" || region == "my") return "ChineseSimplified";
        return "Chinese";
    }
    // The match is exact on the lowercased code; region and script play no part here, so "pt_BR"
    // and "pt" both give "Portuguese".
    for (const LanguageEntry& e : kLanguages)
        if (code == e.code) return e.name;
    return "Unknown";
}

}  // namespace Platform
