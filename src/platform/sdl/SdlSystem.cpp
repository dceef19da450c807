/*
 * Answers questions about the device and its files: which language the user prefers, whether a
 * link may be opened, what a file holds. A link passes HasUrlScheme first, then the launch switch,
 * and only then reaches SDL. The methods that read or write files go through one path test, and
 * failures come back as false or nullopt; refused or failed links and writes are also logged.
 */
#include "platform/sdl/SdlSystem.h"

#include <SDL.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/system/AtomicFile.h"
#include "platform/base/Log.h"

namespace Platform::Sdl {

bool HasUrlScheme(const std::string& url) {
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return false;
    size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return false;
    for (size_t i = 1; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

std::string SdlSystemServices::DeviceLanguage() const {
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (!locales) return "Unknown";
    std::string name = locales[0].language ? SystemLanguageName(locales[0].language, locales[0].country ? locales[0].country : "")
                                           : "Unknown";
    // SDL hands out the list as one block, so this single call frees it all. The name must be
    // built before, since it reads strings inside that block.
    SDL_free(locales);
    return name;
}

bool SdlSystemServices::OpenURL(const std::string& url) {
    if (!HasUrlScheme(url)) {
        Debug::LogError("OpenURL refused '" + url + "': not an address with a scheme");
        return false;
    }
    if (!launchUrls_) {
        Debug::Log("OpenURL (not launched in this run): " + url);
        return true;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        Debug::LogError("OpenURL failed for '" + url + "': " + SDL_GetError());
        return false;
    }
    return true;
}

namespace {
// A NUL would cut the path short at the system call and name another file.
bool UsablePath(const std::string& path) { return !path.empty() && path.find('\0') == std::string::npos; }
}  // namespace

bool SdlSystemServices::FileExists(const std::string& path) const {
    std::error_code ec;
    // The error_code overload turns a failed lookup into false instead of an exception.
    return UsablePath(path) && std::filesystem::is_regular_file(path, ec);
}

std::optional<std::string> SdlSystemServices::ReadText(const std::string& path) const {
    if (!FileExists(path)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool SdlSystemServices::WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string error;
    std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!UsablePath(path) || !WriteFileAtomically(path, data, &error)) {
        Debug::LogError("WriteBytes failed for '" + path + "': " + (UsablePath(path) ? error : "not a usable path"));
        return false;
    }
    return true;
}

// POSIX file systems forbid only the separator in a name and NUL anywhere.
std::string SdlSystemServices::InvalidFileNameChars() const { return std::string("\0/", 2); }
// The explicit length keeps the NUL; built from the literal alone, the string would be empty.
std::string SdlSystemServices::InvalidPathChars() const { return std::string("\0", 1); }

bool SdlSystemServices::HasWindows() const {
#if defined(__EMSCRIPTEN__) || defined(__ANDROID__)
    return false;
#else
    return true;
#endif
}

}  // namespace Platform::Sdl
