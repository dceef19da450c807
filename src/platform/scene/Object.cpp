/*
 * Hands each Object a table slot on construction, the most recently freed one first, and takes it
 * back on destruction.
 */
#include "platform/scene/Object.h"

namespace Platform {
namespace detail {
static std::vector<uint32_t>& FreeSlots() {
    static std::vector<uint32_t> free;
    return free;
}
}  // namespace detail

Object::Object() {
    auto& table = detail::SlotTable();
    auto& free = detail::FreeSlots();
    if (!free.empty()) {
        slot_ = free.back();
        free.pop_back();
    } else {
        slot_ = static_cast<uint32_t>(table.size());
        table.push_back({});
    }
    table[slot_].object = this;
    generation_ = table[slot_].generation;
}

Object::~Object() {
    auto& table = detail::SlotTable();
    table[slot_].object = nullptr;
    // A handle to slot 3, generation 1 stops matching once the entry moves to generation 2.
    ++table[slot_].generation;
    detail::FreeSlots().push_back(slot_);
}

}  // namespace Platform
