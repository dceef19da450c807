#pragma once
// Base of every event that travels over the bus. Events are built fresh for every raise and shared:
// a listener that wants to keep one past the delivery takes Keep(e).
#include <cstdint>
#include <memory>

using EventClassId = uint32_t;

namespace detail {
EventClassId NextEventClassId();
}

// A small dense id per event class, assigned during static initialization (reading it needs no
// guard, which matters on the delivery path).
template <class T>
inline const EventClassId kEventClassId = detail::NextEventClassId();
template <class T>
EventClassId EventClassIdOf() {
    return kEventClassId<T>;
}

class GameEvent : public std::enable_shared_from_this<GameEvent> {
public:
    virtual ~GameEvent() = default;
    // The exact run-time class, for delivery.
    virtual EventClassId ClassId() const = 0;
    virtual const char* ClassName() const = 0;

protected:
    GameEvent() = default;
};

// Shares ownership of an event received by reference.
template <class T>
std::shared_ptr<T> Keep(T& e) {
    return std::static_pointer_cast<T>(e.shared_from_this());
}

// Declares the run-time class of an event; one line in each event class.
#define BRINDLE_GAME_EVENT(Class)                                                                 \
public:                                                                                           \
    EventClassId ClassId() const override { return EventClassIdOf<Class>(); }                     \
    const char* ClassName() const override { return #Class; }
