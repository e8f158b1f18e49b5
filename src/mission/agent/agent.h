#pragma once
// Agent: one soldier or one horse in a mission, a record of the mission's
// agent pool addressed everywhere by its id (the pool index). The fields
// come in groups: identity and body, actions, equipment and visuals, and
// AI, combat and state. Agent::reset gives them the values they take before
// spawning fills the record; a few (marked "ctor") only the constructor
// sets. Every timer runs on the mission clock.
//
// Files: agent.cpp (life and reset), agent_queries.cpp (the small queries
// and setters), agent_placement.cpp (placing on the ground, sight),
// agent_actions.cpp (action requests on the two channels),
// agent_movement.cpp (the movement step and the character proxy),
// agent_ground.cpp (ground, falls and landings), agent_turning.cpp
// (heading and turning), agent_animation.cpp (channels onto the skeleton,
// sequence events),
// agent_equipment.cpp (item slots, weight, wield actions),
// agent_wielding.cpp (what the hands wield), agent_item_meshes.cpp (the
// equipment's meshes), agent_followers.cpp (carried props and sounds after
// the pose), agent_network_events.cpp (what a server tells its clients),
// ai/agent_think.cpp (the AI's turn in the step).

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/containers/block_pool.h"
#include "core/math/position.h"
#include "core/math/vec3.h"
#include "core/math/vec4.h"
#include "core/tasks/timer.h"
#include "mission/agent/animation/action.h"
#include "mission/agent/animation/action_channel.h"
#include "mission/agent/agent_script_values.h"
#include "mission/agent/combat/attack_state.h"
#include "mission/agent/combat/hit.h"
#include "mission/agent/motion/look_direction.h"
#include "mission/agent/combat/melee_control.h"
#include "mission/agent/combat/weapon_trail.h"
#include "mission/agent/ranged/ranged_control.h"
#include "mission/agent_grid.h"
#include "mission/ai/agent_ai.h"
#include "script/items/item_slot.h"
#include "script/records/slot_array.h"
#include "sound/sound_channel_index.h"

// The horse under a rider's ragdoll is a body of the physics layer.
namespace zyn::platform {
class PhysicsBody;
}
namespace zyn::script {
struct ItemKind;
struct Troop;
}  // namespace zyn::script
namespace zyn::resources {
class Body;
class CapsuleBody;
class FaceBody;
struct Contact;
class Mesh;
class MetaMesh;
class SkeletonAnimator;
struct VisualSlots;
}  // namespace zyn::resources
namespace zyn::scene {
class Entity;
class NavFace;
class ParticleSystem;
}  // namespace zyn::scene

namespace zyn::mission {

class AgentProxy;
class Mission;
enum class AgentSoundType : int32_t;
struct AgentContactStep;
class Missile;
struct AgentMarker;
struct Division;
struct Team;
struct TeamRelations;

// Agent::status
enum AgentStatus : int32_t {
    kAgentNotSpawned = 0,
    kAgentAlive = 1,
    kAgentLeft = 2,
    kAgentWounded = 3,
    kAgentKilled = 4,
};

// Agent::kind
constexpr int32_t kAgentHuman = 0;
constexpr int32_t kAgentHorse = 1;

// Agent::controller
constexpr int32_t kControllerRemotePlayer = 0;
constexpr int32_t kControllerAi = 1;
constexpr int32_t kControllerLocalPlayer = 2;

// Agent::death_state
constexpr int32_t kDeathAnimated = 2;
constexpr int32_t kDeathDying = 3;
constexpr int32_t kDeathCorpse = 4;

constexpr int32_t kWeaponSlotCount = 4;
constexpr int32_t kAgentItemSlotCount = 10;  // 0..3 weapons, 4..7 armour, 8 horse, 9 spare
constexpr int32_t kHandCount = 2;            // 0 the weapon hand, 1 the shield hand
constexpr int32_t kAgentFactorCount = 7;
constexpr int32_t kAgentStateTimerCount = 9;
constexpr int32_t kMeleeTimerCount = 6;
constexpr int32_t kAttachedPropCount = 4;
constexpr uint32_t kMeshHidden = 0;  // a mesh's visibility mask: drawn in no pass

// Agent::factors, in order.
enum AgentFactor : int32_t {
    kFactorMeleeDamage = 0,
    kFactorRangedDamage = 1,
    kFactorRangedAccuracy = 2,
    kFactorMovementSpeed = 3,
    kFactorReloadSpeed = 4,
    kFactorPropUseTime = 5,
    kFactorActionSpeed = 6,
};

// Agent::state_timers, in order.
enum AgentStateTimer : int32_t {
    kTimerDeath = 0,
    kTimerRangedRiding = 1,
    kTimerKickCooldown = 2,
    kTimerActionState = 3,
    kTimerAi = 4,
    kTimerMissionFrame = 5,
    kTimerItemModeToggle = 6,  // not restarted by reset
    kTimerMelee = 7,           // not restarted by reset
    kTimerActionState2 = 8,
};

// Agent::can_see flags
constexpr uint32_t kSeeNotEnemies = 0x1;
constexpr uint32_t kSeeNotFriends = 0x2;
constexpr uint32_t kSeeNotNeutrals = 0x4;
constexpr uint32_t kSeeHorsesOnly = 0x10;
constexpr uint32_t kSeeHumansOnly = 0x20;
constexpr uint32_t kSeeInFront = 0x1000;
constexpr uint32_t kSeeLineOfSight = 0x2000;

// When a landing hurts: faster than `min_speed` (metres per second) with
// a smoothed vertical speed below `max_descent`.
struct FallDamageRule {
    float min_speed;
    float max_descent;
};

// The timed marks an agent keeps (int32 keys and their expiry times).
struct BoneContacts {
    std::vector<int32_t> keys;
    std::vector<float> expiry;
};

// The ragdoll's state inside the agent.
struct AgentRagdoll {
    uint8_t active = 0;
    int32_t index = -1;       // slot in the physics bridge's ragdoll registry
    int32_t force_bone = -1;  // bone pushed in the ragdoll's first 0.35 s; -1 none
    core::Vec3 force_vector;
    int32_t impulse_bone = -1;    // the killing shot's bone, kept by the hit until the death takes it
    core::Vec3 impulse_vector;    // the killing shot's direction
    float force_cooldown = 0.0f;  // seconds
    std::array<uint8_t, 2> first_frame{};
    core::Vec4 mount_velocity;
    uint8_t on_ground = 0;
};

// Mission objects an agent carries on its bones.
struct AttachedProps {
    std::array<int32_t, kAttachedPropCount> ids{-1, -1, -1, -1};
    std::array<core::Vec3, kAttachedPropCount> offsets{};
    std::array<int32_t, kAttachedPropCount> bones{};
    std::array<uint8_t, kAttachedPropCount> follow_bone{};
};

struct RidingValues {
    float smoothed_turn = 0.0f;
    int32_t value = 1;
    float horse_turn = 0.0f;  // the turn of the horse under the rider, radians
    uint8_t flag = 0;
};

// Each record starts a cache line (the pool's blocks are arrays of them), so
// the head the passes over other men read is two whole lines for every id.
inline constexpr size_t kAgentRecordAlignment = 64;  // bytes, a cache line
class alignas(kAgentRecordAlignment) Agent final : public core::PoolElement {
public:
    Agent();
    ~Agent() override;

