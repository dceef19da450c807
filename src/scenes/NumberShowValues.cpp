/*
 * Reads the asset's JSON through the class's own Fields list, with one cache behind both Shared
 * and ForgetShared.
 */
#include "scenes/NumberShowValues.h"

#include "platform/scene/DataAsset.h"
#include "platform/scene/SceneData.h"

namespace {

Platform::DataAssetCache<const NumberShowValues>& Loaded() {
    // Built on the first call, so static initialization order doesn't matter.
    static Platform::DataAssetCache<const NumberShowValues> cache;
    return cache;
}

}  // namespace

std::shared_ptr<const NumberShowValues> NumberShowValues::FromJson(std::string_view text, std::string& error) {
    auto values = std::make_shared<NumberShowValues>();
    std::vector<Platform::SceneDataError> errors;
    const bool ok = Platform::ReadDataFields(std::string(text), "",
                                             [&](Platform::FieldVisitor& v) { values->Fields(v); }, errors);
    error = Platform::DataFieldErrorsText(errors);
    // On failure the object is dropped, so no caller sees partly read values.
    return ok ? values : nullptr;
}

std::shared_ptr<const NumberShowValues> NumberShowValues::Shared(std::string_view path) {
    return Loaded().Get(path, "NumberShowValues", "asset", &NumberShowValues::FromJson);
}

// Objects already handed out live on through their holders' shared_ptr.
void NumberShowValues::ForgetShared() { Loaded().Clear(); }
