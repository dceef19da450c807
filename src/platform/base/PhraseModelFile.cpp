/*
 * Turns the bytes of a phrase model file into a model that owns its weights. The header is checked
 * first, then the size against the count, and then each entry as it is copied. The first failure
 * sets the error text and returns null, so a partly filled model never reaches the caller.
 */
#include "platform/base/PhraseModelFile.h"

#include <cstring>

namespace Platform::PhraseModels {

namespace {

constexpr char kMagic[4] = {'B', 'R', 'P', 'M'};
constexpr uint32_t kVersion = 1;
// Magic at offset 0, version at 4, base score at 8 and count at 16: 20 bytes, then 12 for each
// weight.
constexpr size_t kHeader = 4 + 4 + 8 + 4;
constexpr size_t kEntry = 8 + 4;
constexpr uint64_t kFeatures = 13;  // PhraseModels.h: bits 48..51 the feature

uint64_t Read(std::string_view bytes, size_t at, size_t length) {
    uint64_t value = 0;
    // Without the cast to unsigned char, a byte of 0x80 or more could be sign-extended and fill
    // the higher bits with ones.
    for (size_t i = 0; i < length; ++i) value |= uint64_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

}  // namespace

std::unique_ptr<OwnedModel> ReadModelFile(std::string_view bytes, std::string& error) {
    if (bytes.size() < kHeader) {
        error = "too short for a phrase model (" + std::to_string(bytes.size()) + " bytes)";
        return nullptr;
    }
    if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        error = "not a phrase model file";
        return nullptr;
    }
    if (const uint64_t version = Read(bytes, 4, 4); version != kVersion) {
        error = "phrase model version " + std::to_string(version) + ", not " + std::to_string(kVersion);
        return nullptr;
    }
    const auto base = static_cast<int64_t>(Read(bytes, 8, 8));
    const uint64_t count = Read(bytes, 16, 4);
    // Checked before the reserve, so a false count cannot ask for more memory than the file's size
    // warrants.
    if ((bytes.size() - kHeader) % kEntry != 0 || (bytes.size() - kHeader) / kEntry != count) {
        error = "phrase model of " + std::to_string(count) + " weights in " + std::to_string(bytes.size()) +
                " bytes (truncated or padded)";
        return nullptr;
    }
    auto owned = std::make_unique<OwnedModel>();
    owned->weights.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const size_t at = kHeader + i * kEntry;
        const uint64_t key = Read(bytes, at, 8);
        const auto weight = static_cast<int32_t>(static_cast<uint32_t>(Read(bytes, at + 8, 4)));
        // Bits 52 and up must be clear, and feature numbers 13 to 15 fit the four bits but are
        // refused.
        if (key >> 52 != 0 || (key >> 48 & 0xF) >= kFeatures) {
            error = "phrase model weight " + std::to_string(i) + " has a key of no feature";
            return nullptr;
        }
        // Using <= refuses duplicates as well as descending keys.
        if (i > 0 && key <= owned->weights.back().key) {
            error = "phrase model keys out of order at weight " + std::to_string(i);
            return nullptr;
        }
        owned->weights.push_back({key, weight});
    }
    // Set after the last push_back, because the model holds a pointer into the vector. Moving the
    // unique_ptr leaves that pointer valid; copying the OwnedModel would leave the copy pointing
    // at the original's weights.
    owned->model = {owned->weights.data(), owned->weights.size(), base};
    return owned;
}

}  // namespace Platform::PhraseModels
