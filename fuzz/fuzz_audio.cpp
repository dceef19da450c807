// Audio clips through the resource store and the SDL decoder: the input as a .ogg file when it
// starts as an Ogg stream does, else as a .wav, decoded into a clip at the mixer's rate.
#include <cstring>

#include "FuzzAudio.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::Env();
    static auto* audio = new Fuzz::AudioDecoding();
    const bool ogg = size >= 4 && std::memcmp(data, "OggS", 4) == 0;
    audio->Load(std::string_view(reinterpret_cast<const char*>(data), size), ogg ? "ogg" : "wav");
    return 0;
}
