/*
 * Delivers game events to registered handlers, at once or through a queue emptied in OnFrame.
 * Handlers sit in one list per event class, indexed by class id, while a hash map from handler key
 * to wrapper finds duplicates and serves removal, and a second lookup marks the one-shot handlers.
 * Lists are replaced instead of edited, so code walking a copy is not disturbed when handlers come
 * or go. The list, the map and the one-shot lookup must change together, matched by wrapper id.
 */
#include "core/EventManager.h"

#include <functional>
#include <string>

#include "platform/scene/ComponentRegistry.h"
#include "platform/base/Log.h"
#include "platform/scene/Runtime.h"
#include "platform/base/Time.h"

BRINDLE_COMPONENT(EventManager)

namespace detail {
// Ids count up from 0 in the order of first use, which keeps them dense enough to index a vector.
// They depend on that order, so they must not be stored between runs.
EventClassId NextEventClassId() {
    static EventClassId next = 0;
    return next++;
}
}  // namespace detail

Platform::Ref<EventManager> EventManager::s_Instance;

size_t EventManager::HandlerKeyHash::operator()(const HandlerKey& k) const noexcept {
    size_t h = std::hash<const void*>()(k.target);
    // The size of the method bytes must be a multiple of eight, or the copy below would run past
    // this array.
    uint64_t words[sizeof k.method / sizeof(uint64_t)];
    std::memcpy(words, k.method, sizeof k.method);
    for (uint64_t w : words) h ^= std::hash<uint64_t>()(w) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

EventManager* EventManager::FindInstance() {
    Platform::Runtime* rt = Platform::Runtime::Current();
    s_Instance = rt ? rt->FindComponentInAllScenes<EventManager>() : nullptr;
    return s_Instance.Get();
}

void EventManager::Fields(Platform::FieldVisitor& v) {
    v("LimitQueueProcesing", LimitQueueProcesing);
    v("QueueProcessTime", QueueProcessTime);
}

// ---- the untyped multicast list ----
EventManager::AnyEventDelegate EventManager::AnyEventDelegate::Combine(const Wrapper& w) const {
    // Builds a new list and leaves this one as it was; appending keeps registration order.
    AnyEventDelegate out;
    out.list_ = new List;
    if (list_) out.list_->entries = list_->entries;
    out.list_->entries.push_back(w);
    return out;
}

EventManager::AnyEventDelegate EventManager::AnyEventDelegate::Remove(uint64_t wrapperId) const {
    if (!list_) return {};
    const auto& e = list_->entries;
    for (size_t i = e.size(); i-- > 0;) {
        if (e[i].id != wrapperId) continue;
        // Removing the last handler gives a delegate with no list at all, not an empty one, so the
        // class counts as having no listeners.
        if (e.size() == 1) return {};
        AnyEventDelegate out;
        out.list_ = new List;
        out.list_->entries.reserve(e.size() - 1);
        for (size_t j = 0; j < e.size(); ++j)
            if (j != i) out.list_->entries.push_back(e[j]);
        return out;
    }
    return *this;
}

bool EventManager::AnyEventDelegate::Contains(uint64_t wrapperId) const {
    if (!list_) return false;
    for (const Wrapper& w : list_->entries)
        if (w.id == wrapperId) return true;
    return false;
}

// ---- registration ----
const EventManager::Wrapper* EventManager::AddWrapper(const HandlerKey& key, Platform::Ref<Platform::Object> liveness,
                                                      void (*invoke)(const HandlerKey&, GameEvent&),
                                                      EventClassId cls) {
    if (auto it = delegateLookup.find(key); it != delegateLookup.end()) {
        if (!it->second.Dead()) return nullptr;  // registered at most once
        // Left by a destroyed target whose address a new object now has: not a duplicate.
        RemoveWrapper(key, it->second.cls);
    }
    // The id is new for each registration, so the same key registered again can be told from its
    // earlier entry. The flag records whether a liveness reference was given, since a null one
    // could later mean destroyed or never tracked.
    Wrapper w{nextWrapperId_++, key, liveness, static_cast<bool>(liveness), invoke, cls};
    auto [it, _] = delegateLookup.emplace(key, w);
    // Class id 5 with three slots grows the vector to six; the slots between stay empty.
    if (cls >= delegates.size()) delegates.resize(cls + 1);
    delegates[cls] = delegates[cls] ? delegates[cls].Combine(w) : AnyEventDelegate().Combine(w);
    return &it->second;
}

void EventManager::RemoveWrapper(const HandlerKey& key, EventClassId cls) {
    auto it = delegateLookup.find(key);
    if (it == delegateLookup.end()) return;
    // The map entry is erased last because the two steps before it still read its id.
    if (AnyEventDelegate* list = Entry(cls)) *list = list->Remove(it->second.id);
    onceLookups.erase(it->second.id);
    delegateLookup.erase(it);
}

void EventManager::RemoveDead(EventClassId cls) {
    AnyEventDelegate* entry = Entry(cls);
    if (!entry) return;
    AnyEventDelegate current = *entry;  // the stored list changes below; walk this one
    for (const Wrapper& w : *current.Entries()) {
        if (!w.Dead()) continue;
        auto it = delegateLookup.find(w.key);
        // The key may have been registered again since; only an entry with the same id belongs to
        // the dead handler.
        if (it != delegateLookup.end() && it->second.id == w.id) delegateLookup.erase(it);
        onceLookups.erase(w.id);
        if (AnyEventDelegate* stored = Entry(cls)) *stored = stored->Remove(w.id);
    }
}

// Leaves the event queue alone; OnQuit and OnDestroy clear it themselves.
void EventManager::RemoveAll() {
    delegates.clear();
    delegateLookup.clear();
    onceLookups.clear();
}

size_t EventManager::ListenedClassCount() const {
    size_t n = 0;
    for (auto& d : delegates) n += d ? 1 : 0;
    return n;
}

// ---- delivery ----
void EventManager::CleanUpOnce(EventClassId cls) {
    // One-shot clean-up, against the list stored now (handlers may have changed it).
    AnyEventDelegate* entry = Entry(cls);
    if (!entry) return;
    AnyEventDelegate current = *entry;
    for (const Wrapper& w : *current.Entries()) {
        auto once = onceLookups.find(w.id);
        if (once == onceLookups.end()) continue;
        if (AnyEventDelegate* stored = Entry(cls)) *stored = stored->Remove(w.id);
        // Must come before the next line, which destroys the key that once->second holds.
        delegateLookup.erase(once->second);
        onceLookups.erase(once);
    }
}

bool EventManager::QueueEvent(std::shared_ptr<GameEvent> evt) {
    // Listeners are checked when queuing, not again in OnFrame, so they may be gone by delivery.
    // The event must not be null.
    if (!Entry(evt->ClassId())) {
        Platform::Debug::LogWarning(std::string("EventManager: QueueEvent failed due to no listeners for event: ") +
                                    evt->ClassName());
        return false;
    }
    m_eventQueue.push_back(std::move(evt));
    return true;
}

void EventManager::OnFrame() {
    // The budget counts game-time frame deltas, one per delivered event, not wall-clock time.
    float counter = 0.0f;
    while (!m_eventQueue.empty()) {
        // Tested before each delivery: with a limit of 0.05 and a frame delta of 0.02, the counter
        // reads 0, 0.02 and 0.04 for three events, then 0.06 stops the loop and the rest wait for
        // the next frame. A delta of 0 never uses up the budget.
        if (LimitQueueProcesing && counter > QueueProcessTime) return;
        // Taken off the queue before delivery, so a handler may queue more events or clear the
        // queue; the local pointer keeps this event alive. Events queued by handlers join the same
        // pass while the budget lasts.
        std::shared_ptr<GameEvent> evt = std::move(m_eventQueue.front());
        m_eventQueue.pop_front();
        TriggerEvent(evt);
        if (LimitQueueProcesing) counter += Platform::Time::DeltaTime();
    }
}

void EventManager::OnQuit() {
    RemoveAll();
    m_eventQueue.clear();
    s_Instance = nullptr;
}

void EventManager::OnDestroy() {
    // The cached reference reads as null by itself once this bus is gone; nothing to do but
    // drop what it holds.
    RemoveAll();
    m_eventQueue.clear();
}