    // The values before spawning fills the record (see the field comments);
    // also the AI's reset and the current prune times. The id, the item
    // slots, horse ratings, equipment weight and the ctor-only timers stay.
    void reset();
    // Puts the agent on the ground below its position, builds its frame and
    // enters it in the agent grid (agent_placement.cpp).
    void snap_to_ground(bool randomise);
    // The agent's step of a mission frame (agent_update.cpp), with the frame
    // time before the agent's own time factor.
    void update(float frame_time);
    // Spring-back of the visual offset and decay of the turn offsets over a step.
    void spring_back_visual_offset(float dt);
    void decay_turn_offsets(float dt);
    // A client's estimate of the agent's velocity from its shown position.
    void estimate_velocity(float dt);
    // The wielded item's other mode, or the couched lance on horseback.
    void toggle_item_mode();
    // The prop in use has been used long enough: its kind's use triggers
    // run with the agent and the prop, and the use ends.
    void complete_prop_use();
    // A server's replicated values of the step: a human's look, a horse's heading.
    void replicate_look() const;
    // The AI's turn in the agent step, and its decisions onto the agent's
    // controls (ai/agent_think.cpp).
    void think();
    void apply_ai_controls();

    // AI locomotion, steering, aiming and combat decisions (ai/ai_decide_actions.cpp and its
    // neighbours in ai/). One action decision: the path and the way point, steering and the stuck
    // sequence, the heading, the fight (melee or missile) and crouching, then the movement input
    // and the AI look; it writes the AI's input, command and decision words.
    void decide_ai_actions();
    // 0 not in sight, 1 in sight, 2 friends in the way, 3 outside the firing arc of a rider's attack.
    [[nodiscard]] int32_t check_line_of_fire(int32_t target);
    // check_line_of_fire(target) == 1, asking the friends before the sight line (see its source).
    [[nodiscard]] bool is_line_of_fire_clear(int32_t target);
    // The accuracy of the weapon in the item slot; too poor for the distance, the combat state
    // becomes seeking.
    int32_t check_ranged_accuracy(float distance, int32_t slot);
    // An upper-body action at priority 80 or more, or a lower-body one at 80 or more flagged 0x400.
    [[nodiscard]] bool is_in_priority_action() const;
    // AI behaviour selection and sight (ai/ai_behavior_scores.cpp,
    // ai/ai_behavior_choice.cpp, ai/ai_alarm.cpp, ai/agent_sight.cpp).
    // One selection; the behaviour it replaced.
    int32_t score_ai_behaviors();
    // Switches behaviour (0..15; anything else changes nothing), re-choosing
    // weapons when it crosses between melee and ranged, and draws the next
    // behaviour period.
    void set_ai_behavior(int32_t behavior);
    // Alarms an agent that sees an enemy or stands by an alarmed friend.
    void update_ai_alarm();
    // ai.enemies: the 16 nearest enemy humans, nearest first.
    void collect_nearby_enemies();
    // Some enemy team still has agents to come (mission template flag 0x2).
    [[nodiscard]] bool has_pending_enemy_reinforcements() const;
    // The point in front of the head and the direction the head faces.
    void get_eye(core::Vec4& eye, core::Vec4& direction) const;
    // Whether the target stands in sight (300 units at most, not behind
    // the head); a blocking body, when given, must not cross the line.
    [[nodiscard]] bool has_line_of_sight(int32_t target, const resources::Body* blocker);
    [[nodiscard]] bool sees_any_enemy() const;
    // health = value, health_ceiling = value rounded up.
    void set_health(float value);

    // Orders and division selection (teams/agent_orders.cpp). The command
    // word's division and order requests of this step: commanders, a new
    // division from the soldiers around (single player), the selection shown,
    // the order given.
    void apply_order_commands();
    // Mission::issue_order, then the mission template's order trigger.
    void give_order(int32_t order);
    // The group's soldiers whose own division lost its commander, and whose
    // troop's division this agent commands, follow that division again.
    void clear_orphan_division_members();
    // Hold this position at the point (15 units inside the movement area) for every division it commands.
    void order_divisions_to_position(const core::Vec4& point);

    // Queries and setters (agent_queries.cpp).
    [[nodiscard]] int32_t id() const { return index; }
    [[nodiscard]] bool is_alive() const { return status == kAgentAlive; }
    [[nodiscard]] bool is_wounded() const { return status == kAgentWounded; }
    [[nodiscard]] bool is_human() const { return kind == kAgentHuman; }
    [[nodiscard]] bool is_ai() const { return controller == kControllerAi; }
    // Most men ride nothing and most horses carry no one: those answers need
    // no look at the mission's pool (which holds no id below 0).
    [[nodiscard]] bool has_mount() const { return mount >= 0 && is_live_in_mission(mount); }
    [[nodiscard]] bool has_rider() const { return rider >= 0 && is_live_in_mission(rider); }
    // No check: test has_mount / has_rider first.
    [[nodiscard]] Agent& get_mount() const;
    [[nodiscard]] Agent& get_rider() const;
    [[nodiscard]] script::Troop& get_troop() const;
    // Team 7's record for teams outside 0..7.
    [[nodiscard]] TeamRelations& get_team_relations() const;
    [[nodiscard]] int32_t get_team_index() const;
    [[nodiscard]] int32_t get_command_group_index() const;
    [[nodiscard]] Team& get_team() const;
    [[nodiscard]] int32_t get_division() const;
    [[nodiscard]] Division& get_division_record() const;
    [[nodiscard]] Division& get_formation_division() const;
    void set_division(int32_t new_division);
    void set_command_group(int32_t group) { command_group = group; }
    // -1 or 0..7; other values change nothing.
    void set_team(int32_t new_team);
    [[nodiscard]] int32_t get_class() const;
    [[nodiscard]] bool is_friend_of(const Agent& other) const;
    [[nodiscard]] bool is_enemy_of(const Agent& other) const;
    void set_relation_override(int32_t agent, int32_t relation);
    void clear_relation_overrides();
    [[nodiscard]] bool is_physical() const;
    [[nodiscard]] core::Vec3 get_forward_2d() const;
    [[nodiscard]] core::Vec3 get_world_velocity() const;
    void set_facing_vector(const core::Vec3& vector);
    void set_facing_yaw(float yaw);
    void set_look_pitch(float z);
    [[nodiscard]] float get_height() const;
    // Whether get_height would evaluate the skeleton: only one never
    // evaluated is, and that first pose is what its next update blends from.
    [[nodiscard]] bool height_read_evaluates_skeleton() const;
    [[nodiscard]] core::EngineString get_name() const;
    [[nodiscard]] bool can_use_item(const script::ItemSlot& slot) const;
    void delay_attacks(float seconds);
    // Whether the other agent is a valid target under the flags; the
    // distance is written whenever the checks reach it.
    [[nodiscard]] bool can_see(const Agent& other, float distance_limit, uint32_t flags, float& distance) const;

