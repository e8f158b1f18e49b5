// The agent's bones in the world: their frames and origins, and which of
// the skeleton's hit capsules a weapon's capsule touches, with the stretch
// of the weapon that lies in the bone found by halving.

#include <algorithm>
#include <vector>

#include "mission/agent/agent.h"
#include "resources/animation/skeleton.h"
#include "resources/animation/skeleton_animator.h"
#include "resources/bodies/body.h"
#include "resources/bodies/body_contacts.h"
#include "scene/entities/entity.h"
#include "scene/entities/skeleton_entity_animator.h"

namespace zyn::mission {

namespace {

constexpr int32_t kMaxHalvings = 20;
constexpr float kHalvingResolution = 0.001f;  // squared length of the last interval

// The posed skeleton of the agent's entity; null without one.
resources::SkeletonAnimator* posed_skeleton(const Agent& agent)
{
    if (!agent.entity)
        return nullptr;
    return agent.entity->animator ? agent.entity->animator->skeleton() : nullptr;
}

core::Vec4 to_point(const core::Vec3& v) { return core::Vec4{v.x, v.y, v.z, 0.0f}; }

// Whether the axis stretch from a to b, with the sweep's radius, touches the bone capsule.
bool stretch_touches(const resources::CapsuleBody& bone_capsule, const core::Vec4& a, const core::Vec4& b, float radius)
{
    resources::CapsuleBody stretch;
    stretch.set_segment(radius, a, b);
    return resources::collide_bodies(bone_capsule, stretch, 0, nullptr, false) > 0;
}

// The point of the sweep's axis where it first touches the bone capsule,
// coming from its first end (from_first) or from its second: the half
// towards that end is kept while it still touches, else the other half,
// until the interval is short.
core::Vec4 halve_towards_touch(const resources::CapsuleBody& bone_capsule, const resources::CapsuleBody& sweep,
                               bool from_first)
{
    core::Vec4 lo = sweep.world_end1;
    core::Vec4 hi = sweep.world_end2;
    for (int32_t k = 0; k < kMaxHalvings && (hi - lo).to_vec3().length_squared() > kHalvingResolution; ++k) {
        const core::Vec4 mid = (lo + hi) * 0.5f;
        const bool touches = from_first ? stretch_touches(bone_capsule, lo, mid, sweep.radius)
                                        : stretch_touches(bone_capsule, mid, hi, sweep.radius);
        if (touches == from_first)
            hi = mid;
        else
            lo = mid;
    }
    return (lo + hi) * 0.5f;
}

}  // namespace

core::Position Agent::get_bone_frame(int32_t bone)
{
    resources::SkeletonAnimator* skeleton = posed_skeleton(*this);
    if (!skeleton || bone < 0 || bone >= skeleton->bone_count())
        return render_frame;
    return render_frame.transform_to_global(skeleton->get_bone_frame(bone));
}

core::Vec4 Agent::get_bone_position(int32_t bone) { return get_bone_frame(bone).origin; }

bool Agent::find_bone_contact(const resources::CapsuleBody& sweep, core::Vec4& near_point, core::Vec4& far_point,
                              resources::Contact& contact, int32_t& bone)
{
    resources::SkeletonAnimator* skeleton = posed_skeleton(*this);
    if (!skeleton || !skeleton->skeleton())
        return false;
    const std::vector<resources::SkeletonBone>& bones = skeleton->skeleton()->bones;
    const int32_t count = std::min(skeleton->bone_count(), static_cast<int32_t>(bones.size()));

    // The first hit capsule, bone by bone, that the sweep touches.
    resources::CapsuleBody touched;
    bool found = false;
    for (int32_t i = 0; i < count && !found; ++i) {
        const resources::SkeletonBone& definition = bones[static_cast<size_t>(i)];
        for (const int32_t c : definition.collision_capsules) {
            const resources::BoneCapsule& capsule = definition.capsules[static_cast<size_t>(c)];
            resources::CapsuleBody placed(capsule.radius * scale, to_point(capsule.end1 * scale),
                                          to_point(capsule.end2 * scale));
            placed.set_frame(render_frame.transform_to_global(skeleton->get_bone_frame(i)));
            resources::Contact first;
            int32_t counter = 0;
            resources::collide_bodies_recursive(placed, sweep, 1, &first, counter, false);
            if (counter == 0)
                continue;
            touched.set_segment(placed.radius, placed.world_end1, placed.world_end2);
            contact = first;
            bone = i;
            found = true;
            break;
        }
    }
    if (!found)
        return false;

    // 2., 4. The touching points nearest each end of the sweep.
    near_point = halve_towards_touch(touched, sweep, true);
    far_point = halve_towards_touch(touched, sweep, false);
    return true;
}

}  // namespace zyn::mission
