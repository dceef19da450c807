#pragma once
// Listener lists of UI widgets (a button's clicks, a slider's value changes). Listeners are added
// by code; Invoke calls them in the order they were added, on a copy of the list, so a listener
// may add or remove listeners (the change applies from the next Invoke).
#include <functional>
#include <utility>
#include <vector>

namespace Platform {

template <class... Args>
class Listeners {
public:
    using Listener = std::function<void(Args...)>;
    using Id = unsigned;

    Id AddListener(Listener listener) {
        entries_.push_back({++lastId_, std::move(listener)});
        return lastId_;
    }
    // Binds a member function: AddListener(this, &GUI_Main::OnSettingsClick).
    template <class T>
    Id AddListener(T* object, void (T::*method)(Args...)) {
        return AddListener([object, method](Args... args) { (object->*method)(args...); });
    }
    void RemoveListener(Id id) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->id == id) {
                entries_.erase(it);
                return;
            }
    }
    void RemoveAllListeners() { entries_.clear(); }
    size_t Count() const { return entries_.size(); }

    void Invoke(Args... args) const {
        if (entries_.empty()) return;
        auto copy = entries_;
        for (auto& e : copy) e.listener(args...);
    }

private:
    struct Entry {
        Id id;
        Listener listener;
    };
    std::vector<Entry> entries_;
    Id lastId_ = 0;
};

}  // namespace Platform
