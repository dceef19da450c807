// The SDL audio backend: decoding the game's WAV and Ogg clips, typed loads only, and the real
// device playing the mixer (dummy and disk drivers), recorded and measured.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/system/AssetFiles.h"
#include "platform/audio/AudioMixer.h"
#include "platform/base/Log.h"
#include "platform/system/ResourceStore.h"
#include "platform/system/Services.h"
#include "platform/sdl/SdlAudio.h"

using namespace Platform;
using namespace Platform::Sdl;
namespace fs = std::filesystem;

namespace {

constexpr int kRate = 48000;

fs::path TempDir(const std::string& name) {
    fs::path p = fs::temp_directory_path() / ("brindle-sdlaudio-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// Waits (at most 10 s, for loaded machines) until the condition holds.
template <class F>
bool WaitFor(F&& condition) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        Sleep(0.005);
    }
    return true;
}

// Forces an SDL hint over the environment (ctest sets SDL_AUDIODRIVER) for one scope.
class ScopedHint {
public:
    ScopedHint(const char* name, const char* value) : name_(name) {
        SDL_SetHintWithPriority(name, value, SDL_HINT_OVERRIDE);
    }
    ~ScopedHint() { SDL_ResetHint(name_); }

private:
    const char* name_;
};

// Frames (of `channels`) whose absolute sample exceeds `threshold`, from the first to the last.
std::pair<size_t, size_t> LoudSpan(const std::vector<float>& s, int channels, float threshold) {
    size_t first = SIZE_MAX, last = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if (std::fabs(s[i]) > threshold) {
            first = std::min(first, i / channels);
            last = i / channels;
        }
    return {first, last};
}

}  // namespace

class SdlAudioTest : public ::testing::Test {
protected:
    void SetUp() override { store.SetAudioDecoder(&decoder); }
    AudioMixer mixer{kRate, 2};
    SdlAudioDecoder decoder{kRate};
    FolderResourceStore store{BRINDLE_ASSETS};
};

TEST_F(SdlAudioTest, TheGamesClipsDecodeWithTheirLengths) {
    SdlAudioDevice device(mixer);  // open, as in the game (the browser build decodes Ogg through it)
    ASSERT_TRUE(device.IsOpen());
    struct Case {
        const char* path;
        double seconds;
    };
    const Case cases[] = {
        {"Audio/Sound/sound_button", 0.18},
        {"Audio/Sound/sound_open_panel", 0.33},
        {"Audio/Sound/performance_button", 0.32},
        {"Audio/Music/music_main", 8.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto clip = store.LoadAudioClip(c.path);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->SampleRate(), kRate);
        EXPECT_NEAR(clip->Length(), c.seconds, 0.01);
        AudioLevel level = MeasureLevel(clip->Samples());
        EXPECT_GT(level.peak, 0.3f);
        EXPECT_LT(level.peak, 0.6f) << "headroom for overlapping sounds";
        // Soft attack: the first 2 ms stay well under the peak.
        EXPECT_LT(MeasureLevel(clip->Samples().data(), static_cast<size_t>(0.002 * kRate) * clip->Channels()).peak,
                  level.peak * 0.5f);
    }
}

