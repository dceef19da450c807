// Audio clips from the resource store: resolution by path without extension, typed decoding,
// caching, and what a missing or broken file gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/base/Log.h"
#include "platform/system/ResourceStore.h"

using namespace Platform;

namespace {

// Records what it was asked to decode (each test file holds its own path); "broken" files fail.
// Called from several threads when clips are preloaded.
class FakeDecoder : public AudioDecoder {
public:
    std::shared_ptr<const AudioClip> Decode(const std::string& contents, AudioFileType type,
                                            const std::string& name) override {
        std::lock_guard<std::mutex> hold(mutex);
        calls.emplace_back(std::filesystem::path(contents).filename().string(), type);
        if (contents.find("broken") != std::string::npos || !Refusal(contents, type).empty()) return nullptr;
        return AudioClip::Tone(name, 440, 0.5, 0.1f);
    }
    // A file whose text says "refused" is refused before decoding, with its words.
    std::string Refusal(const std::string& contents, AudioFileType) const override {
        return contents.find("refused") != std::string::npos ? "7-bit PCM samples are not a sample size" : "";
    }
    std::vector<std::pair<std::string, AudioFileType>> calls;
    std::mutex mutex;
};

class AudioResources : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::filesystem::temp_directory_path() /
               ("brindle-audio-res-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        for (const char* f : {"Audio/Sound/both.wav", "Audio/Sound/both.ogg", "Audio/Sound/only.ogg",
                              "Audio/Sound/UPPER.WAV", "Audio/Sound/broken.wav", "Audio/Sound/text.txt",
                              "art/cat.svg", "art/cat.png", "art/dog.png"})
            Touch(f);
        store = FolderResourceStore(root);
        store.SetAudioDecoder(&decoder);
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    void Touch(const std::string& rel) {
        std::filesystem::create_directories((root / rel).parent_path());
        std::ofstream(root / rel) << rel;
    }

    std::filesystem::path root;
    FakeDecoder decoder;
    FolderResourceStore store{""};
};

}  // namespace

TEST_F(AudioResources, ResolvesWavBeforeOggAndDecodesByExtension) {
    struct Case {
        const char* path;
        const char* file;
        AudioFileType type;
    };
    const Case cases[] = {
        {"Audio/Sound/both", "both.wav", AudioFileType::Wav},
        {"Audio/Sound/only", "only.ogg", AudioFileType::Ogg},
        {"Audio/Sound/only.ogg", "only.ogg", AudioFileType::Ogg},
        {"Audio/Sound/UPPER.WAV", "UPPER.WAV", AudioFileType::Wav},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        decoder.calls.clear();
        auto clip = store.LoadAudioClip(c.path);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->Name(), c.path);
        ASSERT_EQ(decoder.calls.size(), 1u);
        EXPECT_EQ(decoder.calls[0].first, c.file);
        EXPECT_EQ(decoder.calls[0].second, c.type);
    }
}

TEST_F(AudioResources, ClipsAreCachedByPath) {
    auto a = store.LoadAudioClip("Audio/Sound/both");
    auto b = store.LoadAudioClip("Audio/Sound/both");
    EXPECT_EQ(a, b);
    EXPECT_EQ(decoder.calls.size(), 1u);
    store.ClearAudioCache();
    EXPECT_NE(store.LoadAudioClip("Audio/Sound/both"), a);
}

TEST_F(AudioResources, ClipsNobodyHoldsAreLetGoAndHeldOnesKept) {
    auto held = store.LoadAudioClip("Audio/Sound/both");
    store.LoadAudioClip("Audio/Sound/only");  // its holder is gone (a scene left)
    ASSERT_EQ(decoder.calls.size(), 2u);
    store.ReleaseUnusedAudioClips();
    EXPECT_EQ(store.LoadAudioClip("Audio/Sound/both"), held) << "a clip still held stays cached";
    EXPECT_EQ(decoder.calls.size(), 2u);
    EXPECT_TRUE(store.LoadAudioClip("Audio/Sound/only"));
    EXPECT_EQ(decoder.calls.size(), 3u) << "the clip nobody held was let go and is decoded again";
}

