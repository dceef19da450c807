/*
 * Wraps an audio decoder with a folder of decoded samples. Decode() derives a file name from the
 * contents and settings, tries Read(), and falls back to the inner decoder, storing its result
 * through Write(). Any file that fails a check counts as a miss, so damage costs a decode rather
 * than an error. The folder is trimmed once, at construction, on a separate thread where threads
 * exist.
 */
#include "platform/host/ClipCache.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/system/CacheFolder.h"

namespace Platform {

namespace {
// The file: this header, then the clip's interleaved float samples, all as this machine writes
// them (the folder never leaves the machine).
constexpr char kMagic[4] = {'B', 'C', 'L', '1'};
// Written and read as raw bytes. The fields add up to 32 bytes and fall on their natural
// alignment. A change of layout needs a new magic, or old files would be read with the wrong
// meaning.
struct Header {
    char magic[4];
    uint32_t sampleRate;
    uint32_t channels;
    uint32_t reserved;
    uint64_t samples;
    uint64_t checksum;
};
// Longer than any clip a decoder makes (five minutes of stereo at 192 kHz).
constexpr uint64_t kMaxSamples = 300ull * 192000 * 2;

// A checksum of the samples' bits in four independent lanes (a few cycles a sample), so a file
// torn by a crash is not played.
uint64_t SampleSum(const float* samples, size_t count) {
    std::array<uint64_t, 4> lane = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                                    0x27D4EB2F165667C5ull};
    size_t i = 0;
    auto mix = [](uint64_t h, float s) {
        uint32_t bits;
        // Copies the bit pattern, so values that compare equal but differ in bits, such as 0.0 and
        // -0.0, give different sums.
        std::memcpy(&bits, &s, sizeof bits);
        return (h ^ bits) * 0x100000001B3ull + (h >> 29);
    };
    for (; i + 4 <= count; i += 4)
        for (size_t l = 0; l < 4; ++l) lane[l] = mix(lane[l], samples[i + l]);
    // The last one to three samples go into lane 0. With 10 samples, the loop above takes 8 and
    // this one takes 2.
    for (; i < count; ++i) lane[0] = mix(lane[0], samples[i]);
    // Different multipliers make it matter which lane holds which value, and the count is mixed in
    // as well.
    return lane[0] ^ (lane[1] * 3) ^ (lane[2] * 5) ^ (lane[3] * 7) ^ count;
}
}  // namespace

CachingAudioDecoder::CachingAudioDecoder(AudioDecoder& inner, std::filesystem::path folder, std::string recipe,
                                         int sampleRate)
    : inner_(inner), folder_(std::move(folder)), recipe_(std::move(recipe)), sampleRate_(sampleRate) {
    if (folder_.empty()) return;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    TrimCacheFolder(folder_, ".pcm", kFolderBytes);
#else
    // The lambda holds its own copy of the path and touches no member, so it shares no data with
    // Decode().
    trimmer_ = std::thread([folder = folder_] { TrimCacheFolder(folder, ".pcm", kFolderBytes); });
#endif
}

CachingAudioDecoder::~CachingAudioDecoder() {
    // Destroying a std::thread that is still joinable ends the program. With an empty folder, or a
    // build without threads, none was started and there is nothing to join.
    if (trimmer_.joinable()) trimmer_.join();
}

std::filesystem::path CachingAudioDecoder::FileFor(const std::string& contents, AudioFileType type) const {
    uint64_t h = Fnv1a(recipe_.data(), recipe_.size());
    const int32_t settings[2] = {sampleRate_, static_cast<int32_t>(type)};
    // Each hash continues from the one before, so recipe, rate, type and contents all affect the
    // name. Changing the order or the recipe text gives new names, and existing files are no
    // longer found.
    h = Fnv1a(settings, sizeof settings, h);
    h = Fnv1a(contents.data(), contents.size(), h);
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.pcm", static_cast<unsigned long long>(h));
    return folder_ / name;
}

std::shared_ptr<const AudioClip> CachingAudioDecoder::Decode(const std::string& contents, AudioFileType type,
                                                             const std::string& name) {
    // An empty folder bypasses the cache entirely, so neither the hit count nor the disk is
    // touched.
    if (folder_.empty()) return inner_.Decode(contents, type, name);
    const std::filesystem::path file = FileFor(contents, type);
    if (auto kept = Read(file, name)) {
        MarkUsed(file);
        ++hits_;
        return kept;
    }
    auto clip = inner_.Decode(contents, type, name);
    // A clip at another rate is returned but not stored, since Read() would refuse it each time. A
    // null clip is not stored either, so a failed decode is tried again on the next call.
    if (clip && clip->SampleRate() == sampleRate_) Write(file, *clip);
    return clip;
}

std::shared_ptr<const AudioClip> CachingAudioDecoder::Read(const std::filesystem::path& file,
                                                           const std::string& name) const {
    // Opening at the end makes tellg() give the file size, which is later compared with the
    // header's count; the read must then seek back to 0.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return nullptr;
    const std::streamoff size = in.tellg();
    Header h{};
    if (size < static_cast<std::streamoff>(sizeof h) || !in.seekg(0) ||
        !in.read(reinterpret_cast<char*>(&h), sizeof h))
        return nullptr;
    // Exactly the samples the header counts, of a clip the inner decoder could have made.
    if (std::memcmp(h.magic, kMagic, 4) != 0 || h.sampleRate != static_cast<uint32_t>(sampleRate_) ||
        (h.channels != 1 && h.channels != 2) || h.samples % h.channels != 0 || h.samples > kMaxSamples ||
        static_cast<uint64_t>(size) - sizeof h != h.samples * sizeof(float))
        return nullptr;
    // Allocated only after the count has passed the limit and matched the file size, so a damaged
    // header cannot cause a huge allocation.
    std::vector<float> samples(static_cast<size_t>(h.samples));
    if (!in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(h.samples * sizeof(float))) ||
        SampleSum(samples.data(), samples.size()) != h.checksum)
        return nullptr;
    // The name comes from the caller, not from the file: the same contents requested under two
    // names share one file.
    return std::make_shared<const AudioClip>(name, sampleRate_, static_cast<int>(h.channels), std::move(samples));
}

void CachingAudioDecoder::Write(const std::filesystem::path& file, const AudioClip& clip) const {
    const std::vector<float>& samples = clip.Samples();
    // Value-initialized so that the reserved field is written as zero rather than as leftover
    // memory.
    Header h{};
    std::memcpy(h.magic, kMagic, 4);
    h.sampleRate = static_cast<uint32_t>(clip.SampleRate());
    h.channels = static_cast<uint32_t>(clip.Channels());
    h.samples = samples.size();
    h.checksum = SampleSum(samples.data(), samples.size());
    WriteWholeFile(file, {{reinterpret_cast<const char*>(&h), sizeof h},
                          {reinterpret_cast<const char*>(samples.data()), samples.size() * sizeof(float)}});
}

}  // namespace Platform
