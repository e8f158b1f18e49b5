/*
 * Covers the start, the reuse and the end of an agent record. The constructor puts the timers on
 * the mission clock; reset only restarts some of them, so it relies on the constructor having run.
 * reset goes through three steps that bring the record to its state before spawning, and it can
 * run again whenever a record is reused. What it leaves alone, such as the item slots, keeps its
 * old content until something else writes it.
 */
#include "mission/agent/agent.h"

#include <cmath>

#include "config/battle_settings.h"
#include "core/math/numeric_helpers.h"
#include "mission/agent/animation/agent_marker.h"
#include "mission/agent/motion/agent_proxy.h"
#include "mission/mission_timer.h"
#include "resources/characters/agent_visual.h"
#include "script/records/troop.h"

namespace zyn::mission {

namespace {

static_assert(kAgentItemSlotCount == script::kEquipmentSlotCount, "an agent carries a troop's equipment slots");

// These values repeat the field initialisers in agent.h. Change both together, or a new record and
// a reset one will start differently.
constexpr int32_t kResetIdleAction = 1;
constexpr int32_t kResetWalkAction = 74;
constexpr float kResetContactSmoothing = 100.0f;
constexpr std::array<float, 4> kResetNavValues{100000.0f, 10000.0f, 100000.0f, 0.0f};

// The array's size is deduced, so one function serves the arrays of 2, 6 and 9 timers.
template <size_t N>
void start_timers(std::array<core::Timer, N>& timers)
{
    for (core::Timer& timer : timers)
        timer = mission_timer();
}

}  // namespace

// The weapon, movement action, scripted defend, contact, melee and knock-back timers are set here
// and not restarted by reset, nor are wield_timers and melee_timers. A reused record therefore
// carries their earlier times.
Agent::Agent()
    : control_timer(mission_timer())
    , prop_use_timer(mission_timer())
    , weapon_timer(mission_timer())
    , movement_action_timer(mission_timer())
    , division_timer(mission_timer())
    , scripted_defend_timer(mission_timer())
    , server_position_timer(mission_timer())
    , contact_timer(mission_timer())
    , melee_timer(mission_timer())
    , ragdoll_timer(mission_timer())
    , knock_back_timer(mission_timer())
{
    start_timers(wield_timers);
    start_timers(melee_timers);
    start_timers(state_timers);
    attack.reset();
    melee.reset();
}

// The members free what the record owns: contact and relation lists, the
// AI's delayed actions, the private action table (the shared sequence
// arrays stay with their other holders), bone contacts and the ragdoll list.
// The proxy's collectors go here; its character went with the physics
// world or goes with it.
Agent::~Agent() { delete proxy; }

// Besides clearing values this frees what the record owns: the proxy in the first step, the marker
// and the figure's mesh slots in the second. Plain pointers such as entity are only set to null.
void Agent::reset()
{
    reset_identity_and_body();
    reset_actions_and_visuals();
    reset_ai_combat_and_state();
}

void Agent::reset_identity_and_body()
{
    slots.clear();
    // facing and facing_yaw describe one heading, so they are reset as a pair: yaw 0 looks along
    // +y.
    facing = core::Vec4{0.0f, 1.0f, 0.0f, 0.0f};
    facing_yaw = 0.0f;
    used_prop = -1;
    kind = -1;
    skin = -1;
    status = kAgentNotSpawned;
    network_player = -1;
    release_requested = 0;
    position = core::Vec4{};
    visual_offset = core::Vec4{};
    visual_offset_decay = 0.0f;
    network_cell = {};
    turn_offsets = {};
    frame.set_identity();
    render_frame.set_identity();
    ragdoll_list.clear();
    // Ids are pool indices and 0 is a valid one, so "none" has to be -1; has_mount and has_rider
    // test for that.
    mount = -1;
    rider = -1;
    spawn_rider = -1;
    idle_action = kResetIdleAction;
    walk_action = kResetWalkAction;
    grounded = 1;
    crouching = 0;
    control_timer.reset();
    last_attacker = -1;
    bone_contacts.keys.clear();
    bone_contacts.expiry.clear();
    relations_changed = 0;
    relation_override_agents.clear();
    relation_override_values.clear();
    prop_use_timer.reset();
    action_state_values = {};
    // This value is 0, so is_ai answers false until another controller is set.
    controller = kControllerRemotePlayer;
    animation_value = 0;
    scale = 1.0f;
    lance_shift = 0.0f;
    ground_tilt = 0.0f;
    contact_value = 0.0f;
    troop = -1;
    action_state_decay = 0.0f;
    party_member = -1;
    push_offset = {};
    local_speed = {};
    target_velocity = {};
    move_value = 0.0f;
    movement_flags = 1;
    step_flags = {};
    melee_flag = 0;
    lance_readiness = 1.0f;
    couching_lance = 0;
    ground_face = nullptr;
    platform_hold = 0;
    contact_smoothing = kResetContactSmoothing;
    nav_values = kResetNavValues;
    // proxy is an owning raw pointer. Setting it to null like ground_face would leak it when the
    // record is reused.
    destroy_character_proxy();
}

void Agent::reset_actions_and_visuals()
{
    for (ActionChannel& channel : channels)
        channel.reset();
    // With no table set, get_actions falls back to the shared action_table(). own_actions keeps
    // its content; only the flag below is cleared.
    actions = nullptr;
    has_own_actions = 0;
    order_flag = 0;
    weapon_class = 0;
    ai_target_value = -1;
    visual_flag = 0;
    armour_meshes = {};
    body_meshes.clear();
    visual_values = {};
    item_meshes = {};
    visual_values2 = {};
    marker.reset();
    effects = {};
    party = -1;
    party_stack = -1;
    team = -1;
    command_group = -1;
    division = -1;
    division_timer.reset();
    formation_slot = -1;
    attacker_count = 0;
    // Both pairs change together: choose_wield_actions compares them, and equal values leave no
    // wield action to start.
    wielded = {-1, -1};
    wielded_shown = {-1, -1};
    shield_hand_free = 0;
    alternate_mode = {};
    action_speed = 1.0f;
    entity = nullptr;
    visual.reset();
    upper_blend_weight = 0.0f;
    weapon_trail = WeaponTrail{};
}

void Agent::reset_ai_combat_and_state()
{
    ai.reset();
    ai_value = 0;
    attack.reset();
    server_position = core::Vec4{};
    server_position_timer.reset();
    last_position = {};
    estimated_velocity = {};
    has_pending_hit = 0;
    hit_flag = 0;
    hit_source = -1;
    hit_source_words = {};
    // The factors are neutral at 1, not 0.
    factors.fill(1.0f);
    frame_impulse = {};
    velocity = {};
    smoothed_velocity = {};
    riding_values = RidingValues{};
    slope_pitch = 0.0f;
    order_value = 0;
    lower_progress = {1.0f, 1.0f};
    turn_rate = 0.0f;
    movement_input = {};
    spawn_override_count = 0;
    spawn_value = -1;
    free_placement = 0;
    spawn_health = 0.0f;
    max_health = 0.0f;
    health = 0.0f;
    health_ceiling = 0;
    kill_icon = 0;
    hit_counts = {};
    contact_agent = -1;
    last_pusher = -1;
    frightened = 0;
    kill_count = 0;
    knock_out_count = 0;
    hit_total = 0;
    // A reused slot keeps no script's orders or flags.
    script_values = AgentScriptValues();
    no_death = 0;
    shield_invulnerable = 0;
    contact_word = 0;
    fade_out = 0;
    left_at_boundary = 0;
    // Seven of the nine timers restart; numbers 6 and 7 run on from their last restart.
    for (int32_t i = 0; i < kAgentStateTimerCount; ++i) {
        if (i != kTimerItemModeToggle && i != kTimerMelee)
            state_timers[static_cast<size_t>(i)].reset();
    }
    action_state_word = 0;
    death_state = kDeathAnimated;
    corpse = 0;
    mount_at_death = -1;
    horse_body = nullptr;
    leaving = 0;
    for (sound::SoundChannelIndex& channel : sound_channels)
        channel.set(-1);
    action_state_count = 0;
    marker_dirty = 1;
    nav_face = nullptr;
    // The struct's own initialisers supply the -1 values here; plain zeros would name ragdoll 0
    // and bone 0.
    ragdoll = AgentRagdoll{};
    ragdoll_timer.reset();
    last_step_time = 0.0f;
    smoothed_turn = 0.0f;
    attached_props = AttachedProps{};
    animation_value2 = 0.0f;
    speed_loss = 0.0f;
    riding_values2 = {};
    grid_cell = AgentGridHandle{};
    sound_value = 0;
    look = LookDirection{};
    movement_controls = 0;
    action_controls = 0;
    footstep_values = {-2, -2, -2, -2, -2};
    time_factor = 1.0f;
    // Read at each reset, so a changed setting reaches a record only when it is next reset.
    dropped_item_prune_time = config::settings::battle.fDroppedItemPruneTime;
    missile_prune_time = config::settings::battle.fMissileItemPruneTime;
    script_flag = 0;
    melee.reset();
    ranged.reset();
}

// Keeps health and health_ceiling in step, so write health through here. The value is not limited
// to max_health.
void Agent::set_health(float value)
{
    health = value;
    // 34.2 gives 35 and 35.0 stays 35. After the ceil the number is whole, so the truncation loses
    // nothing.
    health_ceiling = core::truncate_float_to_int32(std::ceil(value));
}

}  // namespace zyn::mission
