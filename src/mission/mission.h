#pragma once
// Mission: the one object that a battle, a siege, a town visit or a
// conversation scene is played on. It is made at start-up, lives until
// shutdown and is reused for every mission: prepared (template, site, the
// two sides), started, updated once per frame, and cleared. Everything that
// exists only during a battle hangs on it: the scene, the pools of agents,
// missiles, mission objects and entity fades, the 128 entry points, the
// teams and their relations, corpses, weather and camera, and the small
// states that scripts, the battle window and the network read and write.
// Other subsystems reach it through mission().
//
// Files: mission.cpp (life, clear, physics release), mission_prepare.cpp
// (prepare, reset, the player's items), mission_relations.cpp (teams and
// relations, agents by id), mission_ground_paint.cpp (the ground paint),
// mission_scene.cpp (the scene, its walls and interior, entry points),
// mission_objects.cpp (adding, removing and expiring objects),
// mission_object_entity.cpp (an object's entity and bodies),
// mission_object_queries.cpp (objects by kind for scripts),
// mission_queries.cpp (id tests, relations, ground height, time speed),
// mission_player_history.cpp (a client's record of its own agent).

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "core/math/position.h"
#include "core/math/vec4.h"
#include "core/tasks/timer.h"
#include "core/text/engine_string.h"
#include "mission/agent/agent.h"
#include "mission/agent_grid.h"
#include "mission/agent_spots.h"
#include "mission/start/entry_point.h"
#include "mission/mission_campaign.h"
#include "mission/start/mission_groups.h"
#include "mission/mission_pools.h"
#include "mission/start/mission_spawn.h"
#include "mission/start/mission_start_steps.h"
#include "mission/mission_update_steps.h"
#include "mission/mission_view_state.h"
#include "mission/network/network_players.h"
#include "mission/network/player_rings.h"
#include "mission/teams/team.h"
#include "mission/teams/team_relations.h"
#include "scene/lighting/weather.h"
#include "scene/navigation/ai_mesh.h"
#include "scene/terrain/ground_paint.h"
#include "script/items/inventory_slots.h"
#include "script/items/item_slot.h"
#include "script/records/troop.h"
#include "sound/sound_channel_index.h"

namespace zyn::core {
struct Light;
}
namespace zyn::script {
struct MissionTemplate;
struct MissionTemplateGroup;
struct Skybox;
}  // namespace zyn::script
namespace zyn::resources {
class Body;
class CapsuleBody;
class FaceBody;
class Mesh;
class MetaMesh;
}  // namespace zyn::resources
namespace zyn::scene {
class Entity;
class ParticleSystem;
class Scene;
class Site;
class TerrainSceneTarget;
}  // namespace zyn::scene

namespace zyn::mission {

constexpr float kAgentGridCellSize = 1.5f;
constexpr int32_t kSideCount = 2;
constexpr int32_t kMaxSideParties = 128;
constexpr int32_t kMaxTemplateGroups = 128;
constexpr int32_t kTeamPropKindCount = 8;
constexpr int32_t kMarkedPropCount = 20;
constexpr int32_t kAgentStatusCount = 5;
constexpr int32_t kHudSwitchCount = 11;
constexpr int32_t kScriptTimerCount = 3;
constexpr int32_t kPathSearchStatCount = 4;
constexpr int32_t kDebugViewWords = 6;
constexpr int32_t kCrosshairParts = 3;
constexpr int32_t kDirectionArrows = 4;

// Mission::template_flags
constexpr uint32_t kTemplateCopiesPlayerItems = 0x10000;  // the player's items are kept in the mission
constexpr uint32_t kTemplateKnockOutOnly = 0x1;           // nobody dies; experience x 0.1
constexpr uint32_t kTemplateHorsesHittable = 0x2;         // neutral horses take hits; campaign wear

// The friendly-fire rules of network games, which the server's script
// operations set.
struct FriendlyFireSettings {
    int32_t enabled = 1;         // 1: friends may be hurt
    int32_t friend_percent = 0;  // share of a friendly hit the friend takes
    int32_t self_percent = 100;  // share reflected on the attacker
    int32_t melee_enabled = 0;   // 1: a player's blade hurts the friends it runs into
};

// Handed from each step of Mission::start to the steps after it.
struct MissionStartState;

class Mission {
public:
    Mission();
    ~Mission();
    Mission(const Mission&) = delete;
    Mission& operator=(const Mission&) = delete;

