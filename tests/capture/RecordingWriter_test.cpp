// The recording's files: frames in order, audio aligned to them sample for sample, a folder that
// is never written over, failures reported with what was kept.
#include "capture/RecordingWriter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/base/AudioClip.h"
#include "platform/audio/AudioMixer.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
uint32_t U32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(s[at + i]);
    return v;
}

class RecordingWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("brindle-rec-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        settings.folder = folder / "out%d";
        settings.fps = 30;
        settings.totalFrames = 3;
        settings.ffmpeg = "/nonexistent/ffmpeg";
        settings.encoders = 2;
        settings.encode = [](const Platform::Image& image) {
            return std::vector<uint8_t>{'F', static_cast<uint8_t>(image.GetPixelARGB(0, 0))};
        };
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
    RecordingWriter::Settings settings;
    Platform::AudioMixer mixer{44100, 2};
};

TEST_F(RecordingWriterTest, FramesInOrderAndTheirAudioSampleForSample) {
    // 44100 / 30 = 1470 samples a frame; at 44100 / 60 = 735; a rate that does not divide rounds
    // the boundaries down, so n frames always hold floor(n * rate / fps) samples.
    EXPECT_EQ(RecordingWriter::SamplesForFrame(0, 44100, 30), 1470u);
    size_t total = 0;
    for (int i = 0; i < 7; ++i) total += RecordingWriter::SamplesForFrame(i, 1000, 60);
    EXPECT_EQ(total, 7u * 1000 / 60);

    mixer.Play(Platform::AudioClip::Tone("tone", 440, 1.0, 0.5f, 44100), {});
    RecordingWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Begin(settings, mixer.SampleRate(), mixer.Channels(), error)) << error;
    for (uint32_t i = 0; i < 3; ++i) ASSERT_TRUE(writer.AddFrame(Platform::Image(2, 2, 0xFF000010 + i), mixer, error)) << error;
    EXPECT_FALSE(writer.Finish(error)) << "no ffmpeg here";
    EXPECT_NE(error.find("cannot run /nonexistent/ffmpeg"), std::string::npos) << error;
    EXPECT_NE(error.find("are kept"), std::string::npos) << error;

    for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadAll(writer.FramePath(i)), std::string("F") + char(0x10 + i)) << i;
    std::string wav = ReadAll(writer.AudioPath());
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(U32(wav, 24), 44100u) << "sample rate";
    EXPECT_EQ(U32(wav, 40), 3u * 1470 * 2 * 2) << "data bytes: 3 frames, stereo, 16 bit";
    EXPECT_EQ(wav.size(), 44u + 3 * 1470 * 2 * 2);
    EXPECT_TRUE(std::any_of(wav.begin() + 44, wav.end(), [](char c) { return c != 0; })) << "the tone is in it";

    // The frame pattern ffmpeg reads doubles the folder's own '%'.
    auto args = writer.FfmpegArguments();
    auto input = std::find(args.begin(), args.end(), "-i");
    ASSERT_NE(input, args.end());
    EXPECT_NE(input[1].find("out%%d/frames/%06d.png"), std::string::npos) << input[1];
    EXPECT_EQ(args.back(), (fs::absolute(settings.folder) / "video.mp4").string());
}

TEST_F(RecordingWriterTest, AFolderInUseIsRefusedAndLeftAlone) {
    fs::create_directories(settings.folder);
    std::ofstream(settings.folder / "audio.wav") << "an earlier take";
    RecordingWriter writer;
    std::string error;
    EXPECT_FALSE(writer.Begin(settings, 44100, 2, error));
    EXPECT_NE(error.find("is not empty"), std::string::npos) << error;
    EXPECT_EQ(ReadAll(settings.folder / "audio.wav"), "an earlier take");
    EXPECT_FALSE(fs::exists(settings.folder / "frames"));
}

TEST_F(RecordingWriterTest, AFrameThatCannotBeEncodedStopsTheRecording) {
    settings.encode = [](const Platform::Image&) { return std::vector<uint8_t>{}; };
    RecordingWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Begin(settings, 44100, 2, error)) << error;
    bool added = true;
    for (int i = 0; i < 20 && added; ++i) added = writer.AddFrame(Platform::Image(2, 2), mixer, error);
    if (added) {
        EXPECT_FALSE(writer.FlushFrames(error));
    }
    EXPECT_NE(error.find("could not be encoded as PNG"), std::string::npos) << error;
    EXPECT_FALSE(writer.Finish(error));
}

}  // namespace