TEST_F(AudioResources, MissingOrUnusablePathsGiveNothingAndNoLogLine) {
    LogCapture log;
    for (const char* path : {"Audio/Sound/none", "", "Audio/Sound/text", "Audio/Sound/text.txt",
                             "../Audio/Sound/both", "/etc/passwd", "Audio/../../x"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(store.LoadAudioClip(path));
    }
    EXPECT_TRUE(decoder.calls.empty()) << "no file of another type reaches the decoder";
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(AudioResources, AFileThatDoesNotDecodeWarnsAndIsNotCached) {
    LogCapture log;
    EXPECT_FALSE(store.LoadAudioClip("Audio/Sound/broken"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_FALSE(store.LoadAudioClip("Audio/Sound/broken"));
    EXPECT_EQ(decoder.calls.size(), 2u);
}

TEST_F(AudioResources, WithoutADecoderNoClipLoads) {
    FolderResourceStore bare(root);
    EXPECT_FALSE(bare.LoadAudioClip("Audio/Sound/both"));
}

TEST_F(AudioResources, SpritesResolveSvgBeforePng) {
    EXPECT_EQ(store.ResolveSprite("art/cat")->filename(), "cat.svg");
    EXPECT_EQ(store.ResolveSprite("art/dog")->filename(), "dog.png");
    EXPECT_FALSE(store.ResolveSprite("art/cow"));
    EXPECT_FALSE(store.ResolveSprite("../art/cat"));
}

TEST(MemoryAudioResources, ReturnsItsClipsAndCountsLoads) {
    MemoryResourceStore m;
    m.clips["Audio/Sound/a"] = AudioClip::Tone("a", 440, 0.1, 0.1f);
    EXPECT_TRUE(m.LoadAudioClip("Audio/Sound/a"));
    EXPECT_FALSE(m.LoadAudioClip("Audio/Sound/b"));
    EXPECT_EQ(m.clipLoads, 2);
}

// Preloading decodes each file a scene names once, side by side, and the loads that follow come
// from the cache; a file that does not decode is left for its load to report.
TEST_F(AudioResources, PreloadedClipsDecodeOnceAndTheirLoadsComeFromTheCache) {
    store.PreloadAudioClips({"Audio/Sound/both", "Audio/Sound/only", "Audio/Sound/broken", "Audio/Sound/missing",
                             "Audio/Sound/both"});
    std::vector<std::string> decoded;
    for (const auto& [file, type] : decoder.calls) decoded.push_back(file);
    std::sort(decoded.begin(), decoded.end());
    EXPECT_EQ(decoded, (std::vector<std::string>{"both.wav", "broken.wav", "only.ogg"}));
    decoder.calls.clear();
    LogCapture log;
    EXPECT_TRUE(store.LoadAudioClip("Audio/Sound/both"));
    EXPECT_TRUE(store.LoadAudioClip("Audio/Sound/only"));
    EXPECT_TRUE(decoder.calls.empty());
    EXPECT_FALSE(store.LoadAudioClip("Audio/Sound/broken"));
    EXPECT_EQ(decoder.calls.size(), 1u);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
}

// A clip that exists but is refused logs one line with the check's words, however often it is
// asked for, and never says it cannot be found; it is asked for again each time, so a file put
// right loads, and breaking it again is news again.
TEST_F(AudioResources, ARefusedClipLogsOneLineWithItsReasonUntilItLoads) {
    LogCapture log;
    std::filesystem::create_directories(root / "Audio/Music");
    std::ofstream(root / "Audio/Music/main.wav") << "refused";
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(store.LoadAudioClip("Audio/Music/main"));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
    EXPECT_NE(log.Lines()[0].text.find("main.wav' refused: 7-bit PCM samples are not a sample size"),
              std::string::npos)
        << log.Lines()[0].text;
    EXPECT_TRUE(store.ClipRefused("Audio/Music/main"));
    EXPECT_FALSE(store.ClipRefused("Audio/Music/absent")) << "a missing file is not a refusal";
    EXPECT_TRUE(decoder.calls.empty()) << "a refused file is never decoded";

    std::ofstream(root / "Audio/Music/main.wav") << "mended";
    EXPECT_TRUE(store.LoadAudioClip("Audio/Music/main"));
    EXPECT_FALSE(store.ClipRefused("Audio/Music/main"));
    store.ClearAudioCache();
    std::ofstream(root / "Audio/Music/main.wav") << "refused";
    EXPECT_FALSE(store.LoadAudioClip("Audio/Music/main"));
    EXPECT_EQ(log.Lines().size(), 2u);

    // Preloading leaves a refused file undecoded, for the load to report.
    store.ClearAudioCache();
    store.PreloadAudioClips({"Audio/Music/main", "Audio/Sound/only", "Audio/Sound/both"});
    for (auto& [file, type] : decoder.calls) EXPECT_NE(file, "main.wav");
}