    // Back to the empty state between missions: no scene, empty agent and
    // missile pools, the player's agent forgotten, the per-mission states at
    // their start values. Harmless twice in a row.
    void clear();
    // Stores the template, site, the player's entry point, the advantage
    // and the sides, fills the two sides' party lists (each party with its
    // attached parties; the main party into the player's side), then resets.
    void prepare(int32_t template_no, int32_t site_no, int32_t player_entry_point, int32_t advantage,
                 const std::array<int32_t, kSideCount>& parties, int32_t mode_of_sides, int32_t other_side_index);
    // The per-mission reset run by prepare: empty object and fade pools,
    // the template's flags, fresh team relations and teams.
    void reset();
    // Releases the physics objects that agents and scene entities hold
    // before the physics world goes.
    void release_agent_physics();
    // The player troop's 96 inventory and 10 equipment slots into the
    // mission's copies, and back.
    void copy_player_items_in();
    void copy_player_items_out();
    // Keeps the player's item copies in step when one of the player's
    // items changes (template flag 0x10000 only): the first copy holding
    // the old item takes the new one.
    void update_player_item(const script::ItemSlot& old_slot, const script::ItemSlot& new_slot);
    // Turns the prepared mission into a running battle (mission_start.cpp):
    // the site's scene, terrain, physics world, entry points and objects,
    // the template groups' first agents, then start events -19 and -20.
    void start();
    // One frame of the running mission (mission_update.cpp): physics, the
    // clock, spawning, periodic triggers, objects, every agent's step and
    // pose, the scene and the counts.
    void update(float dt, bool allow_reinforcements);
    // Recounts agent_counts; stamps agent_counts_changed_at when one changed.
    void update_agent_counts();
    // The camera of the frame: the scene's view, the listener, the rain,
    // and every agent's level of detail.
    void set_camera_frame(const core::Position& frame, float zoom);
    void update_agent_detail(float zoom, const core::Vec3& camera);
    // No checks.
    [[nodiscard]] script::MissionTemplate& get_template() const;
    [[nodiscard]] scene::Site& get_site() const;
    // Zeroes both control words of every live agent.
    void clear_agent_controls();
    // Runs the template's triggers of an event code; nothing while the
    // template number names no template.
    void run_template_triggers(int32_t code);

    // Agents by id (mission_relations.cpp).
    [[nodiscard]] bool is_live_agent(int32_t id) const { return agent_pool.is_live(id); }
    // No check.
    [[nodiscard]] Agent& get_agent(int32_t id) { return agent_pool.get(id); }
    [[nodiscard]] const Agent& get_agent(int32_t id) const { return agent_pool.get(id); }
    [[nodiscard]] bool is_live_missile(int32_t id) const { return missile_pool.is_live(id); }
    [[nodiscard]] bool is_live_mission_object(int32_t id) const { return mission_object_pool.is_live(id); }

    // Teams and relations (mission_relations.cpp). The caller passes 0..7.
    [[nodiscard]] TeamRelations& get_team_relations(int32_t team) { return team_relations[static_cast<size_t>(team)]; }
    // Entry b of team a's relations; 0 when either lies outside 0..7.
    [[nodiscard]] int32_t get_team_relation(int32_t team_a, int32_t team_b) const
    {
        if (!is_relation_team(team_a) || !is_relation_team(team_b))
            return kRelationNeutral;
        return team_relations[static_cast<size_t>(team_a)].relations[static_cast<size_t>(team_b)];
    }
    // Agent a towards agent b (ids of live agents): a horse speaks for its
    // living rider; the owner's relation overrides come first.
    [[nodiscard]] int32_t get_agent_relation(int32_t agent_a, int32_t agent_b) const;
    // The same for agents the caller holds (the searches over every agent):
    // no pool lookup for the two themselves.
    [[nodiscard]] int32_t get_relation(const Agent& a, const Agent& b) const;
    // No check.
    [[nodiscard]] Team& get_team(int32_t command_group) { return teams[static_cast<size_t>(command_group)]; }
    [[nodiscard]] int32_t team_count() const { return static_cast<int32_t>(teams.size()); }

    // Divisions and orders (teams/mission_orders.cpp, teams/division_formation.cpp).
    // Order 0..26 on division `division` of the group's record (no check of
    // the division); another order is a fatal error.
    void apply_order(int32_t command_group, int32_t division, int32_t order);
    // The order on every division the agent commands, after the agent's
    // orphaned followers come back to it; announced unless on a client.
    void issue_order(int32_t agent, int32_t order);
    // The battle-order line of an order: division 0..8 names it, 9 or above
    // is -1, a negative one lists the divisions the agent commands.
    void announce_order(int32_t command_group, int32_t division, int32_t agent, int32_t order);
    // x and y 15 units inside the movement rectangle (inner_bounds), the
    // lower bound tested first; z unchanged.
    [[nodiscard]] core::Vec4 clamp_to_movement_area(const core::Vec4& point) const;
    // The frame's formation step (not on clients): the follow targets every
    // frame; every 1.1 s the members, links, places, facings and attacker counts.
    void update_divisions();

