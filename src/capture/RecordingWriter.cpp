/*
 * Turns pictures and mixer sound into numbered PNG files and one 16-bit WAV file, then has an
 * ffmpeg process join them into a video. Begin prepares the folder, the sound file and the encoder
 * threads; AddFrame queues a picture for those threads and writes its slice of sound on the
 * caller's own thread; Complete drains the queue and settles the WAV header, and Finish calls it
 * before starting ffmpeg. One mutex guards the queue, the busy count, the stop flag and the first
 * encoding error. Errors stick, so a failure on a thread surfaces in a later AddFrame or in
 * Complete.
 */
#include "capture/RecordingWriter.h"

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/audio/AudioMixer.h"

extern char** environ;

namespace {

// Puts the lowest byte first whatever the machine's own order: 0x1234 in 2 bytes becomes 34 12.
void PutLE(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Call it right after the failure, before another library call can change errno.
std::string Errno() { return std::strerror(errno); }

std::FILE* CreateFile(const RecordingWriter::Settings& settings, const std::filesystem::path& path) {
    // The x in the mode makes fopen fail when the file exists, which keeps earlier files from
    // being replaced.
    return settings.create ? settings.create(path) : std::fopen(path.c_str(), "wbx");
}

// Creates the file only if nothing is there yet, and writes all bytes.
bool WriteNewFile(const RecordingWriter::Settings& settings, const std::filesystem::path& path, const uint8_t* data,
                  size_t size, std::string& error) {
    std::FILE* f = CreateFile(settings, path);
    if (!f) {
        error = "cannot create " + path.string() + ": " + Errno();
        return false;
    }
    bool ok = std::fwrite(data, 1, size, f) == size;
    // The reason is saved before fclose, which may overwrite errno.
    std::string reason = ok ? std::string() : Errno();
    // Buffered bytes may reach the disk just now, so a full disk can show up at the close although
    // fwrite succeeded. A file that failed either way is removed below, so no half picture stays
    // behind.
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        reason = Errno();
    }
    if (!ok) {
        error = "cannot write " + path.string() + ": " + reason;
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    return ok;
}

std::string Seconds(double s) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f s", s);
    return buffer;
}

}  // namespace

// The threads use this object's members and must be joined before those go. After Complete both
// steps find nothing to do; a recording given up earlier keeps a WAV header that states 0 bytes of
// sound.
RecordingWriter::~RecordingWriter() {
    StopEncoders();
    if (wav_) std::fclose(wav_);
}

void RecordingWriter::StartEncoders() {
    int count = settings_.encoders;
    // Zero or less means choose: the processors this process may run on, held between 1 and 8, so
    // 16 give 8 threads; if the query fails, 2.
    if (count <= 0) {
        cpu_set_t cpus;
        int usable = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 2;
        count = std::clamp(usable, 1, 8);
    }
    // Bounds the memory held by raw pictures: 4 threads allow 8 waiting, besides the 4 being
    // encoded. It is set before the threads start and stays unchanged while they run.
    maxQueued_ = static_cast<size_t>(count) * 2;
    for (int i = 0; i < count; ++i) encoders_.emplace_back([this] { Encode(); });
}

void RecordingWriter::StopEncoders() {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        // Set under the mutex, so a thread that has just tested its condition and is about to
        // sleep cannot miss the wake-up that follows.
        stopping_ = true;
    }
    jobReady_.notify_all();
    for (auto& t : encoders_) t.join();
    encoders_.clear();
}

