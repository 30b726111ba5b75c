/*
 * Gives each Object a slot in a shared table and resolves handles against it. The constructor
 * takes a freed slot or appends one; the destructor clears the slot, raises its generation and
 * frees it for reuse. If slot 5 is freed at generation 1, handle {5, 1} stops resolving and the
 * next object there gets {5, 2}.
 */
#include "platform/core/object.h"

#include <cassert>
#include <vector>

namespace sky {
namespace {
struct Slot {
    Object* ptr = nullptr;
    uint32_t generation = 1;
};
// Slot 0 is the empty handle. Objects live on the main thread only.
std::vector<Slot>& slots() {
    static std::vector<Slot> s(1);
    return s;
}
std::vector<uint32_t>& free_slots() {
    static std::vector<uint32_t> f;
    return f;
}
size_t g_live = 0;
} // namespace

Object::Object() {
    auto& s = slots();
    uint32_t index;
    if (!free_slots().empty()) {
        index = free_slots().back();
        free_slots().pop_back();
    } else {
        index = static_cast<uint32_t>(s.size());
        s.push_back({});
    }
    s[index].ptr = this;
    handle_ = {index, s[index].generation};
    ++g_live;
}

Object::~Object() {
    auto& s = slots();
    assert(s[handle_.index].ptr == this);
    // Until this point the handle still resolves, even while derived destructors run.
    s[handle_.index].ptr = nullptr;
    ++s[handle_.index].generation; // old handles to this slot now read as empty
    free_slots().push_back(handle_.index);
    --g_live;
}

Object* Object::resolve(Handle h) {
    if (h.index == 0) return nullptr;
    auto& s = slots();
    if (h.index >= s.size()) return nullptr;
    const Slot& slot = s[h.index];
    return slot.generation == h.generation ? slot.ptr : nullptr;
}

size_t Object::live_count() {
    return g_live;
}

} // namespace sky
