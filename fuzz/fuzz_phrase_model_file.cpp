// Phrase model files (the browser build reads one from each Han language's package): any bytes.
// A file is refused with words or read whole; a model read has the file's weights in strictly
// increasing key order, and the line breaker may use it on any text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/base/PhraseModelFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto owned = Platform::PhraseModels::ReadModelFile(bytes, error);
    if (!owned) {
        if (error.empty()) std::abort();
        return 0;
    }
    const auto& model = owned->model;
    if (model.weights != owned->weights.data() || model.count != owned->weights.size()) std::abort();
    if (size != 20 + 12 * model.count) std::abort();
    for (size_t i = 1; i < model.count; ++i)
        if (model.weights[i - 1].key >= model.weights[i].key) std::abort();
    return 0;
}
