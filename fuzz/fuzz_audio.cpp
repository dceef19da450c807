// Audio clips through the resource store and the SDL decoder: the input as a .ogg file when it
// starts as an Ogg stream does, else as a .wav, decoded into a clip at the mixer's rate.
#include <SDL.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "FuzzSupport.h"
#include "platform/AudioMixer.h"
#include "platform/sdl/SdlAudio.h"

namespace {
struct Audio {
    Audio() : mixer(48000, 2), device((SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy"), mixer)), decoder(48000) {
        root = std::filesystem::temp_directory_path() / ("brindle-fuzz-audio-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root);
    }
    Platform::AudioMixer mixer;
    Platform::Sdl::SdlAudioDevice device;  // Ogg decoding converts to the open device's format
    Platform::Sdl::SdlAudioDecoder decoder;
    std::filesystem::path root;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::Env();
    static Audio* a = new Audio();
    const bool ogg = size >= 4 && std::memcmp(data, "OggS", 4) == 0;
    std::filesystem::remove(a->root / "clip.ogg");
    std::filesystem::remove(a->root / "clip.wav");
    {
        std::ofstream out(a->root / (ogg ? "clip.ogg" : "clip.wav"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Platform::FolderResourceStore store(a->root);
    store.SetAudioDecoder(&a->decoder);
    if (auto clip = store.LoadAudioClip("clip")) (void)clip->Length();
    return 0;
}
