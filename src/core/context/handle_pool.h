#pragma once
// HandlePool: the extension's heap objects (arrays, dictionaries) handed to
// module scripts, which can hold only integers, as small integer handles.
// Each slot remembers the object and its type tag, so a dictionary handle is
// never taken for an array. The pool never builds or destroys an object: the
// operation that frees one destroys it and then releases its handle.
//
// Slots come in groups of 16 whose indices are pushed on the free list in
// ascending order and popped from the top, so a new pool hands out 15, 14,
// ..., 0, then 31, 30, ...; a released handle is the next one handed out.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zyn::core {

// The address of a type name the pool owns; tags compare by identity.
using HandleTypeTag = const std::string*;

struct HandleSlot {
    HandleTypeTag tag = nullptr;  // null while free
    void* object = nullptr;       // null while free
};

class HandlePool {
public:
    static constexpr int32_t kGrowStep = 16;

    HandlePool() { grow(); }
    HandlePool(const HandlePool&) = delete;
    HandlePool& operator=(const HandlePool&) = delete;

    // Registers a type; the tag stays valid until clear().
    HandleTypeTag add_type_name(const char* name);
    // A free slot (16 more when none is left) now holding the object.
    [[nodiscard]] int32_t allocate(HandleTypeTag tag, void* object);
    // Frees the slot when the handle is in range and of this type; else nothing.
    void release(HandleTypeTag tag, int32_t handle);
    // The object, or null for a handle out of range, free or of another type.
    [[nodiscard]] void* get(HandleTypeTag tag, int32_t handle) const;
    // Drops the type names and every slot; registered objects are left alone.
    void clear();

    [[nodiscard]] int32_t slot_count() const { return static_cast<int32_t>(m_slots.size()); }
    // The slot at a valid index (for walks over every live object).
    [[nodiscard]] const HandleSlot& slot(int32_t handle) const { return *m_slots[static_cast<size_t>(handle)]; }

private:
    void grow();

    std::vector<std::unique_ptr<std::string>> m_type_names;
    std::vector<std::unique_ptr<HandleSlot>> m_slots;  // the index is the handle
    std::vector<int32_t> m_free;                       // a stack: the top is handed out next
};

}  // namespace zyn::core
