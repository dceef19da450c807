/*
 * Reads colour definitions from JSON and shares them through one cache. Shared hands the cache
 * FromJson as its parser; FromJson fills an object through Fields and then checks that nothing
 * required is absent. LoadVoice is separate from the cached data and asks the resource store anew
 * on each call, so its result follows the current language.
 */
#include "scenes/ColorDefinition.h"

#include "platform/scene/DataAsset.h"
#include "platform/system/ResourceStore.h"
#include "platform/scene/SceneData.h"
#include "platform/system/Services.h"

namespace {
Platform::DataAssetCache<const ColorDefinition>& Loaded() {
    static Platform::DataAssetCache<const ColorDefinition> cache;
    return cache;
}
}  // namespace

void ColorDefinition::Fields(Platform::FieldVisitor& v) {
    v("nameLiteral", nameLiteral);
    v("colorGradient", colorGradient);
    v("voice", voice);
}

std::shared_ptr<const Platform::AudioClip> ColorDefinition::LoadVoice() const {
    const Platform::ResourceStore* store = Platform::Services::Get().resources;
    // Without a resource store or a path the result is null, just as for a clip that is not found.
    if (!store || voice.empty()) return nullptr;
    return store->LoadAudioClip(voice.path);
}

std::shared_ptr<const ColorDefinition> ColorDefinition::FromJson(std::string_view text, std::string& error) {
    auto definition = std::make_shared<ColorDefinition>();
    std::vector<Platform::SceneDataError> errors;
    if (!Platform::ReadDataFields(std::string(text), "", [&](Platform::FieldVisitor& v) { definition->Fields(v); },
                                  errors)) {
        error = Platform::DataFieldErrorsText(errors);
        return nullptr;
    }
    // Only the first gap is reported: with both nameLiteral and voice absent, the error is
    // "/nameLiteral: missing". The final clear matters because the return below judges success by
    // an empty error, which may hold the caller's old text.
    if (definition->nameLiteral.empty())
        error = "/nameLiteral: missing";
    else if (definition->colorGradient.ColorKeys().empty())
        error = "/colorGradient: no colour keys";
    else if (definition->voice.empty())
        error = "/voice: missing";
    else
        error.clear();
    return error.empty() ? definition : nullptr;
}

std::shared_ptr<const ColorDefinition> ColorDefinition::Shared(std::string_view path) {
    return Loaded().Get(path, "ColorDefinition", "colour definition", &ColorDefinition::FromJson);
}

// Definitions already handed out live on with their holders; only later requests load again.
void ColorDefinition::ForgetShared() { Loaded().Clear(); }
