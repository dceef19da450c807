/*
 * Maps the names in scene data to factories and type tests for components. Each macro defines a
 * namespace-scope constant whose initializer calls RegisterComponentType, which fills in a
 * ComponentType and hands it to the one registry, so lookups depend on that initializer having
 * run.
 */
#pragma once
// The one registry of component types that scene data may name. Each component's .cpp registers
// it once at namespace scope:
//   BRINDLE_COMPONENT(EventManager)
//   BRINDLE_COMPONENT_NAMED(Brindle::Game::GameController, "GameController")
//   BRINDLE_ABSTRACT_COMPONENT_NAMED(Brindle::Game::GameMode_Base, "GameMode_Base")  // lookups only
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/scene/Component.h"

namespace Platform {

struct ComponentType {
    std::string name;
    std::unique_ptr<Component> (*create)() = nullptr;  // null for abstract types
    bool (*isInstance)(const Component*) = nullptr;
};

class ComponentRegistry {
public:
    // Built on first use, so registrations work in whatever order the .cpp files are initialized.
    static ComponentRegistry& Get();
    void Add(ComponentType type, std::type_index index);
    const ComponentType* Find(std::string_view name) const;
    // Matches the exact dynamic type: an unregistered subclass of a registered type gives null.
    const ComponentType* Of(const Component& c) const;
    std::vector<std::string> Names() const;

private:
    std::unordered_map<std::string, ComponentType> byName_;
    std::unordered_map<std::type_index, std::string> byType_;
};

template <class T>
bool RegisterComponentType(const char* name, bool abstract) {
    ComponentType t;
    t.name = name;
    // Keeps make_unique<T> from being compiled for a type that cannot be built; create then stays
    // null even when abstract is false.
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
        if (!abstract) t.create = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
    }
    // Unlike Of, this also accepts types derived from T.
    t.isInstance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
    ComponentRegistry::Get().Add(std::move(t), std::type_index(typeid(T)));
    return true;
}

}  // namespace Platform

#define BRINDLE_REG_CAT2(a, b) a##b
#define BRINDLE_REG_CAT(a, b) BRINDLE_REG_CAT2(a, b)
#define BRINDLE_COMPONENT_NAMED(T, Name)                                                               \
    namespace {                                                                                        \
    [[maybe_unused]] const bool BRINDLE_REG_CAT(brindleRegistered_, __LINE__) =                        \
        ::Platform::RegisterComponentType<T>(Name, false);                                             \
    }
#define BRINDLE_ABSTRACT_COMPONENT_NAMED(T, Name)                                                      \
    namespace {                                                                                        \
    [[maybe_unused]] const bool BRINDLE_REG_CAT(brindleRegistered_, __LINE__) =                        \
        ::Platform::RegisterComponentType<T>(Name, true);                                              \
    }
#define BRINDLE_COMPONENT(T) BRINDLE_COMPONENT_NAMED(T, #T)
