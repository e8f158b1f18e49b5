#pragma once
// SoundChannelIndex: where a caller keeps the channel index of a sound it
// started. The sound system writes the index when the channel starts (at once,
// or once a streamed sample has opened) and -1 when the channel ends, from the
// channel-end callback. It never writes through a bare pointer: each start
// binds the slot to a fresh ticket that the channel carries as its user data,
// and the write goes through the ticket. A slot that was destroyed, or that
// has since been given to another sound, no longer holds that ticket, so a
// late callback writes nowhere and cannot overwrite the newer index.
// Thread-safe: the callback may run on the thread that updates the audio system.

#include <atomic>
#include <cstdint>

namespace zyn::sound {

class SoundChannelIndex {
public:
    SoundChannelIndex() = default;
    ~SoundChannelIndex();
    SoundChannelIndex(const SoundChannelIndex&) = delete;
    SoundChannelIndex& operator=(const SoundChannelIndex&) = delete;

    // The channel index, -1 while no channel plays for this slot. Writers
    // store it under the ticket lock; a read needs no lock, since the value
    // is all it reads (agents read their slots every frame).
    [[nodiscard]] int32_t get() const { return m_value.load(std::memory_order_acquire); }

    // Stores a value and ends the binding to any earlier channel.
    void set(int32_t value);
    // Stores a value and binds the slot to a new ticket; returns the ticket (never 0).
    uint64_t bind(int32_t value);

private:
    friend void write_channel_index(uint64_t ticket, int32_t value);
    std::atomic<int32_t> m_value{-1};
    uint64_t m_ticket = 0;
};

// Writes the value into the slot that still holds the ticket, if any. A
// value of -1 ends the binding (the channel has ended). Ticket 0 does nothing.
void write_channel_index(uint64_t ticket, int32_t value);

}  // namespace zyn::sound