    // Spawning (mission_spawn.cpp, mission_agent_entity.cpp,
    // mission_entry_points.cpp). The new agent's id; the chosen horse of a
    // human goes to `chosen_horse` (kind -1 when none).
    int32_t spawn_agent(const SpawnRequest& request, script::ItemSlot& chosen_horse);
    // The human, then its chosen horse under it; the rider's id.
    int32_t spawn_agent_with_horse(const SpawnRequest& request);
    void create_agent_entity(int32_t id);
    void attach_agent_particles(int32_t id);
    void equip_agent_from_troop(int32_t id);
    // Shows the first enemy or friendly arrival after it was asked for.
    void announce_arrival(int32_t id);
    // Moves entry point e's cursor to the next free place of its rows;
    // nothing outside 0..127.
    void advance_entry_point(int32_t entry);
    // What scripts spawn (services/script_spawns.cpp), each at the script's
    // current position (the trigger context's) unless a frame is given, and
    // announced to every peer from a server. An added scene prop of the kind
    // with that value, untimed; an item object that lies `lifetime` seconds
    // (none when 0 or less); the mission object's id, or -1.
    int32_t spawn_scene_prop(int32_t kind, int32_t value);
    int32_t spawn_item(const script::ItemSlot& item, int32_t lifetime);
    // A troop's agent (and the horse it chooses) with its skin and a face
    // drawn from the C-runtime sequence; the rider's id.
    int32_t spawn_troop_at_position(int32_t troop);
    // A riderless horse of the slot at the frame; its id (-1 for an empty slot).
    int32_t spawn_horse_agent(const core::Position& frame, const script::ItemSlot& horse);
    // A horse of the item kind with the modifier (one outside 0..42 leaves
    // it plain) at the script's current position; its id.
    int32_t spawn_horse(int32_t item_kind, int32_t modifier);

    // Template groups (mission_groups.cpp); j is a group of the template.
    // Spawns one agent per group and round while groups may spawn, at most 100 rounds.
    void spawn_reinforcements();
    // False when no troop could be chosen.
    bool spawn_from_group(int32_t j);
    [[nodiscard]] GroupTroopChoice choose_group_troop(int32_t j);
    [[nodiscard]] bool is_stack_eligible(const script::MissionTemplateGroup& group, const PartyStack& stack,
                                         int32_t index, const StackAvailability& available) const;
    // The group's pending count grows by n scaled by the battle size and
    // the side's advantage (at least 1), or as its flags say.
    void add_group_count(int32_t j, int32_t n);
    // The script operation: a bad group number is shown and changes nothing.
    void add_reinforcements(int32_t j, int32_t n);
    // Groups with flag 0x40 or 0x80 that fight on the player's side.
    [[nodiscard]] bool is_player_side_group(uint32_t flags) const;
    [[nodiscard]] bool is_enemy_group(uint32_t flags) const;

    // Id tests and lookups (mission_queries.cpp); get_ functions do no check.
    [[nodiscard]] Agent& get_player_agent() { return agent_pool.get(player_agent); }
    [[nodiscard]] MissionObject& get_mission_object(int32_t id) { return mission_object_pool.get(id); }
    [[nodiscard]] const MissionObject& get_mission_object(int32_t id) const { return mission_object_pool.get(id); }
    [[nodiscard]] Missile& get_missile(int32_t id) { return missile_pool.get(id); }
    // Both ids 0 or more and friends.
    [[nodiscard]] bool are_agents_friends(int32_t agent_a, int32_t agent_b) const;
    // True when either id is negative (nobody is everyone's enemy); else hostile.
    [[nodiscard]] bool are_agents_enemies(int32_t agent_a, int32_t agent_b) const;
    // Hands a hit to the victim after the friendly-fire rules and the
    // victim's armour; the damage offered to the victim, 0 when it gets
    // nothing (mission_hits.cpp). The attacker may be -1 or dead; the
    // victim id is trusted.
    float queue_hit(int32_t attacker, int32_t victim, Hit& hit);
    // False when either id is negative; else neither friend nor enemy.
    [[nodiscard]] bool are_agents_neutral(int32_t agent_a, int32_t agent_b) const;
    // The end timer is armed and has run out.
    [[nodiscard]] bool is_end_time_reached() const;
    // The blended time-speed factor; a finished blend settles on its target.
    [[nodiscard]] float get_time_speed();
    // Some live, alive agent stands on the object (its ground face is one
    // of the object's bodies).
    [[nodiscard]] bool is_agent_on_object(int32_t object_id) const;
    [[nodiscard]] bool is_agent_standing_on(int32_t object_id, int32_t agent_id) const;
    // The nearest face body or mission-object use body that a thin capsule
    // from start to end touches: either `body` (a face) or `entity` (an
    // object's entity; objects win ties within 0.25 of squared distance).
    // The first scene body (walls, props; the ground only with [Battle]
    // bWeaponsCollideWithGround) that the capsule touches, and where
    // (hit_sweep.cpp).
    bool find_scene_contact(const resources::CapsuleBody& capsule, core::Vec4& point, resources::Body*& body) const;
    // `distance` (when given) takes the squared distance from the start to
    // where the one found was touched.
    void find_nearest_body_on_segment(const core::Vec4& start, const core::Vec4& end, resources::Body*& body,
                                      scene::Entity*& entity, float* distance = nullptr) const;
    // The movement key (forward, backward, left, right) pressed this frame, if any.
    void track_movement_keys();
    // The terrain height at (x, y); 0 without a scene or terrain.
    [[nodiscard]] float get_ground_height(float x, float y) const;
    // The live agent of the troop with the highest id; -1 when none.
    [[nodiscard]] int32_t find_agent_by_troop(int32_t troop_id) const;
    // The player agent's item meshes again, its armour as the first-person view flag wants it.
    void refresh_player_armour_meshes();

