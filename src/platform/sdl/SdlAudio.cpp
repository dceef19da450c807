#include "platform/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/OggCheck.h"

namespace Platform::Sdl {

namespace {
constexpr int kBufferFrames = 1024;
// SDL's dummy driver sleeps one buffer's length between callbacks, and closing the device waits
// for that sleep: a short buffer there keeps the exit quick (nobody hears its latency).
constexpr int kDummyBufferFrames = 128;

bool OpenMixerDevice(int rate) {
    const char* driver = SDL_GetCurrentAudioDriver();
    bool dummy = driver && std::strcmp(driver, "dummy") == 0;
    return Mix_OpenAudioDevice(rate, AUDIO_F32SYS, 2, dummy ? kDummyBufferFrames : kBufferFrames, nullptr, 0) == 0;
}

// Converts interleaved audio of any SDL format to float at `rate`, with `outChannels` channels.
// The whole buffer is converted at once, so nothing is lost at its end.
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

std::vector<float> Convert(const Uint8* data, Uint32 bytes, SDL_AudioFormat format, int channels, int srcRate,
                           int outChannels, int rate) {
    std::vector<float> out;
    if (!data || bytes == 0) return out;  // an empty stream: nothing to convert (and no null to copy from)
    if (!LengthFitsAClip(bytes, format, channels, srcRate)) return out;
    SDL_AudioCVT cvt;
    int built = SDL_BuildAudioCVT(&cvt, format, static_cast<Uint8>(channels), srcRate, AUDIO_F32SYS,
                                  static_cast<Uint8>(outChannels), rate);
    if (built < 0) return out;
    if (built == 0) {
        // Already in the clip's format: one copy, no zero-filled buffer in between.
        const auto* first = reinterpret_cast<const float*>(data);
        out.assign(first, first + bytes / sizeof(float));
        return out;
    }
    std::vector<Uint8> buffer(static_cast<size_t>(bytes) * static_cast<size_t>(std::max(1, cvt.len_mult)));
    std::memcpy(buffer.data(), data, bytes);
    cvt.buf = buffer.data();
    cvt.len = static_cast<int>(bytes);
    if (built > 0 && SDL_ConvertAudio(&cvt) != 0) return out;
    size_t produced = built > 0 ? static_cast<size_t>(cvt.len_cvt) : bytes;
    out.resize(produced / sizeof(float));
    if (!out.empty()) std::memcpy(out.data(), buffer.data(), out.size() * sizeof(float));
    return out;
}
}  // namespace

SdlAudioDevice::SdlAudioDevice(AudioMixer& mixer) : mixer_(mixer) {
    bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (started) Mix_Init(MIX_INIT_OGG);
    bool opened = started && OpenMixerDevice(mixer.SampleRate());
    if (!opened) {
        // No usable driver or device (no sound server, no card): play into the dummy driver, so
        // clips still decode and the game keeps its timing.
        Debug::LogWarning(std::string("No audio device (") + SDL_GetError() + "); playing silently");
        if (started) {
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (started) Mix_Init(MIX_INIT_OGG);
        opened = started && OpenMixerDevice(mixer.SampleRate());
    }
    if (!opened) {
        Debug::LogWarning(std::string("Audio unavailable: ") + SDL_GetError());
        if (started) {
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        return;
    }
    open_ = true;
    attached_ = true;
    Mix_HookMusic(&SdlAudioDevice::Callback, &mixer_);
}

void SdlAudioDevice::Detach() {
    if (!attached_) return;
    // Returns once a running callback has finished.
    Mix_HookMusic(nullptr, nullptr);
    attached_ = false;
}

SdlAudioDevice::~SdlAudioDevice() {
    if (!open_) return;
    // Closing waits for a running callback to return; after it the mixer is never called again.
    Mix_HookMusic(nullptr, nullptr);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string SdlAudioDevice::Driver() const {
    const char* d = open_ ? SDL_GetCurrentAudioDriver() : nullptr;
    return d ? d : "";
}

void SdlAudioDevice::Callback(void* mixer, unsigned char* stream, int bytes) {
    auto* m = static_cast<AudioMixer*>(mixer);
    size_t frames = static_cast<size_t>(bytes) / (sizeof(float) * static_cast<size_t>(m->Channels()));
    m->Render(reinterpret_cast<float*>(stream), frames);
}

std::shared_ptr<const AudioClip> SdlAudioDecoder::Decode(const std::string& contents, AudioFileType type,
                                                         const std::string& name) {
    if (!SizeFitsAClip(contents)) return nullptr;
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
    std::vector<float> samples = Convert(data, bytes, spec.format, spec.channels, spec.freq, outChannels, sampleRate_);
    SDL_FreeWAV(data);
    if (samples.empty() && bytes != 0) return nullptr;
    return std::make_shared<const AudioClip>(name, sampleRate_, outChannels, std::move(samples));
}

std::shared_ptr<const AudioClip> SdlAudioDecoder::DecodeOgg(const std::string& contents, const std::string& name) {
    if (!OggCheck::VorbisWillDecode(contents)) return nullptr;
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
    std::vector<float> samples = Convert(chunk->abuf, chunk->alen, format, channels, rate, outChannels, sampleRate_);
    Mix_FreeChunk(chunk);
    if (samples.empty()) return nullptr;
    return std::make_shared<const AudioClip>(name, sampleRate_, outChannels, std::move(samples));
}

}  // namespace Platform::Sdl
