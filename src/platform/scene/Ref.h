#pragma once
// Ref<T>: a generational handle to an Object (a scene object or a component). It reads as null
// once the target has been destroyed; dereferencing a dead Ref asserts. Keep Refs, never raw
// pointers, across frames.
#include <cassert>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/scene/Object.h"

namespace Platform {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target) {
            slot_ = static_cast<const Object*>(target)->Slot();
            generation_ = static_cast<const Object*>(target)->Generation();
        }
    }
    template <class U>
        requires std::derived_from<U, T>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    // The target, or null when there is none or it has been destroyed.
    T* Get() const {
        if (slot_ == kNone) return nullptr;
        return static_cast<T*>(detail::LookUp(slot_, generation_));
    }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const {
        T* p = Get();
        assert(p && "dereferencing a dead or null Ref");
        return p;
    }
    T& operator*() const { return *operator->(); }

    // Identity: the same target (dead Refs to the same former target stay equal).
    bool operator==(const Ref& o) const { return slot_ == o.slot_ && generation_ == o.generation_; }
    // "Is there no live target?", as a null check reads.
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(Get()));
    }
    void Reset() { slot_ = kNone; generation_ = 0; }
    uint64_t Key() const { return (static_cast<uint64_t>(slot_) << 32) | generation_; }

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    uint32_t slot_ = kNone;
    uint32_t generation_ = 0;
};

}  // namespace Platform

template <class T>
struct std::hash<Platform::Ref<T>> {
    size_t operator()(const Platform::Ref<T>& r) const noexcept { return std::hash<uint64_t>()(r.Key()); }
};