// The body of each encoder thread. The encode and create callbacks run here without the lock, on
// several threads at once, so they must allow that.
void RecordingWriter::Encode() {
    std::unique_lock<std::mutex> hold(mutex_);
    for (;;) {
        jobReady_.wait(hold, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // stopping, and nothing left to do
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        // Raised under the same lock as the removal from the queue; otherwise FlushFrames could
        // see an empty queue and no busy thread while this picture is still in hand.
        ++busy_;
        // After a first error the remaining pictures are taken and dropped, so the queue still
        // empties and nobody waits for it in vain.
        bool failed = !encodeError_.empty();
        hold.unlock();
        // Tells a waiting AddFrame that there is room.
        jobTaken_.notify_all();
        std::string error;
        if (!failed) {
            std::vector<uint8_t> png = settings_.encode ? settings_.encode(job.image) : std::vector<uint8_t>{};
            if (png.empty())
                error = "frame " + std::to_string(job.index) + " could not be encoded as PNG";
            else
                WriteNewFile(settings_, FramePath(job.index), png.data(), png.size(), error);
        }
        hold.lock();
        --busy_;
        // Keeps the first error, as later ones may just follow from it. The second notification
        // lets FlushFrames see the lowered busy count and AddFrame see the error.
        if (!error.empty() && encodeError_.empty()) encodeError_ = error;
        jobTaken_.notify_all();
    }
}

// Needs running encoder threads when pictures are queued, so Complete calls it before
// StopEncoders.
bool RecordingWriter::FlushFrames(std::string& error) {
    std::unique_lock<std::mutex> hold(mutex_);
    jobTaken_.wait(hold, [this] { return jobs_.empty() && busy_ == 0; });
    if (!encodeError_.empty()) {
        error = encodeError_;
        return false;
    }
    return true;
}

// Takes the difference of two running totals, so rounding does not add up. At 44100 Hz and 24
// frames a second, frame 0 gets 1837 samples and frame 1 gets 1838, together exactly 3675. The
// products are 64-bit, which leaves room for long recordings.
size_t RecordingWriter::SamplesForFrame(int64_t index, int sampleRate, int fps) {
    if (fps <= 0 || index < 0) return 0;
    int64_t begin = index * sampleRate / fps, end = (index + 1) * sampleRate / fps;
    return static_cast<size_t>(end - begin);
}

std::filesystem::path RecordingWriter::FramePath(int index) const {
    char name[32];
    // Six digits with leading zeros, matching the pattern given to ffmpeg; the two must change
    // together.
    std::snprintf(name, sizeof name, "%06d.png", index);
    return folder_ / "frames" / name;
}

double RecordingWriter::Elapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
}

bool RecordingWriter::CheckFolder(const std::filesystem::path& folder, std::string& error) {
    std::error_code ec;
    if (folder.empty()) {
        error = "no output folder";
        return false;
    }
    // Looks at a link itself, not its target, so a dangling link counts as existing and is refused
    // by the next test. A path with nothing there is fine, since Begin creates it.
    if (!std::filesystem::exists(std::filesystem::symlink_status(folder, ec))) return true;
    if (!std::filesystem::is_directory(folder, ec)) {
        error = folder.string() + " is not a folder";
        return false;
    }
    // A folder that cannot be read gives an error and is refused just like a full one.
    if (!std::filesystem::is_empty(folder, ec) || ec) {
        error = folder.string() + " is not empty; a recording never replaces files, so choose a new folder";
        return false;
    }
    return true;
}

bool RecordingWriter::Begin(const Settings& settings, int sampleRate, int channels, std::string& error) {
    settings_ = settings;
    sampleRate_ = sampleRate;
    channels_ = channels;
    std::error_code ec;
    // Made absolute once, so a later change of the working directory does not send files
    // elsewhere.
    folder_ = std::filesystem::absolute(settings.folder, ec);
    if (ec || settings.folder.empty()) {
        error = "no usable output folder '" + settings.folder.string() + "'";
        return false;
    }
    if (settings.fps <= 0 || sampleRate <= 0 || channels <= 0) {
        error = "the frame rate and the audio format must be positive";
        return false;
    }
    // Comes before anything is created, so a refused folder is left as it was.
    if (!CheckFolder(folder_, error)) return false;
    std::filesystem::create_directories(folder_ / "frames", ec);
    if (ec) {
        error = "cannot create " + (folder_ / "frames").string() + ": " + ec.message();
        return false;
    }
    wav_ = CreateFile(settings_, AudioPath());
    // Unbuffered: what a write reports is what reached the file, so a cut one is known.
    if (wav_) std::setvbuf(wav_, nullptr, _IONBF, 0);
    // This header claims 0 bytes of sound and holds the first 44 bytes of the file; CompleteWav
    // writes it again with the real length.
    if (!wav_ || !WriteWavHeader(0)) {
        error = "cannot create " + AudioPath().string() + ": " + Errno();
        if (wav_) {
            std::fclose(wav_);
            wav_ = nullptr;
            std::filesystem::remove(AudioPath(), ec);
        }
        return false;
    }
    started_ = lastProgress_ = std::chrono::steady_clock::now();
    // Comes last, so no failure above leaves threads running.
    StartEncoders();
    return true;
}

