// The recording's files: frames in order, audio aligned to them sample for sample, a folder that
// is never written over, failures reported with what was kept.
#include "capture/RecordingWriter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/base/AudioClip.h"
#include "platform/audio/AudioMixer.h"

namespace fs = std::filesystem;

namespace {

// Read as binary, so no byte is changed on the way. A file that cannot be opened gives an empty
// string, which the callers see as a wrong content or size.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
// Reads four bytes, lowest first, as WAV headers store them: 44 AC 00 00 gives 0xAC44 = 44100. The
// cast to uint8_t matters, since a negative char would otherwise fill the upper bits. The caller
// makes sure that at + 3 is inside the string.
uint32_t U32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(s[at + i]);
    return v;
}

// A disk with `free` bytes left, shared by every file created on it: a write that would grow a
// file past them writes what fits and then fails with ENOSPC, as a full disk does.
struct SmallDisk {
    explicit SmallDisk(long room) : free(room) {}
    // The writer is given two encoders, so several files may be written at the same time. The lock
    // guards only the shared room; position and size belong to a single stream.
    std::mutex mutex;
    long free;
    // The state behind one stream. It points back to the disk, so the disk must live until its
    // last file is closed.
    struct File {
        SmallDisk* disk;
        int fd;
        off_t at = 0, size = 0;
    };
    static ssize_t Write(void* cookie, const char* data, size_t size) {
        File& f = *static_cast<File*>(cookie);
        size_t fits = size;
        {
            std::lock_guard<std::mutex> hold(f.disk->mutex);
            // Only bytes past the present end use up room. Writing a header again at position 0 of
            // a longer file gives a negative number here, which becomes 0, so it works even on a
            // full disk.
            long growth = std::max<long>(0, static_cast<long>(f.at + static_cast<off_t>(size) - f.size));
            // Cuts off just the part that does not fit: 3000 bytes at the end of a file with 1000
            // free gives 3000 - (3000 - 1000) = 1000.
            if (growth > f.disk->free) fits = size - static_cast<size_t>(growth - f.disk->free);
            f.disk->free = std::max(0L, f.disk->free - growth);
        }
        if (fits == 0) {
            // The reason must be in errno, because the test looks for the text of ENOSPC in the
            // writer's message.
            errno = ENOSPC;
            return -1;
        }
        // Writes at the position kept in File, so the descriptor's own offset is not used and Seek
        // need not move it.
        ssize_t done = ::pwrite(f.fd, data, fits, f.at);
        if (done > 0) f.at += done, f.size = std::max(f.size, f.at);
        // The file system would be asked for the rest and refuse it; the stream asks only once.
        if (fits < size) errno = ENOSPC;
        return done;
    }
    // The seek function of fopencookie gets the wanted offset and must hand back the resulting
    // position through the same pointer.
    static int Seek(void* cookie, off64_t* offset, int whence) {
        File& f = *static_cast<File*>(cookie);
        f.at = (whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f.at : f.size) + *offset;
        *offset = f.at;
        return 0;
    }
    // Ends the life of the File that Creator made with new. The descriptor is closed first, since
    // it is read from that object.
    static int Close(void* cookie) {
        File* f = static_cast<File*>(cookie);
        int rc = ::close(f->fd);
        delete f;
        return rc;
    }
    std::function<std::FILE*(const fs::path&)> Creator() {
        return [this](const fs::path& path) -> std::FILE* {
            // O_EXCL makes an existing file an error, so a stream from here starts on an empty
            // file and the size 0 in File is true. Creating a file costs no room, so an empty one
            // can appear on a full disk.
            int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (fd < 0) return nullptr;
            return fopencookie(new File{this, fd}, "w", {nullptr, &Write, &Seek, &Close});
        };
    }
};

class RecordingWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep tests that run at the same time out of each other's
        // folders.
        folder = fs::temp_directory_path() / ("brindle-rec-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        // The "%d" in the folder name is intended: it must reach ffmpeg as plain text and not as
        // part of the frame pattern.
        settings.folder = folder / "out%d";
        settings.fps = 30;
        settings.totalFrames = 3;
        // There is no such program, so Finish fails after the files are written and leaves them
        // for the tests to read.
        settings.ffmpeg = "/nonexistent/ffmpeg";
        settings.encoders = 2;
        // Stands for a PNG encoder with two bytes: a mark and the lowest byte of the first pixel.
        // That byte tells which image ended up in which file.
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
    // Frame ends fall at 16, 33, 50, 66, 83, 100 and 116 samples, so the frames hold 16 or 17 and
    // sum to 116. Rounding each frame down by itself would give 7 x 16 = 112, and the sound would
    // drift from the picture.
    for (int i = 0; i < 7; ++i) total += RecordingWriter::SamplesForFrame(i, 1000, 60);
    EXPECT_EQ(total, 7u * 1000 / 60);

    // One second of tone is more than the three frames use (4410 samples, a tenth of a second), so
    // there is sound to record in each.
    mixer.Play(Platform::AudioClip::Tone("tone", 440, 1.0, 0.5f, 44100), {});
    RecordingWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Begin(settings, mixer.SampleRate(), mixer.Channels(), error)) << error;
    // The colour counts up from 0x10 in its lowest byte, which the encoder above writes into the
    // file.
    for (uint32_t i = 0; i < 3; ++i) ASSERT_TRUE(writer.AddFrame(Platform::Image(2, 2, 0xFF000010 + i), mixer, error)) << error;
    EXPECT_FALSE(writer.Finish(error)) << "no ffmpeg here";
    EXPECT_NE(error.find("cannot run /nonexistent/ffmpeg"), std::string::npos) << error;
    EXPECT_NE(error.find("are kept"), std::string::npos) << error;

    for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadAll(writer.FramePath(i)), std::string("F") + char(0x10 + i)) << i;
    std::string wav = ReadAll(writer.AudioPath());
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(U32(wav, 24), 44100u) << "sample rate";
    // 4410 samples x 2 channels x 2 bytes = 17640. Together with the 44 bytes of header that must
    // be the whole file.
    EXPECT_EQ(U32(wav, 40), 3u * 1470 * 2 * 2) << "data bytes: 3 frames, stereo, 16 bit";
    EXPECT_EQ(wav.size(), 44u + 3 * 1470 * 2 * 2);
    EXPECT_TRUE(std::any_of(wav.begin() + 44, wav.end(), [](char c) { return c != 0; })) << "the tone is in it";

    // The frame pattern ffmpeg reads doubles the folder's own '%'.
    auto args = writer.FfmpegArguments();
    auto input = std::find(args.begin(), args.end(), "-i");
    ASSERT_NE(input, args.end());
    // The folder's "%d" is doubled, while the writer's own "%06d" stays single so that ffmpeg
    // fills in the frame number.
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
    // The refusal comes before anything is created, so the earlier take's folder gains no new
    // entry either.
    EXPECT_FALSE(fs::exists(settings.folder / "frames"));
}

TEST_F(RecordingWriterTest, AFrameThatCannotBeEncodedStopsTheRecording) {
    // An empty result is how an encoder reports that it failed.
    settings.encode = [](const Platform::Image&) { return std::vector<uint8_t>{}; };
    RecordingWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Begin(settings, 44100, 2, error)) << error;
    bool added = true;
    for (int i = 0; i < 20 && added; ++i) added = writer.AddFrame(Platform::Image(2, 2), mixer, error);
    // Encoding runs beside the calls, so the failure may show in a later AddFrame or only when the
    // frames are flushed. Either is accepted, but one of them must report it.
    if (added) {
        EXPECT_FALSE(writer.FlushFrames(error));
    }
    EXPECT_NE(error.find("could not be encoded as PNG"), std::string::npos) << error;
    EXPECT_FALSE(writer.Finish(error));
}

