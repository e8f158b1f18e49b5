#pragma once
// The local player's histories for network correction: one record per
// frame of what the client did with its agent, and one per action request
// of that agent. When the server's state for an earlier frame arrives, the
// client puts the agent back to it and replays the newer records.
//
// A ring has 1024 slots, a head (the oldest entry) and a count; entry i
// lies in slot (head + i) mod 1024. Appending first drops the oldest
// entries while more than 128 are held, so a ring never holds more than
// 129 entries.

#include <array>
#include <cstdint>

#include "core/math/position.h"
#include "core/math/vec4.h"
#include "mission/agent/motion/look_direction.h"

namespace zyn::resources {
class FaceBody;
}

namespace zyn::mission {

constexpr int32_t kPlayerRingSlots = 1024;
constexpr int32_t kPlayerRingKeep = 128;

template <class Record>
struct PlayerRing {
    std::array<Record, kPlayerRingSlots> slots{};
    int32_t head = 0;
    int32_t count = 0;

    void append(const Record& record)
    {
        drop_old_entries();
        slots[static_cast<size_t>((head + count) % kPlayerRingSlots)] = record;
        ++count;
    }
    // Drops the oldest entries while more than 128 are held.
    void drop_old_entries()
    {
        while (count > kPlayerRingKeep) {
            head = (head + 1) % kPlayerRingSlots;
            --count;
        }
    }
    void empty()
    {
        head = 0;
        count = 0;
    }
    // Entry i, 0 the oldest; the caller keeps i below count.
    [[nodiscard]] const Record& entry(int32_t i) const
    {
        return slots[static_cast<size_t>((head + i) % kPlayerRingSlots)];
    }
    // The newest entry; the caller makes sure the ring is not empty.
    [[nodiscard]] Record& newest() { return slots[static_cast<size_t>((head + count - 1) % kPlayerRingSlots)]; }
};

// What the client did with its agent (or the horse it rides, the body) in one frame.
struct PlayerStateRecord {
    int32_t body_kind = 0;               // 0 human, 1 horse
    LookDirection look;                  // the player agent's look
    std::array<uint32_t, 3> controls{};  // movement, action and extra control words
    float step_time = 0.0f;              // written by the agent step afterwards
    uint64_t stamp = 0;                  // mission clock at the start of the frame
    std::array<float, 2> local_speed{};
    float facing_yaw = 0.0f;
    core::Vec4 position;  // the player agent's
    float turn_rate = 0.0f;
    uint8_t grounded = 0;
    uint32_t movement_flags = 0;
    const resources::FaceBody* ground_face = nullptr;
    core::Position entity_frame;
    core::Vec4 push_offset;
    core::Vec4 frame_impulse;
    core::Vec4 velocity;
    std::array<float, 2> action_state_values{};
    int32_t control_elapsed = 0;             // ticks since the control timer's stamp
    int32_t kick_cooldown_elapsed = 0;       // ticks since the kick cooldown's stamp
    std::array<int32_t, 4> channel_words{};  // lower action, sequence, priority word; upper action
    float animator_value = 0.0f;
    int32_t equipment_weight = 0;
    int32_t rider = -1;
    float speed_loss = 0.0f;
    float contact_smoothing = 0.0f;
    float contact_value = 0.0f;
};

// One action request of the player's agent.
struct PlayerActionRecord {
    uint64_t stamp = 0;   // mission clock at the start of the frame
    int32_t request = 0;  // as given to Agent::set_action: an action, or -flags for a clear
    int32_t channel = 0;  // 0 lower, 1 upper body
    int32_t mark = 0;     // 1: a client request with channel flag 0x20000000
};

// The server's state of the player's body (the agent, or the horse it
// rides) after the client's input up to the acknowledged record stamp.
struct PlayerCorrection {
    uint64_t acknowledged = 0;
    core::Vec4 position;
    std::array<float, 2> local_speed{};  // side, forward
    float facing_yaw = 0.0f;
};

// The entry a correction replays from (0 the oldest): walking from the
// newest towards the oldest while the entry is not the oldest, its stamp
// lies after the acknowledged one and its body is of the kind corrected,
// the entry where the walk stops: the newest at or before the acknowledged
// stamp, the first of another body kind, or the oldest. -1 when empty.
[[nodiscard]] inline int32_t find_correction_base(const PlayerRing<PlayerStateRecord>& ring, uint64_t acknowledged,
                                                  int32_t body_kind)
{
    if (ring.count == 0)
        return -1;
    int32_t i = ring.count - 1;
    while (i > 0 && ring.entry(i).stamp > acknowledged && ring.entry(i).body_kind == body_kind)
        --i;
    return i;
}

}  // namespace zyn::mission
