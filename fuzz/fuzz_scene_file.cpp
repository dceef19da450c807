// Scene and template files with the loader: the input as a scene (templates from the shipped
// assets), which, when it loads, runs a few frames; and the same input as a template.
#include "FuzzSupport.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/SceneData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::Environment& env = Fuzz::Env();
    env.prefs.values.clear();
    Platform::Debug::ForgetWrittenOnce();
    const std::string text = Fuzz::Text(data, size);
    {
        Platform::Runtime runtime(BRINDLE_ASSETS);
        runtime.SetFixedDelta(1.0 / 30.0);
        if (runtime.LoadSceneFromText("Fuzzed", text, "scenes/Fuzzed.json"))
            for (int i = 0; i < 3; ++i) runtime.Step(0);
        std::vector<Platform::SceneDataError> errors;
        runtime.Templates().AddFromText("Fuzzed", text, errors);
        runtime.Quit();
        runtime.UnloadAll();
    }
    return 0;
}
