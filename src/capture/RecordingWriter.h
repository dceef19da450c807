#pragma once
// Writes a recording of the running game: every frame as a PNG file, the mixed audio of the same
// frames as one WAV file, and at the end an H.264 + AAC MP4 made from both by ffmpeg.
//
//   DIR/frames/000000.png ...   one per frame, in order
//   DIR/audio.wav               16-bit PCM at the mixer's rate; frame k's audio starts at k / fps
//   DIR/video.mp4               what a maker uploads
//
// Frames are encoded and written by a few worker threads (the encoder given in the settings must
// be safe to call from any thread), so a frame's PNG costs the frame loop nothing but a copy.
// Audio is pulled from the mixer by the writer, not by the audio device: after frame k has been
// stepped and drawn, exactly the samples from k / fps to (k + 1) / fps are rendered, so sound and
// picture stay aligned however fast the frames are made. The output folder must be new or empty:
// nothing of an earlier recording is ever overwritten. ffmpeg is run directly (no shell), with
// absolute paths, so a folder name can neither become an option nor a command.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Image.h"

namespace Platform {
class AudioMixer;
}  // namespace Platform

class RecordingWriter {
public:
    struct Settings {
        std::filesystem::path folder;
        int fps = 30;
        int totalFrames = 0;          // for the progress line
        std::string ffmpeg = "ffmpeg";  // found on PATH (see FindEncoder)
        bool progress = false;        // write a progress line to standard error
        // PNG bytes of a frame (empty: failed); called on the worker threads.
        std::function<std::vector<uint8_t>(const Platform::Image&)> encode;
        int encoders = 0;             // worker threads; 0: one per usable core (the frame loop mostly waits)
        // Creates a new file for writing, failing when something is already there; called on any
        // thread. Unset: the file system's own. Tests put a disk that fills up behind it.
        std::function<std::FILE*(const std::filesystem::path&)> create;
    };

    RecordingWriter() = default;
    ~RecordingWriter();
    RecordingWriter(const RecordingWriter&) = delete;
    RecordingWriter& operator=(const RecordingWriter&) = delete;

    // Whether a recording may go to this folder: new, or an empty folder. False, with the reason.
    static bool CheckFolder(const std::filesystem::path& folder, std::string& error);
    // Creates the folders and the WAV file. False, with the reason, when the folder is not empty
    // or cannot be written.
    bool Begin(const Settings& settings, int sampleRate, int channels, std::string& error);
    // One drawn frame and the mixer that plays its sound: the frame is queued for encoding (this
    // waits while the encoders are a few frames behind), its audio written at once. False, with
    // the reason, when a file cannot be written or an earlier frame failed.
    bool AddFrame(Platform::Image frame, Platform::AudioMixer& mixer, std::string& error);
    // Waits for the last frames and completes the WAV file: what stays is whole (a frame that
    // could not be written whole is removed, the WAV counts the audio of every frame added, and
    // is removed when it cannot be completed). False, with the first reason, when a frame or the
    // audio failed. Also for a take that stops early.
    bool Complete(std::string& error);
    // Complete, then runs ffmpeg. False, with the reason, when any of it fails (what was written
    // stays, for another try).
    bool Finish(std::string& error);
    // Waits until every queued frame is on disk (Finish does this first).
    bool FlushFrames(std::string& error);

    int FramesWritten() const { return frames_; }
    std::filesystem::path FramePath(int index) const;
    std::filesystem::path AudioPath() const { return folder_ / "audio.wav"; }
    std::filesystem::path VideoPath() const { return folder_ / "video.mp4"; }
    // Seconds of wall clock since Begin.
    double Elapsed() const;
    // The program `name` (a path, or a name found on PATH) as an absolute path; empty, with the
    // reason and the package that installs it, when there is none.
    static std::filesystem::path FindEncoder(const std::string& name, std::string& error);
    // The ffmpeg command line Finish runs (tests, the log).
    std::vector<std::string> FfmpegArguments() const;

    // The samples of frame `index` at `fps`: frame boundaries are rounded down, so the total over
    // n frames is exactly floor(n * rate / fps).
    static size_t SamplesForFrame(int64_t index, int sampleRate, int fps);

private:
    struct Job {
        int index;
        Platform::Image image;
    };
    bool WriteWavHeader(uint32_t dataBytes);
    bool CompleteWav(std::string& error);
    void ShowProgress(bool last);
    void StartEncoders();
    void StopEncoders();
    void Encode();

    Settings settings_;
    std::filesystem::path folder_;
    int sampleRate_ = 0;
    int channels_ = 0;
    int frames_ = 0;
    uint64_t audioBytes_ = 0;  // the audio of whole frames
    bool completed_ = false;
    std::string audioError_, completeError_;
    std::FILE* wav_ = nullptr;
    std::vector<float> mix_;
    std::vector<int16_t> pcm_;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point lastProgress_;

    // Shared with the encoders, under mutex_.
    std::mutex mutex_;
    std::condition_variable jobReady_, jobTaken_;
    std::deque<Job> jobs_;
    int busy_ = 0;
    bool stopping_ = false;
    std::string encodeError_;
    size_t maxQueued_ = 2;
    std::vector<std::thread> encoders_;
};