    // The scene of a mission start (mission_scene.cpp), in the order the start calls them.
    // Copies the site's cached scene objects into the object pool under their own ids.
    void copy_site_objects();
    // The scene over the site's area (or its collision body), with the
    // body or a flat face as static collision and occlusion geometry.
    void create_scene();
    // A scene entity with the site's interior meshes; a site naming meshes
    // that do not exist is a fatal error.
    void add_interior_meshes();
    // Four static walls along inner_bounds (a square from the minimum x).
    void add_boundary_walls();
    // Random entry points for sites with flag 0x400, the network layout,
    // then every entry point on the ground below it.
    void layout_entry_points();
    // Static vertex lighting into the meshes of every object but flora.
    void bake_mission_object_lighting();

    // Mission objects (mission_objects.cpp, mission_object_entity.cpp).
    // A new live object (id -1: the next free id; else exactly that id),
    // with its entity, bodies and creation trigger; returns the id, or -1
    // when a given id is negative.
    int32_t add_mission_object(int32_t type, int32_t kind, int32_t value, const core::Position& frame, int32_t agent,
                               int32_t id);
    // The object's entity, meshes, bodies, occlusion geometry and physics,
    // then its creation trigger and settling.
    void build_mission_object_entity(int32_t id, bool added, int32_t agent);
    // Takes a live object out: entity, geometry, the removal event from a
    // server when asked, the pool slot.
    void remove_mission_object(int32_t id, bool broadcast);
    // Every live object's step, then (not on clients) expiry and pruning.
    void update_mission_objects(float dt);
    // Removes expired timed objects and, over [Battle]
    // iMaxNumPrunableMissionObjects living ones, the one nearest its expiry.
    void prune_mission_objects();
    // An object added while the mission runs (a script's, a dropped item, a
    // landed missile): a new id, timed when the lifetime (seconds) is above
    // 0, and announced to every peer from a server. The id, or -1.
    int32_t spawn_mission_object(int32_t type, int32_t kind, int32_t value, const core::Position& frame, int32_t agent,
                                 float lifetime);

    // Items in the mission (mission_items.cpp). An agent takes an item
    // object lying within reach; nothing for objects that are no items,
    // agents that cannot take one, or items too far away.
    void pick_up_item(int32_t agent_id, int32_t object_id);
    // Puts an item into one of the agent's weapon slots (merging ammunition
    // into what it carries); false, and the player told, when none takes it.
    bool give_item_to_agent(int32_t agent_id, const script::ItemSlot& item);
    // Drops what a hand wields (-1: the weapon hand when it holds something, else the shield hand).
    void drop_wielded_item(int32_t agent_id, int32_t hand);
    // The agent's equipment chosen again from its troop, its figure rebuilt, both hands empty.
    void rebuild_agent_equipment(int32_t agent_id);

    // Hit effects (hit_effects.cpp). Blood on the agents near a hit (and
    // the players near it told, from a server); the strength is the
    // damage, the colour the victim's blood's.
    void play_hit_effects(int32_t attacker, int32_t victim, const core::Vec3& point, const core::Vec3& direction,
                          float strength, int32_t damage_type, uint32_t colour);
    // Whether a hit at the point leaves marks here: blood on, a template
    // that kills, and the camera or the player's living agent near it.
    [[nodiscard]] bool are_hit_marks_shown(const core::Vec3& point) const;
    // A particle system of the kind at the frame emitting `count`
    // particles; far from the camera a cheaper kind with half as many. Null without a scene.
    scene::ParticleSystem* spawn_particle_burst(int32_t kind, const core::Position& frame, int32_t count);

    // Objects by kind for scripts (mission_object_queries.cpp), in id order.
    [[nodiscard]] int32_t count_scene_props(int32_t prop_kind) const;
    [[nodiscard]] int32_t find_scene_prop(int32_t prop_kind, int32_t n) const;
    [[nodiscard]] int32_t count_scene_items(int32_t item_kind) const;
    [[nodiscard]] int32_t find_scene_item(int32_t item_kind, int32_t n) const;
    [[nodiscard]] int32_t count_loose_items(int32_t item_kind) const;
    [[nodiscard]] int32_t find_loose_item(int32_t item_kind, int32_t n) const;
    // Before entities are built: props named as kind a become kind b.
    void replace_scene_props(int32_t old_kind, int32_t new_kind);
    // Items of kind k placed by the scene file become props of kind b.
    void replace_scene_items_with_props(int32_t item_kind, int32_t prop_kind);

