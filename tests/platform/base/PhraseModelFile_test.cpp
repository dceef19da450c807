// The phrase model files of the browser build: those tools/phrase-model-files writes read back as
// the compiled tables, weight for weight; a file cut short, padded, of another kind or version,
// out of order or with a key no feature has is refused with words.
#include "platform/base/PhraseModelFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

using namespace Platform::PhraseModels;

namespace {

// A missing file is only a recorded failure here, since ASSERT cannot be used in a function that
// returns a value. The caller goes on with an empty string, so each test needs its own check
// before using the bytes.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file) << path;
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string Made(const char* code) { return ReadFile(std::string(BRINDLE_PHRASE_FILES) + "/phrases-" + code + ".bin"); }

// Overwrites bytes in place, lowest first, so value 2 with length 4 becomes 02 00 00 00. The
// string is never grown: at + length must lie within it.
void PutLe(std::string& bytes, size_t at, uint64_t value, size_t length) {
    for (size_t i = 0; i < length; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

}  // namespace

TEST(PhraseModelFile, MadeFilesReadAsTheCompiledModels) {
    const struct {
        const char* code;
        const Model& compiled;
    } cases[] = {{"ja", kJapanese}, {"zh", kSimplifiedChinese}, {"tw", kTraditionalChinese}};
    for (const auto& c : cases) {
        std::string error;
        const auto owned = ReadModelFile(Made(c.code), error);
        ASSERT_TRUE(owned) << c.code << ": " << error;
        EXPECT_EQ(owned->model.doubledBase, c.compiled.doubledBase) << c.code;
        // Fatal, because the loop below indexes the read weights up to the compiled count.
        ASSERT_EQ(owned->model.count, c.compiled.count) << c.code;
        // The model only points into the vector held beside it, so it must not outlive its owner.
        EXPECT_EQ(owned->model.weights, owned->weights.data());
        for (size_t i = 0; i < c.compiled.count; ++i) {
            ASSERT_EQ(owned->model.weights[i].key, c.compiled.weights[i].key) << c.code << " weight " << i;
            ASSERT_EQ(owned->model.weights[i].weight, c.compiled.weights[i].weight) << c.code << " weight " << i;
        }
    }
}

TEST(PhraseModelFile, RefusesBrokenFilesInWords) {
    const std::string good = Made("ja");
    // A 20-byte header and two 12-byte weights must be present, as the edits below reach byte 43.
    ASSERT_GT(good.size(), 20u + 2 * 12);
    std::string swapped = good;  // the first two weights the other way round
    std::memcpy(swapped.data() + 20, good.data() + 32, 12);
    std::memcpy(swapped.data() + 32, good.data() + 20, 12);
    std::string repeated = good;  // the second key the same as the first
    // Only the 8 key bytes are copied; the second weight keeps its own value. Equal keys must fail
    // like descending ones.
    std::memcpy(repeated.data() + 32, good.data() + 20, 8);
    std::string featureless = good;  // feature 13 of 0..12
    PutLe(featureless, 20, uint64_t(13) << 48, 8);
    std::string highBits = good;
    // Bit 60 is 4096 once shifted down by 48, so a reader keeping only the low byte of that would
    // wrongly see feature 0.
    PutLe(highBits, 20, uint64_t(1) << 60, 8);
    std::string version = good;
    PutLe(version, 4, 2, 4);
    std::string counted = good;  // a count one more than the weights
    // With 44 bytes, (44 - 20) / 12 + 1 claims 3 weights where 2 are stored.
    PutLe(counted, 16, (good.size() - 20) / 12 + 1, 4);
    std::string kind = good;
    kind[0] = 'X';
    const struct {
        const char* what;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"empty", "", "too short"},
        {"header cut", good.substr(0, 19), "too short"},
        {"last byte cut", good.substr(0, good.size() - 1), "truncated"},
        {"last weight cut", good.substr(0, good.size() - 12), "truncated"},
        {"padded", good + std::string(12, '\0'), "truncated or padded"},
        {"count past the end", counted, "truncated"},
        {"other kind", kind, "not a phrase model"},
        {"other version", version, "version 2"},
        {"out of order", swapped, "out of order at weight 1"},
        {"a key twice", repeated, "out of order at weight 1"},
        {"no such feature", featureless, "no feature"},
        {"bits above the feature", highBits, "no feature"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(ReadModelFile(c.bytes, error), nullptr) << c.what;
        // Checking the words shows that each file was refused for its own fault and not for
        // another one.
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    }
}

TEST(PhraseModelFile, AModelOfNoWeightsIsAModel) {
    std::string bytes = std::string("BRPM") + std::string(16, '\0');
    PutLe(bytes, 4, 1, 4);
    // The cast keeps the two's complement bits, stored as F9 and seven FF bytes, so the reader
    // must restore the sign.
    PutLe(bytes, 8, static_cast<uint64_t>(int64_t{-7}), 8);
    std::string error;
    const auto owned = ReadModelFile(bytes, error);
    ASSERT_TRUE(owned) << error;
    EXPECT_EQ(owned->model.count, 0u);
    EXPECT_EQ(owned->model.doubledBase, -7);
}
