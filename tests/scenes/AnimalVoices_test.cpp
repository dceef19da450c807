// An animal's voice in the Animals scene is its cry followed by its name in the child's language:
// a language variant of "Audio/Voices/<animal>_voice", falling back to English, then to the plain
// cry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "locale/LocaleManager.h"
#include "locale/LocaleTestSupport.h"
#include "platform/base/AudioClip.h"

namespace {

const char* const kAnimals[] = {"cat", "cow", "dog", "duck", "elephant", "frog", "horse", "lion", "pig", "sheep"};

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class AnimalVoice : public LocaleTest {
protected:
    AnimalVoice() { SetTable("key\ten\tes\tfr\nLanguage_name\tEnglish\tEspañol\tFrançais\n"); }
    std::string Loaded(const std::string& path) {
        auto clip = resources.LoadAudioClip(path);
        return clip ? clip->Name() : "(none)";
    }
    void Add(const std::string& path) { resources.clips[path] = Platform::AudioClip::Tone(path, 440, 0.1, 0.1f); }
};

TEST_F(AnimalVoice, TheLanguagesClipThenEnglishsThenThePlainCry) {
    prefs.SetString("LANGUAGE", "es");
    Add("Audio/Voices/es/cow_voice");
    Add("Audio/Voices/en/cow_voice");
    Add("Audio/Voices/cow_voice");
    EXPECT_EQ(Loaded("Audio/Voices/cow_voice"), "Audio/Voices/es/cow_voice");
    LocaleManager::loadLocale("fr");  // no French recording
    EXPECT_EQ(Loaded("Audio/Voices/cow_voice"), "Audio/Voices/en/cow_voice");
    resources.clips.erase("Audio/Voices/en/cow_voice");
    EXPECT_EQ(Loaded("Audio/Voices/cow_voice"), "Audio/Voices/cow_voice") << "the cry alone";
}

// The shipped data: every animal's voice source asks for its voice clip, every language of the
// table has one, and the plain fallback is the animal's own cry.
TEST(AnimalVoiceAssets, EveryAnimalSpeaksEveryLanguageAndFallsBackToItsCry) {
    const std::filesystem::path assets = BRINDLE_ASSETS;
    const std::vector<std::string> codes = LocaleManager::LanguageCodesOf(ReadFile(assets / "locales/locales.tsv"));
    ASSERT_EQ(codes.size(), 16u);
    for (const char* animal : kAnimals) {
        SCOPED_TRACE(animal);
        std::string name = animal;
        name[0] = static_cast<char>(name[0] - 'a' + 'A');
        const auto tmpl = nlohmann::json::parse(ReadFile(assets / "templates" / ("Animal_" + name + ".json")));
        std::vector<std::string> clips;
        for (const auto& child : tmpl["objects"][0]["children"])
            for (const auto& c : child.value("components", nlohmann::json::array()))
                if (c.value("type", "") == "AudioSource") clips.push_back(c.value("clip", ""));
        const std::string voice = "Audio/Voices/" + std::string(animal) + "_voice";
        EXPECT_NE(std::find(clips.begin(), clips.end(), voice), clips.end()) << "the template plays " << voice;
        for (const std::string& code : codes)
            EXPECT_TRUE(std::filesystem::is_regular_file(assets / ("Audio/Voices/" + code + "/" + animal + "_voice.ogg")))
                << code;
        const std::string cry = ReadFile(assets / ("Audio/Animals/" + std::string(animal) + "_voice.ogg"));
        EXPECT_FALSE(cry.empty());
        EXPECT_EQ(ReadFile(assets / (voice + ".ogg")), cry) << "the plain voice is the cry";
    }
}

}  // namespace
