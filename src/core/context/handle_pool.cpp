/*
 * Maps small integers to tagged object pointers through a slot table and a stack of free indices.
 * allocate pops an index and fills its slot; get and release accept a handle only if the slot's
 * tag matches the caller's.
 */
#include "core/context/handle_pool.h"

namespace zyn::core {

HandleTypeTag HandlePool::add_type_name(const char* name)
{
    // Each string has its own heap allocation, so its address, which is the tag, survives growth
    // of the vector.
    m_type_names.push_back(std::make_unique<std::string>(name));
    return m_type_names.back().get();
}

int32_t HandlePool::allocate(HandleTypeTag tag, void* object)
{
    grow();
    const int32_t handle = m_free.back();
    HandleSlot& slot = *m_slots[static_cast<size_t>(handle)];
    slot.tag = tag;
    slot.object = object;
    m_free.pop_back();
    return handle;
}

void HandlePool::release(HandleTypeTag tag, int32_t handle)
{
    if (handle < 0 || handle >= slot_count())
        return;
    HandleSlot& slot = *m_slots[static_cast<size_t>(handle)];
    // A free slot has a null tag, so a null argument would match it and push the same index twice,
    // letting two objects share one handle.
    if (slot.tag != tag || tag == nullptr)
        return;
    slot.tag = nullptr;
    slot.object = nullptr;
    m_free.push_back(handle);
}

void* HandlePool::get(HandleTypeTag tag, int32_t handle) const
{
    if (handle < 0 || handle >= slot_count())
        return nullptr;
    const HandleSlot& slot = *m_slots[static_cast<size_t>(handle)];
    return slot.tag == tag && tag != nullptr ? slot.object : nullptr;
}

// Tags handed out earlier dangle after this, so types must be registered again; the next allocate
// grows from index 0.
void HandlePool::clear()
{
    m_type_names.clear();
    m_slots.clear();
    m_free.clear();
}

void HandlePool::grow()
{
    if (!m_free.empty())
        return;
    if (m_slots.capacity() < kGrowStep)
        m_slots.reserve(kGrowStep);
    if (m_free.capacity() < kGrowStep)
        m_free.reserve(kGrowStep);
    const int32_t first = slot_count();
    for (int32_t i = 0; i < kGrowStep; ++i) {
        m_slots.push_back(std::make_unique<HandleSlot>());
        m_free.push_back(first + i);
    }
}

}  // namespace zyn::core