// Ogg clips of other rates and layouts reach the mixer's rate with their length, pitch and
// loudness, mono stays mono, and more channels than two are heard on their own side: a tone only
// in the front left of six is on the left, one in the rear right on the right, and the
// low-frequency channel on neither side.
TEST_F(SdlAudioTest, OggClipsOfAnyRateAndLayoutKeepLengthPitchAndSide) {
    struct Case {
        const char* file;
        int channels;
        double seconds;
        bool leftLoud, rightLoud;
        double loudAtLeast;  // a mix-down shares each side among the channels feeding it
    };
    const Case cases[] = {
        {"mono-22050.ogg", 1, 0.5, true, true, 0.33},
        {"stereo-left.ogg", 2, 0.25, true, false, 0.33},
        {"six-front-left.ogg", 2, 0.25, true, false, 0.1},
        {"six-rear-right.ogg", 2, 0.25, false, true, 0.1},
        {"six-low-frequency.ogg", 2, 0.25, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::ifstream in(fs::path(BRINDLE_SDL_FIXTURES) / c.file, std::ios::binary);
        auto clip = decoder.Decode(std::string((std::istreambuf_iterator<char>(in)), {}), AudioFileType::Ogg, c.file);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->SampleRate(), kRate);
        ASSERT_EQ(clip->Channels(), c.channels);
        EXPECT_NEAR(clip->Length(), c.seconds, 0.005);
        // Each side's loudness; the tones were made at half of full scale (RMS 0.354).
        const std::vector<float>& s = clip->Samples();
        for (int side = 0; side < c.channels; ++side) {
            double sum = 0;
            for (size_t i = static_cast<size_t>(side); i < s.size(); i += static_cast<size_t>(c.channels))
                sum += static_cast<double>(s[i]) * s[i];
            const double rms = std::sqrt(sum / static_cast<double>(clip->Frames()));
            const bool loud = side == 0 ? c.leftLoud : c.rightLoud;
            if (loud) {
                EXPECT_GT(rms, c.loudAtLeast) << "side " << side;
                EXPECT_LT(rms, 0.37) << "side " << side;
            } else {
                EXPECT_LT(rms, 0.02) << "side " << side;
            }
        }
    }
    // The 1 kHz tone keeps its pitch: two zero crossings a cycle.
    std::ifstream in(fs::path(BRINDLE_SDL_FIXTURES) / "mono-22050.ogg", std::ios::binary);
    auto tone = decoder.Decode(std::string((std::istreambuf_iterator<char>(in)), {}), AudioFileType::Ogg, "tone");
    ASSERT_TRUE(tone);
    int crossings = 0;
    for (size_t i = 1; i < tone->Samples().size(); ++i)
        if ((tone->Samples()[i - 1] < 0) != (tone->Samples()[i] < 0)) ++crossings;
    EXPECT_NEAR(crossings, 1000, 4);
}

// Each animal's voice (its cry, then its name in a language) ends before the Animals scene's
// performance does, so the laugh never talks over the name; and it keeps the cries' loudness.
TEST_F(SdlAudioTest, AnimalVoicesFitThePerformanceAtTheCriesLoudness) {
    SdlAudioDevice device(mixer);
    ASSERT_TRUE(device.IsOpen());
    std::ifstream sceneFile(fs::path(BRINDLE_ASSETS) / "scenes/SCENE_ANIMALS.json");
    std::string scene((std::istreambuf_iterator<char>(sceneFile)), std::istreambuf_iterator<char>());
    const size_t at = scene.find("\"PerformanceDuration\"");
    ASSERT_NE(at, std::string::npos);
    const double performance = std::stod(scene.substr(scene.find(':', at) + 1));
    int clips = 0;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(BRINDLE_ASSETS) / "Audio/Voices")) {
        const std::string file = entry.path().filename().string();
        if (file.size() < 10 || file.substr(file.size() - 10) != "_voice.ogg") continue;
        const std::string path = fs::relative(entry.path(), BRINDLE_ASSETS).replace_extension().string();
        SCOPED_TRACE(path);
        std::ifstream in(entry.path(), std::ios::binary);
        auto clip = decoder.Decode(std::string((std::istreambuf_iterator<char>(in)), {}), AudioFileType::Ogg, path);
        ASSERT_TRUE(clip);
        EXPECT_LT(clip->Length(), performance - 0.1);
        double sum = 0;
        for (float v : clip->Samples()) sum += static_cast<double>(v) * v;
        const double rms = std::sqrt(sum / static_cast<double>(std::max<size_t>(1, clip->Samples().size())));
        EXPECT_GT(rms, 0.07);
        EXPECT_LT(rms, 0.14);
        EXPECT_LT(MeasureLevel(clip->Samples()).peak, 0.9f);
        ++clips;
    }
    EXPECT_EQ(clips, 10 * 17) << "ten animals in sixteen languages, and the ten plain cries";
}

TEST_F(SdlAudioTest, WavDecodesWithoutADevice) {
    auto clip = store.LoadAudioClip("Audio/Sound/sound_button");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Channels(), 1);
}

