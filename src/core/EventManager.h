#pragma once
// The event bus: the one channel through which components of different subsystems talk.
//
// A handler is bound to a target object and one of its methods:
//     EventManager::AddListener<GameEvent_LoadScene>(
//         EventManager::EventDelegate<GameEvent_LoadScene>::Bind(this, &SceneLoader::OnSceneLoad));
// and removed by building a fresh handler from the same object and method. Raising delivers to the
// listeners of exactly the event's run-time class, at once, in registration order. Everything runs
// on the main thread; deliveries nest when a handler raises.
//
// The bus is a component placed on a scene object; the static operations find it lazily (see
// Instance) and do nothing when there is none.
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "core/GameEvent.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

class EventManager : public Platform::Component {
public:
    // ---- handlers ----
    // Identity of a handler: its target object and its method.
    struct HandlerKey {
        const void* target = nullptr;
        alignas(void*) unsigned char method[2 * sizeof(void*)] = {};
        bool operator==(const HandlerKey& o) const {
            return target == o.target && std::memcmp(method, o.method, sizeof method) == 0;
        }
    };
    struct HandlerKeyHash {
        size_t operator()(const HandlerKey& k) const noexcept;
    };

    // A typed handler: calls target->method(T&). Equal (and equally hashed) when target and
    // method are the same, whichever handler object it is.
    template <class T>
    class EventDelegate {
        static_assert(std::is_base_of_v<GameEvent, T>);

    public:
        template <class C>
        static EventDelegate Bind(C* target, void (C::*method)(T&)) {
            static_assert(sizeof(method) <= sizeof(HandlerKey::method));
            EventDelegate d;
            d.key_.target = static_cast<const void*>(target);
            std::memcpy(d.key_.method, &method, sizeof(method));
            if constexpr (std::is_base_of_v<Platform::Object, C>) d.liveness_ = Platform::Ref<Platform::Object>(target);
            d.invoke_ = [](const HandlerKey& k, GameEvent& e) {
                void (C::*m)(T&);
                std::memcpy(&m, k.method, sizeof(m));
                (static_cast<C*>(const_cast<void*>(k.target))->*m)(static_cast<T&>(e));
            };
            return d;
        }
        void operator()(T& e) const { invoke_(key_, e); }
        bool operator==(const EventDelegate& o) const { return key_ == o.key_; }
        size_t Hash() const { return HandlerKeyHash()(key_); }
        const HandlerKey& Key() const { return key_; }

    private:
        friend class EventManager;
        HandlerKey key_;
        Platform::Ref<Platform::Object> liveness_;  // set when the target is a scene object or component
        void (*invoke_)(const HandlerKey&, GameEvent&) = nullptr;
    };

    // ---- static operations ----
    // The current bus: the cached one while it lives, else the first EventManager found in the
    // loaded scenes (cached, possibly null). Never created on demand.
    static EventManager* Instance() {
        if (EventManager* bus = s_Instance.Get()) return bus;
        return FindInstance();
    }
    template <class T>
    static void AddListener(EventDelegate<T> del) {
        if (EventManager* bus = Instance()) bus->prAddListener<T>(del);
    }
    template <class T>
    static void AddListenerOnce(EventDelegate<T> del) {
        if (EventManager* bus = Instance()) bus->prAddListenerOnce<T>(del);
    }
    template <class T>
    static void RemoveListener(EventDelegate<T> del) {
        if (EventManager* bus = Instance()) bus->prRemoveListener<T>(del);
    }
    // Delivers e at once to the listeners of its exact class. e is never null.
    static void TriggerEvent(const std::shared_ptr<GameEvent>& e) {
        if (EventManager* bus = Instance()) bus->prTriggerEvent(e);
    }

    // ---- instance operations ----
    // Deferred delivery in the per-frame step. False (with a warning) when nobody listens now.
    bool QueueEvent(std::shared_ptr<GameEvent> evt);
    void RemoveAll();
    template <class T>
    bool HasListener(EventDelegate<T> del) const {
        return delegateLookup.count(del.key_) != 0;
    }

    // Editor-set: when true the per-frame draining stops once the budget is used (each delivered
    // event costs one game-time frame delta).
    bool LimitQueueProcesing = false;
    float QueueProcessTime = 0;

    void Fields(Platform::FieldVisitor& v) override;
    void OnFrame() override;  // the queue-draining step
    void OnQuit() override;   // the shutdown step
    void OnDestroy() override;

