#include "platform/sdl/SdlAudio.h"

#include <SDL.h>
#if !BRINDLE_VORBISFILE
#include <SDL_mixer.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Log.h"
#include "platform/host/OggCheck.h"
#include "platform/host/WavCheck.h"

#if BRINDLE_VORBISFILE
#include <vorbis/vorbisfile.h>
#endif
#if BRINDLE_SOXR
#include <soxr.h>
#endif

namespace Platform::Sdl {

namespace {
constexpr int kBufferFrames = 1024;
// SDL's dummy driver sleeps one buffer's length between callbacks, in whole milliseconds, and
// closing the device waits for that sleep and then two more. The buffer is a compromise between
// the two: 256 frames at 48 kHz sleep 5 ms, so the driver's thread wakes about two hundred times a
// second (64 frames woke it 850 times) and closing waits some 15 ms (512 frames: a hundred
// wake-ups, and 25 ms more on every exit). Nobody hears its latency.
constexpr int kDummyBufferFrames = 256;

uint32_t ReadLE32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// The decoder allocates whatever a chunk header claims before reading it, so a few bytes claiming
// gigabytes would take them: every chunk of a RIFF WAVE must fit in the file it is in.
bool ChunksFitTheFile(const std::string& bytes) {
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return false;
    for (size_t pos = 12; pos + 8 <= bytes.size();) {
        const uint64_t length = ReadLE32(bytes, pos + 4);
        if (length > bytes.size() - pos - 8) return false;
        pos += 8 + length + (length & 1);
    }
    return true;
}

// Clips are short: a file over 64 MiB is not one, nor a sound longer than five minutes. A file
// may be small and still state a rate that makes it long (a few kilobytes at one frame a second
// resample to gigabytes), so the length is judged from the frames and the rate, before converting.
constexpr uint64_t kMaxClipSeconds = 300;
bool SizeFitsAClip(const std::string& contents) { return contents.size() <= size_t(64) << 20; }
bool LengthFitsAClip(Uint32 bytes, SDL_AudioFormat format, int channels, int rate) {
    const uint64_t frameBytes = static_cast<uint64_t>(SDL_AUDIO_BITSIZE(format) / 8) * static_cast<uint64_t>(channels);
    if (frameBytes == 0 || rate <= 0) return false;
    return bytes / frameBytes <= kMaxClipSeconds * static_cast<uint64_t>(rate);
}

// Runs a built conversion over `bytes` of audio; its output as floats, empty when it fails.
std::vector<float> RunConversion(SDL_AudioCVT& cvt, const void* data, size_t bytes) {
    std::vector<Uint8> buffer(bytes * static_cast<size_t>(std::max(1, cvt.len_mult)));
    std::memcpy(buffer.data(), data, bytes);
    cvt.buf = buffer.data();
    cvt.len = static_cast<int>(bytes);
    if (SDL_ConvertAudio(&cvt) != 0) return {};
    std::vector<float> out(static_cast<size_t>(cvt.len_cvt) / sizeof(float));
    if (!out.empty()) std::memcpy(out.data(), buffer.data(), out.size() * sizeof(float));
    return out;
}

// Converts interleaved audio of any SDL format to float with `outChannels` channels, at the rate
// it has. The whole buffer is converted at once, so nothing is lost at its end.
std::vector<float> ToFloat(const Uint8* data, Uint32 bytes, SDL_AudioFormat format, int channels, int rate,
                           int outChannels) {
    std::vector<float> out;
    if (!data || bytes == 0) return out;  // an empty stream: nothing to convert (and no null to copy from)
    if (!LengthFitsAClip(bytes, format, channels, rate)) return out;
    SDL_AudioCVT cvt;
    int built = SDL_BuildAudioCVT(&cvt, format, static_cast<Uint8>(channels), rate, AUDIO_F32SYS,
                                  static_cast<Uint8>(outChannels), rate);
    if (built < 0) return out;
    if (built == 0) {
        // Already floats: one copy, no zero-filled buffer in between.
        const auto* first = reinterpret_cast<const float*>(data);
        out.assign(first, first + bytes / sizeof(float));
        return out;
    }
    return RunConversion(cvt, data, bytes);
}

// Brings interleaved float audio from `from` to `to` frames a second; empty when it cannot.
// SDL's own resampler takes about 20 ms for the menu's 8 s of music; the library used where it
// is built in takes a fifth of that, at no lower quality.
std::vector<float> ToRate(std::vector<float> in, int channels, int from, int to) {
    if (from == to || in.empty()) return in;
#if BRINDLE_SOXR
    const size_t frames = in.size() / static_cast<size_t>(channels);
    const size_t outFrames = static_cast<size_t>(static_cast<double>(frames) * to / from + 0.5);
    std::vector<float> out(outFrames * static_cast<size_t>(channels));
    size_t made = 0;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    if (soxr_oneshot(from, to, static_cast<unsigned>(channels), in.data(), frames, nullptr, out.data(), outFrames,
                     &made, &io, &quality, &runtime) != nullptr)
        return {};
    out.resize(made * static_cast<size_t>(channels));
    return out;
#else
    SDL_AudioCVT cvt;
    const auto ch = static_cast<Uint8>(channels);
    if (SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, ch, from, AUDIO_F32SYS, ch, to) <= 0) return {};
    return RunConversion(cvt, in.data(), in.size() * sizeof(float));
#endif
}

#if BRINDLE_VORBISFILE
// The decoder reads the file from memory through these.
struct MemoryFile {
    const std::string& bytes;
    size_t at = 0;
};
size_t ReadMemory(void* to, size_t size, size_t count, void* from) {
    auto* file = static_cast<MemoryFile*>(from);
    if (size == 0) return 0;
    const size_t items = std::min(count, (file->bytes.size() - file->at) / size);
    std::memcpy(to, file->bytes.data() + file->at, items * size);
    file->at += items * size;
    return items;
}
int SeekMemory(void* in, ogg_int64_t offset, int whence) {
    auto* file = static_cast<MemoryFile*>(in);
    const auto size = static_cast<ogg_int64_t>(file->bytes.size());
    const ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(file->at) : size;
    if (offset < -base || offset > size - base) return -1;
    file->at = static_cast<size_t>(base + offset);
    return 0;
}
long TellMemory(void* in) { return static_cast<long>(static_cast<MemoryFile*>(in)->at); }

// How much of each Vorbis channel goes to the left and to the right, in the format's channel
// order for up to eight channels (centre to both, the low-frequency channel to neither); more
// channels than that have no defined order and are all heard on both sides.
std::pair<float, float> StereoShare(int channel, int channels) {
    constexpr float c = 0.7071f;
    static const char* const kLayouts[] = {"", "lr", "lcr", "lrlr", "lcrlr", "lcrlrx", "lcrlrcx", "lcrlrlrx"};
    if (channels > 8) return {c, c};
    switch (kLayouts[channels - 1][channel]) {
        case 'l': return {1.0f, 0.0f};
        case 'r': return {0.0f, 1.0f};
        case 'c': return {c, c};
        default: return {0.0f, 0.0f};
    }
}

// An Ogg Vorbis stream decoded at its own rate into interleaved floats, mono kept and more than
// two channels mixed down to stereo. A stream that changes its rate or channels ends there; a
// gap in the data is stepped over. Empty when nothing decodes.
struct Decoded {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;
};
Decoded ReadVorbis(const std::string& contents) {
    MemoryFile file{contents};
    OggVorbis_File vf;
    const ov_callbacks io{ReadMemory, SeekMemory, nullptr, TellMemory};
    if (ov_open_callbacks(&file, &vf, nullptr, 0, io) != 0) return {};  // cleared by the library
    Decoded out;
    const vorbis_info* info = ov_info(&vf, -1);
    const int channels = info ? info->channels : 0;
    const long rate = info ? info->rate : 0;
    if (channels < 1 || rate < 1 || rate > INT32_MAX) {
        ov_clear(&vf);
        return {};
    }
    out.rate = static_cast<int>(rate);
    out.channels = channels == 1 ? 1 : 2;
    std::vector<std::pair<float, float>> shares;
    float left = 0, right = 0;
    for (int ch = 0; ch < channels && channels > 2; ++ch) {
        shares.push_back(StereoShare(ch, channels));
        left += shares.back().first;
        right += shares.back().second;
    }
    const uint64_t maxFrames = kMaxClipSeconds * static_cast<uint64_t>(rate);
    const ogg_int64_t total = ov_pcm_total(&vf, -1);
    if (total > 0) out.samples.reserve(static_cast<size_t>(std::min<uint64_t>(total, maxFrames)) * out.channels);
    uint64_t frames = 0;
    for (;;) {
        float** pcm = nullptr;
        int link = 0;
        const long n = ov_read_float(&vf, &pcm, 4096, &link);
        if (n == OV_HOLE) continue;
        if (n <= 0) break;  // the end, or damage past which nothing is read
        const vorbis_info* now = ov_info(&vf, link);
        if (!now || now->channels != channels || now->rate != rate) break;
        frames += static_cast<uint64_t>(n);
        if (frames > maxFrames) {
            ov_clear(&vf);
            return {};
        }
        for (long i = 0; i < n; ++i) {
            if (channels <= 2) {
                for (int ch = 0; ch < channels; ++ch) out.samples.push_back(pcm[ch][i]);
                continue;
            }
            float l = 0, r = 0;
            for (int ch = 0; ch < channels; ++ch) {
                l += pcm[ch][i] * shares[ch].first;
                r += pcm[ch][i] * shares[ch].second;
            }
            out.samples.push_back(left > 0 ? l / left : 0.0f);
            out.samples.push_back(right > 0 ? r / right : 0.0f);
        }
    }
    ov_clear(&vf);
    return out;
}
#endif
}  // namespace