// Writes 44 bytes at the start of the file. The first size counts all that follows its own field,
// hence 36 plus the data. For stereo at 48000 Hz a block is 4 bytes and the byte rate 192000. The
// caller must make sure that 36 + dataBytes fits in 32 bits.
bool RecordingWriter::WriteWavHeader(uint32_t dataBytes) {
    std::vector<uint8_t> h;
    auto tag = [&](const char* t) { h.insert(h.end(), t, t + 4); };
    uint32_t blockAlign = static_cast<uint32_t>(channels_) * 2;
    tag("RIFF");
    PutLE(h, 36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    PutLE(h, 16, 4);
    PutLE(h, 1, 2);  // PCM
    PutLE(h, static_cast<uint32_t>(channels_), 2);
    PutLE(h, static_cast<uint32_t>(sampleRate_), 4);
    PutLE(h, static_cast<uint32_t>(sampleRate_) * blockAlign, 4);
    PutLE(h, blockAlign, 2);
    PutLE(h, 16, 2);
    tag("data");
    PutLE(h, dataBytes, 4);
    return std::fseek(wav_, 0, SEEK_SET) == 0 && std::fwrite(h.data(), 1, h.size(), wav_) == h.size();
}

bool RecordingWriter::AddFrame(Platform::Image frame, Platform::AudioMixer& mixer, std::string& error) {
    if (!wav_ || completed_) {
        error = "the recording has not begun";
        return false;
    }
    {
        std::unique_lock<std::mutex> hold(mutex_);
        // Holds the caller back while the queue is full, so pictures do not pile up faster than
        // they are encoded. An encoding error ends the wait as well.
        jobTaken_.wait(hold, [this] { return jobs_.size() < maxQueued_ || !encodeError_.empty(); });
        if (!encodeError_.empty()) {
            error = encodeError_;
            return false;
        }
        jobs_.push_back({frames_, std::move(frame)});
    }
    jobReady_.notify_one();

    // The sound is cut by frame number and not by the clock, so it keeps step with the pictures
    // however slowly they are made.
    size_t samples = SamplesForFrame(frames_, sampleRate_, settings_.fps);
    size_t values = samples * static_cast<size_t>(channels_);
    mix_.assign(values, 0.0f);
    mixer.Render(mix_.data(), samples);
    pcm_.resize(values);
    // Clamping first keeps loud sound from wrapping round in 16 bits: 1.7 becomes 32767, 0.5
    // becomes 16384 and -1.0 becomes -32767.
    for (size_t i = 0; i < values; ++i)
        pcm_[i] = static_cast<int16_t>(std::lround(std::clamp(mix_[i], -1.0f, 1.0f) * 32767.0f));
    // Once a sound write has failed, later calls report that error and write no more sound, so
    // nothing lands behind a cut slice.
    if (!audioError_.empty() || std::fseek(wav_, 0, SEEK_END) != 0 ||
        std::fwrite(pcm_.data(), sizeof(int16_t), values, wav_) != values) {
        if (audioError_.empty()) audioError_ = "cannot write " + AudioPath().string() + ": " + Errno();
        error = audioError_;
        return false;
    }
    // Counts whole slices alone; CompleteWav relies on this to find where good sound ends.
    audioBytes_ += values * sizeof(int16_t);
    ++frames_;
    ShowProgress(frames_ == settings_.totalFrames);
    return true;
}

void RecordingWriter::ShowProgress(bool last) {
    if (!settings_.progress) return;
    auto now = std::chrono::steady_clock::now();
    // At most about ten updates a second, but the last frame is shown regardless.
    if (!last && std::chrono::duration<double>(now - lastProgress_).count() < 0.1) return;
    lastProgress_ = now;
    double elapsed = Elapsed();
    std::string line = "record: frame " + std::to_string(frames_) + "/" + std::to_string(settings_.totalFrames) +
                       ", " + Seconds(elapsed) + " elapsed";
    // Assumes the average pace so far: 30 of 120 frames in 10 s leaves 90 frames, about 30 s.
    if (frames_ > 0 && settings_.totalFrames > frames_)
        line += ", about " + Seconds(elapsed / frames_ * (settings_.totalFrames - frames_)) + " left";
    // The carriage return goes back over the same line, and padding to 72 characters wipes the
    // rest of a longer one.
    std::fprintf(stderr, "\r%-72s%s", line.c_str(), last ? "\n" : "");
    std::fflush(stderr);
}

std::vector<std::string> RecordingWriter::FfmpegArguments() const {
    // The image sequence's name is a pattern: a '%' of the folder's own name is doubled.
    std::string pattern;
    for (char c : (folder_ / "frames").string()) {
        pattern += c;
        if (c == '%') pattern += '%';
    }
    pattern += "/%06d.png";
    std::string fps = std::to_string(settings_.fps);
    // The program's name comes first, as argv expects. Options ahead of an -i apply to that input,
    // so the rate and start number must stay before the pattern. With -n ffmpeg refuses to replace
    // an existing video.
    return {settings_.ffmpeg, "-hide_banner", "-nostdin", "-loglevel", "error",
            "-framerate", fps, "-start_number", "0", "-i", pattern,
            "-i", AudioPath().string(), "-map", "0:v", "-map", "1:a",
            "-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p",
            // H.264 in 4:2:0 needs even sides.
            "-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2", "-r", fps,
            "-c:a", "aac", "-b:a", "160k", "-movflags", "+faststart",
            "-n", VideoPath().string()};
}

std::filesystem::path RecordingWriter::FindEncoder(const std::string& name, std::string& error) {
    auto runnable = [](const std::filesystem::path& p) {
        std::error_code ec;
        // Folders can carry the execute bit too, so the regular-file test is needed as well.
        return std::filesystem::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
    };
    // A name with a slash is taken as a path and not searched for, as a shell does.
    if (name.find('/') != std::string::npos) {
        if (runnable(name)) return std::filesystem::absolute(name);
    } else if (const char* path = std::getenv("PATH")) {
        std::string dirs = path;
        // The <= lets an empty last entry count, and an empty entry means the current folder:
        // "/usr/bin:" tries /usr/bin and then ".".
        for (size_t at = 0; at <= dirs.size();) {
            size_t end = std::min(dirs.find(':', at), dirs.size());
            std::filesystem::path candidate = std::filesystem::path(end > at ? dirs.substr(at, end - at) : ".") / name;
            if (runnable(candidate)) return std::filesystem::absolute(candidate);
            at = end + 1;
        }
    }
    error = "cannot find " + name + ", which makes the video of a recording: install Debian's ffmpeg package " +
            "(sudo apt install ffmpeg)";
    return {};
}

// Each step runs while no reason is set, so the first failure is the one reported; the close
// happens in either case, and a file that could not be completed is removed.
bool RecordingWriter::CompleteWav(std::string& error) {
    std::error_code ec;
    std::string reason;
    if (std::fflush(wav_) != 0) reason = Errno();
    // A write cut short leaves part of a frame's audio after the last whole one: it goes.
    if (reason.empty()) {
        // 44 is the header's length. The file is resized by its path while still open, which works
        // because the stream holds nothing back.
        std::filesystem::resize_file(AudioPath(), 44 + audioBytes_, ec);
        if (ec) reason = ec.message();
    }
    // The header's size field is 32 bits and holds the data plus 36. This must be tested before
    // the cast below, which would silently wrap.
    if (reason.empty() && audioBytes_ > 0xFFFFFFFFull - 36) reason = "longer than a WAV file holds";
    if (reason.empty() && !WriteWavHeader(static_cast<uint32_t>(audioBytes_))) reason = Errno();
    if (std::fclose(wav_) != 0 && reason.empty()) reason = Errno();
    wav_ = nullptr;
    if (reason.empty()) return true;
    std::filesystem::remove(AudioPath(), ec);
    error = "cannot complete " + AudioPath().string() + " (removed): " + reason;
    return false;
}

bool RecordingWriter::Complete(std::string& error) {
    if (!wav_ && !completed_) {
        error = "the recording has not begun";
        return false;
    }
    // The work is done once; later calls, including the one from Finish, return the stored result.
    if (!completed_) {
        completed_ = true;
        std::string framesError, wavError;
        // The results are read from the error strings, not the return values, so every step runs
        // and the WAV file is closed even after a failure. A sound error is reported ahead of a
        // picture error, and that ahead of one from closing the WAV.
        FlushFrames(framesError);
        StopEncoders();
        CompleteWav(wavError);
        completeError_ = !audioError_.empty() ? audioError_ : !framesError.empty() ? framesError : wavError;
    }
    if (completeError_.empty()) return true;
    error = completeError_;
    return false;
}

bool RecordingWriter::Finish(std::string& error) {
    if (!Complete(error)) return false;

    std::vector<std::string> args = FfmpegArguments();
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must stay alive and unchanged until the
    // process has been started. The null pointer marks the end of the list.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::filesystem::path logPath = folder_ / "ffmpeg.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must follow the opening of the log: it copies standard output as it is by then, so both
    // streams land in ffmpeg.log.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, settings_.ffmpeg.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number instead of setting errno, so the message is made from
    // rc and not by Errno.
    if (rc != 0) {
        error = "cannot run " + settings_.ffmpeg + ": " + std::strerror(rc) +
                (rc == ENOENT ? " (Debian's ffmpeg package installs it)" : "") + "; the frames and " +
                AudioPath().string() + " are kept";
        return false;
    }
    int status = 0;
    // Blocks until ffmpeg ends. A signal can interrupt the wait, which is then simply taken up
    // again.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            error = "lost track of " + settings_.ffmpeg + ": " + Errno();
            return false;
        }
    }
    // The exit code has meaning just when the process ended by itself, so WIFEXITED is tested
    // first; otherwise a signal ended it.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = settings_.ffmpeg + " failed (" +
                (WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status)) : std::string("killed")) +
                "); see " + logPath.string();
        return false;
    }
    return true;
}
