#pragma once
// Decoded clips kept on disk between runs. Decoding a scene's music (and bringing it to the
// mixer's rate) is most of what a start spends on sound; the next start reads the samples it
// made, named by the file's content and how it was decoded, instead of decoding them again.
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/base/AudioClip.h"

namespace Platform {

class CachingAudioDecoder : public AudioDecoder {
public:
    // `inner` decodes what the folder does not hold, into clips at `sampleRate`. `recipe` names
    // how it decodes (its libraries and their settings): a file made by another recipe or for
    // another rate is never read. An empty folder: every clip is decoded, nothing is kept.
    CachingAudioDecoder(AudioDecoder& inner, std::filesystem::path folder, std::string recipe, int sampleRate);
    ~CachingAudioDecoder() override;
    CachingAudioDecoder(const CachingAudioDecoder&) = delete;
    CachingAudioDecoder& operator=(const CachingAudioDecoder&) = delete;

    std::shared_ptr<const AudioClip> Decode(const std::string& contents, AudioFileType type,
                                            const std::string& name) override;
    std::string Refusal(const std::string& contents, AudioFileType type) const override {
        return inner_.Refusal(contents, type);
    }

    // The file a clip of these contents is kept in.
    std::filesystem::path FileFor(const std::string& contents, AudioFileType type) const;
    // Clips read from the folder so far.
    int Hits() const { return hits_.load(); }
    // The folder is kept under this size: beyond it, the clips used longest ago go first.
    static constexpr uintmax_t kFolderBytes = 64ull << 20;

private:
    std::shared_ptr<const AudioClip> Read(const std::filesystem::path& file, const std::string& name) const;
    void Write(const std::filesystem::path& file, const AudioClip& clip) const;
    AudioDecoder& inner_;
    std::filesystem::path folder_;
    std::string recipe_;
    int sampleRate_;
    std::atomic<int> hits_{0};
    std::thread trimmer_;  // trims the folder once, beside the start
};

}  // namespace Platform