// Clips come through the installed file layer: the same store plays from a package's assets or
// memory, and nothing is read from its folder on disk.
TEST_F(SdlAudioTest, ClipsAreReadThroughTheInstalledFileLayer) {
    SdlAudioDevice device(mixer);
    ASSERT_TRUE(device.IsOpen());
    auto read = [](const char* relative) {
        std::ifstream in(fs::path(BRINDLE_ASSETS) / relative, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    MemoryAssetFiles memory;
    memory.files["Audio/Sound/tap.wav"] = read("Audio/Sound/sound_button.wav");
    memory.files["Audio/Music/tune.ogg"] = read("Audio/Music/music_main.ogg");
    memory.files["Audio/Sound/broken.ogg"] = "OggS but nothing else";
    Services services = Services::Get();
    services.assets = &memory;
    ScopedServices installed(services);
    FolderResourceStore fromMemory("/no/such/folder");
    fromMemory.SetAudioDecoder(&decoder);
    LogCapture log;

    auto tap = fromMemory.LoadAudioClip("Audio/Sound/tap");
    ASSERT_TRUE(tap);
    EXPECT_EQ(tap->Channels(), 1);
    EXPECT_NEAR(tap->Length(), 0.18, 0.01);
    auto tune = fromMemory.LoadAudioClip("Audio/Music/tune");
    ASSERT_TRUE(tune);
    EXPECT_NEAR(tune->Length(), 8.0, 0.01);
    EXPECT_FALSE(fromMemory.LoadAudioClip("Audio/Sound/sound_button")) << "only in the folder on disk";
    EXPECT_FALSE(fromMemory.LoadAudioClip("Audio/Sound/broken"));
    EXPECT_TRUE(log.Contains(
        "Audio file 'memory:Audio/Sound/broken.ogg' refused: not a whole, intact Ogg Vorbis stream"));
}

TEST_F(SdlAudioTest, FilesAreDecodedOnlyAsTheTypeTheirNameSays) {
    SdlAudioDevice device(mixer);
    fs::path dir = TempDir("typed");
    fs::copy_file(fs::path(BRINDLE_ASSETS) / "Audio/Sound/sound_button.wav", dir / "wav_named.ogg");
    fs::copy_file(fs::path(BRINDLE_ASSETS) / "Audio/Music/music_main.ogg", dir / "ogg_named.wav");
    std::ofstream(dir / "garbage.wav") << "RIFF....not really";
    std::ofstream(dir / "garbage.ogg") << "OggS but nothing else";
    std::ofstream(dir / "empty.ogg");
    FolderResourceStore typed(dir);
    typed.SetAudioDecoder(&decoder);
    LogCapture log;
    for (const char* path : {"wav_named", "ogg_named", "garbage", "empty"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(typed.LoadAudioClip(path));
    }
    EXPECT_FALSE(typed.LoadAudioClip("garbage.ogg"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 5u) << "each existing file that does not decode says so";
    fs::remove_all(dir);
}

// An Ogg cut short anywhere (an interrupted download, a truncated copy) is an ordinary decode
// error: no clip, one warning, and nothing undefined on the way (the sanitizer run checks).
TEST_F(SdlAudioTest, ATruncatedOggIsADecodeError) {
    SdlAudioDevice device(mixer);
    fs::path dir = TempDir("truncated");
    std::ifstream in(fs::path(BRINDLE_ASSETS) / "Audio/Animals/duck_laugh.ogg", std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(whole.size(), 6000u);
    const size_t cuts[] = {4, 28, 58, 200, 1000, 3000, 4000, 5000};
    for (size_t cut : cuts) std::ofstream(dir / ("cut" + std::to_string(cut) + ".ogg"), std::ios::binary) << whole.substr(0, cut);
    // A fuzzing finding: on these eleven bytes the mixer once kept the stream it was to close.
    std::ofstream(dir / "eleven.ogg", std::ios::binary) << std::string("OggS\0\xe3\xc1\xfa\x06\x03\0", 11);
    FolderResourceStore typed(dir);
    typed.SetAudioDecoder(&decoder);
    LogCapture log;
    size_t refused = 0;
    for (size_t cut : cuts) {
        auto clip = typed.LoadAudioClip("cut" + std::to_string(cut));
        if (!clip) ++refused;
        else ADD_FAILURE() << "a stream cut at " << cut << " bytes decoded";
    }
    EXPECT_FALSE(typed.LoadAudioClip("eleven"));
    ++refused;
    EXPECT_EQ(log.Count(LogLevel::Warning), refused);
    fs::remove_all(dir);
}

// The Ogg libraries once corrupted their own state resynchronizing over a damaged stream (a
// fuzzing finding: a negative copy length inside the page reader), so only whole, intact pages in
// order reach them.
TEST_F(SdlAudioTest, AnOggWithDamagedOrMisplacedPagesIsRefusedBeforeTheDecoder) {
    SdlAudioDevice device(mixer);
    fs::path dir = TempDir("damaged");
    std::ifstream in(fs::path(BRINDLE_ASSETS) / "Audio/Animals/duck_laugh.ogg", std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), {});
    const size_t second = whole.find("OggS", 4), third = whole.find("OggS", second + 4);
    ASSERT_NE(third, std::string::npos);
    std::string flipped = whole;
    flipped[whole.size() / 2] = static_cast<char>(flipped[whole.size() / 2] ^ 0x55);
    const std::string swapped = whole.substr(0, second) + whole.substr(third) + whole.substr(second, third - second);
    const std::pair<const char*, std::string> damaged[] = {
        {"flipped", flipped},
        {"swapped", swapped},
        {"trailing", whole + "junk"},
        {"twice", whole + whole},
        {"headless", whole.substr(second)},
    };
    for (const auto& [name, bytes] : damaged) std::ofstream(dir / (std::string(name) + ".ogg"), std::ios::binary) << bytes;
    std::ofstream(dir / "intact.ogg", std::ios::binary) << whole;
    FolderResourceStore typed(dir);
    typed.SetAudioDecoder(&decoder);
    LogCapture log;
    for (const auto& [name, bytes] : damaged) EXPECT_FALSE(typed.LoadAudioClip(name)) << name;
    EXPECT_TRUE(typed.LoadAudioClip("intact"));
    EXPECT_EQ(log.Count(LogLevel::Warning), std::size(damaged));
    fs::remove_all(dir);
}

// A few bytes whose data chunk claims gigabytes: refused before anything is allocated for it.
TEST_F(SdlAudioTest, AWavWhoseChunkClaimsMoreThanTheFileIsADecodeError) {
    fs::path dir = TempDir("claims");
    auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto le16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    const std::string fmt = "fmt " + le32(16) + le16(1) + le16(1) + le32(48000) + le32(96000) + le16(2) + le16(16);
    std::ofstream(dir / "claims.wav", std::ios::binary)
        << "RIFF" << le32(4 + fmt.size() + 8 + 64) << "WAVE" << fmt << "data" << le32(0xB0000000u) << std::string(64, '\0');
    std::ofstream(dir / "fits.wav", std::ios::binary)
        << "RIFF" << le32(4 + fmt.size() + 8 + 64) << "WAVE" << fmt << "data" << le32(64) << std::string(64, '\0');
    FolderResourceStore typed(dir);
    typed.SetAudioDecoder(&decoder);
    LogCapture log;
    EXPECT_FALSE(typed.LoadAudioClip("claims"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    auto fits = typed.LoadAudioClip("fits");
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits->Samples().size(), 32u * kRate / 48000);
    fs::remove_all(dir);
}

// A small file stating a tiny rate is a long sound: resampled, a few kilobytes at one frame a
// second became gigabytes. Refused by its length before converting; a low rate that makes an
// ordinary length still plays.
TEST_F(SdlAudioTest, AWavLongerThanFiveMinutesAtItsStatedRateIsADecodeError) {
    fs::path dir = TempDir("rates");
    auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto le16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    auto wav = [&](uint32_t rate, uint32_t frames) {
        const std::string fmt = "fmt " + le32(16) + le16(1) + le16(1) + le32(rate) + le32(rate * 2) + le16(2) + le16(16);
        return "RIFF" + le32(4 + fmt.size() + 8 + frames * 2) + "WAVE" + fmt + "data" + le32(frames * 2) +
               std::string(frames * 2, '\x10');
    };
    std::ofstream(dir / "one_hertz.wav", std::ios::binary) << wav(1, 8000);
    std::ofstream(dir / "eight_kilohertz.wav", std::ios::binary) << wav(8000, 8000);
    FolderResourceStore typed(dir);
    typed.SetAudioDecoder(&decoder);
    LogCapture log;
    EXPECT_FALSE(typed.LoadAudioClip("one_hertz"));
    EXPECT_TRUE(log.Contains("one_hertz.wav' refused: longer than 300 seconds"));
    auto second = typed.LoadAudioClip("eight_kilohertz");
    ASSERT_TRUE(second);
    EXPECT_NEAR(second->Length(), 1.0, 0.01);
    fs::remove_all(dir);
}

// A WAV whose header SDL's reader refuses (7-bit samples) is refused by the check before SDL
// sees it, with the check's words; decoded on a loader thread, it leaves no error state there
// (SDL keeps one per thread, and a thread SDL did not start never frees it).
TEST_F(SdlAudioTest, AWavSdlWouldRefuseIsRefusedFirstAndLeavesNothingOnItsThread) {
    auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto le16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    const std::string fmt =
        "fmt " + le32(16) + le16(1) + le16(1) + le32(8000) + le32(8000) + le16(1) + le16(7);
    const std::string wav =
        "RIFF" + le32(4 + fmt.size() + 8 + 100) + "WAVE" + fmt + "data" + le32(100) + std::string(100, 'x');
    EXPECT_EQ(decoder.Refusal(wav, AudioFileType::Wav), "7-bit PCM samples are not a sample size");
    std::string errorLeft = "not run";
    bool decoded = true;
    std::thread loader([&] {
        decoded = decoder.Decode(wav, AudioFileType::Wav, "seven") != nullptr;
        errorLeft = SDL_GetError();
        SDL_TLSCleanup();  // what reading the error above allocated
    });
    loader.join();
    EXPECT_FALSE(decoded);
    EXPECT_EQ(errorLeft, "");
}

// Inputs the fuzzer found breaking the decoding libraries (an Ogg whose codebooks the Vorbis
// decoder half-builds and then divides by zero with; a WAV at one frame a second): each is a
// decode error, nothing more.
TEST_F(SdlAudioTest, TheFuzzersFindingsAreDecodeErrors) {
    ScopedHint driver(SDL_HINT_AUDIODRIVER, "dummy");
    SdlAudioDevice device(mixer);
    ASSERT_TRUE(device.IsOpen());
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(BRINDLE_FUZZ_REGRESSIONS) / "fuzz_audio")) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        const auto type = entry.path().extension() == ".ogg" ? AudioFileType::Ogg : AudioFileType::Wav;
        EXPECT_FALSE(decoder.Decode(bytes, type, entry.path().filename().string())) << entry.path();
        ++checked;
    }
    EXPECT_GE(checked, 2);
}

TEST_F(SdlAudioTest, TheDeviceMixIsLoudWhileAClipPlaysAndSilentAfter) {
    ScopedHint driver(SDL_HINT_AUDIODRIVER, "dummy");
    SdlAudioDevice device(mixer);
    ASSERT_TRUE(device.IsOpen());
    EXPECT_EQ(device.Driver(), "dummy");
    auto clip = store.LoadAudioClip("Audio/Sound/sound_button");
    ASSERT_TRUE(clip);

    mixer.StartRecording(kRate * 2);
    VoiceId voice = mixer.Play(clip, {});
    ASSERT_TRUE(WaitFor([&] { return mixer.RecordedFrames() >= static_cast<size_t>(0.6 * kRate); }))
        << "the device pulls the mix in real time";
    std::vector<float> recorded = mixer.StopRecording();
    EXPECT_FALSE(mixer.IsPlaying(voice));

    auto [first, last] = LoudSpan(recorded, 2, 0.01f);
    ASSERT_NE(first, SIZE_MAX) << "the clip was heard";
    EXPECT_NEAR(static_cast<double>(last - first) / kRate, clip->Length(), 0.03);
    AudioLevel during = MeasureLevel(recorded.data() + first * 2, static_cast<size_t>(0.1 * kRate) * 2);
    EXPECT_GT(during.rms, 0.15f);
    EXPECT_NEAR(during.peak, MeasureLevel(clip->Samples()).peak, 0.02);
    size_t quietFrom = last + static_cast<size_t>(0.05 * kRate);  // past the clip's faint tail
    ASSERT_LT(quietFrom * 2, recorded.size());
    EXPECT_EQ(MeasureLevel(recorded.data() + quietFrom * 2, recorded.size() - quietFrom * 2).peak, 0.0f);
}

// SDL's disk driver writes what the device would play into a file: the whole path through SDL,
// format conversion included.
TEST_F(SdlAudioTest, TheDiskDriverRecordsTheClipAtItsGroupVolume) {
    fs::path dir = TempDir("disk");
    fs::path out = dir / "out.raw";
    ::setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    {
        ScopedHint driver(SDL_HINT_AUDIODRIVER, "disk");
        SdlAudioDevice device(mixer);
        if (!device.IsOpen() || device.Driver() != "disk") GTEST_SKIP() << "SDL built without its disk driver";
        mixer.SetFloat("SoundVolume", -6.0206f);  // half the amplitude
        auto clip = store.LoadAudioClip("Audio/Sound/sound_open_panel");
        ASSERT_TRUE(clip);
        mixer.StartRecording(kRate);
        ASSERT_TRUE(WaitFor([&] { return mixer.RecordedFrames() >= static_cast<size_t>(0.1 * kRate); }));
        VoiceId voice = mixer.Play(clip, {});
        ASSERT_TRUE(WaitFor([&] { return !mixer.IsPlaying(voice); }));
        mixer.StartRecording(kRate);
        ASSERT_TRUE(WaitFor([&] { return mixer.RecordedFrames() >= static_cast<size_t>(0.2 * kRate); }))
            << "some silence after the clip";
    }
    ::unsetenv("SDL_DISKAUDIOFILE");
    std::ifstream raw(out, std::ios::binary | std::ios::ate);
    size_t bytes = static_cast<size_t>(raw.tellg());
    raw.seekg(0);
    std::vector<float> f(bytes / sizeof(float));
    raw.read(reinterpret_cast<char*>(f.data()), static_cast<std::streamsize>(f.size() * sizeof(float)));
    ASSERT_GT(f.size(), static_cast<size_t>(0.5 * kRate) * 2);
    auto [first, last] = LoudSpan(f, 2, 0.01f);
    ASSERT_NE(first, SIZE_MAX);
    EXPECT_NEAR(static_cast<double>(last - first) / kRate, 0.33, 0.04);
    EXPECT_NEAR(MeasureLevel(f).peak, 0.25f, 0.02) << "-6 dB of a clip peaking at 0.5";
    size_t quietFrom = last + static_cast<size_t>(0.05 * kRate);
    ASSERT_LT(quietFrom * 2, f.size());
    EXPECT_EQ(MeasureLevel(f.data() + quietFrom * 2, f.size() - quietFrom * 2).peak, 0.0f);
    fs::remove_all(dir);
}

TEST_F(SdlAudioTest, WithoutAUsableDriverItPlaysSilentlyOnTheDummyDriver) {
    LogCapture log;
    {
        ScopedHint driver(SDL_HINT_AUDIODRIVER, "no-such-driver");
        SdlAudioDevice device(mixer);
        ASSERT_TRUE(device.IsOpen());
        EXPECT_EQ(device.Driver(), "dummy");
        EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
        auto clip = store.LoadAudioClip("Audio/Music/music_main");
        ASSERT_TRUE(clip) << "clips still decode, so lengths and timing hold";
    }
    const char* env = std::getenv("SDL_AUDIODRIVER");
    const char* hint = SDL_GetHint(SDL_HINT_AUDIODRIVER);
    EXPECT_EQ(std::string(hint ? hint : ""), std::string(env ? env : "")) << "the fallback leaves no hint behind";
}

TEST_F(SdlAudioTest, ClosingTheDeviceWhileVoicesPlayIsSafe) {
    for (int i = 0; i < 3; ++i) {
        SdlAudioDevice device(mixer);
        auto clip = store.LoadAudioClip("Audio/Sound/performance_button");
        for (int k = 0; k < 8; ++k) mixer.Play(clip, {k % 2 == 0, 1.0f, MixerGroup::Voices});
        Sleep(0.03);
    }
    mixer.StopAll();
}
