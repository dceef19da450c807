#pragma once
// Frame step 5 for components that move with time (animators, particle systems): one driver per
// component type and Runtime (Runtime::OwnedSystem), holding handles to its components.
//
// A component joins on its first OnEnable (AdvanceDriver<T>::Join) and stays listed until it is
// destroyed; each frame the driver calls T::Advance(delta) on the listed components that are
// active and enabled, in joining order, with the frame's game delta, or its real delta when
// T::UsesUnscaledTime() is true. Components that join during the walk (an animation activating
// an object) are advanced from the next frame on.
#include <vector>

#include "platform/scene/Ref.h"
#include "platform/scene/Runtime.h"

namespace Platform {

template <class T>
class AdvanceDriver : public FrameSystem {
public:
    // The driver of the current Runtime (made on first use); null without a Runtime.
    static AdvanceDriver* Current() {
        Runtime* rt = Runtime::Current();
        return rt ? &rt->OwnedSystem<AdvanceDriver<T>>() : nullptr;
    }
    static void Join(T* component) {
        if (AdvanceDriver* d = Current()) d->Add(component);
    }

    void Add(T* component) {
        (walking_ ? pending_ : list_).push_back(Ref<T>(component));
    }
    size_t Size() const { return list_.size() + pending_.size(); }

    void Advance(float gameDelta, float realDelta) override {
        walking_ = true;
        bool sawDead = false;
        for (size_t i = 0; i < list_.size(); ++i) {
            T* c = list_[i].Get();
            if (!c) {
                sawDead = true;
                continue;
            }
            if (c->IsDestroyPending() || !c->IsActiveAndEnabled()) continue;
            c->Advance(c->UsesUnscaledTime() ? realDelta : gameDelta);
        }
        walking_ = false;
        if (sawDead) std::erase_if(list_, [](const Ref<T>& r) { return !r; });
        if (!pending_.empty()) {
            list_.insert(list_.end(), pending_.begin(), pending_.end());
            pending_.clear();
        }
    }

private:
    std::vector<Ref<T>> list_;
    std::vector<Ref<T>> pending_;
    bool walking_ = false;
};

}  // namespace Platform
