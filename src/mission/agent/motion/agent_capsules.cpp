// The agent's own collision capsules, which the engine's contact tests use
// in place of the physics kit: the body capsule that keeps agents apart
// (in the agent's frame: x side, y forward, z up) and the head capsule that
// weapons and missiles are tested against (in the world). The mission
// template may replace either through its capsule triggers.

#include <array>
#include <cmath>

#include "core/context/script_registers.h"
#include "core/log/log.h"
#include "mission/agent/agent.h"
#include "mission/agent/motion/agent_contacts.h"
#include "mission/mission.h"
#include "resources/animation/skeleton_animator.h"
#include "resources/bodies/body.h"
#include "scene/entities/entity.h"
#include "scene/entities/skeleton_entity_animator.h"
#include "script/records/mission_template.h"

namespace zyn::mission {

namespace {

constexpr const char* kInvalidEntityWarning = "WARNING:CHECK INVALID ENTITY";
constexpr int32_t kBodyCapsuleTrigger = -110;
constexpr int32_t kHeadCapsuleTrigger = -109;

// Body capsule.
constexpr float kBodyRadius = 0.37f;
constexpr float kDismountingBodyRadius = 0.25f;  // while the dismount countdown runs
constexpr float kMountedBodyHeight = 1.5f;
constexpr float kStandingBodyHeight = 0.95f;
constexpr float kBodyBelow = 0.2f;                     // times the scale, below the body height
constexpr float kBodyAbove = 0.5f;                     // times the scale, above it
constexpr uint32_t kActionFlagBoneCapsule = 0x800000;  // the lower-body action bends the body
constexpr int32_t kHipBoneLeft = 2;
constexpr int32_t kHipBoneRight = 5;
constexpr int32_t kNeckBone = 9;
constexpr float kHorseBodyRadius = 0.4f;
constexpr core::Vec4 kHorseBodyBack{0.0f, -0.3f, 1.05f, 0.0f};   // times the scale
constexpr core::Vec4 kHorseBodyFront{0.0f, 0.67f, 1.15f, 0.0f};  // times the scale
constexpr core::Vec4 kDisabledEnd1{0.0f, 0.0f, -1000.0f, 0.0f};
constexpr core::Vec4 kDisabledEnd2{0.0f, 0.0f, -1001.0f, 0.0f};

// Head capsule.
constexpr int32_t kHeadBoneLeft = 3;
constexpr int32_t kHeadBoneRight = 6;
constexpr float kHeadRadius = 0.38f;      // times the scale
constexpr float kPlainHeadRadius = 0.4f;  // without an entity
constexpr float kMountedHeadHeight = 1.5f;
constexpr float kStandingHeadHeight = 0.8f;
constexpr float kPlainHeadHalf = 0.5f;
constexpr float kHorseHeadRadius = 0.6f;
constexpr core::Vec4 kHorseHeadBack{0.0f, -0.3f, 0.8f, 0.0f};
constexpr core::Vec4 kHorseHeadFront{0.0f, 0.8f, 0.85f, 0.0f};

// The skeleton's bone positions in the entity's space; null without a posed skeleton.
resources::SkeletonAnimator* posed_skeleton(const Agent& agent, int32_t highest_bone)
{
    if (!agent.entity)
        return nullptr;
    resources::SkeletonAnimator* skeleton = agent.entity->animator ? agent.entity->animator->skeleton() : nullptr;
    if (!skeleton || skeleton->bone_count() <= highest_bone)
        return nullptr;
    return skeleton;
}

core::Vec4 bone_origin(resources::SkeletonAnimator& skeleton, int32_t bone)
{
    return skeleton.get_bone_frame(bone).origin;
}

core::Vec4 midpoint(const core::Vec4& a, const core::Vec4& b)
{
    return core::Vec4{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f, 0.0f};
}

// A float as a fixed-point script number: rounded to the nearest, a half down.
int64_t to_script_number(float value, int32_t multiplier)
{
    const double scaled = static_cast<double>(value) * multiplier;
    const double whole = std::floor(scaled);
    return static_cast<int64_t>(scaled - whole > 0.5 ? whole + 1.0 : whole);
}

// The template's capsule triggers of `code` may replace the capsule: they
// read the agent, the radius and the two ends and answer a radius of 0 or
// more (with the ends in pos0 and pos1) to replace it.
void run_capsule_triggers(const Agent& agent, int32_t code, float& radius, core::Vec4& end1, core::Vec4& end2)
{
    Mission& owner = *mission();
    if (owner.template_no < 0 || owner.template_no >= script::mission_template_count() ||
        !owner.get_template().triggers.has_trigger(code))
        return;
    core::ScriptRegisters& registers = core::script_registers();
    const int32_t multiplier = registers.fixed_point_multiplier;
    registers.registers[0] = agent.id();
    registers.registers[1] = to_script_number(radius, multiplier);
    registers.position_registers[0].origin = core::Vec4{end1.x, end1.y, end1.z,
                                                        registers.position_registers[0].origin.w};
    registers.position_registers[1].origin = core::Vec4{end2.x, end2.y, end2.z,
                                                        registers.position_registers[1].origin.w};
    registers.trigger_result = -1;
    owner.run_template_triggers(code);
    if (registers.trigger_result < 0 || multiplier == 0)
        return;
    radius = static_cast<float>(registers.trigger_result) / static_cast<float>(multiplier);
    const core::Vec4& a = registers.position_registers[0].origin;
    const core::Vec4& b = registers.position_registers[1].origin;
    end1 = core::Vec4{a.x, a.y, a.z, 0.0f};
    end2 = core::Vec4{b.x, b.y, b.z, 0.0f};
}

// Ends given in the body's own space: the world ends follow at set_frame.
void fill_capsule(resources::CapsuleBody& body, float radius, const core::Vec4& end1, const core::Vec4& end2)
{
    body.radius = radius;
    body.local_end1 = end1;
    body.local_end2 = end2;
    body.world_end1 = end1;
    body.world_end2 = end2;
    body.update_bounds();
}

}  // namespace

bool Agent::is_dismount_countdown_running() const
{
    return contact_timer_armed != 0 && contact_timer.get_elapsed_seconds() < 0.0f;
}

namespace {

// The body capsule's radius and ends in the agent's frame (disabled: a
// radius of 0 far below). Written into each caller: a call would pass the
// three answers through memory.
[[gnu::always_inline]] inline void body_capsule_shape(const Agent& agent, float& radius, core::Vec4& a, core::Vec4& b)
{
    const float s = agent.scale;
    radius = agent.is_dismount_countdown_running() ? kDismountingBodyRadius : kBodyRadius;
    if (agent.is_human()) {
        if (agent.death_state != kDeathAnimated) {
            radius = 0.0f;
            a = kDisabledEnd1;
            b = kDisabledEnd2;
            return;
        }
        const ActionChannel& lower = agent.channels[kLowerChannel];
        const bool bends = lower.action >= 0 && lower.action < agent.get_actions().count() &&
                           (agent.get_actions().get(lower.action).flags & kActionFlagBoneCapsule) != 0;
        resources::SkeletonAnimator* skeleton = bends ? posed_skeleton(agent, kNeckBone) : nullptr;
        if (skeleton) {
            // The bones lie in the skeleton's space, which the agent's visual frame scales.
            a = midpoint(bone_origin(*skeleton, kHipBoneLeft), bone_origin(*skeleton, kHipBoneRight)) * s;
            b = bone_origin(*skeleton, kNeckBone) * s;
            a.w = 0.0f;
            b.w = 0.0f;
        } else {
            const std::array<float, 3>& push = agent.push_offset;
            const float h = agent.has_mount() ? kMountedBodyHeight : kStandingBodyHeight;
            a = core::Vec4{-push[0], -push[1], h - push[2] - kBodyBelow * s, 0.0f};
            b = core::Vec4{-push[0], -push[1], h - push[2] + kBodyAbove * s, 0.0f};
        }
    } else {
        if (!agent.is_alive()) {
            radius = 0.0f;
            a = kDisabledEnd1;
            b = kDisabledEnd2;
            return;
        }
        radius = agent.is_dismount_countdown_running() ? kDismountingBodyRadius : kHorseBodyRadius;
        a = kHorseBodyBack * s;
        b = kHorseBodyFront * s;
    }
    run_capsule_triggers(agent, kBodyCapsuleTrigger, radius, a, b);
}

}  // namespace

void Agent::get_body_capsule(resources::CapsuleBody& body) const
{
    float radius = 0.0f;
    core::Vec4 a;
    core::Vec4 b;
    body_capsule_shape(*this, radius, a, b);
    fill_capsule(body, radius, a, b);
}

void place_body_capsule(const Agent& agent, const core::Position& frame, resources::CapsuleBody& body)
{
    float radius = 0.0f;
    core::Vec4 a;
    core::Vec4 b;
    body_capsule_shape(agent, radius, a, b);
    // The world ends and the box come from the frame alone.
    body.radius = radius;
    body.local_end1 = a;
    body.local_end2 = b;
    body.set_frame(frame);
}

void Agent::get_head_capsule(resources::CapsuleBody& body) const
{
    const core::Vec4 at{position.x, position.y, position.z, 0.0f};
    float radius = kPlainHeadRadius;
    core::Vec4 a;
    core::Vec4 b;
    if (!is_human()) {
        // Along the world's y axis whatever the horse's heading.
        radius = kHorseHeadRadius;
        a = at + kHorseHeadBack;
        b = at + kHorseHeadFront;
    } else if (resources::SkeletonAnimator* skeleton = posed_skeleton(*this, kNeckBone)) {
        const core::Position& visual = entity->get_frame();
        const core::Vec4 mid = midpoint(bone_origin(*skeleton, kHeadBoneLeft), bone_origin(*skeleton, kHeadBoneRight));
        const core::Vec4 top = bone_origin(*skeleton, kNeckBone);
        const core::Vec3 pa = visual.transform_point(core::Vec3{mid.x, mid.y, mid.z});
        const core::Vec3 pb = visual.transform_point(core::Vec3{top.x, top.y, top.z});
        radius = kHeadRadius * scale;
        a = core::Vec4{pa.x, pa.y, pa.z, 0.0f};
        b = core::Vec4{pb.x, pb.y, pb.z, 0.0f};
    } else {
        if (!entity)
            core::show_screen_message(core::EngineString(kInvalidEntityWarning), core::kWarningColor);
        const float c = has_mount() ? kMountedHeadHeight : kStandingHeadHeight;
        a = at + core::Vec4{0.0f, 0.0f, c - kPlainHeadHalf, 0.0f};
        b = at + core::Vec4{0.0f, 0.0f, c + kPlainHeadHalf, 0.0f};
    }
    run_capsule_triggers(*this, kHeadCapsuleTrigger, radius, a, b);
    fill_capsule(body, radius, a, b);
}

}  // namespace zyn::mission