    // Locomotion and melee, one file each: agent_action_state.cpp (control
    // words into motion, horse gaits, jumps), agent_foot_speed.cpp (the
    // speed limit on foot), agent_movement_actions.cpp (the legs' actions),
    // agent_attack_directions.cpp and agent_searches.cpp (directions, the
    // agents around), agent_attack_actions.cpp (action pairs),
    // agent_melee.cpp (the attack machine), agent_weapon_use.cpp (its
    // frame step), agent_defence.cpp (blocks) and agent_kick.cpp.
    void update_action_state(float dt, bool replaying);
    void follow_mount();
    void update_slope_pitch(float dt);
    // The run flag of a human running forward on foot without an upper-body action.
    void check_running_start();
    // (side, forward): the movement keys as a direction, shortened for
    // backward, sideways, walking and reloading moves.
    [[nodiscard]] core::Vec3 get_input_direction() const;
    // (side, forward): the speed limit on foot, metres per second in the agent's frame.
    [[nodiscard]] core::Vec3 get_foot_velocity() const;
    [[nodiscard]] int32_t get_weapon_stance() const;
    bool choose_movement_action(float side, float forward);
    // The same for the agent's pathfinding level, already read (read_foot_fitness).
    bool choose_movement_action(float side, float forward, float pathfinding);
    bool choose_stand_action();
    void choose_riding_actions();
    void choose_client_movement_action();
    [[nodiscard]] bool can_attack_in_direction(int32_t direction) const;
    // 0..3, or kNoAttackDirection when the weapon allows none.
    [[nodiscard]] int32_t choose_attack_direction() const;
    [[nodiscard]] int32_t choose_player_attack_direction(int32_t target) const;
    [[nodiscard]] uint32_t choose_defend_bit(int32_t mode) const;
    [[nodiscard]] int32_t find_attack_target() const;
    [[nodiscard]] int32_t find_attacking_enemy() const;
    [[nodiscard]] int32_t find_horse_to_mount() const;
    [[nodiscard]] ActionPair choose_attack_actions(int32_t direction) const;
    [[nodiscard]] ActionPair choose_direction_attack_actions(int32_t direction) const;
    [[nodiscard]] ActionPair choose_defend_actions(uint32_t defend_bits) const;
    void update_weapon_use(float dt);
    void read_combat_input();
    void update_melee_attack(float dt);
    void predict_melee_attack_start();
    void interrupt_aim_after_bump();
    void update_lance_readiness(float dt);
    // A lance couched on a riding horse sits further forward in the hand.
    void update_couched_lance_mesh();
    // The trail of a melee weapon swung this frame (dt the frame's seconds).
    void update_weapon_trail(float dt);
    void update_defence();
    void restart_defence(int32_t action);
    // The kick start of the action-state step; true when a kick began.
    bool try_start_kick(bool replaying);
    [[nodiscard]] int32_t choose_kick_action() const;
    // A kick that met no man pushes the loose body on its path (a face of
    // the scene, or a mission object's entity) at the point.
    void push_kicked_body(resources::Body* face, scene::Entity* object_entity, const core::Vec4& point);
    void kick();

    // The action table the agent plays from. Inline: the animation and
    // combat steps ask it many times an agent and frame.
    [[nodiscard]] const ActionTable& get_actions() const { return actions ? *actions : action_table(); }
    // Requests an action (0 or more) or a channel clear (-flags) on a
    // channel; false when refused (agent_actions.cpp).
    bool set_action(int32_t channel, int32_t request);
    // Starts sequence `sequence` of the channel's action on the skeleton.
    void start_sequence(int32_t channel, int32_t sequence);
    void set_start_progress(int32_t channel, float progress);

    // Movement (agent_movement.cpp). One step of an agent on its own feet:
    // input, gravity, impulses and root motion into a velocity, the proxy
    // moved through the static world, the ground step, the push-out decay.
    void update_movement(float dt, bool replaying);
    // Not under control: velocity += frame impulse.
    void apply_frame_impulse();
    void integrate_movement(float dt, bool replaying);
    // Asks for the grid cells' entity links the contact query near `at` reads.
    void ask_for_contact_cells(const core::Vec3& at) const;
    // Each push-out component back towards 0 (kept within +-0.3).
    void decay_pushout_offset(float dt);
    // Grounded and the control stamp reached.
    [[nodiscard]] bool is_under_control() const;
    // The proxy's collision layer for the agent as it is now.
    [[nodiscard]] uint32_t proxy_layer() const;
    void create_character_proxy();
    void destroy_character_proxy();
    void set_proxy_on_foot();
    void set_proxy_mounted();

    // Ground (agent_ground.cpp): what the ground makes of the position the
    // proxy reached; commits it when its z lies within +-9000.
    void update_ground(core::Vec4& new_position, const core::Vec3& correction, float turn_after, float turn_before,
                       bool may_rear, bool replaying, const core::Vec3& step_velocity, float dt);
    void replicate_position_cells();
    // Takes the hit as the pending hit when none is pending or it is at least as strong.
    void keep_strongest_hit(const Hit& hit);
    // A landing's damage (after the armour, as the pending hit) when the
    // speed and the smoothed descent pass the rule; the normal is the
    // ground's (or that of the agent landed on), `at` the feet.
    void take_fall_damage(const core::Vec4& normal, const FallDamageRule& rule, int32_t attacker, const core::Vec4& at);

