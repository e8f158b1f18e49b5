#pragma once
// The steps of an AI agent's action decision (Agent::decide_ai_actions),
// one file each under ai/, and the small rules they share: the numbers a
// test can check without a mission (aim times, error factors, the
// ballistic lift, the accuracy ranges, firing arcs, the weight of a friend
// in the line of fire).

#include <array>
#include <cstdint>
#include <limits>

#include "core/math/vec4.h"
#include "mission/ai/ai_move_flags.h"
#include "mission/ai/ai_shot_rules.h"

namespace zyn::mission {

class Agent;
struct Division;

// AgentAi::combat_state
constexpr int32_t kCombatFree = 0;
constexpr int32_t kCombatPreparing = 1;  // missile: drawing and aiming
constexpr int32_t kCombatParrying = 2;
constexpr int32_t kCombatReadying = 3;   // melee: holding an attack ready; missile: about to loose
constexpr int32_t kCombatReleasing = 4;  // melee: released; crossbows and firearms: pressing fire
constexpr int32_t kCombatBlocking = 7;   // melee: blocking; missile: seeking a target
constexpr int32_t kCombatSeeking = 7;
constexpr int32_t kCombatManoeuvring = 8;  // a rider turning its horse to bring the target into the arc

// AgentAi::ranged_target_state, Agent::check_line_of_fire
constexpr int32_t kFireNotInSight = 0;
constexpr int32_t kFireInSight = 1;
constexpr int32_t kFireNearAllies = 2;
constexpr int32_t kFireWrongAngle = 3;

// AgentAi::stride_flags
constexpr int32_t kStrideMoving = 0x1;
constexpr int32_t kStrideForward = 0x2;
constexpr int32_t kStrideBackward = 0x4;
constexpr int32_t kStrideRight = 0x8;
constexpr int32_t kStrideLeft = 0x10;

constexpr uint32_t kInputFootMovement = 0xf;   // forward, backward, right, left
constexpr uint32_t kInputMovementKeys = 0xff;  // on foot and mounted

// The seconds an agent of the level draws and aims at a target h metres
// away (horizontally) before it looses; thrown weapons take half as long.
// `draw` is a random draw in [0, 1).
[[nodiscard]] float ranged_aim_time(int32_t level, float horizontal_distance, bool thrown, float draw);
// The melee misjudgement factor of the reduce-AI setting, around 0.9.
[[nodiscard]] float melee_error_factor(int32_t reduce_ai, float draw);
// Whether a weapon of that accuracy is too poor to shoot that far.
[[nodiscard]] bool is_accuracy_too_poor(int32_t accuracy, float distance);

// The yaws (radians from the facing, positive to the left) a rider's
// attack of the class may shoot within: [minimum, maximum).
struct FiringArc {
    float minimum = 0.0f;
    float maximum = 0.0f;
};
[[nodiscard]] FiringArc firing_arc(int32_t arc_class);

// The sum of the friends' weights against a shot at the target (above 0.9
// the line of fire counts as blocked); the count stops once the sum passes
// `enough`.
[[nodiscard]] float friends_in_line_of_fire(const Agent& agent, const Agent& target,
                                            float enough = std::numeric_limits<float>::max());
// The same for the agent's missiles flying at `speed` (his get_missile_speed()).
[[nodiscard]] float friends_in_line_of_fire_at(const Agent& agent, const Agent& target, float speed, float enough);

// What an agent's line-of-fire tests take from him alone: a choice that
// weighs many targets works it out once (nothing it weighs changes it).
struct ShooterState {
    BallisticLift lift;        // for his get_missile_speed()
    bool outside_arc = false;  // a rider whose ready attack may not shoot where he heads
};
[[nodiscard]] ShooterState shooter_state(const Agent& agent);
// The friends who blocked the shots a choice found blocked so far, each
// once, the one who counted last first (the last kept dropped when they
// are more). Men who screen one enemy mostly screen the next one the
// choice weighs too (its candidates stand in a few places behind the
// line): they are weighed first.
struct FireBlockers {
    static constexpr int32_t kCapacity = 16;
    std::array<int32_t, kCapacity> ids{};
    int32_t count = 0;
};
// Whether the friends' sum against a shot at the target at `speed` passes
// 0.9 (a weight that is no number counts as 0, so the sum is always a
// number), weighing first the friends in `blockers`, which keeps those who
// blocked it when it did.
[[nodiscard]] bool friends_block_shot(const Agent& agent, const Agent& target, float speed, FireBlockers& blockers);
[[nodiscard]] bool friends_block_shot(const Agent& agent, const Agent& target, const BallisticLift& lift,
                                      FireBlockers& blockers);
// agent.is_line_of_fire_clear(target) for the agent's state `shooter`.
// `blockers` is kept between the targets of one choice (empty at its start)
// and only spares work: the answer is that of the plain test.
[[nodiscard]] bool is_line_of_fire_clear_for(Agent& agent, const ShooterState& shooter, int32_t target,
                                             FireBlockers& blockers);
// agent.check_line_of_fire(target), keeping in `blockers` (as a target
// choice keeps them) the friends who blocked the shot when they did: a
// choice made at once after it, with nobody moved, weighs them first.
[[nodiscard]] int32_t check_line_of_fire_keeping(Agent& agent, int32_t target, FireBlockers& blockers);
// agent.choose_ranged_target() starting from `blockers`, the friends who
// blocked shots of his met so far in this frame (only spares work: the
// same draws, the same answer).
[[nodiscard]] int32_t choose_ranged_target_from(Agent& agent, FireBlockers& blockers);

// What one decision found out, for the steps after it.
struct AiDecisionState {
    core::Vec4 way_point;            // where the agent walks now
    uint32_t previous_decision = 0;  // the decision word of the last decision
    bool on_prop = false;
    bool fighting = false;  // the fight test of the combat step passed
    float strafe = 0.0f;    // the sideways angle of the movement input (its sine)
};

// The path checked and followed, the way point chosen.
void choose_ai_way_point(Agent& agent, AiDecisionState& state);
// The steering bias decays, grows around obstacles and while
// stuck, and turns the way point.
void steer_ai_agent(Agent& agent, AiDecisionState& state);
// The heading the agent looks and aims in.
void aim_ai_heading(Agent& agent, const AiDecisionState& state);
// The combat target when the agent fights it (no conversation, a human
// with its fight flag, looking at the target, not scripted to keep out of
// fights; the target a live enemy); null otherwise.
[[nodiscard]] Agent* find_ai_fight_target(Agent& agent);
// The fight: melee or missile decisions, or the cancel of an attack when
// the agent does not fight.
void decide_ai_combat(Agent& agent, const AiDecisionState& state);
void decide_ai_melee(Agent& agent, Agent& target, const AiDecisionState& state);
void decide_ai_ranged(Agent& agent, Agent& target, const AiDecisionState& state);
// Crouching of front-rank crossbowmen and gunners.
void decide_ai_crouch(Agent& agent, const AiDecisionState& state);
// The way point into movement keys; the strafe angle is stored.
void decide_ai_movement_input(Agent& agent, AiDecisionState& state);
// The heading into the AI look.
void set_ai_look(Agent& agent, const AiDecisionState& state);

// Helpers shared by the steps.
[[nodiscard]] float ai_rand();
[[nodiscard]] int32_t ai_troop_level(const Agent& agent);
[[nodiscard]] float horizontal_distance(const core::Vec4& a, const core::Vec4& b);
[[nodiscard]] inline float length_3d(const core::Vec4& v) { return std::sqrt(v.dot3(v)); }
[[nodiscard]] inline float distance_3d(const core::Vec4& a, const core::Vec4& b) { return length_3d(b - a); }
[[nodiscard]] core::Vec4 smoothed_velocity_of(const Agent& agent);
// The agent's division, and the one whose formation it keeps; null while
// its command group has no divisions (no mission started).
[[nodiscard]] const Division* find_ai_division(const Agent& agent);
[[nodiscard]] const Division* find_ai_formation_division(const Agent& agent);

}  // namespace zyn::mission