    // Bodies leaving the battle (mission_corpses.cpp).
    // Takes a live agent out of the mission: its body stays as a corpse,
    // its proxy and grid place go, a server tells the peers when asked, and
    // the slot is freed; the player's agent is forgotten with its rings.
    void remove_agent(int32_t id, bool broadcast);
    // The agent's entity becomes a corpse lying in the scene (lifted onto
    // a movable prop when asked), or fades when it hangs in the air or
    // `fade` is set; the agent forgets it.
    void make_corpse(Agent& agent, bool lift, bool fade);
    // The entity fades out over 3 s and leaves the scene; it belongs to nobody from now.
    void start_entity_fade(scene::Entity& entity);
    // The entity turns transparent (or back to opaque) over the seconds and
    // stays in the scene with its owner, keeping its final transparency.
    void fade_entity_in_place(scene::Entity& entity, float seconds, bool fade_out);
    // The frame's step: every running fade, then the corpses that must go.
    void update_fades_and_corpses();
    void update_entity_fades();
    // Corpses whose prop was moved, and those over [Battle] iMaxNumCorpses
    // from the oldest, fade.
    void update_corpses();
    // The battle's results into the campaign's parties (mission_casualties.cpp):
    // experience, heroes' health, the killed and the wounded.
    void apply_casualties();
    void record_killed(const Agent& agent);
    void record_wounded(const Agent& agent);

    // Player histories (the network correction rings).
    void record_player_action(int32_t channel, int32_t request, bool mark);
    // This frame's record of the player's agent (or the horse it rides), on
    // clients before the agents step (mission_player_history.cpp).
    void record_player_state();
    // The step time of the newest record, from the body's agent step.
    void set_player_step_time(float dt);
    void empty_player_rings();

    // Network players (mission_network_players.cpp). Server modes: every
    // player waiting to enter gets its agent at the entry point of its
    // template group (a group past the template's is its last one), with
    // the chosen items that exist and its troop may use.
    void spawn_joining_players();

    // Players' agents, rounds and the client's correction of its own agent
    // (mission_player_agents.cpp, mission_player_correction.cpp). Player
    // slot `player` takes the live agent: the local player's becomes the
    // player agent, and a server tells every peer.
    void set_player_agent(int32_t player, int32_t agent_id);
    // Empties the mission of agents, missiles and timed objects for a new
    // round; in a network game the AI and the respawns then wait 3 s.
    void reset_round();
    // Clients: the server's state of the player's body (its agent, or the
    // horse it rides) after the acknowledged record; the records since are
    // replayed on it and the body springs from where it was drawn.
    void apply_player_correction(int32_t agent_id, const PlayerCorrection& server);

    // Scene props in use (mission_prop_use.cpp). A live, alive man starts
    // using a live prop whose kind has a use trigger, or with `stop` lets go
    // of the one he uses. A start needs the prop off its cooldown, within his
    // reach and used by nobody; the use then lasts the kind's use time over
    // his prop-use factor. The player's own start fills the HUD's bar; a
    // server tells the player whose agent began.
    void start_using_scene_prop(int32_t agent_id, int32_t object_id, bool stop);
    // The local player's side of a start, taken only while the battle
    // window's use request stands (and answering it): the player's agent
    // uses the prop and the HUD's bar runs over the use time.
    void start_player_prop_use(int32_t object_id);

    // Missiles (mission_missiles.cpp, missile*.cpp).
    // A new missile on its path: in the pool (a given id, or -1 for the
    // next free one) or, `local`, as a client's own copy of its shot; a
    // pool missile takes over the shooter's local copy. Its id, -1 when local.
    int32_t launch_missile(bool local, const core::Vec4& at, const core::Vec4& direction,
                           const script::ItemSlot& launcher, const script::ItemSlot& ammunition, int32_t shooter,
                           float speed, float reference_speed, int32_t missile_id);
    // Launches with the shooter's motion added (its missile speed, or the
    // item's without a live shooter); a server announces the missile.
    int32_t shoot_missile(bool local, const core::Vec4& at, const core::Vec4& direction,
                          const script::ItemSlot& launcher, const script::ItemSlot& ammunition, int32_t shooter);
    // The frame's step of every pool missile, then of the local copies,
    // which are retired once older than a second.
    void update_missiles(float dt);
    // Within the scene rectangle (outer_bounds) in x and y.
    [[nodiscard]] bool is_inside_scene(const core::Vec4& point) const;
    // A server tells its peers how a missile ended.
    void send_missile_end(const Missile& missile);
    // A contact trigger's say over its shooter's missiles: every missile of
    // the shooter that lies in the ground or in a mission object ends
    // (nothing of it stays or becomes a pick-up) and its entity is hidden
    // (missile_recall.cpp).
    void end_stuck_missiles_of(int32_t shooter);
    // What stays of a stuck missile: a mesh on an agent's bone or in a
    // mission object's entity (taking the mesh), or the flying entity
    // itself in the ground, kept up to [Battle] iMaxNumStuckMissiles.
    void attach_stuck_mesh_to_bone(int32_t agent, int32_t bone, const core::Position& frame, resources::MetaMesh* mesh);
    void attach_stuck_mesh_to_object(int32_t object, const core::Position& frame, resources::MetaMesh* mesh);
    void keep_stuck_missile_entity(scene::Entity* entity);

