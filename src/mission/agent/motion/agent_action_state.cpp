// The action state: once per frame an agent's control words become motion
// and the actions that show it. A human's keys become a side and forward
// speed chasing its speed limit on foot; a horse's keys (agent_horse_motion.cpp)
// a turn, a speed and a gait. Jumps, kicks, crouching, rearing, mounting,
// dismounting and cheering start here too. A client replaying its own
// frames after a correction runs the same step with `replaying` set: the
// motion is recomputed, but no action starts.

#include <algorithm>
#include <cmath>

#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "core/context/script_registers.h"
#include "mission/agent/agent.h"
#include "mission/agent/motion/foot_fitness.h"
#include "mission/agent/agent_network_events.h"
#include "mission/agent/motion/agent_proxy.h"
#include "mission/agent/combat/combat_controls.h"
#include "mission/agent/motion/horse_motion.h"
#include "mission/agent/wielded_items.h"
#include "mission/teams/division.h"
#include "mission/mission.h"
#include "mission/network/mission_network.h"
#include "resources/bodies/body.h"
#include "script/records/troop.h"

namespace zyn::mission {

namespace {

constexpr float kTurnDecay = 5.0f;
constexpr int32_t kSlotJump = 29;
constexpr int32_t kSlotJumpWater = 31;
constexpr float kJumpPitchSpread = 0.1f;
constexpr float kRollSpring = 0.2f;
constexpr float kRollDamping = 4.0f;
constexpr float kRollKeep = 0.9f;
constexpr int32_t kClearUpperUnsent = -static_cast<int32_t>(0x1000000u + 1u);
constexpr int32_t kClearUpperForMount = -static_cast<int32_t>(0x1000000u + 21u);
constexpr int32_t kHumanStandsPriority = 33;
constexpr uint32_t kWalking = 0x10;
constexpr float kSteepGround = 0.4f;
constexpr float kJumpPushLimit = 0.6f;
constexpr float kJumpLift = 4.5f;
constexpr float kBackJumpLimit = -0.1f;
constexpr float kServerCooldownShare = 0.9f;
constexpr int32_t kHumanJumpAction = 3;
constexpr int32_t kCrouchAction = 123;
constexpr int32_t kStandUpAction = 124;
constexpr int32_t kStepAction = 135;
constexpr int32_t kMountAction = 140;
constexpr int32_t kDismountAction = 141;
constexpr int32_t kShieldPutAwayAction = 170;
constexpr int32_t kCheerAction = 442;
constexpr int32_t kMaxCheers = 3;
constexpr int32_t kVoiceCheer = 6;  // the skin's voice of a cheer
constexpr float kStepMountSpeed = 5.2f;
constexpr float kStillMount = 0.0001f;
constexpr float kDismountCountdown = 2.0f;
constexpr float kHorseBehaviourPeriod = 10.0f;
constexpr int32_t kMountedTrigger = -55;
constexpr int32_t kDismountedTrigger = -56;
constexpr uint32_t kStandUpInputs = 0x14000f;      // movement, prop use, cheer
constexpr uint32_t kStandUpCommands = 0x30000013;  // kick, crouch, jump, mount, dismount
constexpr uint32_t kCrouchBlockingCommands = 0x10000013;
constexpr uint64_t kItemFlagPutAwayMounted = 0x10000000;
constexpr float kMountedRaise = 2.6f;
constexpr float kSlopeSmoothing = 8.0f;
constexpr float kSlopeLimit = 0.34f;
constexpr uint32_t kFaceFlagSteep = 0x10;
constexpr float kTiny = 1e-10f;

// Whether the agent may jump in its current attack state.
bool may_jump(const Agent& agent) { return agent.may_jump_while_attacking(); }

// A human's side and forward speed move towards the target by at most `a`;
// on steep ground a speed may drop at once.
void chase_target(Agent& agent, float a)
{
    const bool limit_decrease = !agent.ground_face || agent.ground_face->normal.z > kSteepGround;
    for (size_t i = 0; i < 2; ++i) {
        float change = agent.target_velocity[i] - agent.local_speed[i];
        change = std::min(change, a);
        if (limit_decrease)
            change = std::max(change, -a);
        agent.local_speed[i] += change;
    }
}

void decode_movement_input(Agent& agent)
{
    const uint32_t input = agent.action_controls;
    agent.movement_input = {};
    if (agent.is_human()) {
        agent.movement_input[1] = (input & kInputForward) != 0 ? 1 : ((input & kInputBackward) != 0 ? -1 : 0);
        agent.movement_input[2] = ((input & kInputRight) != 0 ? 1 : 0) - ((input & kInputLeft) != 0 ? 1 : 0);
        return;
    }
    int32_t turn = 0;
    if (agent.state_timers[kTimerActionState2].get_elapsed_seconds() < 0.0f)
        turn = 2 * agent.action_state_word;
    else if ((input & kInputTurnRight) != 0)
        turn = -2;
    else if ((input & kInputTurnLeft) != 0)
        turn = 2;
    if (agent.has_rider() && agent.get_rider().couching_lance != 0)
        turn /= 2;
    agent.movement_input[0] = turn;
}

bool decodes_input(const Agent& agent)
{
    const core::GameContext& context = core::game_context();
    if (!context.is_client())
        return true;
    const Mission& owner = *mission();
    return owner.player_agent == agent.id() || (agent.has_rider() && agent.rider == owner.player_agent);
}

float jump_cooldown(const Agent& agent, float seconds, int32_t player_side)
{
    if (core::game_context().is_server() && mission()->player_agent != player_side)
        seconds *= kServerCooldownShare;
    (void)agent;
    return seconds;
}

// A jump asked for once the shared cooldown has passed. Out of line and
// cold: agents seldom jump, and the step of every agent stays shorter.
[[gnu::cold]] [[gnu::noinline]] void start_jump(Agent& agent, core::Timer& cooldown, bool replaying)
{
    const Mission& owner = *mission();
    if (agent.is_human() && !agent.has_mount()) {
        if (!may_jump(agent))
            return;
        agent.grounded = 0;
        const float b = std::max(agent.local_speed[1], kBackJumpLimit);
        float px = agent.local_speed[0] * agent.frame.s.x + b * agent.frame.f.x;
        float py = agent.local_speed[0] * agent.frame.s.y + b * agent.frame.f.y;
        const float length = std::sqrt(px * px + py * py);
        if (length > kJumpPushLimit) {
            px *= kJumpPushLimit / length;
            py *= kJumpPushLimit / length;
        }
        agent.frame_impulse[0] += px;
        agent.frame_impulse[1] += py;
        agent.frame_impulse[2] += kJumpLift;
        send_jump_event(agent);
        cooldown.reset_delayed(jump_cooldown(agent, config::settings::battle.fJumpCooldown, agent.id()));
        if (!replaying) {
            agent.set_action(kLowerChannel, kHumanJumpAction);
            const int32_t sound = agent.position.z < owner.water_level ? kSlotJumpWater : kSlotJump;
            agent.play_sound(false, sound, sound, kJumpPitchSpread);
        }
        return;
    }
    if (!agent.is_human())
        try_horse_jump(agent, replaying);
}

// A jump when asked for and the shared cooldown has passed,
// otherwise the kick start.
void start_jump_or_kick(Agent& agent, bool replaying)
{
    core::Timer& cooldown = agent.state_timers[kTimerKickCooldown];
    if ((agent.movement_controls & kCommandJump) == 0 || cooldown.get_elapsed_seconds() < 0.0f) {
        agent.try_start_kick(replaying);
        return;
    }
    start_jump(agent, cooldown, replaying);
}

}  // namespace

void send_jump_event(const Agent& agent)
{
    if (!core::game_context().is_server())
        return;
    const Agent& owner = !agent.is_human() && agent.has_rider() ? agent.get_rider() : agent;
    MissionEvent event;
    event.kind = MissionEventKind::agent_jump;
    event.agent = agent.id();
    event.except_player = owner.network_player;
    mission_network().send_event(event);
}

namespace {

void update_crouch(Agent& agent)
{
    if (!config::settings::battle.bCanCrouch || core::game_context().is_client())
        return;
    const uint32_t input = agent.action_controls;
    const uint32_t command = agent.movement_controls;
    const bool player = mission()->player_agent == agent.id();
    if (agent.crouching != 0) {
        if ((input & kStandUpInputs) != 0 || (command & kStandUpCommands) != 0 ||
            (!player && agent.get_division_record().rows == 1)) {
            agent.crouching = 0;
            if ((command & kCommandToggleCrouch) != 0)
                agent.set_action(kLowerChannel, kStandUpAction);
        }
    } else if (agent.is_human() && !agent.has_mount() && (command & kCommandToggleCrouch) != 0 &&
               (input & kStandUpInputs) == 0 && (command & kCrouchBlockingCommands) == 0 &&
               (player || agent.get_division_record().rows > 1)) {
        agent.crouching = 1;
        agent.set_action(kLowerChannel, kCrouchAction);
    }
}

// The template's riding triggers with the rider and the horse.
void run_riding_triggers(int32_t code, const Agent& rider, const Agent& horse)
{
    core::ScriptRegisters& registers = core::script_registers();
    registers.set_trigger_param(0, rider.id());
    registers.set_trigger_param(1, horse.id());
    mission()->run_template_triggers(code);
}

// Servers tell the peers who rides what: the rider's mount (-1 none) with
// its network cells, and the horse's rider (-1 none).
void send_riding_events(const Agent& rider, const Agent& horse, bool mounted)
{
    if (!core::game_context().is_server())
        return;
    send_mount_change(rider, mounted ? horse.id() : -1, horse, mounted ? rider.id() : -1);
}

[[gnu::cold]] [[gnu::noinline]] void dismount_horse(Agent& rider)
{
    Agent& horse = rider.get_mount();
    rider.riding_values.horse_turn = 0.0f;
    rider.attack.attack_phase = kAttackIdle;
    rider.attack.defend_phase = 0;
    rider.contact_timer.reset_delayed(kDismountCountdown);
    rider.contact_timer_armed = 1;
    if (core::game_context().is_client())
        return;
    run_riding_triggers(kDismountedTrigger, rider, horse);
    rider.set_action(kLowerChannel, kDismountAction);
    rider.set_action(kUpperChannel, kClearUpperForMount);
    horse.ai.behaviour = 0;
    horse.ai.behaviour_period = kHorseBehaviourPeriod;
    horse.ai.behaviour_timer.reset();
    horse.ai.input_word = 0;
    horse.rider = -1;
    send_riding_events(rider, horse, false);
    rider.set_proxy_on_foot();
    rider.frame = horse.frame;
    rider.render_frame = horse.frame;
    rider.render_frame.s = rider.render_frame.s * rider.scale;
    rider.render_frame.f = rider.render_frame.f * rider.scale;
    rider.render_frame.u = rider.render_frame.u * rider.scale;
    rider.mount = -1;
    rider.marker_dirty = 1;
}

// Puts away a wielded item that may not be carried mounted.
bool put_away_for_riding(Agent& agent, int32_t hand)
{
    const script::ItemKind* kind = wielded_kind(agent, hand);
    if (!kind || (kind->flags & kItemFlagPutAwayMounted) == 0)
        return false;
    if (hand == 0)
        agent.reset_weapon_mesh_state();
    agent.wielded[static_cast<size_t>(hand)] = -1;
    agent.refresh_wielded_items();
    return true;
}

[[gnu::cold]] [[gnu::noinline]] void mount_horse(Agent& rider)
{
    rider.attack.attack_phase = kAttackIdle;
    rider.attack.defend_phase = 0;
    if (core::game_context().is_client())
        return;
    Mission& owner = *mission();
    const int32_t id = rider.controller == kControllerLocalPlayer ? rider.ai.combat_target
                                                                  : rider.find_horse_to_mount();
    if (!owner.is_live_agent(id))
        return;
    Agent& horse = owner.get_agent(id);
    if (horse.has_rider() || horse.death_state != kDeathAnimated)
        return;
    horse.rider = rider.id();
    if (horse.leaving != 0) {
        horse.leaving = 0;
        horse.ai.behaviour = 0;
    }
    rider.mount = horse.id();
    send_riding_events(rider, horse, true);
    run_riding_triggers(kMountedTrigger, rider, horse);
    rider.set_action(kLowerChannel, kMountAction);
    rider.set_action(kUpperChannel, kClearUpperForMount);
    rider.marker_dirty = 1;
    put_away_for_riding(rider, 0);
    if (put_away_for_riding(rider, 1))
        rider.set_action(kUpperChannel, kShieldPutAwayAction);
    rider.set_proxy_mounted();
}

}  // namespace

void Agent::update_action_state(float dt, bool replaying)
{
    // Rare commands (rearing, stepping off, cheering, mounting, jumping) stay
    // out of the line of code every agent runs; see integrate_movement.
    // The turn rate decays and the roll springs back.
    turn_rate *= 1.0f - kTurnDecay * dt;
    float& roll = action_state_values[0];
    float& roll_rate = action_state_values[1];
    roll_rate = (roll_rate - kRollSpring * roll * dt) * (1.0f - kRollDamping * dt) * kRollKeep;
    roll += roll_rate;
    // An idle upper body of a human clears.
    if (!replaying && is_human() && channels[kUpperChannel].priority() == 0)
        set_action(kUpperChannel, kClearUpperUnsent);
    // An action that holds the agent still stops it.
    const int32_t lower_priority = channels[kLowerChannel].priority();
    if ((is_human() && lower_priority >= kHumanStandsPriority) ||
        (!is_human() && lower_priority > kHumanStandsPriority)) {
        local_speed = {};
        return;
    }
    const core::GameContext& context = core::game_context();
    const Mission& owner = *mission();
    // On the ground and in control: the input becomes gaits, attacks, jumps and kicks.
    if (grounded != 0 && control_timer.get_elapsed_seconds() >= 0.0f) {
        last_attacker = -1;
        if (decodes_input(*this))
            decode_movement_input(*this);
        if (is_human() && !has_mount()) {
            if (!context.is_client() || owner.player_agent == id()) {
                if ((action_controls & kInputWalk) != 0)
                    movement_flags |= kWalking;
                else
                    movement_flags &= ~kWalking;
            }
            // The fitness is read once for the target speed and the rate of approach.
            const FootFitness fitness = read_foot_fitness(*this);
            const core::Vec3 target = foot_velocity(*this, fitness);
            target_velocity = {target.x, target.y};
            const float skill = fitness.pathfinding;
            const float agility = fitness.agility;
            const float w = equipment_weight;
            const float a = ((skill / 6.0f + (agility + 2.0f) / 15.0f) * 40.0f / (w + 40.0f) + 1.0f) * 70.0f /
                            (w + 70.0f) * 5.0f * dt;
            chase_target(*this, a);
            if (!replaying && !context.is_client())
                choose_movement_action(local_speed[0], local_speed[1], fitness.pathfinding);
        }
        if (!is_human())
            update_horse_motion(*this, dt, replaying);
        start_jump_or_kick(*this, replaying);
        update_crouch(*this);
        if (!replaying && !is_human() && (movement_controls & kCommandRear) != 0) [[unlikely]]
            set_action(kLowerChannel, kHorseRearAction);  // with the horse's voice
    }
    if (!replaying && !context.is_client() && has_mount())
        choose_riding_actions();
    // A server sends the horse's speed.
    if (context.is_server()) {
        NetworkHandOverLock lock;
        mission_network().set_replicated_float(id(), kReplicatedHorseSpeed, is_human() ? 0.0f : local_speed[1]);
    }
    // A rider steps off a slow horse.
    if (replaying)
        return;
    if (is_human() && (movement_controls & kCommandStep) != 0 && (movement_flags & kWalking) != 0 && has_mount() &&
        get_mount().local_speed[1] < kStepMountSpeed) [[unlikely]]
        set_action(kLowerChannel, kStepAction);
    // Mounting and dismounting.
    if (is_alive()) {
        if ((movement_controls & kCommandDismount) != 0 && has_mount() &&
            std::fabs(get_mount().local_speed[1]) < kStillMount && contact_timer_armed == 0) {
            dismount_horse(*this);
        } else if ((movement_controls & kCommandMount) != 0 && !has_mount()) {
            mount_horse(*this);
        } else if ((action_controls & kInputCheer) != 0 && is_human() &&
                   channels[kUpperChannel].action != kCheerAction && action_state_count < kMaxCheers) [[unlikely]] {
            set_action(kUpperChannel, kCheerAction);
            ++action_state_count;
            play_voice(true, kVoiceCheer);
        }
    }
    // The contact timer runs out.
    if (contact_timer_armed != 0 && contact_timer.get_elapsed_seconds() >= 0.0f)
        contact_timer_armed = 0;
}

void Agent::follow_mount()
{
    if (!has_mount())
        return;
    const Agent& horse = get_mount();
    position = horse.position;
    network_cell = horse.network_cell;
    visual_offset = horse.visual_offset;
    visual_offset_decay = horse.visual_offset_decay;
    facing = horse.facing;
    facing_yaw = horse.facing_yaw;
    turn_offsets[0] = horse.turn_offsets[0];
    action_state_values[0] = horse.action_state_values[0];
    velocity = horse.velocity;
    smoothed_velocity = horse.smoothed_velocity;
    ground_face = horse.ground_face;
    local_speed = horse.local_speed;
    grounded = horse.grounded;
    push_offset = horse.push_offset;
    // The rider's proxy rides above the horse's. Our proxies keep the capsule
    // they were made with, so only the place follows the horse.
    if (proxy && proxy->character)
        proxy->character->set_position({horse.position.x, horse.position.y, horse.position.z + kMountedRaise});
}

void Agent::update_slope_pitch(float dt)
{
    if (!ground_face)
        return;
    const core::Vec3 f{facing.x, facing.y, facing.z};
    const core::Vec3 n{ground_face->normal.x, ground_face->normal.y, ground_face->normal.z};
    const core::Vec3 b = n.cross(n.cross(f));
    const float length = b.length();
    const float target = length > kTiny ? std::asin(std::clamp(b.z / length, -1.0f, 1.0f)) : 0.0f;
    slope_pitch += (target - slope_pitch) * dt * kSlopeSmoothing;
    if ((ground_face->flags & kFaceFlagSteep) == 0)
        slope_pitch = std::clamp(slope_pitch, -kSlopeLimit, kSlopeLimit);
}

}  // namespace zyn::mission
