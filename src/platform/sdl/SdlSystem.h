#pragma once
// The device's services through SDL: the preferred UI language, opening links, files.
#include "platform/system/SystemServices.h"

namespace Platform::Sdl {

class SdlSystemServices : public SystemServices {
public:
    // launchUrls false (headless runs, tests): OpenURL logs the address and launches nothing.
    explicit SdlSystemServices(bool launchUrls = true) : launchUrls_(launchUrls) {}

    // The first of the user's preferred locales, as SystemLanguageName names it; "Unknown" when
    // SDL reports none.
    std::string DeviceLanguage() const override;
    // Only addresses that start with a URL scheme ("https:", "whatsapp:") are opened; anything
    // else is refused and logged, so text from data can never reach the opener as an option.
    bool OpenURL(const std::string& url) override;
    bool FileExists(const std::string& path) const override;
    std::optional<std::string> ReadText(const std::string& path) const override;
    // Replaces the file atomically (old or new contents after a crash).
    bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) override;
    std::string InvalidFileNameChars() const override;
    std::string InvalidPathChars() const override;
    // True on a desktop; false in the browser and on Android.
    bool HasWindows() const override;

private:
    bool launchUrls_;
};

// Whether the text begins with a URL scheme and a colon (RFC 3986: a letter, then letters,
// digits, '+', '-' or '.') and holds no control characters.
bool HasUrlScheme(const std::string& url);

}  // namespace Platform::Sdl