    // Mission services: the small questions and commands of script
    // operations, the battle window and the network (services/). None keeps
    // state of its own; each reads or writes the fields below. Missing
    // player agents answer 0, false or -1.
    // The value the battle window consults when the player asks to leave.
    void set_script_hold_value(int32_t value);
    // Arms the end timer to run out that many seconds from now on the mission clock.
    void schedule_end(int32_t seconds);
    // Teams 0..7 with an alive human.
    [[nodiscard]] int32_t count_teams_with_alive_agents() const;
    // No hostile team of the player's agent has an alive human, and the
    // counts have not changed for that many seconds.
    [[nodiscard]] bool enemies_gone_for(int32_t seconds) const;
    [[nodiscard]] int32_t get_last_team_with_alive_agents() const;
    // The highest team 0..7 with a live human; -1 when none.
    [[nodiscard]] int32_t get_highest_active_team() const;
    // The alive humans of the team's friends in template-group terms (at
    // least 1 when there are any); 0 without a live player agent.
    [[nodiscard]] int32_t get_scaled_team_count(int32_t team) const;
    // The first live mission object (id order) whose entity it is; -1 none.
    [[nodiscard]] int32_t find_object_by_entity(const scene::Entity* entity) const;
    // Scene changes scripts ask for (services/script_scene_services.cpp).
    // Every AI-mesh face of the group is enabled or disabled; every AI
    // agent then chooses its way anew over the changed faces.
    void set_face_group_enabled(int32_t group, bool enabled);
    // No body of the scene but those passed through or switched off lies on
    // a thin capsule from start to end (true without a scene).
    [[nodiscard]] bool is_line_clear(const core::Vec4& start, const core::Vec4& end) const;
    // The missile meshes stuck in the object leave the stuck lists (the
    // others keep their order) and its entity, which destroys them.
    void remove_stuck_meshes(int32_t object);
    // A point light in the colour and at the offset the scripts set last
    // (the trigger context), flickering by magnitude and speed; a radius of 0
    // or less gives 10 x (red + green + blue). The caller owns it.
    [[nodiscard]] static std::unique_ptr<core::Light> create_light(float flicker_magnitude, float flicker_speed,
                                                                   float radius);
    // The best scored of entry points 0..63 for a team about to spawn
    // (services/spawn_entry_choice.cpp); -1 when none was sampled.
    [[nodiscard]] int32_t choose_spawn_entry_point(int32_t team, uint32_t flags);
    // The order numbers of apply_order that would set the division's
    // standing orders; -1 when none does. The division is clamped to 0..8.
    [[nodiscard]] int32_t get_division_fire_order(int32_t command_group, int32_t division);
    [[nodiscard]] int32_t get_division_movement_order(int32_t command_group, int32_t division);
    [[nodiscard]] int32_t get_division_riding_order(int32_t command_group, int32_t division);
    [[nodiscard]] int32_t get_division_weapon_order(int32_t command_group, int32_t division);
    // The scripted blends (services/mission_blends.cpp). The time speed
    // without settling it (get_time_speed settles a finished blend).
    [[nodiscard]] float blended_time_speed() const;
    [[nodiscard]] core::Position get_scripted_camera_frame() const;
    [[nodiscard]] float get_scripted_camera_fov() const;
    [[nodiscard]] float get_scripted_camera_value2() const;
    // The tint now; a finished tint settles on its target.
    [[nodiscard]] uint32_t get_screen_tint_colour();
    // Scripts' reach past one agent (services/script_scene_services.cpp).
    // The humans of the pool hostile to the agent whose AI fights it; riders count twice.
    [[nodiscard]] int32_t count_hostile_pursuers(int32_t agent) const;
    // The division's (outside 0..8: each of the nine's) order target: the AI-mesh
    // face under the point, the point 15 units inside the movement area, no direction.
    void set_division_order_target(int32_t command_group, int32_t division, const core::Vec4& point);
    // Rain (1) or snow (2) of that strength (0..1); a strength above 0.5 darkens the sky.
    void force_precipitation(int32_t kind, float strength);
    // The fog distance; a colour other than 0 becomes the sky record's fog
    // colour; the scene, when there is one, fogs over with the sky's colour.
    void force_fog(float distance, uint32_t colour);
    // The player's agent commands a division that may shoot freely.
    [[nodiscard]] bool player_has_free_fire_division();
    // The mouse cursor shown, and the player's agent's armour meshes.
    void show_cursor_and_player_armour();

