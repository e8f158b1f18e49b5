#pragma once
// How the audio backends encode their value handles: (serial << 32) | (slot
// index + 1). A slot's serial grows each time the slot is freed, which makes
// every older handle stale; 0 is never a handle.

#include <cstddef>
#include <cstdint>

namespace platform::audio_handles {

inline uint64_t make_handle(uint32_t serial, size_t index)
{
    return (static_cast<uint64_t>(serial) << 32) | static_cast<uint64_t>(index + 1);
}
inline size_t handle_index(uint64_t value) { return static_cast<size_t>((value & 0xFFFFFFFFu) - 1); }
inline uint32_t handle_serial(uint64_t value) { return static_cast<uint32_t>(value >> 32); }

}  // namespace platform::audio_handles
