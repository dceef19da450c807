#pragma once
// What the audio targets share: a mixer, the SDL audio device on its dummy driver (open as in the
// game, though only the browser build decodes through it) and the decoder, kept for the process;
// a clip is written to a folder of its own and loaded through the resource store, as the game
// loads one.
#include <SDL.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/audio/AudioMixer.h"
#include "platform/system/ResourceStore.h"
#include "platform/sdl/SdlAudio.h"

namespace Fuzz {

class AudioDecoding {
public:
    AudioDecoding() : mixer_(48000, 2), device_((SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy"), mixer_)), decoder_(48000) {
        root_ = std::filesystem::temp_directory_path() / ("brindle-fuzz-audio-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root_);
    }

    // Loads `bytes` as the clip "clip.<extension>" and reads its length.
    void Load(std::string_view bytes, const std::string& extension) {
        std::filesystem::remove(root_ / "clip.ogg");
        std::filesystem::remove(root_ / "clip.wav");
        {
            std::ofstream out(root_ / ("clip." + extension), std::ios::binary);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        Platform::FolderResourceStore store(root_);
        store.SetAudioDecoder(&decoder_);
        if (auto clip = store.LoadAudioClip("clip")) (void)clip->Length();
    }

private:
    Platform::AudioMixer mixer_;
    Platform::Sdl::SdlAudioDevice device_;
    Platform::Sdl::SdlAudioDecoder decoder_;
    std::filesystem::path root_;
};

}  // namespace Fuzz
