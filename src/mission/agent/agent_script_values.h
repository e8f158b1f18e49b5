#pragma once
// AgentScriptValues: what mission scripts set on an agent beyond the fields
// the engine's own steps keep: the AI's scripted target agent and point,
// the AI movement word, cap and hold value, the
// weapon slot a script wielded, the movement factors, a pending push and
// the few flags scripts switch. Agent::reset puts every value back to its
// start, so a reused pool slot never keeps a script's order.

#include <array>
#include <cstdint>

#include "core/math/vec3.h"
#include "core/math/vec4.h"
#include "core/tasks/timer.h"

namespace zyn::mission {

// AgentScriptValues::ai_target_kind
constexpr int32_t kAiTargetNone = 0;
constexpr int32_t kAiTargetPoint = 1;
constexpr int32_t kAiTargetAgent = 2;

struct AgentScriptValues {
    AgentScriptValues();

    int32_t target_agent = -1;                // the AI's scripted target agent; -1 none
    int32_t ai_target_kind = kAiTargetNone;   // kAiTargetNone, kAiTargetPoint, kAiTargetAgent
    core::Vec4 ai_target_point;               // where kAiTargetPoint sends the AI
    core::Vec4 ai_target_direction{0.0f, 1.0f, 0.0f, 0.0f};
    int32_t ai_movement_word = 0;             // the movement AI's to read
    float ai_movement_cap = 0.0f;             // bounds the movement AI's accumulated value (x 30)
    int32_t ai_movement_hold = 0;
    uint8_t may_jump = 1;
    int32_t weapon_slot = -1;                 // the weapon slot a script last wielded; -1 none
    float movement_factor = 1.0f;
    float decaying_movement = 0.0f;           // shrinks by (1 - 5 dt) every movement step
    uint8_t head_bone_choice = 0;             // aim from the neck bone instead of the head's
    std::array<uint8_t, 2> extra_flags{};
    uint8_t jump_requested = 0;
    core::Vec3 pending_velocity;              // metres per second, added and cleared by the next movement step
    core::Timer airborne_timer;               // mission clock; reads below 0 until the push ends
};

}  // namespace zyn::mission
