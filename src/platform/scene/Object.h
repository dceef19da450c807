#pragma once
// Base of everything a Ref<T> can point at (scene objects and components). Each live Object holds
// one slot of a process-wide table; destroying it bumps the slot's generation, so every Ref to it
// reads as null from then on, even if the slot is reused.
#include <cassert>
#include <cstdint>
#include <vector>

namespace Platform {

class Object {
public:
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t Slot() const { return slot_; }
    uint32_t Generation() const { return generation_; }
    // True from Destroy() until the end-of-frame flush deletes the object.
    bool IsDestroyPending() const { return destroyPending_; }

protected:
    Object();

private:
    friend class Runtime;
    uint32_t slot_;
    uint32_t generation_;
    bool destroyPending_ = false;
};

namespace detail {
struct SlotEntry {
    Object* object = nullptr;
    uint32_t generation = 1;
};
// The slot table; slots of destroyed objects are reused with a new generation. Constant-
// initialized (no guard on access): every Ref dereference reads it.
inline std::vector<SlotEntry> g_slotTable;
inline std::vector<SlotEntry>& SlotTable() { return g_slotTable; }
inline Object* LookUp(uint32_t slot, uint32_t generation) {
    auto& table = SlotTable();
    if (slot >= table.size()) return nullptr;
    const SlotEntry& e = table[slot];
    return e.generation == generation ? e.object : nullptr;
}
}  // namespace detail

}  // namespace Platform
