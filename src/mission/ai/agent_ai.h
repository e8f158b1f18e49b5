#pragma once
// AgentAi: the state of the AI that drives an agent no player controls,
// one per agent record. Its three layers (behaviour, movement and targets,
// action decisions) run on their own timers; the attack, defence and fire
// decisions reach the agent after a reaction delay, through a queue of
// delayed actions. Spawning resets it (AgentAi::reset).

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>

#include "core/math/position.h"
#include "core/math/vec3.h"
#include "core/math/vec4.h"
#include "core/tasks/timer.h"
#include "mission/agent/motion/look_direction.h"

namespace zyn::scene {
struct NavEdge;
struct NavFace;
}  // namespace zyn::scene

namespace zyn::mission {

constexpr int32_t kMaxAiPathPoints = 1024;
constexpr int32_t kEnemyListSize = 16;

// The controls an agent's player or AI writes: where it looks, its command
// word (one-frame commands) and its input word (held movement and combat input).
struct AgentControls {
    LookDirection look;
    uint32_t command_word = 0;
    uint32_t input_word = 0;
};

// One decision waiting for its due time.
struct DelayedAction {
    uint32_t input_bits = 0;  // added to the agent's input word
    int64_t due_tick = 0;     // mission-clock tick at which they apply
};

// One of the nearest enemies, nearest first.
struct EnemyListEntry {
    core::Vec3 direction;  // unit, agent to enemy; computed on first use
    uint8_t direction_computed = 0;
    int32_t agent = -1;
    float squared_distance = 0.0f;
    core::Vec3 delta;   // enemy minus own position when the list was built
    int32_t spare = 0;  // the last sight check of this enemy: 1 the way was blocked, 0 clear
};

// The nearest enemy humans, nearest first, as behaviour selection last
// gathered them into an AI's entries and count (AgentAi::enemy_list); the
// target choosers and the sight checks share them.
struct EnemyList {
    std::array<EnemyListEntry, kEnemyListSize>& entries;
    int32_t& count;

    // No entries; every entry's direction flag and spare word cleared.
    void clear();
    // The index of the entry for the agent; -1 when it has none.
    [[nodiscard]] int32_t find(int32_t agent) const;
};

// AgentAi::behaviour. Names as the mission debug window shows them.
enum AiBehavior : int32_t {
    kBehaviorHold = 0,
    kBehaviorGoToPosition = 1,
    kBehaviorMount = 2,
    kBehaviorDismount = 3,
    kBehaviorMelee = 4,
    kBehaviorRanged = 5,
    kBehaviorRangedHorseback = 6,
    kBehaviorChargeHorseback = 7,
    kBehaviorManeuverHorseback = 8,
    kBehaviorFlock = 9,
    kBehaviorRace = 10,
    kBehaviorPatrol = 11,
    kBehaviorNoEnemies = 12,
    kBehaviorHorseHold = 13,
    kBehaviorHorseRunAway = 14,
    kBehaviorRunAway = 15,
};
constexpr int32_t kBehaviorCount = 16;

// AgentAi::ai_flags
constexpr int32_t kAiFlagAlarmed = 0x1;

// No scripted attack or defence; -2 asks for the scripted one to be let go.
constexpr int32_t kNoScriptedDirection = -1;
constexpr int32_t kReleaseScriptedDirection = -2;

struct AiPathPoint {
    core::Vec4 point;
    const scene::NavEdge* edge = nullptr;  // the mesh edge the point crosses; none for the last point
};

struct AgentAi {
    AgentAi();

