// What an agent can see: its eye in front of the head, a line of sight from
// that eye to another agent's, and whether any enemy human is in sight.
// Sight reaches 300 units; a target behind the head is seen only when it
// stands very close.

#include <cmath>

#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "resources/animation/skeleton_animator.h"
#include "resources/bodies/body.h"
#include "resources/bodies/body_contacts.h"
#include "scene/entities/entity.h"
#include "scene/entities/skeleton_entity_animator.h"
#include "scene/scene.h"

namespace zyn::mission {

namespace {

constexpr int32_t kAgentSightHeadBone = 9;
constexpr float kEyeForward = 0.2f;             // along the head's forward axis
constexpr float kTargetEyeRaise = 0.2f;         // the target's eye, raised: its head and hat
constexpr float kSightRangeSquared = 90000.0f;  // 300 units
constexpr float kRayLength = 400.0f;
constexpr float kBehindHead = -0.3f;        // cosine below which the target stands behind
constexpr float kCloseEnoughBehind = 2.0f;  // units: closer than this is sensed anyway
constexpr float kSightCapsuleRadius = 0.01f;
constexpr float kShortest = 1e-10f;
constexpr float kSeeEnemiesRange = 300.0f;
constexpr uint32_t kSeeEnemyHumans = kSeeNotFriends | kSeeNotNeutrals | kSeeHumansOnly | kSeeLineOfSight;

core::Vec4 rotate(const core::Position& frame, const core::Vec4& v)
{
    return frame.s * v.x + frame.f * v.y + frame.u * v.z;
}

core::Vec4 normalised_or_forward(const core::Vec4& v)
{
    const float length = std::sqrt(v.dot3(v));
    if (length < kShortest)
        return core::Vec4{0.0f, 1.0f, 0.0f, 0.0f};
    return v * (1.0f / length);
}

}  // namespace

void Agent::get_eye(core::Vec4& eye, core::Vec4& direction) const
{
    const core::Position& body = entity ? entity->frame : frame;
    resources::SkeletonAnimator* skeleton = entity && entity->animator ? entity->animator->skeleton() : nullptr;
    if (!skeleton || skeleton->bone_count() <= kAgentSightHeadBone) {
        // No head to look from: the agent's height above its feet, looking where it looks.
        const core::Vec4 forward = normalised_or_forward(core::Vec4{facing.x, facing.y, 0.0f, 0.0f});
        eye = body.origin + core::Vec4{0.0f, 0.0f, get_height(), 0.0f} + forward * kEyeForward;
        direction = normalised_or_forward(look.direction);
        return;
    }
    // The model frame of the head, the pose evaluated first when stale.
    const core::Position& head = skeleton->get_bone_frame(kAgentSightHeadBone);
    const core::Vec4 local = head.origin + head.f * kEyeForward;
    eye = body.origin + rotate(body, local);
    direction = normalised_or_forward(rotate(body, head.u));
}

bool Agent::has_line_of_sight(int32_t target, const resources::Body* blocker)
{
    Mission& m = *mission();
    if (!m.is_live_agent(target))
        return false;
    const Agent& other = m.get_agent(target);
    const core::Vec4 gap = other.position - position;
    if (gap.dot3(gap) > kSightRangeSquared || !entity || !other.entity)
        return false;
    core::Vec4 eye;
    core::Vec4 view;
    get_eye(eye, view);
    core::Vec4 target_eye;
    core::Vec4 unused;
    other.get_eye(target_eye, unused);
    target_eye.z += kTargetEyeRaise;
    const core::Vec4 line = target_eye - eye;
    const float length = std::sqrt(line.dot3(line));
    const core::Vec4 unit = length > kShortest ? line * (1.0f / length) : core::Vec4{0.0f, 1.0f, 0.0f, 0.0f};
    const float cosine = view.dot3(unit);

    if (blocker) {
        resources::CapsuleBody sight;
        sight.set_segment(kSightCapsuleRadius, eye, target_eye);
        int32_t touches = 0;
        resources::collide_bodies_recursive(sight, *blocker, 0, nullptr, touches, false);
        if (touches > 0)
            return false;
    }
    if (cosine <= kBehindHead && length >= kCloseEnoughBehind)
        return false;
    resources::Body* hit = nullptr;
    const bool clear = !m.scene || m.scene->cast_ray(eye.to_vec3(), target_eye.to_vec3(), hit, kRayLength);
    // The enemy list notes whether the way to a listed enemy was blocked;
    // the blocking body itself does not fit its word.
    const int32_t listed = ai.enemy_list().find(target);
    if (listed >= 0)
        ai.enemies[static_cast<size_t>(listed)].spare = clear ? 0 : 1;
    return clear;
}

bool Agent::sees_any_enemy() const
{
    const Mission& m = *mission();
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id)) {
        float distance = 0.0f;
        if (can_see(m.get_agent(id), kSeeEnemiesRange, kSeeEnemyHumans, distance))
            return true;
    }
    return false;
}

}  // namespace zyn::mission
