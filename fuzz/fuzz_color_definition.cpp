// Colour definitions: the input as a colour asset (its name, gradient and voice), read as the
// colours scene reads one, and when it reads, its gradient sampled across and past its ends.
#include "FuzzSupport.h"
#include "scenes/ColorDefinition.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::Env();
    std::string error;
    auto definition = ColorDefinition::FromJson(Fuzz::Text(data, size), error);
    if (!definition) return 0;
    for (float t : {-1.0f, 0.0f, 0.25f, 0.5f, 0.999f, 1.0f, 2.0f}) definition->colorGradient.Evaluate(t);
    return 0;
}
