#pragma once
// What the device offers besides rendering and sound: its language, opening a link, files.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// The languages the device can report, by the names the locale table's system-language mapping
// uses ("English", "Spanish", "ChineseSimplified", ...). "Unknown" when nothing maps.
class SystemServices {
public:
    virtual ~SystemServices() = default;
    virtual std::string DeviceLanguage() const = 0;
    // Opens the address in the device's browser or app. Returns false (and logs) on failure.
    virtual bool OpenURL(const std::string& url) = 0;
    virtual bool FileExists(const std::string& path) const = 0;
    virtual std::optional<std::string> ReadText(const std::string& path) const = 0;
    virtual bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) = 0;
    // Characters that may not appear in a file name, and in a path.
    virtual std::string InvalidFileNameChars() const = 0;
    virtual std::string InvalidPathChars() const = 0;
    // Whether the game runs in a window the player can leave it by (a desktop). A page in the
    // browser and an app on a phone or TV have none: the system ends them.
    virtual bool HasWindows() const = 0;
    // Makes what a language needs beyond the files the game starts with (its voices, its font)
    // available, then calls `done(true)`; `done(false)` when they cannot be had (a download that
    // failed, no network). Called by the language picker before it switches, with a code of the
    // locale table. Where everything ships with the game (the default) `done(true)` runs at once,
    // before this returns; a page in the browser calls it later, on the main thread between
    // frames, so whoever waits must check that it still exists.
    virtual void PrepareLanguage(const std::string& code, std::function<void(bool ok)> done) {
        (void)code;
        done(true);
    }
};

// The device-language name of a locale: an ISO 639 language code ("pt", "zh"), optionally with a
// script and a region in the same string ("zh-Hant", "pt_BR") or in `country` ("TW", "Hans_CN").
// Chinese is told apart by script (Hans simplified, Hant traditional), else by region (TW, HK, MO
// traditional; CN, SG, MY simplified); with neither it is plain "Chinese". "Unknown" for anything
// unlisted or empty.
std::string SystemLanguageName(std::string_view language, std::string_view country = {});

// Records what was asked of it; the device language is whatever the test sets.
class RecordingSystemServices : public SystemServices {
public:
    std::string DeviceLanguage() const override { return language; }
    bool OpenURL(const std::string& url) override {
        openedUrls.push_back(url);
        return openSucceeds;
    }
    bool FileExists(const std::string& path) const override;
    std::optional<std::string> ReadText(const std::string& path) const override;
    bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) override;
    std::string InvalidFileNameChars() const override;
    std::string InvalidPathChars() const override;
    bool HasWindows() const override { return hasWindows; }
    // Records the code; answers at once unless holdLanguages, when the answer waits in
    // pendingLanguages for the test to give.
    void PrepareLanguage(const std::string& code, std::function<void(bool ok)> done) override {
        preparedLanguages.push_back(code);
        if (holdLanguages)
            pendingLanguages.push_back(std::move(done));
        else
            done(true);
    }

    std::string language = "English";
    bool holdLanguages = false;
    std::vector<std::string> preparedLanguages;
    std::vector<std::function<void(bool ok)>> pendingLanguages;
    bool hasWindows = false;
    bool openSucceeds = true;
    std::vector<std::string> openedUrls;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> writtenFiles;
};

}  // namespace Platform