    // Contacts (agent_capsules.cpp, agent_contacts.cpp,
    // agent_horse_contacts.cpp). The body capsule in the agent's frame (x
    // side, y forward, z up; its world ends follow set_frame) and the head
    // capsule in the world, each as the mission template's capsule
    // triggers may replace it; bounds refreshed.
    void get_body_capsule(resources::CapsuleBody& body) const;
    void get_head_capsule(resources::CapsuleBody& body) const;
    // The other agents, props and plain entities around the body (placed
    // where the step's displacement ends) bend the step.
    void resolve_agent_contacts(resources::CapsuleBody& body, AgentContactStep& step);
    // The prop's touch triggers (code -100), once per touch: not when it
    // was touched in the last step. The trigger result, or 0.
    int64_t touch_scene_prop(int32_t object, bool standing, const core::Vec4& point, const core::Vec4& normal);
    // The dismount countdown (armed for 2 s) is running.
    [[nodiscard]] bool is_dismount_countdown_running() const;
    // A client passes through the other agent for a while (a hard horse bump the server decides).
    void ignore_contact_with(int32_t other, float seconds);
    [[nodiscard]] bool is_contact_ignore_running() const;

    // Armour and shields (agent_armour.cpp). The damage that passes the
    // armour of the struck part, and what the armour soaked, from the
    // hit's raw damage.
    void apply_armour(Hit& hit);
    // What a shield carried on the back adds against a missile that meets
    // its face (its armour + 10), with the player's message; 0 otherwise.
    int32_t back_shield_armour(const Hit& hit);
    // The armour of a region (0 head, 1 body, 2 legs) from the worn items.
    [[nodiscard]] int32_t get_armour_value(int32_t region) const;
    // The first weapon slot of 3..0 holding a shield of more than 10 hit
    // points that is not in the shield hand; (-1, 0) when none.
    [[nodiscard]] script::ItemSlot find_back_shield() const;
    // The held shield takes a blow it stopped and may break
    // (agent_shields.cpp); a broken one falls away from the point,
    // pushed along the direction.
    void take_shield_damage(int32_t damage, const core::Vec4& point = {}, const core::Vec4& direction = {});
    // The shield of the slot breaks: the hand empties, the piece falls, the
    // slot loses it, and the campaign may keep the wear.
    void break_shield(int32_t slot, const core::Vec4& point, const core::Vec4& direction);
    // The player's own shield of a campaign mission, broken in the slot:
    // one chance in five that the troop's equipment keeps a crack, or loses it.
    void wear_campaign_shield(int32_t slot, const script::ItemSlot& broken);
    // The defender's answer to a blow its block stopped (outcome 5 a
    // block, 6 a timed parry): the light reaction, or the heavy one for a
    // plain block of a blow much stronger than the blocking item, and the
    // next attack delayed. The reaction started, -1 when none.
    int32_t play_block_reaction(const Hit& hit, const AttackState& attack, int32_t outcome);

    // Applies and clears the pending hit: damage, reaction, death and the
    // attacker's experience (agent_hits.cpp).
    void apply_pending_hit();
    // The heavy stagger action for the pending hit's direction and bone.
    [[nodiscard]] int32_t choose_heavy_reaction() const;
    // Ends the agent's fight: killed or knocked out (agent_death.cpp).
    void die(int32_t killer, int32_t icon);
    // The no-death agent's knock-down in place of a death.
    void survive_killing_hit(int32_t killer);
    // The lower-body death action of a human.
    [[nodiscard]] int32_t choose_death_action(int32_t killer) const;
    // Sets the hit's kind and kill-feed icon from its weapon.
    void classify_kill_icon(Hit& hit) const;
    // The entity is handed over (a corpse, a fade) or gone: the agent keeps
    // no pointer into it (agent_entity_release.cpp).
    void forget_entity();

    // Fighting rules (agent_combat_rules.cpp). Whether an attack may start
    // during a jump, and a jump during an attack, by the weapon in hand.
    [[nodiscard]] bool may_attack_while_jumping() const;
    [[nodiscard]] bool may_jump_while_attacking() const;
    // [Battle] iAttackControl / iDefendControl, or their mounted keys on horseback.
    [[nodiscard]] int32_t get_attack_control() const;
    [[nodiscard]] int32_t get_defend_control() const;
    // The sequence the action requested on the channel starts: at random
    // among those that suit the agent best (a two-handed fighter, a
    // mounted polearm); -1 when the action has none.
    [[nodiscard]] int32_t choose_sequence(int32_t channel) const;
    // A mark kept for `seconds` of mission time (0: for good); re-marking
    // moves the expiry, and an expired mark's place is taken first.
    void add_timed_mark(int32_t key, float seconds);
    [[nodiscard]] bool has_timed_mark(int32_t key) const;

    // Bones (agent_bones.cpp). Whether the capsule touches one of the
    // skeleton's hit capsules: the first bone touched, its contact, and the
    // points of the capsule's axis nearest its first and its second end
    // where it touches that bone (found by halving, to about 3 cm).
    bool find_bone_contact(const resources::CapsuleBody& sweep, core::Vec4& near_point, core::Vec4& far_point,
                           resources::Contact& contact, int32_t& bone);
    // A bone's world frame and origin, the pose brought up to date first;
    // the agent's own frame without a skeleton or for a bone it lacks.
    [[nodiscard]] core::Position get_bone_frame(int32_t bone);
    [[nodiscard]] core::Vec4 get_bone_position(int32_t bone);

    // Other operations. Blood (agent_blood.cpp): particles at the pending
    // hit, more and faster for a stronger blow; stains around a world point
    // on every visible mesh the skeleton carries, wider and darker for a
    // stronger blow.
    void spawn_blood(float strength);
    void mark_blood(const core::Vec3& point, float strength, uint32_t colour);
    // Scene props (agent_prop_use.cpp): whether the agent can reach the
    // mission object to use it, and the object in use (-1 none), whose
    // kind's stop (-48) and start (-47) triggers run on a change.
    [[nodiscard]] bool can_reach_scene_prop(int32_t object) const;
    void set_used_scene_prop(int32_t object);
    // Running away (agent_running_away.cpp): to the point, or with (0, 0, 0)
    // to the edge of the scene farthest from the enemies near; and back to fighting.
    void start_running_away(const core::Vec3& point);
    void stop_running_away();
    // The navigation face under the agent, searched again when it moved
    // (agent_nav_face.cpp); a new face not beside the old one makes the AI
    // plan its path again.
    const scene::NavFace* update_nav_face();
    // The ground 0.4 m ahead along the agent's facing, where the movement
    // step looks for a step down; at the agent's own height where the
    // scene has no ground there (agent_ground.cpp).
    [[nodiscard]] core::Vec4 get_look_ahead_ground_point() const;
    // Small queries (agent_queries.cpp): whether the camera may follow the
    // agent; the enemies whose AI follows it (one more for each on a horse);
    // the scene entity whose body the agent stands on (null for none).
    [[nodiscard]] bool is_camera_target_valid() const;
    [[nodiscard]] int32_t count_enemies_following() const;
    [[nodiscard]] scene::Entity* get_ground_entity() const;

    // Turning (agent_turning.cpp): the heading after the look; the change, wrapped.
    float update_turning(float dt);
    void turn_towards(float dt, float target_yaw);
    void turn_towards_look(float dt);

