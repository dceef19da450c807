/*
 * Connects a component to its owner, the type registry and the current Runtime, which hears of
 * enable changes and runs its sequences.
 */
#include "platform/scene/Component.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/SceneObject.h"

namespace Platform {

Component::~Component() {
    if (sequenceCount_ > 0)
        if (auto* s = SequenceScheduler::Current()) s->StopAll(this);
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The flag is already stored, so the Runtime sees the new state; an unregistered component
    // only stores it.
    if (registered_)
        if (Runtime* rt = Runtime::Current()) rt->OnComponentEnabledChanged(this);
}

bool Component::IsActiveAndEnabled() const { return enabled_ && owner_ && owner_->ActiveInHierarchy(); }

const char* Component::TypeName() const {
    const ComponentType* t = ComponentRegistry::Get().Of(*this);
    // An unregistered type falls back to the language's own type name.
    return t ? t->name.c_str() : typeid(*this).name();
}

SequenceHandle Component::StartSequence(Sequence sequence) {
    // Needs a current Runtime, while the stop calls do nothing without a scheduler.
    return Runtime::Current()->Sequences().Start(this, std::move(sequence));
}
void Component::StopSequence(SequenceHandle handle) {
    if (auto* s = SequenceScheduler::Current()) s->Stop(handle);
}
void Component::StopAllSequences() {
    if (auto* s = SequenceScheduler::Current()) s->StopAll(this);
}

}  // namespace Platform
