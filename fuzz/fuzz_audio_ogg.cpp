// Ogg Vorbis clips past the page check: the input's pages get their checksums, sequence numbers,
// stream number and begin/end flags made right before the clip is decoded, so a mutation inside
// a page reaches the Vorbis headers and audio packets instead of stopping at the checksum (what
// fuzz_audio's inputs mostly do). What is left after the last whole page is cut off.
#include <cstring>
#include <string>

#include "FuzzAudio.h"
#include "FuzzSupport.h"
#include "platform/host/OggCheck.h"

namespace {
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
        PutLE32(b, pos + 22, Platform::OggCheck::PageChecksum(std::string_view(b).substr(pos, end - pos)));
        pos = end;
        if (last) break;
    }
    b.resize(pos);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::Env();
    static auto* audio = new Fuzz::AudioDecoding();
    std::string bytes(reinterpret_cast<const char*>(data), size);
    RepairPages(bytes);
    if (!bytes.empty()) audio->Load(bytes, "ogg");
    return 0;
}