    // Pose (agent_animation.cpp).
    // Once per frame after every agent's step: the pose from the channels,
    // the fade of an agent leaving at the edge, and the steps that follow
    // the pose. Nothing for an agent without an entity.
    void update_animation();
    // The channels' requests and actions onto the skeleton: sequences,
    // bone masks, the vertical-aim blend, slope offsets, displacement.
    void choose_animation(float frame_time);
    // The skeleton's bones shared out between the two channels.
    void assign_bone_masks(resources::SkeletonAnimator& skeleton);
    // Actions that played out give up their priority (or keep it until
    // replaced) and may chain into the next action; a forced duration
    // replaces the sequence's.
    void release_finished_actions(resources::SkeletonAnimator& skeleton);
    // After the pose (agent_body_frame.cpp): riders let go, leaving
    // agents faded out, the dying body's proxy stilled.
    void update_leaving();
    // The entity's frame from the agent's (tilted onto the ground while it
    // dies), its flags, and the mark over the head.
    void update_body_frame();
    // The banner and outline over the head, their colours and height.
    void update_marker();
    // After the pose (agent_followers.cpp): the carried mission objects
    // placed on their bones, and the agent's playing sounds at its place.
    void move_attached_props();
    void move_sound_channels();
    // The entity fades away and the body becomes a corpse.
    void start_fade_out();

    // Ragdolls and corpses (ragdoll/agent_ragdoll.cpp: the bodies and their
    // life; ragdoll/agent_ragdoll_pose.cpp: the pose read back;
    // ragdoll/agent_corpse.cpp: the corpse and its dropped items).
    // The dying body becomes physics bodies, one per bone with ragdoll
    // capsules, started with the last pose's velocities; the skeleton
    // instance, null (nothing built) without a world, entity or capsules.
    resources::SkeletonAnimator* build_ragdoll();
    // Removes the ragdoll and makes the body a corpse (faded with `fade`).
    void destroy_ragdoll(bool fade);
    // Freezes the pose and drops the items, then makes the body a corpse
    // unless it is one already and fade is false.
    void turn_into_corpse(bool fade);
    // The weapons (or every carried item) become pick-up items beside the body.
    void drop_items_on_death();
    // A dead body's hands lay what they hold along the ground under them.
    void lay_weapons_on_ground();
    // Pushes the bone's body by force x k (k = clamp(mass / 2, 1, 10)) over a
    // step, and the bodies below it with random shares.
    void push_ragdoll_bone(const core::Vec3& force, int32_t bone);
    // Pushes the bone and each ancestor, each with its subtree.
    void push_ragdoll_chain(const core::Vec3& force, int32_t bone);
    // The dying body's ragdoll rules, each frame of death state 3: the
    // corpse after 3 s, a ragdoll under the limit, the shot's push, the purges.
    void update_ragdoll_life();
    // While a ragdoll drives the body: the agent's frame and the bones from its bodies.
    void read_ragdoll_pose();
    // Fires the events the channels' progress passed since the last step;
    // the number fired.
    int32_t update_animation_events();

    // Ranged weapons (agent_ranged.cpp: the step; agent_ammo.cpp: the
    // rounds of the weapon slots; agent_shooting.cpp: the shot and speeds).
    // The frame's step of a bow, crossbow, thrown weapon or firearm in the weapon hand.
    void update_ranged_reload();
    void choose_reload_action(const script::ItemKind* kind);
    // For a weapon slot, -1 for the weapon hand's.
    [[nodiscard]] AmmoFound find_ammo(int32_t weapon_slot) const;
    [[nodiscard]] int32_t get_ammo_left(int32_t weapon_slot) const;
    // Rounds left in every slot of arrows, bolts, thrown weapons and bullets.
    [[nodiscard]] int32_t count_ammo() const;
    // The rounds left of the kind become n as far as its slots allow.
    void set_ammo_amount(int32_t item_kind, int32_t n);
    void refill_ammo();
    // Takes up to n rounds for the wielded weapon; the number taken.
    int32_t consume_ammo(int32_t n);
    // The shot; the missile's id (-1 for a client's own copy).
    int32_t release_missile();
    [[nodiscard]] core::Vec4 get_aim_direction() const;
    // The aim turned by an angle drawn within +-spread about a roll drawn in [0, 2 pi).
    [[nodiscard]] core::Vec4 apply_shot_spread(float spread, const core::Vec4& aim) const;
    // The AI's aim error at a target: a vector added to the aim.
    [[nodiscard]] core::Vec4 aim_error(const Agent& target) const;
    // Launch speed of the wielded ranged weapon, metres per second.
    [[nodiscard]] float get_missile_speed() const;
    // The speed factor of the item in a hand: the slot wielded (`by_slot`) or the item shown.
    [[nodiscard]] float get_weapon_speed_factor(int32_t hand, bool by_slot) const;
    // The speed factor of an off-hand action: the shield hand's item, or
    // the weapon's while the shield hand is free, empty or holds an item
    // that does not block.
    [[nodiscard]] float get_off_hand_speed_factor() const;
    // Keeps a missile stuck in the held shield as part of the shield's look.
    void attach_missile_to_shield(const Missile& missile, const core::Position& frame);
    // Aim (agent_aim.cpp). Whether the look lies within the twist's limits.
    bool update_rider_twist(float dt);
    void update_aim_spread();

    // Equipment (agent_equipment.cpp). Slots 0..9; the caller checks.
    // A slot emptied while wielded leaves the hand empty (trigger -58).
    void set_item_slot_kind(int32_t slot, int32_t item_kind);
    // Updates the quivers when the amount left changes and rebuilds the
    // figure when the modifier changes or a shield breaks or is mended.
    void set_item_slot_data(int32_t slot, uint32_t data);
    void set_alternate_mode(int32_t slot, int32_t value);
    [[nodiscard]] bool has_intact_shield() const;
    // Slots 0..7; ammunition by the part left; more than one intact shield
    // adds four times each shield's weight again.
    [[nodiscard]] float get_equipment_weight() const;
    [[nodiscard]] bool is_couching_lance() const;
    [[nodiscard]] bool can_kick() const;
    // The actions (and sounds) of the hands whose wielded slot differs
    // from the shown one; then the weapon class.
    void choose_wield_actions();
    // Rebuilds the figure and the wielded items.
    void refresh_equipment();

