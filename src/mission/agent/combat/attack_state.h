#pragma once
// AttackState: one melee attack of an agent from its release to its end,
// inside the agent record, with the phases of the attack and the defence
// that the rest of the agent code tests. The hit sweep, the damage formula
// and the block check read it; the melee state machine owns it.
//
// The weapon bone's frames (now and a frame ago) may be owed rather than
// composed: every melee man's weapon step takes the frame, and in most
// frames nobody reads it (a sweep, a trail or a release does). An owed
// frame keeps the agent's frame and a copy of the pose it was taken from,
// and the first reader composes it, to the bits composing at once gave,
// however the pose has moved on since. Every read goes through the
// accessors below.

#include <cstdint>

#include "core/math/position.h"
#include "resources/animation/bone_chain_pose.h"

namespace zyn::resources {
class SkeletonAnimator;
}

namespace zyn::mission {

// AttackState::attack_phase
enum AttackPhase : int32_t {
    kAttackIdle = 0,
    kAttackReadying = 1,
    kAttackReleasing = 2,
    kAttackFollowThrough = 3,
    kAttackRecoiling = 4,
    kAttackReloading = 5,           // ranged weapons
    kAttackThrowFollowThrough = 6,  // ranged weapons: a thrown weapon has left the hand
};

// Written into a weapon frame's origin x to mark the frame as missing.
constexpr float kMissingBladeFrame = -2.0e7f;

struct AttackState {
    int32_t attack_phase = kAttackIdle;  // the melee (or ranged) state
    int32_t defend_phase = 0;            // 0 when not defending
    int32_t direction = 0;               // 0 thrust, 1 swing right, 2 swing left, 3 overswing
    uint8_t hit_agent = 0;               // the sweep struck an agent
    uint8_t hit_horse = 0;               // the sweep struck a horse; horses are ignored from then on
    uint8_t struck_prop = 0;             // the sweep struck a mission object; it stops there
    float power = 1.0f;                  // 1.0 at release, up to 1.3 while held ready
    float hold_time = 0.0f;              // seconds held at full readiness
    uint8_t crushed_through = 0;
    uint8_t plain_block = 0;

    // The damage factor of the hold time (with [Battle] bAdjustedAttackHoldFactor
    // a long hold weakens the blow again).
    [[nodiscard]] float get_hold_factor() const;

    // Idle, no attack in progress, both weapon frames missing.
    void reset()
    {
        *this = AttackState{};
        mark_blade_frames_missing();
    }

    // The weapon bone's world frame a frame ago, and now; an owed one is composed first.
    [[nodiscard]] const core::Position& previous_blade_frame() const { return settled(kPreviousFrame); }
    [[nodiscard]] const core::Position& blade_frame() const { return settled(kCurrentFrame); }
    void set_previous_blade_frame(const core::Position& frame) { set(kPreviousFrame, frame); }
    void set_blade_frame(const core::Position& frame) { set(kCurrentFrame, frame); }
    // The frame now becomes bone b's of the skeleton, placed by the agent's
    // frame, owed when the skeleton can give a copy of its pose (false, and
    // nothing changed, when not: the caller then composes it at once).
    bool owe_blade_frame(const core::Position& agent_frame, const resources::SkeletonAnimator& skeleton, int32_t b);
    // Both frames missing: their origins' x says so (the rest of each stays).
    void mark_blade_frames_missing();
    // The frame now is the frame a frame ago from here on.
    void keep_blade_frame_as_previous()
    {
        m_owed_by[kPreviousFrame] = m_owed_by[kCurrentFrame];
        if (m_owed_by[kCurrentFrame] == kComposed)
            m_frames[kPreviousFrame] = m_frames[kCurrentFrame];
    }

private:
    static constexpr int32_t kPreviousFrame = 0;
    static constexpr int32_t kCurrentFrame = 1;
    static constexpr int8_t kComposed = -1;

    // An owed frame: the agent's frame and the pose of the weapon bone's chain.
    struct OwedFrame {
        core::Position agent_frame;
        resources::BoneChainPose pose;
    };

    [[nodiscard]] const core::Position& settled(int32_t which) const
    {
        if (m_owed_by[which] != kComposed)
            settle(which);
        return m_frames[which];
    }
    void settle(int32_t which) const;
    void set(int32_t which, const core::Position& frame)
    {
        m_frames[which] = frame;
        m_owed_by[which] = kComposed;
    }

    // Reading composes an owed frame: the value was fixed when it was owed.
    mutable core::Position m_frames[2];                    // previous, current, when composed
    mutable int8_t m_owed_by[2] = {kComposed, kComposed};  // else the owed frame each waits on
    OwedFrame m_owed[2];
};

// The melee attack that the hit sweep is following: its type (-1 none), two
// counters and a factor.
struct AttackSweep {
    int32_t type = -1;
    int32_t counters[2] = {0, 0};
    float factor = 1.0f;
};

}  // namespace zyn::mission
