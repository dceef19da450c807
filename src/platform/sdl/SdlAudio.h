#pragma once
// The audio device and the decoders: SDL plays the engine's AudioMixer, and decodes WAV (SDL)
// and Ogg Vorbis (libvorbisfile; SDL_mixer in the browser build) files into clips.
#include <memory>
#include <string>
#include <thread>

#include "platform/audio/AudioMixer.h"
#include "platform/base/AudioClip.h"

namespace Platform::Sdl {

// Opens the default output device (float, stereo, the mixer's rate) and lets its callback pull
// the mixer's Render. If the configured driver has no usable device, falls back to SDL's dummy
// driver with a warning, so the game's timing (clip lengths, fades) works without sound. The
// mixer must outlive the device; the device stops calling it when closed.
class SdlAudioDevice {
public:
    explicit SdlAudioDevice(AudioMixer& mixer);
    ~SdlAudioDevice();
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    bool IsOpen() const { return open_; }
    // From now on the device plays silence and never calls the mixer; it stays open for decoding.
    // For a host that renders the mix itself.
    void Detach();
    // The SDL audio driver in use ("pulseaudio", "dummy", "disk", ...); empty when closed.
    std::string Driver() const;

private:
    bool OpenOutput(int rate);
    static void Callback(void* device, unsigned char* stream, int bytes);
    AudioMixer& mixer_;
    [[maybe_unused]] unsigned device_ = 0;  // SDL's device id, where SDL's own device plays (not in the browser)
    bool open_ = false;
    bool attached_ = false;  // read by the callback, changed only while it cannot run
};

// Decodes into float clips at `sampleRate`, keeping mono as mono and mixing more than two
// channels down to stereo. Only the browser build, which decodes Ogg Vorbis through SDL_mixer,
// needs an open SdlAudioDevice for it.
// A file is decoded only as the type it was asked for: an .ogg must start with an Ogg page and a
// .wav is read by the WAV reader alone.
class SdlAudioDecoder : public AudioDecoder {
public:
  // Made on the thread that owns SDL (its error state there is SDL's own to keep).
  explicit SdlAudioDecoder(int sampleRate) : sampleRate_(sampleRate), owner_(std::this_thread::get_id()) {}
  // On any other thread, whatever SDL kept for that thread while decoding (its last error) is
  // freed before this returns, so nothing of it outlives a loader thread.
  std::shared_ptr<const AudioClip> Decode(const std::string& contents, AudioFileType type,
                                          const std::string& name) override;
  // A WAV is checked by WavCheck.h, an Ogg by OggCheck.h, both before any library sees them.
  std::string Refusal(const std::string& contents, AudioFileType type) const override;
  // How this build decodes (its libraries, their versions and settings), for a cache of
  // decoded clips: it changes whenever what a file decodes to may change.
  static std::string Recipe();

private:
    std::shared_ptr<const AudioClip> DecodeWav(const std::string& contents, const std::string& name);
    std::shared_ptr<const AudioClip> DecodeOgg(const std::string& contents, const std::string& name);
    std::shared_ptr<const AudioClip> DecodeChecked(const std::string& contents, AudioFileType type,
                                                   const std::string& name);
    int sampleRate_;
    std::thread::id owner_;
};

}  // namespace Platform::Sdl
