// System services through SDL: the device language and its mapping, opening links, files.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/base/Log.h"
#include "platform/system/SystemServices.h"
#include "platform/sdl/SdlSystem.h"

using namespace Platform;
using namespace Platform::Sdl;
namespace fs = std::filesystem;

// Checks the system services with tables of inputs and with real files. SystemLanguageName and
// HasUrlScheme depend on their arguments alone, while DeviceLanguage follows the process
// environment, which its test changes and then restores. The service objects are built with false,
// so opening a link logs it and launches nothing. Where failures are expected, a LogCapture counts
// the errors they write.
TEST(SystemLanguage, LocalesMapToTheLanguageNamesOfTheLocaleTable) {
    struct Case {
        const char* language;
        const char* country;
        const char* name;
    };
    // Case does not matter ("EN", "gb"), and what follows the language in a full locale such as
    // "en_US.UTF-8" is accepted. A script outranks a region wherever it stands: "zh-Hant-CN" is
    // traditional despite CN, and "Hans_HK" in the country field is simplified despite HK.
    const Case cases[] = {
        {"en", "US", "English"},      {"es", "", "Spanish"},         {"eu", "ES", "Basque"},
        {"de", "AT", "German"},       {"pt", "BR", "Portuguese"},    {"pt", "PT", "Portuguese"},
        {"fr", "CA", "French"},       {"it", "", "Italian"},         {"pl", "PL", "Polish"},
        {"ru", "", "Russian"},        {"ja", "JP", "Japanese"},      {"vi", "VN", "Vietnamese"},
        {"cs", "CZ", "Czech"},        {"tr", "TR", "Turkish"},       {"uk", "UA", "Ukrainian"},
        {"ca", "ES", "Catalan"},      {"EN", "gb", "English"},       {"nl", "NL", "Dutch"},
        {"ko", "KR", "Korean"},       {"xx", "", "Unknown"},         {"", "", "Unknown"},
        {"en_US.UTF-8", "", "English"},
        // Chinese by script first, then by region, else plain Chinese.
        {"zh", "CN", "ChineseSimplified"},   {"zh", "SG", "ChineseSimplified"},
        {"zh", "TW", "ChineseTraditional"},  {"zh", "HK", "ChineseTraditional"},
        {"zh", "MO", "ChineseTraditional"},  {"zh-Hans", "", "ChineseSimplified"},
        {"zh_Hant", "", "ChineseTraditional"}, {"zh-Hant-CN", "", "ChineseTraditional"},
        {"zh", "Hans_HK", "ChineseSimplified"}, {"zh-Hant", "TW", "ChineseTraditional"},
        {"zh", "", "Chinese"},               {"zh", "US", "Chinese"},
        {"zh_TW.UTF-8", "", "ChineseTraditional"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemLanguageName(c.language, c.country), c.name) << c.language << " / " << c.country;
}

// SDL reads the user's preferred languages from the environment on this platform.
TEST(SystemLanguage, TheDeviceLanguageIsTheFirstPreferredLocale) {
    // An empty languageVar and a null lang both mean that the variable is unset for the case.
    struct Case {
        const char* languageVar;
        const char* lang;
        const char* name;
    };
    // SDL lists LANG first, then the entries of LANGUAGE.
    const Case cases[] = {
        {"en_US", "zh_TW.UTF-8", "ChineseTraditional"},
        {"", "pt_BR.UTF-8", "Portuguese"},
        {"", "zh_CN.UTF-8", "ChineseSimplified"},
        {"ca", "es_ES.UTF-8", "Spanish"},
        {"ca:es", nullptr, "Catalan"},
        {"", nullptr, "Unknown"},
    };
    // Copies the value, since later setenv calls may invalidate the pointer, and keeps an unset
    // variable (nullopt) apart from one set to an empty string.
    auto saved = [](const char* n) -> std::optional<std::string> {
        const char* v = std::getenv(n);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const char* vars[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::optional<std::string> before[4];
    for (int i = 0; i < 4; ++i) before[i] = saved(vars[i]);
    // One object serves all the cases, so DeviceLanguage must read the environment at each call;
    // an answer kept from the first case would fail the second.
    SdlSystemServices system(false);
    // LC_ALL and LC_MESSAGES are cleared so that the settings of the machine running the test
    // cannot decide the result.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::unsetenv("LC_ALL");
        ::unsetenv("LC_MESSAGES");
        if (*c.languageVar)
            ::setenv("LANGUAGE", c.languageVar, 1);
        else
            ::unsetenv("LANGUAGE");
        if (c.lang)
            ::setenv("LANG", c.lang, 1);
        else
            ::unsetenv("LANG");
        EXPECT_EQ(system.DeviceLanguage(), c.name);
    }
    // Reached even after a mismatch, because the loop above uses EXPECT and not ASSERT. Variables
    // that were unset become unset again.
    for (int i = 0; i < 4; ++i) {
        if (before[i])
            ::setenv(vars[i], before[i]->c_str(), 1);
        else
            ::unsetenv(vars[i]);
    }
}

TEST(SystemUrls, OnlyAddressesWithASchemeAreOpened) {
    struct Case {
        const char* url;
        bool ok;
    };
    // A scheme needs a letter first, no spaces and a colon after it; "//" is not required, as
    // mailto shows. A good scheme is not enough by itself: a line break later in the address
    // refuses it too.
    const Case cases[] = {
        {"https://example.org/channel", true},
        {"whatsapp://send?text=Hola%20amigos", true},
        {"market://details?id=x", true},
        {"mailto:someone@example.org", true},
        {"--help", false},
        {"-x https://example.org", false},
        {"", false},
        {"example.org", false},
        {"://nothing", false},
        {"1http://x", false},
        {"ht tp://x", false},
        {"https://exa\nmple.org", false},
    };
    for (const Case& c : cases) EXPECT_EQ(HasUrlScheme(c.url), c.ok) << c.url;

    LogCapture log;
    SdlSystemServices system(/*launchUrls=*/false);
    EXPECT_TRUE(system.OpenURL("https://example.org/channel"));
    EXPECT_TRUE(log.Contains("https://example.org/channel"));
    // The count adds up over the life of the capture: none after the accepted address, one after
    // the refused one.
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    EXPECT_FALSE(system.OpenURL("--version"));
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

TEST(SystemFiles, WriteReadAndExist) {
    fs::path dir = fs::temp_directory_path() / ("brindle-sysfiles-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    SdlSystemServices system(false);
    std::string file = (dir / "photo.png").string();
    EXPECT_FALSE(system.FileExists(file));
    EXPECT_FALSE(system.ReadText(file).has_value());
    // The zero byte in the middle shows that the length is respected: handled as a C string, the
    // content would end after "PNG".
    std::vector<uint8_t> bytes{0x89, 'P', 'N', 'G', 0, 1, 2};
    ASSERT_TRUE(system.WriteBytes(file, bytes));
    EXPECT_TRUE(system.FileExists(file));
    EXPECT_EQ(system.ReadText(file), std::string(bytes.begin(), bytes.end()));
    // One byte over seven: a write that did not truncate would leave the old tail behind the "a".
    ASSERT_TRUE(system.WriteBytes(file, {'a'}));
    EXPECT_EQ(system.ReadText(file), "a") << "replaced, not appended";
    EXPECT_FALSE(system.FileExists(dir.string())) << "a folder is not a file";

    // Started only here, so the three errors counted below belong to the three refused writes, one
    // for each.
    LogCapture log;
    EXPECT_FALSE(system.WriteBytes((dir / "missing-folder" / "x.png").string(), {1}));
    // The explicit length keeps the zero byte; without it the string would be just "x", a valid
    // relative name.
    EXPECT_FALSE(system.WriteBytes(std::string("x\0y", 3), {1}));
    EXPECT_FALSE(system.WriteBytes("", {1}));
    EXPECT_EQ(log.Count(LogLevel::Error), 3u);
    // Cut at its zero byte, this path would name the existing photo.png, so the whole string has
    // to be considered.
    EXPECT_FALSE(system.FileExists(std::string((dir / "photo.png").string() + std::string("\0x", 2))));

    // The lengths are needed here as well: built from the bare literals, both expected strings
    // would be empty.
    EXPECT_EQ(system.InvalidFileNameChars(), std::string("\0/", 2));
    EXPECT_EQ(system.InvalidPathChars(), std::string("\0", 1));
    fs::remove_all(dir);
}

TEST(SystemWindows, OnlyTheDesktopHasWindows) {
    const SdlSystemServices system(false);
#if defined(__EMSCRIPTEN__) || defined(__ANDROID__)
    // The platform is chosen when compiling, so a build checks just one of the two answers.
    EXPECT_FALSE(system.HasWindows());
#else
    EXPECT_TRUE(system.HasWindows());
#endif
}