TEST(RecordingWriterEncoder, FoundOnThePathOrNamedWithThePackageThatInstallsIt) {
    std::string error;
    // A bare name is looked up on the PATH. "sh" is used because any system that runs these tests
    // has it, with or without ffmpeg.
    fs::path sh = RecordingWriter::FindEncoder("sh", error);
    EXPECT_TRUE(sh.is_absolute() && fs::exists(sh)) << sh << " " << error;
    EXPECT_TRUE(RecordingWriter::FindEncoder("/nonexistent/ffmpeg", error).empty());
    EXPECT_NE(error.find("Debian's ffmpeg package"), std::string::npos) << error;
    EXPECT_EQ(error.find("tools/"), std::string::npos) << "the installed game has no tools: " << error;
}

// A disk that fills up in the middle of a take: every file left is whole (a frame entirely, the
// WAV with a header that counts the audio of whole frames) and the error names the reason.
TEST_F(RecordingWriterTest, ADiskThatFillsUpLeavesOnlyWholeFiles) {
    // Sizes chosen by hand, so that the room below can be counted in whole frames: 3000 bytes for
    // a picture, 5880 for its sound.
    const long pngBytes = 3000, audioBytes = 1470 * 2 * 2;
    settings.encode = [&](const Platform::Image&) { return std::vector<uint8_t>(static_cast<size_t>(pngBytes), 'P'); };
    settings.totalFrames = 40;
    // The first disk takes the header, two frames with sound and 1000 bytes of a third picture;
    // the second runs out after more frames, with sound and pictures cut at different places. The
    // last, 20 bytes, cannot even hold the 44-byte WAV header.
    for (long room : {44L + 2 * audioBytes + 2 * pngBytes + 1000, 44L + 7 * audioBytes + 5 * pngBytes + 10, 20L}) {
        SmallDisk disk{room};
        settings.create = disk.Creator();
        // A folder for each size, because the writer refuses one that already has files in it.
        settings.folder = folder / ("take" + std::to_string(room));
        RecordingWriter writer;
        std::string error;
        bool ok = writer.Begin(settings, 44100, 2, error);
        for (int i = 0; ok && i < settings.totalFrames; ++i) ok = writer.AddFrame(Platform::Image(2, 2), mixer, error);
        // Pictures may still be on their way when the last AddFrame returns, so the full disk may
        // be noticed only here.
        if (ok) ok = writer.FlushFrames(error);
        EXPECT_FALSE(ok) << "the disk is full: " << room;
        EXPECT_NE(error.find(std::strerror(ENOSPC)), std::string::npos) << error;
        // A second string, so the message of the first failure is not overwritten by Finish.
        std::string more;
        EXPECT_FALSE(writer.Finish(more));

        const fs::path frames = fs::absolute(settings.folder) / "frames";
        // How many frames survive is left open, since it depends on how sound and pictures share
        // the room. What counts is that each one has its full size.
        for (const auto& entry : fs::directory_iterator(frames)) {
            EXPECT_EQ(fs::file_size(entry.path()), static_cast<uintmax_t>(pngBytes)) << "a cut frame: " << entry.path();
        }
        const fs::path wavPath = fs::absolute(settings.folder) / "audio.wav";
        if (fs::exists(wavPath)) {
            std::string wav = ReadAll(wavPath);
            ASSERT_GE(wav.size(), 44u) << room;
            EXPECT_EQ(U32(wav, 40), wav.size() - 44) << "the header counts what is there: " << room;
            // A part of a frame's sound must have been cut off again, or sound and pictures would
            // no longer have the same length per frame.
            EXPECT_EQ((wav.size() - 44) % static_cast<size_t>(audioBytes), 0u) << "the audio of whole frames: " << room;
            // The RIFF size leaves out its own first 8 bytes, so it has to be corrected together
            // with the data size at 40.
            EXPECT_EQ(U32(wav, 4), wav.size() - 8) << room;
        }
        EXPECT_TRUE(room > 44 || !fs::exists(wavPath)) << "a WAV without room for its header is removed";
        if (room > 44) {
            EXPECT_TRUE(fs::exists(wavPath)) << "there was room for some audio: " << room;
        }
    }
}

}  // namespace
