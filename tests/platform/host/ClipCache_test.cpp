// Decoded clips kept on disk: a later start reads the samples made before instead of decoding
// again, and a file it cannot trust is decoded anew and replaced.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/host/ClipCache.h"

using namespace Platform;

namespace {

// Decodes any contents to a stereo clip whose samples follow from the contents (so two files
// give two clips); "broken" contents fail. Counts its calls.
class CountingDecoder : public AudioDecoder {
public:
    explicit CountingDecoder(int rate = 48000) : rate(rate) {}
    std::shared_ptr<const AudioClip> Decode(const std::string& contents, AudioFileType, const std::string& name) override {
        ++calls;
        if (contents == "broken") return nullptr;
        std::vector<float> samples(2 * 3001);
        const float seed = static_cast<float>(std::hash<std::string>{}(contents) % 1000) / 1000.0f;
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = std::sin(static_cast<float>(i) * 0.01f + seed) * (i % 2 ? 0.5f : -0.25f);
        samples[17] = -0.0f;  // bits kept as they are, the sign of zero too
        samples[18] = 1e-39f;  // a denormal
        return std::make_shared<const AudioClip>(name, rate, 2, std::move(samples));
    }
    int rate;
    int calls = 0;
};

bool SameBits(const AudioClip& a, const AudioClip& b) {
    return a.SampleRate() == b.SampleRate() && a.Channels() == b.Channels() && a.Samples().size() == b.Samples().size() &&
           std::memcmp(a.Samples().data(), b.Samples().data(), a.Samples().size() * sizeof(float)) == 0;
}

class ClipCache : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("brindle-clips-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
};

}  // namespace

TEST_F(ClipCache, ALaterStartReadsTheSamplesDecodedBefore) {
    CountingDecoder inner;
    std::shared_ptr<const AudioClip> first;
    {
        CachingAudioDecoder kept(inner, folder, "recipe 1", 48000);
        first = kept.Decode("music", AudioFileType::Ogg, "Audio/Music/a");
        ASSERT_TRUE(first);
        EXPECT_TRUE(std::filesystem::exists(kept.FileFor("music", AudioFileType::Ogg)));
    }
    CachingAudioDecoder kept(inner, folder, "recipe 1", 48000);
    auto again = kept.Decode("music", AudioFileType::Ogg, "Audio/Music/b");
    ASSERT_TRUE(again);
    EXPECT_EQ(inner.calls, 1);
    EXPECT_EQ(kept.Hits(), 1);
    EXPECT_TRUE(SameBits(*first, *again));
    EXPECT_EQ(again->Name(), "Audio/Music/b");  // the name it is asked for now

    // Other contents, another type, another recipe or another rate are decoded, never read.
    struct Case {
        const char* what;
        std::string contents;
        AudioFileType type;
        std::string recipe;
        int rate;
    };
    const Case cases[] = {{"other contents", "music!", AudioFileType::Ogg, "recipe 1", 48000},
                          {"other type", "music", AudioFileType::Wav, "recipe 1", 48000},
                          {"other recipe", "music", AudioFileType::Ogg, "recipe 2", 48000},
                          {"other rate", "music", AudioFileType::Ogg, "recipe 1", 44100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CountingDecoder fresh(c.rate);
        CachingAudioDecoder other(fresh, folder, c.recipe, c.rate);
        auto clip = other.Decode(c.contents, c.type, "x");
        ASSERT_TRUE(clip);
        EXPECT_EQ(fresh.calls, 1);
        EXPECT_EQ(other.Hits(), 0);
        EXPECT_EQ(clip->SampleRate(), c.rate);
    }
}

TEST_F(ClipCache, AFileItCannotTrustIsDecodedAgainAndReplaced) {
    CountingDecoder inner;
    std::shared_ptr<const AudioClip> good;
    std::filesystem::path file;
    std::string bytes;
    {
        CachingAudioDecoder kept(inner, folder, "r", 48000);
        good = kept.Decode("voice", AudioFileType::Wav, "v");
        file = kept.FileFor("voice", AudioFileType::Wav);
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(bytes.size(), 40u);
    // Header: magic, rate, channels, reserved, sample count, checksum; then the samples.
    auto with = [&](size_t at, uint32_t value) {
        std::string b = bytes;
        std::memcpy(&b[at], &value, sizeof value);
        return b;
    };
    struct Case {
        const char* what;
        std::string contents;
    };
    const Case cases[] = {
        {"empty", ""},
        {"cut inside the header", bytes.substr(0, 20)},
        {"cut inside the samples", bytes.substr(0, bytes.size() - 6)},
        {"a byte after the samples", bytes + "x"},
        {"another magic", with(0, 0x31304342)},
        {"another rate", with(4, 44100)},
        {"three channels", with(8, 3)},
        {"a sample count past the file", with(16, 1u << 30)},
        {"a sample flipped", with(bytes.size() - 8, 0x3F800000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << c.contents;
        }
        inner.calls = 0;
        CachingAudioDecoder kept(inner, folder, "r", 48000);
        auto clip = kept.Decode("voice", AudioFileType::Wav, "v");
        ASSERT_TRUE(clip);
        EXPECT_EQ(inner.calls, 1);
        EXPECT_TRUE(SameBits(*good, *clip));
        // Replaced by a whole file: the next start reads it.
        CachingAudioDecoder next(inner, folder, "r", 48000);
        auto read = next.Decode("voice", AudioFileType::Wav, "v");
        EXPECT_EQ(next.Hits(), 1);
        EXPECT_TRUE(read && SameBits(*good, *read));
    }
}

TEST_F(ClipCache, WithoutAFolderOrADecodedClipNothingIsKept) {
    CountingDecoder inner;
    {
        CachingAudioDecoder none(inner, "", "r", 48000);
        EXPECT_TRUE(none.Decode("music", AudioFileType::Ogg, "m"));
        EXPECT_TRUE(none.Decode("music", AudioFileType::Ogg, "m"));
        EXPECT_EQ(inner.calls, 2);
    }
    CachingAudioDecoder kept(inner, folder, "r", 48000);
    EXPECT_FALSE(kept.Decode("broken", AudioFileType::Ogg, "b"));
    EXPECT_FALSE(kept.Decode("broken", AudioFileType::Ogg, "b"));
    EXPECT_EQ(inner.calls, 4);  // a failure is not remembered as one: the file may be mended
    EXPECT_FALSE(std::filesystem::exists(folder));
}
