// Ogg Vorbis clips past the page check: the input's pages get their checksums, sequence numbers,
// stream number and begin/end flags made right before the clip is decoded, so a mutation inside
// a page reaches the Vorbis headers and audio packets instead of stopping at the checksum (what
// fuzz_audio's inputs mostly do). What is left after the last whole page is cut off.
#include <SDL.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "platform/AudioMixer.h"
#include "platform/sdl/SdlAudio.h"

namespace {
struct Audio {
    Audio() : mixer(48000, 2), device((SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy"), mixer)), decoder(48000) {
        root = std::filesystem::temp_directory_path() / ("brindle-fuzz-ogg-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root);
    }
    Platform::AudioMixer mixer;
    Platform::Sdl::SdlAudioDevice device;  // Ogg decoding converts to the open device's format
    Platform::Sdl::SdlAudioDecoder decoder;
    std::filesystem::path root;
};

uint32_t Crc(const std::string& b, size_t begin, size_t end) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k) r = r & 0x80000000u ? (r << 1) ^ 0x04C11DB7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    uint32_t crc = 0;
    for (size_t i = begin; i < end; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ static_cast<uint8_t>(b[i])) & 0xFF];
    return crc;
}

void PutLE32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

// Makes every whole page at the front intact and in order; drops the rest.
void RepairPages(std::string& b) {
    size_t pos = 0;
    uint32_t sequence = 0;
    while (b.size() - pos >= 27 && b.compare(pos, 4, "OggS") == 0) {
        const size_t segments = static_cast<uint8_t>(b[pos + 26]);
        if (b.size() - pos < 27 + segments) break;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) body += static_cast<uint8_t>(b[pos + 27 + i]);
        const size_t end = pos + 27 + segments + body;
        if (end > b.size()) break;
        const bool last = b.size() - end < 27 || b.compare(end, 4, "OggS") != 0;
        b[pos + 4] = 0;
        b[pos + 5] = static_cast<char>((b[pos + 5] & ~0x06) | (pos == 0 ? 0x02 : 0) | (last ? 0x04 : 0));
        if (pos > 0) std::memcpy(&b[pos + 14], &b[14], 4);
        PutLE32(b, pos + 18, sequence++);
        PutLE32(b, pos + 22, 0);
        PutLE32(b, pos + 22, Crc(b, pos, end));
        pos = end;
        if (last) break;
    }
    b.resize(pos);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::Env();
    static Audio* a = new Audio();
    std::string bytes(reinterpret_cast<const char*>(data), size);
    RepairPages(bytes);
    if (bytes.empty()) return 0;
    std::filesystem::remove(a->root / "clip.ogg");
    {
        std::ofstream out(a->root / "clip.ogg", std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    Platform::FolderResourceStore store(a->root);
    store.SetAudioDecoder(&a->decoder);
    if (auto clip = store.LoadAudioClip("clip")) (void)clip->Length();
    return 0;
}
