/*
 * Answers questions about an agent from its own fields and the records they index: its mission,
 * team, division, troop, mount and skeleton. A few setters sit beside them and keep dependent data
 * in step, such as division member counts, the facing vector with its yaw, and relation overrides.
 * Team and division lookups build on each other: the command group picks the team, and the agent's
 * division or its troop's class picks the record inside it. Indices outside their range mostly
 * fall back to a default entry.
 */
#include <cmath>

#include "config/application_settings.h"
#include "config/campaign_settings.h"
#include "core/context/game_context.h"
#include "core/tasks/game_clock.h"
#include "mission/agent/agent.h"
#include "mission/agent/motion/agent_contacts.h"
#include "mission/mission.h"
#include "mission/network/mission_network.h"
#include "mission/network/network_players.h"
#include "scene/entities/entity.h"
#include "scene/entities/skeleton_entity_animator.h"
#include "script/items/item_kind.h"
#include "script/records/troop.h"

namespace zyn::mission {

namespace {

constexpr int32_t kHeadBone = 9;
constexpr float kMountedHeightFactor = 2.4f;
constexpr float kStandingHeightFactor = 1.5f;
constexpr float kDivisionChangeDelay = 1.5f;  // seconds the division timer moves ahead
constexpr float kRagdollSoakSeconds = 3.0f;   // a fresh corpse stays physical this long
constexpr float kZeroFacing = 1e-10f;
constexpr uint64_t kCapabilityNoUse = 0x20;
constexpr uint64_t kTroopFlagClassBit = 0x4000000;  // behaviour scoring's class bit
constexpr float kVoiceDelaySeconds = 0.5f;
constexpr int32_t kVoiceHeldBack = 7;      // the player's grunt when its attacks are held back
constexpr float kDeathCameraDelay = 4.0f;  // seconds the camera stays on a fallen player in a network game
constexpr int32_t kRelationEnemy = -1;

// Dereferences the mission without a test, so callers need a current mission; set_team does its
// own null check.
Mission& the_mission() { return *mission(); }

// The item type of a slot's kind; -1 for an empty slot or a kind outside the table.
int32_t item_type_of(const script::ItemSlot& slot)
{
    const script::ItemKind* kind = slot.find_kind();
    return kind ? kind->get_type() : -1;
}

}  // namespace

bool Agent::is_live_in_mission(int32_t id) { return the_mission().is_live_agent(id); }
// The stored index is passed on as it is, so test for a mount first, as get_world_velocity does;
// get_rider and get_troop likewise expect an index that is set.
Agent& Agent::get_mount() const { return the_mission().get_agent(mount); }
Agent& Agent::get_rider() const { return the_mission().get_agent(rider); }
script::Troop& Agent::get_troop() const { return ::zyn::script::get_troop(troop); }

TeamRelations& Agent::get_team_relations() const { return the_mission().get_team_relations(get_team_index()); }

int32_t Agent::get_team_index() const { return is_relation_team(team) ? team : kNeutralTeam; }

int32_t Agent::get_command_group_index() const
{
    if (core::game_context().is_single_player())
        return is_relation_team(command_group) ? command_group : kNeutralTeam;
    // Outside single player the last team record takes every group out of range: with 4 records,
    // group -1 or 7 gives 3.
    const int32_t slots = config::settings::team_record_count;
    return command_group >= 0 && command_group < slots ? command_group : slots - 1;
}

Team& Agent::get_team() const { return the_mission().get_team(get_command_group_index()); }

int32_t Agent::get_division() const
{
    // A division set on the agent wins over its troop's class; with neither, the agent belongs to
    // division 0.
    if (division >= 0)
        return division;
    return troop >= 0 ? get_troop().troop_class : 0;
}

Division& Agent::get_division_record() const
{
    Team& record = get_team();
    const int32_t index = get_division();
    // A troop's default division comes from module data: one the record
    // does not have reads division 0 rather than past the array.
    const bool present = index >= 0 && index < static_cast<int32_t>(record.divisions.size());
    return record.get_division(present ? index : 0);
}

Division& Agent::get_formation_division() const
{
    Team& record = get_team();
    const int32_t index = get_division();
    const bool present = index >= 0 && index < static_cast<int32_t>(record.divisions.size());
    // Unlike get_division_record, the index passes through resolve_division, so the result may be
    // another division's record.
    return record.get_division(record.resolve_division(present ? index : 0));
}

void Agent::set_division(int32_t new_division)
{
    Team& record = get_team();
    const int32_t count = static_cast<int32_t>(record.divisions.size());
    // The old division loses a member before the new one gains one, so setting the same division
    // again leaves the count unchanged. A negative or too large index touches no count, and both
    // counts belong to the team of the current command group.
    if (division >= 0 && division < count)
        record.get_division(division).member_count -= 1;
    division = new_division;
    if (division >= 0 && division < count)
        record.get_division(division).member_count += 1;
    division_timer.reset_delayed(kDivisionChangeDelay);
}

void Agent::set_team(int32_t new_team)
{
    // -1 is accepted as having no team; other values that are not relation teams leave the agent
    // as it was.
    if (new_team != -1 && !is_relation_team(new_team))
        return;
    team = new_team;
    // Runs after the team is written, so the copy into agent_spots is made from the agent's new
    // state.
    if (Mission* owner = mission())
        owner->agent_spots.copy(owner->agent_pool, *this);
}

int32_t Agent::get_class() const
{
    if (troop < 0)
        return 0;
    // The order decides: an agent without a troop is 0 even when mounted, and a mount outranks the
    // troop's flag.
    if (has_mount())
        return 2;
    return (get_troop().flags & kTroopFlagClassBit) != 0 ? 1 : 0;
}

bool Agent::is_friend_of(const Agent& other) const
{
    return the_mission().get_relation(*this, other) == kRelationFriendly;
}

bool Agent::is_enemy_of(const Agent& other) const
{
    return the_mission().get_relation(*this, other) == kRelationHostile;
}

void Agent::set_relation_override(int32_t agent, int32_t relation)
{
    // The two arrays are parallel, entry i of one belonging to entry i of the other. Updating in
    // place keeps one entry per agent; both must grow and shrink together.
    for (size_t i = 0; i < relation_override_agents.size(); ++i) {
        if (relation_override_agents[i] == agent) {
            relation_override_values[i] = relation;
            relations_changed = 1;
            return;
        }
    }
    relation_override_agents.push_back(agent);
    relation_override_values.push_back(relation);
    relations_changed = 1;
}

void Agent::clear_relation_overrides()
{
    relation_override_agents.clear();
    relation_override_values.clear();
    relations_changed = 0;
}

bool Agent::is_physical() const
{
    if (is_alive())
        return true;
    if (!config::settings::physics.bRagdollSoak)
        return false;
    // With the soak setting on, a dying agent stays physical, and a corpse does so until its death
    // timer reaches the limit: yes at 2 seconds, no at 3.
    return death_state == kDeathDying ||
           (death_state == kDeathCorpse && state_timers[kTimerDeath].get_elapsed_seconds() < kRagdollSoakSeconds);
}

core::Vec3 Agent::get_forward_2d() const
{
    core::Vec3 forward{facing.x, facing.y, 0.0f};
    const float length = std::sqrt(forward.x * forward.x + forward.y * forward.y);
    if (length > 0.0f) {
        forward.x /= length;
        forward.y /= length;
    } else {
        // A facing with no horizontal part has no direction to normalise, so +y stands in and a
        // division by zero is avoided.
        forward = core::Vec3{0.0f, 1.0f, 0.0f};
    }
    if (is_human() && has_mount() && (attack.attack_phase != kAttackIdle || attack.defend_phase != 0)) {
        // A rider fighting twists against the horse's turn under it.
        const float turn = riding_values.horse_turn;
        // Turns the vector counter-clockwise seen from above: a quarter turn takes (0, 1) to (-1,
        // 0).
        const float c = std::cos(turn);
        const float s = std::sin(turn);
        forward = core::Vec3{forward.x * c - forward.y * s, forward.x * s + forward.y * c, 0.0f};
    }
    return forward;
}

core::Vec3 Agent::get_world_velocity() const
{
    // A rider moves with the horse, so the horse's speeds and axes are used. Without an entity the
    // side and forward speeds come back unrotated.
    const Agent& body = has_mount() ? get_mount() : *this;
    const float side = body.local_speed[0];
    const float forward = body.local_speed[1];
    if (!body.entity)
        return core::Vec3{side, forward, 0.0f};
    const core::Position& axes = body.frame;
    return core::Vec3{axes.s.x * side + axes.f.x * forward, axes.s.y * side + axes.f.y * forward,
                      axes.s.z * side + axes.f.z * forward};
}

void Agent::set_facing_vector(const core::Vec3& vector)
{
    // The z part is ignored, and a vector with almost no horizontal length faces +y. The yaw is
    // derived from the stored facing to keep the two in agreement: yaw 0 is +y, and (-1, 0) gives
    // a yaw of half pi.
    const float length = std::sqrt(vector.x * vector.x + vector.y * vector.y);
    if (length > kZeroFacing)
        facing = core::Vec4{vector.x / length, vector.y / length, 0.0f, 0.0f};
    else
        facing = core::Vec4{0.0f, 1.0f, 0.0f, 0.0f};
    facing_yaw = std::atan2(-facing.x, facing.y);
}

void Agent::set_facing_yaw(float yaw)
{
    // The inverse of set_facing_vector: the yaw is wrapped first, then the unit vector is built
    // from the wrapped value.
    facing_yaw = wrap_yaw(yaw);
    facing = core::Vec4{-std::sin(facing_yaw), std::cos(facing_yaw), 0.0f, 0.0f};
}

void Agent::set_look_pitch(float z) { set_direction_z(look.direction, z); }

float Agent::get_height() const
{
    if (entity) {
        if (resources::SkeletonAnimator* skeleton = entity->animator ? entity->animator->skeleton() : nullptr) {
            resources::SkeletonAnimator& animator = *skeleton;
            // The bone index must exist before its frame is read. Skeletons with too few bones use
            // the fixed heights below, for example 2.4 for a mounted agent of scale 1 and 1.5 on
            // foot.
            if (animator.bone_count() > kHeadBone)
                return animator.get_bone_frame(kHeadBone).origin.z * scale;
        }
    }
    return scale * (has_mount() ? kMountedHeightFactor : kStandingHeightFactor);
}

bool Agent::height_read_evaluates_skeleton() const
{
    // Without an animator get_height uses its fixed factors and reads no bone, so the answer is
    // false.
    if (!entity || !entity->animator)
        return false;
    const resources::SkeletonAnimator* skeleton = entity->animator->skeleton();
    return skeleton != nullptr && !skeleton->evaluated;
}

core::EngineString Agent::get_name() const
{
    // The first source that applies wins: the player's name, then the troop's, then the horse
    // item's.
    if (network_player >= 0)
        return network_players().player_name(network_player);
    if (troop >= 0)
        return get_troop().get_name();
    if (!horse_item.is_empty())
        return horse_item.get_name();
    return core::EngineString("unknown agent");
}

bool Agent::can_use_item(const script::ItemSlot& slot) const
{
    const script::ItemKind* kind = slot.find_kind();
    if (!kind)
        return false;
    if ((kind->capabilities & kCapabilityNoUse) != 0)
        return false;
    if (troop >= 0 && !get_troop().meets_item_difficulty(slot))
        return false;
    // Ammunition is usable only with a matching launcher among the agent's weapon slots; other
    // item types have passed all their tests by now.
    int32_t launcher_a = -1;
    int32_t launcher_b = -1;
    switch (kind->get_type()) {
    case script::kItemTypeArrows:
        launcher_a = script::kItemTypeBow;
        break;
    case script::kItemTypeBolts:
        launcher_a = script::kItemTypeCrossbow;
        break;
    case script::kItemTypeBullets:
        launcher_a = script::kItemTypePistol;
        launcher_b = script::kItemTypeMusket;
        break;
    default:
        return true;
    }
    for (int32_t i = 0; i < kWeaponSlotCount; ++i) {
        const int32_t type = item_type_of(items[static_cast<size_t>(i)]);
        // An empty slot has type -1, the same as an unset launcher_b. Without the test for
        // launcher_b >= 0, arrows would count as usable beside any empty slot.
        if (type == launcher_a || (launcher_b >= 0 && type == launcher_b))
            return true;
    }
    return false;
}

void Agent::delay_attacks(float seconds)
{
    core::Timer& next_attack = melee_timers[2];
    const int64_t stamp = static_cast<int64_t>(core::clock_ticks[core::kMissionClock]) +
                          core::clock_units_to_ticks(seconds);
    // A delay only moves the next attack later: if it already starts at 300000 and the new stamp
    // is 280000, it stays. Repeated calls therefore do not add up.
    if (static_cast<int64_t>(next_attack.start) < stamp)
        next_attack.start = static_cast<uint64_t>(stamp);
    // Only agents whose player number is above 0 have the delay sent on; the local timer has
    // already moved for the others too.
    if (core::game_context().is_server() && network_player > 0) {
        MissionEvent event;
        event.kind = MissionEventKind::attack_delay;
        event.player = network_player;
        event.agent = id();
        event.seconds = seconds;
        mission_network().send_event(event);
    }
    if (the_mission().player_agent == id() && seconds > kVoiceDelaySeconds)
        play_voice(false, kVoiceHeldBack);
}

bool Agent::is_camera_target_valid() const
{
    if (!is_human() || !entity)
        return false;
    // In multiplayer a dead agent remains a target for a limited time; elsewhere it remains one as
    // long as it has an entity.
    if (core::game_context().is_multiplayer() && !is_alive())
        return state_timers[kTimerDeath].get_elapsed_seconds() < kDeathCameraDelay;
    return true;
}

int32_t Agent::count_enemies_following() const
{
    const Mission& m = the_mission();
    int32_t count = 0;
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id)) {
        const Agent& other = m.get_agent(id);
        if (!other.is_human() || other.ai.followed_agent != index || m.get_relation(*this, other) != kRelationEnemy)
            continue;
        ++count;
        // A mounted follower counts twice, so two on foot and one rider give 4.
        if (other.has_mount())
            ++count;
    }
    return count;
}

scene::Entity* Agent::get_ground_entity() const { return find_face_entity(ground_face); }

}  // namespace zyn::mission