    std::unique_ptr<scene::Scene> scene;  // null between missions
    AgentPool agent_pool;
    std::vector<std::unique_ptr<Missile>> local_missiles;  // a client's own shots, oldest first
    MissilePool missile_pool;
    std::vector<int32_t> stuck_mesh_objects;         // mission objects carrying stuck missiles
    std::vector<resources::MetaMesh*> stuck_meshes;  // parallel to stuck_mesh_objects
    std::deque<int32_t> stuck_missile_entities;      // entity ids of missiles left in the ground, oldest first
    int32_t player_agent = -1;
    int32_t player_horse = -1;
    std::array<script::ItemSlot, script::kInventorySlotCount> player_inventory;
    std::array<script::ItemSlot, script::kEquipmentSlotCount> player_equipment;
    // The zoom a script asks of the battle camera, which moves toward it
    // while the [Battle] setting bDisableZoom keeps the zoom key away; 0 at
    // mission start.
    float scripted_zoom = 0.0f;
    std::array<int32_t, kTeamPropKindCount> team_prop_kinds;  // scene prop kind per team, -1 none
    std::array<int32_t, kMarkedPropCount> marked_props;       // mission object ids, -1 none
    core::Timer player_shot_timer;
    bool player_spawned = false;
    std::array<EntryPoint, kEntryPointCount> entry_points;
    int32_t mission_counter = 0;
    std::array<uint32_t, kPathSearchStatCount> path_search_stats{};
    std::vector<Team> teams;  // [Network] iNumPlayersLimit + 1
    std::array<TeamRelations, kRelationTeamCount> team_relations;
    core::Timer division_timer;
    int32_t template_no = 0;          // the mission template
    float script_float_value = 0.0f;  // a value of the mission scripts read; 0 until something sets it
    int32_t site = 0;
    int32_t player_entry = 0;  // where template groups with flag 4 place the player
    bool ai_casualty_switch = true;
    std::array<std::array<int32_t, kMaxSideParties>, kSideCount> side_parties{};
    std::array<int32_t, kSideCount> side_party_counts{};
    int32_t side_mode = 0;   // which groups (flags 0x40 / 0x80) are the player's side: 0, 1 or 2
    int32_t other_side = 0;  // the side list that is not the player's
    std::array<std::array<int32_t, kAgentStatusCount>, kRelationTeamCount> agent_counts{};  // humans by team and status
    float agent_counts_changed_at = 0.0f;                                                   // mission seconds
    core::Timer start_timer;
    std::array<core::Timer, kScriptTimerCount> script_timers;
    core::Timer end_timer;
    bool end_armed = false;
    bool multiplayer_mission = false;
    core::Timer round_timer;
    std::vector<scene::Entity*> extra_entities;
    std::vector<resources::Mesh*> interior_meshes;  // copies on the interior entity
    scene::GroundPaint ground_paint;
    int32_t battle_advantage = 0;
    int32_t script_hold_value = 0;
    uint32_t template_flags = 0;
    std::array<float, 4> outer_bounds{};  // min x, min y, max x, max y
    std::array<float, 4> inner_bounds{};
    float water_level = 0.0f;
    int32_t frame_counter = 0;
    bool in_conversation = false;
    bool starting = false;
    int32_t conversation_troop = 0;
    core::Vec4 player_spawn_position;
    resources::Mesh* river_mesh = nullptr;
    float river_flow = 0.0f;
    core::Light* sun_light = nullptr;
    core::Light* fill_light = nullptr;
    scene::Entity* precipitation_entity = nullptr;
    scene::Entity* sun_flare_entity = nullptr;
    resources::MetaMesh* sun_flare_mesh = nullptr;
    std::array<scene::Entity*, kCrosshairParts> crosshair_entities{};  // up, left, right
    std::array<scene::Entity*, kDirectionArrows> arrow_entities{};     // up, right, down, left
    sound::SoundChannelIndex rain_sound;                               // the looping rain's channel, -1 when none plays
    scene::Weather weather;
    int32_t talk_target_agent = -1;
    // Scripts let the player talk to agents, or forbid it; a mission reset clears both.
    bool talk_enabled = false;
    bool talk_disabled = false;
    // A script's choice of the agent the player talks to once the mission
    // ends (-1: none); the battle window takes it when the mission ends.
    int32_t conversation_end_agent = -1;
    core::Position camera_frame;
    bool announce_friendly_arrivals = false;
    bool announce_enemy_arrivals = false;
    MissionObjectPool mission_object_pool;
    scene::AiMesh ai_mesh;
    EntityFadePool entity_fade_pool;
    std::vector<scene::Entity*> corpses;  // oldest first
    // Ragdolls: how many the agents built and how many were purged since the
    // mission was cleared, and of those how many by time while still awake.
    struct RagdollTally {
        int32_t made = 0;
        int32_t purged = 0;
        int32_t purged_awake = 0;
    };
    RagdollTally ragdoll_tally;
    std::array<int32_t, kDebugViewWords> debug_view{};
    core::EngineString terrain_name;
    ScriptedCamera scripted_camera;
    ScreenTint screen_tint;
    TimeSpeed time_speed;
    bool no_friendly_fire = false;
    FriendlyFireSettings friendly_fire;
    PlayerRing<PlayerStateRecord> player_state_ring;
    PlayerRing<PlayerActionRecord> player_action_ring;
    std::array<bool, kMaxTemplateGroups> group_exhausted{};
    bool client_correction = true;
    bool round_reset_done = false;
    uint64_t previous_clock = 0;  // mission clock before the last update advanced it
    AgentGrid agent_grid;
    AgentSpots agent_spots;     // trusted while the agents step
    int32_t direction_key = 0;  // 0..3: forward, backward, left, right
    Missile* launching_missile = nullptr;
    std::array<bool, kHudSwitchCount> hud_switches{};
    // The battle HUD's bar of the player's prop use: 0 as a use starts (the
    // timer then holds its end), -1 once none runs.
    float prop_use_progress = -1.0f;
    core::Timer prop_use_progress_timer;
    // The battle window asked to use the prop under the player's eyes (on a
    // client: asked its server); the player's side of the start answers it.
    bool prop_use_requested = false;
    // The battle HUD's mark of the local network player's blade on a
    // destructible prop: shown for this many seconds from the timer's
    // start; 0 while none was struck.
    float prop_hit_mark_seconds = 0.0f;
    core::Timer prop_hit_mark_timer;
    NetworkGameValues network_values;
    bool step_sounds_muted = false;  // a script silenced the agents' footsteps
    bool first_person_view = false;  // the battle camera in the player's eyes: its own armour in one pass only