SdlAudioDevice::SdlAudioDevice(AudioMixer& mixer) : mixer_(mixer) {
    bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    bool opened = started && OpenOutput(mixer.SampleRate());
    if (!opened) {
        // No usable driver or device (no sound server, no card): play into the dummy driver, so
        // clips still decode and the game keeps its timing.
        Debug::LogWarning(std::string("No audio device (") + SDL_GetError() + "); playing silently");
        if (started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        opened = started && OpenOutput(mixer.SampleRate());
    }
    if (!opened) {
        Debug::LogWarning(std::string("Audio unavailable: ") + SDL_GetError());
        if (started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    open_ = true;
}

bool SdlAudioDevice::OpenOutput(int rate) {
    const char* driver = SDL_GetCurrentAudioDriver();
    const bool dummy = driver && std::strcmp(driver, "dummy") == 0;
    const int frames = dummy ? kDummyBufferFrames : kBufferFrames;
    attached_ = true;
#if BRINDLE_VORBISFILE
    // SDL's own device: float stereo at the mixer's rate, converted by SDL to whatever the
    // hardware takes.
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(frames);
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device_ == 0) return false;
    SDL_PauseAudioDevice(device_, 0);
    return true;
#else
    // The browser build decodes Ogg Vorbis through SDL_mixer, which needs its device open.
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudioDevice(rate, AUDIO_F32SYS, 2, frames, nullptr, 0) != 0) {
        Mix_Quit();
        return false;
    }
    Mix_HookMusic(&SdlAudioDevice::Callback, this);
    return true;
#endif
}

void SdlAudioDevice::Detach() {
    if (!attached_) return;
    // Returns once a running callback has finished.
#if BRINDLE_VORBISFILE
    SDL_LockAudioDevice(device_);
    attached_ = false;
    SDL_UnlockAudioDevice(device_);
#else
    Mix_HookMusic(nullptr, nullptr);
    attached_ = false;
#endif
}

SdlAudioDevice::~SdlAudioDevice() {
    if (!open_) return;
    // Closing waits for a running callback to return; after it the mixer is never called again.
#if BRINDLE_VORBISFILE
    SDL_CloseAudioDevice(device_);
#else
    Mix_HookMusic(nullptr, nullptr);
    Mix_CloseAudio();
    Mix_Quit();
#endif
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string SdlAudioDevice::Driver() const {
    const char* d = open_ ? SDL_GetCurrentAudioDriver() : nullptr;
    return d ? d : "";
}

void SdlAudioDevice::Callback(void* device, unsigned char* stream, int bytes) {
    auto* self = static_cast<SdlAudioDevice*>(device);
    if (!self->attached_) {
        std::memset(stream, 0, static_cast<size_t>(bytes));
        return;
    }
    AudioMixer& m = self->mixer_;
    size_t frames = static_cast<size_t>(bytes) / (sizeof(float) * static_cast<size_t>(m.Channels()));
    m.Render(reinterpret_cast<float*>(stream), frames);
}

std::string SdlAudioDecoder::Recipe() {
    // Raised whenever this file changes what a file decodes to.
    std::string recipe = "decoder 1";
    SDL_version sdl;
    SDL_GetVersion(&sdl);
    recipe += " SDL " + std::to_string(sdl.major) + "." + std::to_string(sdl.minor) + "." + std::to_string(sdl.patch);
#if BRINDLE_VORBISFILE
    recipe += std::string(" ") + vorbis_version_string();
#else
    const SDL_version* mixer = Mix_Linked_Version();
    recipe += " SDL_mixer " + std::to_string(mixer->major) + "." + std::to_string(mixer->minor) + "." +
              std::to_string(mixer->patch);
#endif
#if BRINDLE_SOXR
    recipe += std::string(" soxr ") + soxr_version() + " HQ";
#endif
    return recipe;
}

std::string SdlAudioDecoder::Refusal(const std::string& contents, AudioFileType type) const {
    if (!SizeFitsAClip(contents)) return "larger than 64 MiB";
    switch (type) {
        case AudioFileType::Wav:
            return WavCheck::Check(contents);
        case AudioFileType::Ogg:
            return OggCheck::VorbisWillDecode(contents) ? std::string()
                                                        : "not a whole, intact Ogg Vorbis stream";
    }
    return "not a sound file";
}

std::shared_ptr<const AudioClip> SdlAudioDecoder::Decode(const std::string& contents, AudioFileType type,
                                                         const std::string& name) {
    auto clip = DecodeChecked(contents, type, name);
    if (std::this_thread::get_id() != owner_) SDL_TLSCleanup();
    return clip;
}

std::shared_ptr<const AudioClip> SdlAudioDecoder::DecodeChecked(const std::string& contents,
                                                                AudioFileType type, const std::string& name) {
    if (!Refusal(contents, type).empty()) return nullptr;
    switch (type) {
        case AudioFileType::Wav: return DecodeWav(contents, name);
        case AudioFileType::Ogg: return DecodeOgg(contents, name);
    }
    return nullptr;
}

std::shared_ptr<const AudioClip> SdlAudioDecoder::DecodeWav(const std::string& contents, const std::string& name) {
    if (!ChunksFitTheFile(contents)) return nullptr;
    SDL_AudioSpec spec;
    Uint8* data = nullptr;
    Uint32 bytes = 0;
    SDL_RWops* rw = SDL_RWFromConstMem(contents.data(), static_cast<int>(contents.size()));
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &data, &bytes)) return nullptr;
    int outChannels = spec.channels == 1 ? 1 : 2;
    std::vector<float> samples = ToFloat(data, bytes, spec.format, spec.channels, spec.freq, outChannels);
    SDL_FreeWAV(data);
    if (samples.empty() && bytes != 0) return nullptr;
    samples = ToRate(std::move(samples), outChannels, spec.freq, sampleRate_);
    if (samples.empty() && bytes != 0) return nullptr;
    return std::make_shared<const AudioClip>(name, sampleRate_, outChannels, std::move(samples));
}

