#pragma once
// Writes a recording of the running game: every frame as a PNG file, the mixed audio of the same
// frames as one WAV file, and at the end an H.264 + AAC MP4 made from both by ffmpeg.
//
//   DIR/frames/000000.png ...   one per frame, in order
//   DIR/audio.wav               16-bit PCM at the mixer's rate; frame k's audio starts at k / fps
//   DIR/video.mp4               what a maker uploads
//
// Audio is pulled from the mixer by the writer, not by the audio device: after frame k has been
// stepped and drawn, exactly the samples from k / fps to (k + 1) / fps are rendered, so sound and
// picture stay aligned however fast the frames are made. The output folder must be new or empty:
// nothing of an earlier recording is ever overwritten. ffmpeg is run directly (no shell), with
// absolute paths, so a folder name can neither become an option nor a command.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace Platform {
class AudioMixer;
class Image;
}  // namespace Platform

class RecordingWriter {
public:
    struct Settings {
        std::filesystem::path folder;
        int fps = 30;
        int totalFrames = 0;          // for the progress line
        std::string ffmpeg = "ffmpeg";  // found on PATH
        bool progress = false;        // write a progress line to standard error
    };

    RecordingWriter() = default;
    ~RecordingWriter();
    RecordingWriter(const RecordingWriter&) = delete;
    RecordingWriter& operator=(const RecordingWriter&) = delete;

    // Creates the folders and the WAV file. False, with the reason, when the folder is not empty
    // or cannot be written.
    bool Begin(const Settings& settings, int sampleRate, int channels, std::string& error);
    // One drawn frame: its PNG bytes (empty: encoding failed) and the mixer that plays its sound.
    // False, with the reason, when a file cannot be written.
    bool AddFrame(const std::vector<uint8_t>& png, Platform::AudioMixer& mixer, std::string& error);
    // Completes the WAV file and runs ffmpeg. False, with the reason, when either fails (the
    // frames and the WAV stay for another try).
    bool Finish(std::string& error);

    int FramesWritten() const { return frames_; }
    std::filesystem::path FramePath(int index) const;
    std::filesystem::path AudioPath() const { return folder_ / "audio.wav"; }
    std::filesystem::path VideoPath() const { return folder_ / "video.mp4"; }
    // Seconds of wall clock since Begin.
    double Elapsed() const;
    // The ffmpeg command line Finish runs (tests, the log).
    std::vector<std::string> FfmpegArguments() const;

    // The samples of frame `index` at `fps`: frame boundaries are rounded down, so the total over
    // n frames is exactly floor(n * rate / fps).
    static size_t SamplesForFrame(int64_t index, int sampleRate, int fps);

private:
    bool WriteWavHeader(uint32_t dataBytes);
    void ShowProgress(bool last);

    Settings settings_;
    std::filesystem::path folder_;
    int sampleRate_ = 0;
    int channels_ = 0;
    int frames_ = 0;
    uint64_t audioBytes_ = 0;
    std::FILE* wav_ = nullptr;
    std::vector<float> mix_;
    std::vector<int16_t> pcm_;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point lastProgress_;
};
