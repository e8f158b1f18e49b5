#pragma once
// How the audio backends encode their value handles: (serial << 32) | (slot
// index + 1). A slot's serial grows each time the slot is freed, which makes
// every older handle stale; 0 is never a handle.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zyn::platform::audio_handles {

inline uint64_t make_handle(uint32_t serial, size_t index)
{
    return (static_cast<uint64_t>(serial) << 32) | static_cast<uint64_t>(index + 1);
}
inline size_t handle_index(uint64_t value) { return static_cast<size_t>((value & 0xFFFFFFFFu) - 1); }
inline uint32_t handle_serial(uint64_t value) { return static_cast<uint32_t>(value >> 32); }

// The slot a handle names while it is live: within the table, in use (the
// slot's flag `live`) and of the handle's serial; null for 0, a stale or a
// foreign handle.
template <typename Slot, typename Live>
[[nodiscard]] Slot* find_live_slot(std::span<Slot> slots, uint64_t handle, Live live)
{
    const size_t index = handle_index(handle);
    if (index >= slots.size())
        return nullptr;
    Slot& slot = slots[index];
    return slot.*live && slot.serial == handle_serial(handle) ? &slot : nullptr;
}

// The first slot not in use, appended when every slot is; its serial is kept.
template <typename Slot, typename Live>
[[nodiscard]] size_t take_free_slot(std::vector<Slot>& slots, Live live)
{
    size_t index = 0;
    while (index < slots.size() && slots[index].*live)
        ++index;
    if (index == slots.size())
        slots.emplace_back();
    return index;
}

}  // namespace zyn::platform::audio_handles
