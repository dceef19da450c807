// Spoken words in the player's language: a voice clip is looked up in the folder of the language
// the locale table chose, then in English's, then under its plain path.
#include <gtest/gtest.h>

#include "LocaleTestSupport.h"
#include "platform/base/AudioClip.h"

namespace {

class VoiceLanguage : public LocaleTest {
protected:
    VoiceLanguage() {
        SetTable("key\ten\tes\tfr\nLanguage_name\tEnglish\tEspañol\tFrançais\nred\tRed\tRojo\tRouge\n");
        for (const char* path : {"Audio/Voices/es/color_red", "Audio/Voices/en/color_red", "Audio/Voices/color_red",
                                 "Audio/Voices/en/color_blue", "Audio/Voices/color_green", "Audio/Sound/click"})
            resources.clips[path] = Platform::AudioClip::Tone(path, 440, 0.1, 0.1f);
    }
    std::string Loaded(const std::string& path) {
        auto clip = resources.LoadAudioClip(path);
        return clip ? clip->Name() : "(none)";
    }
};

TEST_F(VoiceLanguage, AVoiceComesFromTheChosenLanguageThenEnglishThenThePlainPath) {
    prefs.SetString("LANGUAGE", "es");
    struct Case {
        const char* asked;
        const char* found;
    };
    const Case cases[] = {
        {"Audio/Voices/color_red", "Audio/Voices/es/color_red"},      // the chosen language has it
        {"Audio/Voices/color_blue", "Audio/Voices/en/color_blue"},    // only English has it
        {"Audio/Voices/color_green", "Audio/Voices/color_green"},     // only the plain clip
        {"Audio/Voices/color_pink", "(none)"},                        // nobody has it
        {"Audio/Sound/click", "Audio/Sound/click"},                   // not a voice: no variants
    };
    for (const Case& c : cases) EXPECT_EQ(Loaded(c.asked), c.found) << c.asked;
    // The first voice lookup made the language choice itself.
    EXPECT_EQ(LocaleManager::currentLanguage, "es");
}

TEST_F(VoiceLanguage, EnglishIsTriedOnceAndALanguageLaterChosenTakesEffect) {
    prefs.SetString("LANGUAGE", "en");
    EXPECT_EQ(Platform::ResourceStore::AudioClipCandidates("Audio/Voices/color_red"),
              (std::vector<std::string>{"Audio/Voices/en/color_red", "Audio/Voices/color_red"}));
    EXPECT_EQ(Loaded("Audio/Voices/color_red"), "Audio/Voices/en/color_red");
    LocaleManager::loadLocale("es");
    EXPECT_EQ(Loaded("Audio/Voices/color_red"), "Audio/Voices/es/color_red");
    // A language without its own recording falls back to English.
    LocaleManager::loadLocale("fr");
    EXPECT_EQ(Loaded("Audio/Voices/color_red"), "Audio/Voices/en/color_red");
}

}  // namespace