std::shared_ptr<const AudioClip> SdlAudioDecoder::DecodeOgg(const std::string& contents, const std::string& name) {
    if (!OggCheck::VorbisWillDecode(contents)) return nullptr;
#if BRINDLE_VORBISFILE
    Decoded decoded = ReadVorbis(contents);
    // A truncated or empty stream decodes to no samples: a decode error like any other.
    if (decoded.samples.empty()) return nullptr;
    std::vector<float> samples = ToRate(std::move(decoded.samples), decoded.channels, decoded.rate, sampleRate_);
    if (samples.empty()) return nullptr;
    return std::make_shared<const AudioClip>(name, sampleRate_, decoded.channels, std::move(samples));
#else
    // The mixer's decoder is not known to be safe on several threads at once.
    static std::mutex decoding;
    std::lock_guard<std::mutex> hold(decoding);
    SDL_RWops* rw = SDL_RWFromConstMem(contents.data(), static_cast<int>(contents.size()));
    if (!rw) return nullptr;
    // The chunk comes in the open device's format.
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&rate, &format, &channels)) {
        SDL_RWclose(rw);
        return nullptr;
    }
    // The stream is closed here, not by the mixer: on some malformed streams the mixer returns
    // without closing what it was told to close.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 0);
    SDL_RWclose(rw);
    if (!chunk) return nullptr;
    // A truncated or empty stream decodes to no samples: a decode error like any other.
    if (!chunk->abuf || chunk->alen == 0) {
        Mix_FreeChunk(chunk);
        return nullptr;
    }
    int outChannels = channels == 1 ? 1 : 2;
    std::vector<float> samples = ToFloat(chunk->abuf, chunk->alen, format, channels, rate, outChannels);
    Mix_FreeChunk(chunk);
    samples = ToRate(std::move(samples), outChannels, rate, sampleRate_);
    if (samples.empty()) return nullptr;
    return std::make_shared<const AudioClip>(name, sampleRate_, outChannels, std::move(samples));
#endif
}

}  // namespace Platform::Sdl