    // Number of event classes with at least one listener (tests).
    size_t ListenedClassCount() const;

private:
    // The untyped handler the bus stores: an immutable, shared, ordered list of wrappers.
    // Combining or removing makes a new list; a list being invoked never changes. The reference
    // count is plain (single-threaded), so taking the list for a delivery allocates nothing.
    struct Wrapper {
        uint64_t id;
        HandlerKey key;
        Platform::Ref<Platform::Object> liveness;
        bool hasLiveness;
        void (*invoke)(const HandlerKey&, GameEvent&);
        EventClassId cls;
        bool Dead() const { return hasLiveness && !liveness.Get(); }
    };
    class AnyEventDelegate {
    public:
        AnyEventDelegate() = default;
        AnyEventDelegate(const AnyEventDelegate& o) : list_(o.list_) { Retain(); }
        AnyEventDelegate& operator=(AnyEventDelegate o) {
            std::swap(list_, o.list_);
            return *this;
        }
        ~AnyEventDelegate() { Release(); }
        explicit operator bool() const { return list_ != nullptr; }
        AnyEventDelegate Combine(const Wrapper& w) const;
        // Without the last occurrence of the wrapper; null when nothing is left.
        AnyEventDelegate Remove(uint64_t wrapperId) const;
        bool Contains(uint64_t wrapperId) const;
        // True when a handler whose target has been destroyed was met (and skipped).
        bool Invoke(GameEvent& e) const {
            // The copy keeps this list alive even if a handler replaces or clears the stored one.
            AnyEventDelegate hold(*this);
            bool sawDead = false;
            for (const Wrapper& w : hold.list_->entries) {
                // A handler whose target has been destroyed is skipped, not called on freed memory.
                if (w.Dead()) {
                    sawDead = true;
                    continue;
                }
                w.invoke(w.key, e);
            }
            return sawDead;
        }
        const std::vector<Wrapper>* Entries() const { return list_ ? &list_->entries : nullptr; }

    private:
        struct List {
            uint32_t refs = 1;
            std::vector<Wrapper> entries;
        };
        void Retain() {
            if (list_) ++list_->refs;
        }
        void Release() {
            if (list_ && --list_->refs == 0) delete list_;
            list_ = nullptr;
        }
        List* list_ = nullptr;
    };

    template <class T>
    const Wrapper* AddDelegate(const EventDelegate<T>& del) {
        return AddWrapper(del.key_, del.liveness_, del.invoke_, EventClassIdOf<T>());
    }
    template <class T>
    void prAddListener(const EventDelegate<T>& del) {
        AddDelegate<T>(del);
    }
    template <class T>
    void prAddListenerOnce(const EventDelegate<T>& del) {
        if (const Wrapper* w = AddDelegate<T>(del)) onceLookups.emplace(w->id, del.key_);
    }
    template <class T>
    void prRemoveListener(const EventDelegate<T>& del) {
        RemoveWrapper(del.key_, EventClassIdOf<T>());
    }
    void prTriggerEvent(const std::shared_ptr<GameEvent>& e) {
        AnyEventDelegate* entry = Entry(e->ClassId());
        if (!entry) return;
        const bool sawDead = entry->Invoke(*e);
        if (!onceLookups.empty()) CleanUpOnce(e->ClassId());
        if (sawDead) RemoveDead(e->ClassId());
    }
    void CleanUpOnce(EventClassId cls);
    // Drops the registrations of destroyed targets from a class's list and from the lookup, so
    // that a new object at the same address can register the same method again.
    void RemoveDead(EventClassId cls);
    static EventManager* FindInstance();

    const Wrapper* AddWrapper(const HandlerKey& key, Platform::Ref<Platform::Object> liveness,
                              void (*invoke)(const HandlerKey&, GameEvent&), EventClassId cls);
    void RemoveWrapper(const HandlerKey& key, EventClassId cls);
    AnyEventDelegate* Entry(EventClassId cls) {
        if (cls >= delegates.size()) return nullptr;
        return delegates[cls] ? &delegates[cls] : nullptr;
    }

    static Platform::Ref<EventManager> s_Instance;
    std::deque<std::shared_ptr<GameEvent>> m_eventQueue;
    // Event class to the combined wrapper list (a dense table by class id; an empty slot is no entry).
    std::vector<AnyEventDelegate> delegates;
    std::unordered_map<HandlerKey, Wrapper, HandlerKeyHash> delegateLookup;
    std::unordered_map<uint64_t, HandlerKey> onceLookups;
    uint64_t nextWrapperId_ = 1;
};
