/*
 * Two maps work together here: one from name to the full type record, one from C++ type to name. A
 * lookup by a component's dynamic type goes through the name, so both lookups end at the same
 * record.
 */
#include "platform/scene/ComponentRegistry.h"

#include <algorithm>

namespace Platform {

ComponentRegistry& ComponentRegistry::Get() {
    static ComponentRegistry registry;
    return registry;
}

void ComponentRegistry::Add(ComponentType type, std::type_index index) {
    byType_.insert_or_assign(index, type.name);
    // The key is a separate copy: moving type.name into the key would leave the stored record
    // without its name.
    std::string name = type.name;
    byName_.insert_or_assign(std::move(name), std::move(type));
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : &it->second;
}

const ComponentType* ComponentRegistry::Of(const Component& c) const {
    auto it = byType_.find(std::type_index(typeid(c)));
    return it == byType_.end() ? nullptr : Find(it->second);
}

std::vector<std::string> ComponentRegistry::Names() const {
    std::vector<std::string> out;
    for (auto& [name, _] : byName_) out.push_back(name);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace Platform
