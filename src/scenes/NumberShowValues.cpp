#include "scenes/NumberShowValues.h"

#include "platform/DataAsset.h"
#include "platform/SceneData.h"

namespace {

Platform::DataAssetCache<const NumberShowValues>& Loaded() {
    static Platform::DataAssetCache<const NumberShowValues> cache;
    return cache;
}

}  // namespace

std::shared_ptr<const NumberShowValues> NumberShowValues::FromJson(std::string_view text, std::string& error) {
    auto values = std::make_shared<NumberShowValues>();
    if (!Platform::ReadDataAssetFields(
            text, "NumberShowValues", [&](Platform::FieldVisitor& v) { values->Fields(v); }, "NumberShowValues", error))
        return nullptr;
    return values;
}

std::shared_ptr<const NumberShowValues> NumberShowValues::Shared(std::string_view path) {
    return Loaded().Get(path, "NumberShowValues", "asset", &NumberShowValues::FromJson);
}

void NumberShowValues::ForgetShared() { Loaded().Clear(); }