    // Wielding (agent_wielding.cpp). Hand 0 the weapon hand, 1 the shield hand.
    // Kind -1 when the hand holds nothing; an alternate mode names the next kind.
    [[nodiscard]] script::ItemSlot get_wielded_item(int32_t hand) const;
    // Runs trigger -58 for the old item and -57 for the new one.
    void set_wielded_slot(int32_t hand, int32_t slot);
    // Clients only set the request bits in movement_controls.
    void apply_wield_pair(int32_t slot0, int32_t slot1);
    // The wield requests of the command word (movement_controls): put away
    // the weapon or the shield, or take weapon slots 0..3 into their hands.
    void apply_wield_requests();
    // -1, 0 or 1: the hand the slot's item would go to.
    [[nodiscard]] int32_t hand_for_slot(int32_t slot, bool weapon_hand_busy) const;
    void wield_item_slot(int32_t slot);
    // The next slot for the hand, in slot order; the shield hand's cycle
    // ends on an empty hand.
    void cycle_weapon(int32_t hand);
    void refresh_wielded_items();

    // Equipment meshes (agent_item_meshes.cpp).
    void show_armour_meshes();
    void restrict_armour_meshes();
    void update_quiver_meshes();
    void reset_weapon_mesh_state();
    void attach_item_meshes();
    // Sequences that take the weapon into the left hand (reloading, for one)
    // move the weapon-hand item's mesh there as they start and back to the
    // right hand as they end or are cut short.
    void move_weapon_between_hands(const resources::SkeletonAnimator& skeleton);
    // The figure from the items (with an entity), then the equipment weight.
    void rebuild_visual();
    // item_meshes from the visual's weapon slots.
    void take_visual_meshes();

    // Dropping (agent_item_drops.cpp). A weapon slot's item thrown on the
    // ground as a dropped item; a launcher takes its ammunition along
    // unless `dropping_type` is its own type or another slot holds one like it.
    void drop_item(int32_t slot, int32_t dropping_type);
    // The slot's item as a mission object beside the agent (scattered
    // that far in a random direction), and the slot emptied.
    void drop_slot_item(float scatter, int32_t slot);

    // Sounds (agent_sounds.cpp, agent_step_sounds.cpp). Every sound goes
    // through emit_sound: played here, and on a server sent to the players
    // who hear it. Slots are the engine's sound slots; the own-player sound
    // is the one the agent's own player hears instead (-1: nothing).
    void emit_sound(bool send, AgentSoundType type, bool own_switch, int32_t sound, int32_t own_sound,
                    const core::Vec3& at, float pitch);
    // A slot at the head, with a pitch drawn within the spread.
    void play_sound(bool send, int32_t slot, int32_t own_slot, float spread);
    // A module sound on voice channel 1 (or 2), at the agent's fixed voice pitch.
    void play_voice_sound(bool send, int32_t sound, bool channel_2);
    // Voice `voice` of a human's skin, or a horse's neigh.
    void play_voice(bool send, int32_t voice);
    // A slot heard here only, with the agent's velocity.
    void play_local_sound(int32_t slot, const core::Vec3& at, float pitch);
    // The splash of the feet in water, higher at low speed.
    void play_splash(float speed);
    // The step of a sequence's footstep event (0..3) by ground, water, gait and overrides.
    void play_step_sound(int32_t kind);
    // 1 for horses, other skins and the single player's own agent; else fixed per agent.
    [[nodiscard]] float get_voice_pitch() const;
    // Where head sounds play: the entity's origin raised to just below the agent's height.
    [[nodiscard]] core::Vec3 get_head_sound_position() const;

    // AI movement and targets, move targets and paths, weapon choice
    // (ai/ai_movement.cpp and its ai_*_movement.cpp neighbours, ai/ai_targets.cpp,
    // ai/ai_move_targets.cpp, ai/ai_paths.cpp, ai/ai_weapon_choice.cpp,
    // ai/ai_weapon_quality.cpp). The movement layer: the behaviour's move
    // target, combat target, look flags and arrival distance.
    void update_ai_movement();
    // The target agent or point a script gave the AI, over its own choice
    // (ai/ai_scripted_target.cpp).
    void follow_scripted_ai_target();
    // Target choosers: an agent id or -1.
    [[nodiscard]] int32_t choose_melee_target() const;
    [[nodiscard]] int32_t choose_ranged_target();
    [[nodiscard]] int32_t choose_best_listed_enemy() const;
    [[nodiscard]] int32_t choose_target_in_range(float max_distance, uint32_t flags) const;
    // The agent's place in the formation of its formation division.
    void get_formation_position(core::Vec4& out) const;
    // "No enemies" (behaviour 12) while enemy reinforcements are pending.
    void check_pending_enemies();
    // Move targets: an agent, a point on a known face, a scattered point,
    // a point pulled into a region of the mesh (the region's face and a
    // depth in steps), the division's formation; or none.
    void move_to_agent(int32_t agent);
    void set_move_target(const core::Vec4& point, const scene::NavFace* face);
    void move_to_position(float scatter, const core::Vec4& point);
    void move_to_position_in_region(float scatter, const core::Vec4& point, const scene::NavFace* region, int32_t mode);
    void move_to_formation(float scatter, const core::Vec4& point);
    void clear_move_target();
    // A path to the move target, copied from another agent's or searched;
    // true when it has at least one point.
    bool plan_path();
    // Takes the next path point when it can be walked to straight.
    void advance_path(bool on_prop);
    // Weapon choice: 1 melee, 2 missile, 3 polearm.
    void choose_ai_weapon();
    [[nodiscard]] bool has_usable_weapon(int32_t weapon_class) const;
    [[nodiscard]] float best_weapon_quality(float distance, int32_t weapon_class, bool target_mounted, bool blunt_only,
                                            bool& already_wielded) const;
    // `alternate`: the slot's item valued in its alternate mode (the next item kind).
    [[nodiscard]] float weapon_quality(float distance, int32_t slot, bool target_mounted, bool blunt_only,
                                       bool alternate = false) const;
    void wield_best_weapon(float distance, int32_t weapon_class, bool target_mounted, bool force);
    // The effective range of the slot's missile weapon (-1: the weapon hand's), metres.
    [[nodiscard]] float get_missile_range(int32_t slot) const;

    // Agent state from the server on clients (agent_network_state.cpp): the
    // mount with the network cells, the place within the cell, the heading,
    // the look pitch and a channel's request word (an action, or -n: a clear
    // with flags n >> 1, plus the history mark when n is odd). Position and
    // heading changes go into the visual and heading offsets; the player's
    // own prediction is left alone. Values that name nothing are logged and
    // change nothing.
    void apply_network_mount(int32_t mount_id, int32_t cell_x, int32_t cell_y, int32_t cell_z);
    void apply_network_position(const core::Vec3& offset);
    void apply_network_heading(float yaw);
    void apply_network_look_z(float z);
    void apply_network_action(int32_t channel, int32_t request);
    // A remote player's controls on the server, from the client's packet: the
    // held input word (movement keys, attack, defence, the use key) until the
    // next packet, and the look (the client's look vector, the yaw of its
    // horizontal part), the turn going into the look's offset. A look that is
    // not finite or has no horizontal part leaves the look. The one-frame
    // commands come with the packet's control events, into movement_controls.
    void apply_remote_controls(uint32_t input_word, const core::Vec3& look_vector, float yaw);
    // 0: not a rider on a live horse; 1: every agent; 2: horses only.
    [[nodiscard]] bool accepts_action_class(int32_t action_class) const;

