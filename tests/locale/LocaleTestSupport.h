/*
 * Lets a test drive LocaleManager through fake services and look at its private statics. The
 * fixture installs the preference, resource and system fakes for its lifetime; a test fills them,
 * calls the manager and reads the outcome from the peer or the captured log. Since the manager's
 * state is static, values written through the peer stay in force until the next reset.
 */
#pragma once
// A LocaleManager test runs against in-memory services, with the module's static state put back to
// its class-construction values before and after, and the log recorded.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "locale/LocaleManager.h"
#include "platform/base/Log.h"
#include "platform/system/PreferenceStore.h"
#include "platform/system/ResourceStore.h"
#include "platform/system/Services.h"
#include "platform/system/SystemServices.h"

// Reaches the private half of LocaleManager.
struct LocaleManagerTestPeer {
    static const std::optional<LocaleManager::Table>& locale() { return LocaleManager::locale; }
    static const std::string& mile_separator() { return LocaleManager::mile_separator; }
    static const std::string& decimal_separator() { return LocaleManager::decimal_separator; }
    static const std::string& default_locale() { return LocaleManager::default_locale; }
    static const LocaleManager::DateTime& default_stating_date() { return LocaleManager::default_stating_date; }
    static void SetSeparators(std::string mile, std::string decimal) {
        LocaleManager::mile_separator = std::move(mile);
        LocaleManager::decimal_separator = std::move(decimal);
    }
    static bool loadTSVLocale(const std::string& name, std::string_view text, bool additive) {
        return LocaleManager::loadTSVLocale(name, text, additive);
    }
    static std::optional<std::string> loadTSVLocaleHeader(const std::string& path) {
        return LocaleManager::loadTSVLocaleHeader(path);
    }
    static std::string unsuportedLocale(const std::string& name) { return LocaleManager::unsuportedLocale(name); }
    static int32_t CountDigits(std::string_view s) { return LocaleManager::CountDigits(s); }
    static std::string formatCustomVarNumber(int64_t value, std::string_view f) {
        return LocaleManager::formatCustomVarNumber(value, f);
    }
};

class LocaleTest : public ::testing::Test {
protected:
    // The body runs after all members are built, so the reset already happens with the fakes
    // installed; the destructor's body likewise runs before any member goes.
    LocaleTest() : services_(Platform::Services{&prefs, &resources, &system}) { LocaleManager::RestoreInitialState(); }
    ~LocaleTest() override { LocaleManager::RestoreInitialState(); }

    // Replaces the whole table text; state the manager has already loaded is not touched here.
    void SetTable(std::string text) { resources.texts["locales/locales"] = std::move(text); }
    std::vector<std::string> Lines() const { return log.Texts(Platform::LogLevel::Log); }

    Platform::MemoryPreferenceStore prefs;
    Platform::MemoryResourceStore resources;
    Platform::RecordingSystemServices system;
    Platform::LogCapture log;

private:
    // Holds the addresses of the fakes above, so it is declared last: built after them and
    // destroyed before them.
    Platform::ScopedServices services_;
};