    // The campaign's parties, seeds and surroundings: filled by whoever starts
    // the mission, read by it, and changed in place by the battle.
    MissionCampaign campaign;
    MissionStartListener start_listener;                        // told of every step of start; empty: nobody
    MissionUpdateListener update_listener;                      // told of every step of a frame; empty: nobody
    bool slow_motion = false;                                   // the battle window's slow-motion switch
    bool ending_network_mission = false;                        // the battle window began to end a network mission
    std::unique_ptr<scene::TerrainSceneTarget> terrain_target;  // the scene the terrain generator builds into

private:
    void append_side_parties(int32_t side, int32_t party);
    void tell_start(MissionStartStep step);
    // The steps of start, in their order.
    void start_afresh();
    void load_site(MissionStartState& state);
    void run_first_start_event(MissionStartState& state);
    void lay_out_world(MissionStartState& state);
    void set_up_fog(MissionStartState& state);
    void set_up_sky(MissionStartState& state);
    void build_terrain_and_navigation(MissionStartState& state);
    void place_entry_points_and_objects(MissionStartState& state);
    void finish_scene(MissionStartState& state);
    void spawn_armies(MissionStartState& state);
    void finish_start(MissionStartState& state);
    void tell_update(MissionUpdateStep step);
    // One agent's step in the frame's agent loops, its spot copied after it.
    void step_tracked_agent(int32_t id, float dt);
    // The shadow map again when it was marked or the settings changed.
    void rebuild_stale_shadows();
    void grow_outer_bounds_over_props();
    script::Skybox* find_weather_skybox();  // null when the weather chose none
    void add_sky_entity();
    void add_precipitation_entity(const script::Skybox* sky);
    void add_sun_flare_entity();
    void add_gadget_entities(int32_t region);
    void take_entry_points_from_scene();
    void drop_entry_points_to_ground();
    void place_props_at_player_spawn();
    // The formation step's rebuild (teams/division_formation.cpp, teams/division_facing.cpp).
    void count_division_members();
    void link_divisions();
    void place_division_members();
    void face_divisions();
    void count_attackers();
    void choose_party_stack(int32_t j, int32_t party, const std::vector<int32_t>& parties, GroupTroopChoice& choice);
};

// The global mission; null before start-up and after shutdown.
Mission* mission();

// Makes and ends the global mission at start-up and shutdown.
class MissionHolder {
public:
    void create_mission();
    [[nodiscard]] bool has_mission() const;
    void destroy_mission();
    // Missions in turn: puts `other` (null: none) where the mission is and
    // hands back the one that was there, so that one program can step a
    // server's mission and its clients' in one process.
    std::unique_ptr<Mission> exchange_mission(std::unique_ptr<Mission> other);
};

MissionHolder& mission_holder();

}  // namespace zyn::mission

// The other libraries still name these without the library's namespace.
using zyn::mission::Mission;
using zyn::mission::mission;
using zyn::mission::mission_holder;
using zyn::mission::MissionHolder;