    // Identity and body. The head of the record, its first two cache lines
    // with the live flag, holds what the passes over other men read of each
    // man: the kind, relation team, status, horse and rider (the contact
    // pass's first test) and the look (the searches) on the first; the
    // control countdown, position, facing and velocity on the second. A
    // walk over the ids, and the contact pass for each man it finds, asks
    // for both lines ahead (BlockPool::ask_ahead); the rest stays cold.
    int32_t kind = -1;  // kAgentHuman, kAgentHorse
    int32_t team = -1;  // the relation team, 0..7 (-1 none)
    int32_t status = kAgentNotSpawned;
    int32_t mount = -1;
    int32_t rider = -1;
    LookDirection look;
    core::Timer control_timer;
    core::Vec4 position;
    core::Vec4 facing{0.0f, 1.0f, 0.0f, 0.0f};  // unit, horizontal
    std::array<float, 3> smoothed_velocity{};
    float facing_yaw = 0.0f;  // [-pi, pi]
    int32_t used_prop = -1;
    int32_t skin = -1;
    int32_t network_player = -1;
    uint8_t release_requested = 0;
    core::Vec4 visual_offset;
    float visual_offset_decay = 0.0f;
    std::array<int32_t, 3> network_cell{};  // floor(x / 20), floor(y / 20), floor(z / 20) as announced
    std::array<float, 3> turn_offsets{};
    core::Position frame;
    core::Position render_frame;
    std::vector<int32_t> ragdoll_list;
    float ragdoll_landing_z = 0.0f;  // the last checked bone's height, for the landing check
    int32_t spawn_rider = -1;
    int32_t idle_action = 1;
    int32_t walk_action = 74;
    uint8_t grounded = 1;
    uint8_t crouching = 0;
    int32_t last_attacker = -1;
    BoneContacts bone_contacts;
    uint8_t relations_changed = 0;
    std::vector<int32_t> relation_override_agents;
    std::vector<int32_t> relation_override_values;
    core::Timer prop_use_timer;
    AttackSweep attack_sweep;                    // ctor
    std::array<core::Timer, 2> wield_timers;     // ctor
    core::Timer weapon_timer;                    // ctor
    std::array<float, 2> action_state_values{};  // bank angle (radians) and its rate
    int32_t controller = kControllerRemotePlayer;
    int32_t animation_value = 0;        // -1, 0 or 1
    core::Timer movement_action_timer;  // ctor
    float scale = 1.0f;
    float lance_shift = 0.0f;
    float ground_tilt = 0.0f;
    float contact_value = 0.0f;
    int32_t troop = -1;
    script::SlotArray slots;      // script slots, emptied at each spawn
    script::ItemSlot horse_item;  // ctor
    float action_state_decay = 0.0f;
    int32_t party_member = -1;
    std::array<float, 3> push_offset{};
    std::array<float, 2> local_speed{};  // side, forward
    std::array<float, 2> target_velocity{};
    float move_value = 0.0f;              // at most 1.8
    uint32_t movement_flags = 1;          // 0x10 walking
    std::array<uint8_t, 2> step_flags{};  // run flag of the last and of this step
    uint8_t melee_flag = 0;
    std::array<core::Timer, kMeleeTimerCount> melee_timers;  // ctor; [1] the run timer, [2] the next attack
    uint32_t ranged_value = 0;
    float lance_readiness = 1.0f;
    int32_t couching_lance = 0;
    const resources::FaceBody* ground_face = nullptr;
    int32_t platform_hold = 0;
    float contact_smoothing = 100.0f;
    std::array<float, 4> nav_values{100000.0f, 10000.0f, 100000.0f, 0.0f};
    // The physics character proxy (and its cast collectors) that agent
    // movement makes and releases; null until then.
    AgentProxy* proxy = nullptr;  // owned; destroy_character_proxy releases it

    // Actions, equipment and visuals.
    std::array<ActionChannel, kChannelCount> channels;
    const ActionTable* actions = nullptr;  // action_table() after spawning, or own_actions
    uint8_t has_own_actions = 0;
    ActionTable own_actions;                        // ctor
    std::map<int32_t, int32_t> own_action_sources;  // ctor
    uint8_t order_flag = 0;
    int32_t weapon_class = 0;
    int32_t ai_target_value = -1;
    uint8_t visual_flag = 0;
    std::array<resources::Mesh*, 4> armour_meshes{};  // head, body, foot, hand
    std::vector<resources::Mesh*> body_meshes;
    std::array<uint32_t, 4> visual_values{};
    std::array<resources::MetaMesh*, 3 * kWeaponSlotCount> item_meshes{};
    std::array<uint32_t, 7> visual_values2{};
    std::unique_ptr<AgentMarker> marker;  // the mark over the head; none until given one
    std::array<scene::ParticleSystem*, 4> effects{};
    int32_t party = -1;
    int32_t party_stack = -1;
    int32_t command_group = -1;
    int32_t division = -1;  // -1: the troop's default division
    core::Timer division_timer;
    int32_t formation_slot = -1;
    int32_t attacker_count = 0;                               // live agents whose AI combat target this one is
    std::array<script::ItemSlot, kAgentItemSlotCount> items;  // ctor
    std::array<uint8_t, kAgentItemSlotCount> item_from_troop{};
    std::array<int32_t, kHandCount> wielded{-1, -1};
    std::array<int32_t, kHandCount> wielded_shown{-1, -1};
    uint8_t shield_hand_free = 0;
    uint8_t shield_invulnerable = 0;  // a script operation keeps the held shield whole
    std::array<int32_t, kWeaponSlotCount> alternate_mode{};
    std::array<uint32_t, 3> horse_ratings{};
    float equipment_weight = 0.0f;
    float action_speed = 1.0f;  // the rider's horse-speed factor
    scene::Entity* entity = nullptr;
    std::unique_ptr<resources::VisualSlots> visual;  // the figure's mesh slots while it has an entity
    float upper_blend_weight = 0.0f;                 // the upper animator channel's weight in the pose, 0..1