    core::Vec4 move_target_position{-3.0f, 0.0f, 0.0f, 0.0f};
    core::Vec4 move_target_velocity;
    const scene::NavFace* move_target_face = nullptr;
    const scene::NavFace* planned_face = nullptr;  // not reset
    int32_t repath = 0;
    float arrival_distance = 1.0f;  // metres
    core::Vec4 heading{0.0f, 1.0f, 0.0f, 0.0f};
    core::Timer weapon_switch_timer;
    core::Timer behaviour_timer;
    float behaviour_period = 0.1f;  // seconds
    uint8_t ranged_failed = 0;
    int32_t ai_flags = 0;                  // bit 0: alarmed
    int32_t behaviour = 0;                 // 0..15
    int32_t behaviour_target_agent = -1;   // not reset
    core::Vec4 behaviour_target_position;  // not reset
    uint8_t ranged_blocked = 0;
    int32_t melee_phase = 0;  // 0 engaging, 1 falling back
    int32_t last_melee_phase = -100000;
    float movement_period = 1.0f;
    core::Timer movement_timer;
    core::Timer decision_timer;
    float decision_period = 0.1f;
    core::Timer walking_timer;
    float retreat_urge = 0.0f;
    int32_t followed_agent = -1;
    int32_t combat_target = -1;
    std::array<const scene::NavFace*, kMaxAiPathPoints> path_faces{};  // not cleared by reset
    std::array<AiPathPoint, kMaxAiPathPoints> path_points{};           // edges cleared by the constructor
    int32_t path_valid = 0;
    int32_t path_index = 0;
    int32_t path_length = 0;
    uint8_t no_path = 0;  // not reset
    int32_t move_flags = 0;
    int32_t look_flags = 0;
    std::array<float, 4> formation_offset{};  // side, depth and two small extras
    core::Vec4 look_target_position;
    float desired_speed = 0.0f;
    float steering_bias = 0.0f;  // -1..1
    std::array<float, 2> way_point_offset{};
    core::Timer aim_timer;
    core::Timer melee_timer;
    int32_t stride_flags = 0;
    uint8_t turning = 0;
    int32_t combat_state = 0;
    int32_t ranged_target_state = 0;
    LookDirection look;  // where the AI wants the agent to look
    uint32_t command_word = 0;
    uint32_t input_word = 0;
    uint32_t decision_word = 0;
    std::deque<DelayedAction> delayed_actions;  // first in, first out; due times never decrease
    AgentControls last_applied;                 // the agent's controls when the last delayed action applied
    std::array<EnemyListEntry, kEnemyListSize> enemies{};
    int32_t enemy_count = 0;
    float progress = 1.0f;  // -1..1, falls while stuck
    core::Position scripted_destination;
    int32_t scripted_move_mode = 0;  // 0 none; 1 or 4 go to the scripted destination
    int32_t no_fall_back = 0;
    int32_t last_attacker = -1;
    int32_t movement_seed = 0;  // a raw rand() before every movement update
    float speed_limit = 15.0f;  // metres per second
    float retreat_urge_scale = 1.0f;
    uint8_t greet = 1;
    uint8_t crouch_allowed = 1;
    core::Timer crouch_timer;
    uint8_t weapon_rechoice = 1;
    uint8_t fight = 1;
    // The agent's own random leanings in -1..1 that behaviour selection
    // reads; drawn when the agent is first placed on the ground.
    std::array<float, 4> random_values{};
    // What script operations ask of the agent's weapon, on top of the
    // AI's own decisions: an attack direction 0..3 (held readied with the
    // hold flag) or a defence direction 0..3 for a duration measured by
    // Agent::scripted_defend_timer.
    int32_t scripted_attack_direction = kNoScriptedDirection;
    uint8_t scripted_attack_hold = 0;
    int32_t scripted_defence_direction = kNoScriptedDirection;
    float scripted_defence_duration = 0.0f;  // seconds

    // The start values of a spawned agent, every timer restarted. The
    // delayed actions and the last applied controls are emptied too: a
    // reused pool slot must not press the bits of the agent that held it.
    void reset();
    [[nodiscard]] EnemyList enemy_list() { return EnemyList{enemies, enemy_count}; }
};

}  // namespace zyn::mission
