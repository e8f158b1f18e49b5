#pragma once
// AgentScriptValues: what mission scripts set on an agent beyond the fields
// the engine's own steps keep: the AI's scripted target agent or point
// (the AI follows them, ai_scripted_target.cpp), the AI movement word, the
// weapon slot a script wielded, the movement factor, the left-hand weapon
// flag and the jump a script asked for. Agent::reset puts every value back
// to its start, so a reused pool slot never keeps a script's order.
//
// What else scripts set lives where the engine reads it: the AI's hold
// (its behaviour period), movement cap (its retreat urge scale) and flags
// in AgentAi, the may-jump byte in the melee controls' kick switch, a push
// in the frame impulse and the control timer, the decaying movement value
// in the turn rate.

#include <cstdint>

#include "core/math/vec4.h"

namespace zyn::mission {

// AgentScriptValues::ai_target_kind
constexpr int32_t kAiTargetNone = 0;
constexpr int32_t kAiTargetPoint = 1;
constexpr int32_t kAiTargetAgent = 2;

struct AgentScriptValues {
    int32_t target_agent = -1;               // the AI's scripted target agent; -1 none
    int32_t ai_target_kind = kAiTargetNone;  // kAiTargetNone, kAiTargetPoint, kAiTargetAgent
    core::Vec4 ai_target_point;              // where kAiTargetPoint has the AI look
    core::Vec4 ai_target_direction{0.0f, 1.0f, 0.0f, 0.0f};
    int32_t ai_movement_word = 0;  // stored for scripts to read back
    int32_t weapon_slot = -1;      // the weapon slot a script last wielded; -1 none
    float movement_factor = 1.0f;  // stored for scripts to read back
    uint8_t head_bone_choice = 0;  // the left-hand weapon flag: the blade follows bone 14, not 19
    uint8_t jump_requested = 0;
};

}  // namespace zyn::mission