    // AI, combat and state.
    AgentAi ai;
    core::Timer scripted_defend_timer;  // ctor
    int32_t ai_value = 0;
    AttackState attack;
    WeaponTrail weapon_trail;  // the streak of a swung blade, for the renderer
    core::Vec4 server_position;
    core::Timer server_position_timer;
    std::array<float, 3> last_position{};
    std::array<float, 3> estimated_velocity{};
    uint8_t has_pending_hit = 0;
    Hit pending_hit;
    uint8_t hit_flag = 0;
    int32_t hit_source = -1;
    std::array<uint64_t, 2> hit_source_words{};
    std::array<float, kAgentFactorCount> factors{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    std::array<float, 3> frame_impulse{};
    std::array<float, 3> velocity{};
    RidingValues riding_values;
    float slope_pitch = 0.0f;
    uint32_t order_value = 0;
    std::array<float, 2> lower_progress{1.0f, 1.0f};
    float turn_rate = 0.0f;
    std::array<int32_t, 3> movement_input{};
    uint32_t spawn_flags = 0;
    std::array<int32_t, kAgentItemSlotCount> spawn_overrides{};
    int32_t spawn_override_count = 0;
    int32_t spawn_value = -1;
    uint8_t free_placement = 0;
    float spawn_health = 0.0f;
    float max_health = 0.0f;
    float health = 0.0f;
    int32_t health_ceiling = 0;
    int16_t kill_icon = 0;
    std::array<uint32_t, 2> hit_counts{};
    int32_t contact_agent = -1;  // a client's agent passed through (horse bumps); -1 none
    uint32_t contact_word = 0;   // until then: mission clock, milliseconds
    int32_t hit_total = 0;       // experience earned by a non-hero troop, given to its stack at the battle's end
    uint8_t fade_out = 0;
    uint8_t left_at_boundary = 0;     // faded out at the field's edge (not sent off by a script)
    core::Timer contact_timer;        // ctor; the dismount countdown
    uint8_t contact_timer_armed = 0;  // ctor
    std::array<core::Timer, kAgentStateTimerCount> state_timers;
    int32_t action_state_word = 0;
    int32_t death_state = kDeathAnimated;
    uint8_t corpse = 0;
    int32_t mount_at_death = -1;
    platform::PhysicsBody* horse_body = nullptr;  // stands in for the horse under a rider's ragdoll
    int32_t leaving = 0;
    std::array<sound::SoundChannelIndex, 3> sound_channels;  // voice channels 1 and 2, then the reload sound
    static constexpr size_t kReloadSoundChannel = 2;         // of sound_channels
    int32_t action_state_count = 0;
    uint8_t marker_dirty = 1;
    const scene::NavFace* nav_face = nullptr;
    AgentRagdoll ragdoll;
    core::Timer melee_timer;    // ctor
    core::Timer ragdoll_timer;  // the end of the death animation
    float last_step_time = 0.0f;
    float smoothed_turn = 0.0f;
    AttachedProps attached_props;
    float animation_value2 = 0.0f;
    float speed_loss = 0.0f;
    std::array<uint32_t, 2> riding_values2{};
    AgentGridHandle grid_cell;
    uint32_t sound_value = 0;
    uint32_t movement_controls = 0;                // the command word of this step
    uint32_t action_controls = 0;                  // the input word of this step
    uint32_t control_extra = 0;                    // low byte: the first-person flag
    std::array<std::vector<int32_t>, 2> contacts;  // ctor
    uint8_t contacts_flag = 0;
    std::array<int32_t, 5> footstep_values{-2, -2, -2, -2, -2};
    float time_factor = 1.0f;
    float dropped_item_prune_time = 180.0f;  // [Battle] fDroppedItemPruneTime at reset
    float missile_prune_time = 180.0f;       // [Battle] fMissileItemPruneTime at reset
    uint8_t script_flag = 0;
    MeleeControl melee;    // the melee machines' pairs and stamps
    RangedControl ranged;  // the ranged step's pairs, aim spread and rider twist

    // Hits and death (agent_hits.cpp, agent_death.cpp).
    core::Timer knock_back_timer;  // ctor; a push may not repeat before it passes
    int32_t last_pusher = -1;
    uint8_t frightened = 0;  // a riderless horse hit by a human
    uint8_t no_death = 0;    // a script operation keeps the agent alive
    int32_t kill_count = 0;
    int32_t knock_out_count = 0;

    // Script operations on agents: the values only scripts set (agent_script_values.h).
    AgentScriptValues script_values;

private:
    // The steps of reset: identity and body; actions, equipment and visuals;
    // the AI, combat and the rest of the state.
    void reset_identity_and_body();
    void reset_actions_and_visuals();
    void reset_ai_combat_and_state();
    // The steps of update_ground (agent_ground.cpp).
    const resources::FaceBody* find_ground_below(core::Vec4& p, float& g);
    void follow_ground(core::Vec4& p, float& g, const resources::FaceBody*& face, const core::Vec3& direction,
                       float dt);
    bool land_from_air(core::Vec4& p, float g);
    void take_landing(const core::Vec4& p, float g, const resources::FaceBody* face, bool replaying);
    void take_velocity_from_motion(const core::Vec4& p, const core::Vec3& correction, bool may_rear, bool replaying,
                                   const core::Vec3& step_velocity, float dt);
    // The steps of update_melee_attack (agent_melee.cpp).
    void start_melee_attack(bool attack_held, bool defend_held);
    void ready_melee_attack(float dt, bool attack_held);
    void sweep_melee_attack(Hit& hit);
    // The steps of apply_pending_hit (agent_hits.cpp).
    int32_t note_hit_attacker(Mission& m, Agent* attacker, int32_t a);
    [[nodiscard]] float scale_damage_on_player_side(const Mission& m, float d) const;
    float run_agent_hit_trigger(Mission& m, const Hit& hit, int32_t a, float d, const script::ItemKind* weapon);
    bool react_to_hit(const Hit& hit, Agent* attacker, int32_t a, float d, const script::ItemKind* weapon,
                      int32_t& body, int32_t& upper);
    void finish_hit(Mission& m, const Hit& hit, Agent* attacker, int32_t a, int32_t person, float d, bool unstoppable,
                    int32_t body, int32_t upper);
    // Whether the running mission's pool holds the id as a live agent.
    [[nodiscard]] static bool is_live_in_mission(int32_t id);
    // The states of the ranged step (agent_ranged.cpp) and the aim's target (agent_aim.cpp).
    void start_ranged_attack(const script::ItemKind& kind, const AmmoFound& ammo, bool local_player);
    void aim_ranged_weapon(const script::ItemKind& kind, bool local_player);
    void continue_reload(const script::ItemKind& kind);
    void stop_reload_sound();
    void run_release_trigger(const script::ItemKind& kind);
    [[nodiscard]] float aim_spread_target(const script::ItemSlot& weapon, const script::ItemKind& kind,
                                          float& sway) const;
};

}  // namespace zyn::mission
