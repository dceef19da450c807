// Animation controller files: parsed; one that loads is bound to a small object tree and driven
// through its triggers and time, including a zero and a huge step.
#include "FuzzSupport.h"
#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/scene/Runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::Env();
    std::vector<Platform::AnimLoadError> errors;
    auto controller = Platform::AnimatorController::Parse(Fuzz::Text(data, size), "anim/fuzzed.json", errors);
    if (!controller) return 0;
    Platform::Runtime runtime(BRINDLE_ASSETS);
    runtime.SetFixedDelta(1.0 / 30.0);
    if (!runtime.LoadSceneFromText("Anim", R"({"objects": [{"name": "A", "components": [
        {"type": "Animator"}, {"type": "SpriteRenderer"}],
        "children": [{"name": "Head", "components": [{"type": "SpriteRenderer"}], "children": [{"name": "Hat"}]},
                     {"name": "Label", "components": [{"type": "Text"}]}]}]})",
                                   "scenes/Anim.json"))
        return 0;
    Platform::Animator* animator = runtime.FindObject("/A")->GetComponent<Platform::Animator>();
    animator->SetController(controller);
    for (const char* trigger : {"Start", "End", "In", "Out", "Press", "Show", "Hide"}) {
        animator->SetTrigger(trigger);
        animator->Advance(0.2f);
        runtime.Step(0);
    }
    animator->Advance(0);
    animator->Advance(1e30f);
    runtime.Quit();
    runtime.UnloadAll();
    return 0;
}
