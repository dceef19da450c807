#pragma once
// A phrase model (PhraseModels.h) read from a file, as the browser build carries them: each in the
// package of its language rather than in the code every player downloads. The files are written
// by tools/phrase-model-files from the same tables the other builds compile in. Little-endian:
// "BRPM", the version (u32, 1), the doubled base score (i64), the count of weights (u32), then
// each weight sorted by key, strictly increasing: the key (u64, as PhraseModels.h lays it out)
// and the weight (i32).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/PhraseModels.h"

namespace Platform::PhraseModels {

// A model with its own weights; `model` points into them.
struct OwnedModel {
    std::vector<Weight> weights;
    Model model{};
};

// The model in `bytes`, or nullptr with `error` saying what is wrong (too short, not this format,
// another version, a count the size does not match, keys out of order, a key no feature has).
std::unique_ptr<OwnedModel> ReadModelFile(std::string_view bytes, std::string& error);

}  // namespace Platform::PhraseModels
