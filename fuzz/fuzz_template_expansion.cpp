// Template expansion with templates the fuzzer writes: the input is cut at lines "---" into a
// scene and the templates T0, T1, ... it may use (each may use the others, itself, or the shipped
// ones). The templates are defined from the last to the first, then the scene is loaded and,
// when it loads, stepped a few frames. Whatever the templates do to one another (nest, multiply,
// name themselves), the work stays within the object limit.
#include <vector>

#include "FuzzSupport.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/SceneData.h"

namespace {
std::vector<std::string> Pieces(const std::string& text) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        const size_t cut = text.find("\n---\n", start);
        pieces.push_back(text.substr(start, cut == std::string::npos ? std::string::npos : cut - start));
        if (cut == std::string::npos || pieces.size() == 16) return pieces;
        start = cut + 5;
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::Environment& env = Fuzz::Env();
    env.prefs.values.clear();
    Platform::Debug::ForgetWrittenOnce();
    const std::vector<std::string> pieces = Pieces(Fuzz::Text(data, size));
    {
        Platform::Runtime runtime(BRINDLE_ASSETS);
        runtime.SetFixedDelta(1.0 / 30.0);
        std::vector<Platform::SceneDataError> errors;
        for (size_t i = pieces.size(); i-- > 1;) {
            runtime.Templates().AddFromText("T" + std::to_string(i - 1), pieces[i], errors);
            if (runtime.Templates().ObjectCount("T" + std::to_string(i - 1)) > Platform::kMaxExpandedObjects)
                __builtin_trap();
        }
        if (runtime.LoadSceneFromText("Fuzzed", pieces[0], "scenes/Fuzzed.json"))
            for (int i = 0; i < 2; ++i) runtime.Step(0);
        runtime.Quit();
        runtime.UnloadAll();
    }
    return 0;
}
