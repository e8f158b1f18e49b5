// The attack state's weapon frames: taken owed, composed by their first
// reader, marked missing.

#include "mission/agent/combat/attack_state.h"

#include "resources/animation/skeleton_animator.h"

namespace zyn::mission {

bool AttackState::owe_blade_frame(const core::Position& agent_frame, const resources::SkeletonAnimator& skeleton,
                                  int32_t b)
{
    // The frame a frame ago may wait on one owed frame; the other is free
    // (what the frame now waited on is replaced, whatever comes).
    const int8_t free = m_owed_by[kPreviousFrame] == 0 ? 1 : 0;
    OwedFrame& owed = m_owed[free];
    if (!skeleton.capture_chain(b, owed.pose))
        return false;
    owed.agent_frame = agent_frame;
    m_owed_by[kCurrentFrame] = free;
    return true;
}

void AttackState::settle(int32_t which) const
{
    const int8_t k = m_owed_by[which];
    const OwedFrame& owed = m_owed[k];
    m_frames[which] = owed.agent_frame.transform_to_global(resources::compose_bone_chain(owed.pose));
    m_owed_by[which] = kComposed;
    // The other frame may wait on the same one (the frame kept as the previous one).
    const int32_t other = 1 - which;
    if (m_owed_by[other] == k) {
        m_frames[other] = m_frames[which];
        m_owed_by[other] = kComposed;
    }
}

void AttackState::mark_blade_frames_missing()
{
    for (const int32_t which : {kPreviousFrame, kCurrentFrame}) {
        (void)settled(which);
        m_frames[which].origin.x = kMissingBladeFrame;
    }
}

}  // namespace zyn::mission
