#pragma once
// ActionChannel: what one of an agent's two animation channels plays.
// Channel 0 moves the lower body (walking, riding, jumping, falling),
// channel 1 the upper body (attacks, defences, reloading, wielding).
// Agent::set_action moves requests in by priority; the animation choice
// makes a request the playing action once per frame.

#include <cstdint>

#include "mission/agent/animation/action.h"

namespace zyn::mission {

constexpr int32_t kLowerChannel = 0;
constexpr int32_t kUpperChannel = 1;
constexpr int32_t kChannelCount = 2;
constexpr float kMinChannelSpeed = 0.1f;
constexpr float kMaxChannelSpeed = 10.0f;

struct ActionChannel {
    int32_t action = -1;           // playing, -1 none
    int32_t requested = -1;        // the last accepted request
    int32_t sequence = -1;         // of the playing action, -1 none
    int32_t root_bone = -1;        // takes the root track; -1 the animator's own
    uint32_t priority_word = 0;    // channel flags of the accepted request; bits 0..11 the priority held
    uint32_t request_flags = 0;    // the same, kept to recognise a repeated request
    float progress = 0.0f;         // 0..1, from the animator each frame
    float forced_duration = 0.0f;  // replaces the sequence duration with channel flag 0x100000
    float speed = 1.0f;            // 0.1..10
    float start_progress = -1.0f;  // where the next sequence start begins; -1 none
    int32_t aim_frame_offset = kDefaultAimFrameOffset;

    [[nodiscard]] int32_t priority() const { return static_cast<int32_t>(priority_word & kChannelPriorityMask); }
    [[nodiscard]] bool is_idle() const { return action == -1 && requested == -1; }
    // Idle: no action or request, priority 0, normal speed.
    void reset() { *this = ActionChannel{}; }
};

}  // namespace zyn::mission
