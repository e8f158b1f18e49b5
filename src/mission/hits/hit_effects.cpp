// Mission::play_hit_effects marks the agents near a hit with blood and, on
// a server, tells the players near it to do the same;
// Mission::spawn_particle_burst starts a particle system at a frame.

#include "mission/hits/hit_effects.h"

#include "config/application_settings.h"
#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "mission/agent/agent.h"
#include "core/random/random_draws.h"
#include "mission/agent/combat/hit.h"
#include "resources/characters/face_params.h"
#include "resources/characters/skin.h"
#include "mission/mission.h"
#include "mission/network/mission_network.h"
#include "scene/entities/particle_system.h"
#include "scene/scene.h"
#include "script/items/item_kind.h"
#include "script/records/particle_system_kind.h"

namespace zyn::mission {

namespace {

constexpr float kBluntMarkFactor = 0.4f;
constexpr float kPierceMarkFactor = 0.7f;
constexpr float kBloodReachSquared = 2.25f;          // 1.5 m
constexpr float kPolearmRiderReachSquared = 4.84f;   // 2.2 m
constexpr float kPolearmFootReachSquared = 3.0625f;  // 1.75 m
constexpr float kMarkHeightBelowHit = 1.0f;
constexpr float kOffsetReachSquared = 16.0f;  // an agent farther from the hit is not named
// The two levels of iBloodStains are compared with >=, so each includes the one below. Level 1
// allows marks near the player's living agent, and level 2 adds those near the camera.
constexpr int32_t kStainsNearPlayer = 1;
constexpr int32_t kStainsEverywhere = 2;
constexpr int32_t kDamagePierce = 1;
constexpr uint32_t kTemplateNoBlood = 0x100;
constexpr uint32_t kDefaultBloodColour = 0xFF660202;
constexpr float kBluntBloodDamage = 30.0f;  // a blunt blow bleeds only above this, and only half the time
constexpr float kBluntBloodChance = 0.5f;
constexpr float kBloodDamage = 1.0f;
constexpr float kMissileSoundSpread = 0.1f;
constexpr float kBlowSoundSpread = 0.15f;
constexpr int32_t kSlotArrowHitBody = 100;
constexpr int32_t kSlotBluntHit = 101;
constexpr int32_t kSlotPlayerHitByArrow = 102;
// The slot is found by adding to this base, so the eight melee sounds must stay together in this
// order, from 117 to 124.
constexpr int32_t kSlotFirstMeleeHit = 117;  // + 4 wooden, + 2 high armour, + 1 high damage
constexpr int32_t kSlotBulletHitBody = 128;
constexpr int32_t kSlotPlayerHitByBullet = 129;
constexpr uint64_t kItemFlagWoodenHit = 0x20000;
constexpr int32_t kHitEffectsDamageBlunt = 2;

// The agent's mount when it has one with an entity, else its rider with one; null when neither.
Agent* mounted_partner(Mission& m, Agent& agent)
{
    // The mount is tried first, and an agent whose mount fails a check still falls through to its
    // rider. The index and liveness tests come before get_agent, so a stale or negative index is
    // not looked up.
    if (agent.mount >= 0 && m.is_live_agent(agent.mount) && m.get_agent(agent.mount).entity)
        return &m.get_agent(agent.mount);
    if (agent.rider >= 0 && m.is_live_agent(agent.rider) && m.get_agent(agent.rider).entity)
        return &m.get_agent(agent.rider);
    return nullptr;
}

// The agent as the hit-effect event names it, and its offset from the hit.
void name_for_peers(const Mission& m, int32_t agent, const core::Vec3& point, int32_t& named, core::Vec3& offset)
{
    // An agent that is negative, not live or without an entity keeps its number and a zero offset.
    named = agent;
    offset = core::Vec3{};
    if (agent < 0 || !m.is_live_agent(agent) || !m.get_agent(agent).entity)
        return;
    const core::Vec3 at = m.get_agent(agent).position.to_vec3();
    // Adding the offset to the agent's position gives the hit point back. An agent 3 m away (9 <
    // 16) is named with its offset; one 5 m away (25) becomes -1 with a zero offset.
    if ((at - point).length_squared() < kOffsetReachSquared)
        offset = point - at;
    else
        named = -1;
}

uint32_t blood_colour_of(const Agent& agent)
{
    // A non-human agent takes its colour from its horse item's record, a human from its skin.
    // Either one falls back to the default when the record is not found.
    if (!agent.is_human()) {
        const script::ItemKind* horse = agent.horse_item.find_kind();
        return horse ? horse->hit_effect_color : kDefaultBloodColour;
    }
    const resources::Skin* skin = resources::find_skin(agent.skin);
    return skin ? skin->color : kDefaultBloodColour;
}

}  // namespace

HitSound choose_hit_sound(const Hit& hit, float damage)
{
    // Bare hands and a weapon whose record is not found both end as null and share the blunt thud
    // below.
    const script::ItemKind* weapon = hit.weapon.kind >= 0 ? hit.weapon.find_kind() : nullptr;
    if (!weapon)
        return {kSlotBluntHit, kSlotBluntHit, kBlowSoundSpread};
    if (weapon->is_ranged_weapon()) {
        if (config::settings::battle.bUseCrossbowAsFirearm && weapon->get_type() == script::kItemTypeCrossbow)
            return {kSlotBulletHitBody, kSlotPlayerHitByBullet, kMissileSoundSpread};
        return {kSlotArrowHitBody, kSlotPlayerHitByArrow, kMissileSoundSpread};
    }
    // Any blunt damage counts as wooden, whatever the weapon's flags say.
    const bool wooden = weapon->has_flag(kItemFlagWoodenHit) || hit.damage_type == kHitEffectsDamageBlunt;
    const bool high_armour = hit.soaked >= config::settings::battle.iMinSoakedDamageForHighArmorHit;
    const bool high_damage = damage >= config::settings::battle.fMinInflictedDamageForHighDamageHit;
    // Each condition adds its own power of two, so no two combinations share a slot. A blunt blow
    // with enough soaked damage but low inflicted damage gives 117 + 4 + 2 = 123.
    const int32_t slot = kSlotFirstMeleeHit + 4 * static_cast<int32_t>(wooden) + 2 * static_cast<int32_t>(high_armour) +
                         static_cast<int32_t>(high_damage);
    return {slot, slot, kBlowSoundSpread};
}

// The sound comes before the blood tests, so a hit without blood is still heard. False can mean
// too little damage, but also that the template or the settings hide blood.
bool show_hit_on_agent(Agent& victim, const Hit& hit, int32_t attacker, float damage)
{
    if ((hit.flags & kHitFlagScripted) == 0) {
        const HitSound sound = choose_hit_sound(hit, damage);
        victim.play_sound(true, sound.slot, sound.own_slot, sound.spread);
    }
    // The random draw is made just for blunt damage above 30, because && stops earlier otherwise.
    // Other hits take no number from the generator here.
    const bool bleeds = hit.damage_type == kHitEffectsDamageBlunt
                            ? damage > kBluntBloodDamage && core::random_unit_float() < kBluntBloodChance
                            : damage > kBloodDamage;
    Mission& m = *mission();
    if (!bleeds || (m.template_flags & kTemplateNoBlood) != 0 || !config::settings::battle.bBlood)
        return false;
    m.play_hit_effects(attacker, victim.id(), hit.point.to_vec3(), hit.impact_direction.to_vec3(), damage,
                       hit.damage_type, blood_colour_of(victim));
    return true;
}

float hit_mark_factor(int32_t damage_type)
{
    switch (damage_type) {
    case kHitEffectsDamageBlunt:
        return kBluntMarkFactor;
    case kDamagePierce:
        return kPierceMarkFactor;
    default:
        return 1.0f;
    }
}

float blood_reach_squared(const Agent& agent)
{
    const script::ItemKind* weapon = agent.get_wielded_item(0).find_kind();
    // A polearm widens the reach while an attack is under way. At rest its bearer has the same 1.5
    // m as everyone else.
    if (weapon && weapon->get_type() == script::kItemTypePolearm && agent.attack.attack_phase != kAttackIdle)
        return agent.has_mount() ? kPolearmRiderReachSquared : kPolearmFootReachSquared;
    return kBloodReachSquared;
}

bool is_within_blood_reach(const Agent& agent, const core::Vec3& point)
{
    // For a hit at height 1.5, an agent at height 0 and 1 m to the side is measured from height
    // 0.5: 1 + 0.25 = 1.25, under 2.25, so it is marked.
    const core::Vec3 below{point.x, point.y, point.z - kMarkHeightBelowHit};
    return (agent.position.to_vec3() - below).length_squared() < blood_reach_squared(agent);
}

BurstChoice choose_burst(int32_t kind, uint32_t kind_flags, int32_t count, float camera_distance_squared)
{
    // The cheaper variant must be the very next kind number. The halving rounds down, so 5
    // particles become 2 and a single one becomes 0. At exactly 25 m the full kind is still used.
    if ((kind_flags & kParticleCheaperNextKind) != 0 && camera_distance_squared > kCheapBurstDistanceSquared)
        return {kind + 1, count / 2};
    return {kind, count};
}

bool Mission::are_hit_marks_shown(const core::Vec3& point) const
{
    if (!config::settings::battle.bBlood || (template_flags & kTemplateKnockOutOnly) != 0)
        return false;
    const int32_t stains = config::settings::battle.iBloodStains;
    const bool near_camera = stains >= kStainsEverywhere &&
                             (point - camera_frame.origin.to_vec3()).length_squared() < kBloodViewReachSquared;
    // This is worked out first so that the distance test below reads the player's agent only when
    // it is live.
    const bool player_alive = is_live_agent(player_agent) && get_agent(player_agent).is_alive();
    const bool near_player = stains >= kStainsNearPlayer && player_alive &&
                             (point - get_agent(player_agent).position.to_vec3()).length_squared() <
                                 kBloodViewReachSquared;
    return near_camera || near_player;
}

// A client marks the attacker's side and stops. Any other machine marks the agents near the hit if
// the marks can be seen there, and a server then also sends the event.
void Mission::play_hit_effects(int32_t attacker, int32_t victim, const core::Vec3& point, const core::Vec3& direction,
                               float strength, int32_t damage_type, uint32_t colour)
{
    const core::GameContext& context = core::game_context();
    // With a strength of 40, a blunt hit marks with 16 and a piercing one with 28.
    const float mark = hit_mark_factor(damage_type) * strength;
    // A client repeats the server's marks on the attacker and its partner.
    if (context.is_client()) {
        // The client makes no distance test of its own here. At level 1 it needs a living player
        // agent, and at level 2 it does not.
        const int32_t stains = config::settings::battle.iBloodStains;
        const bool player_alive = is_live_agent(player_agent) && get_agent(player_agent).is_alive();
        if ((stains >= kStainsEverywhere || (stains == kStainsNearPlayer && player_alive)) && is_live_agent(attacker)) {
            Agent& a = get_agent(attacker);
            a.mark_blood(point, mark, colour);
            if (Agent* partner = mounted_partner(*this, a))
                partner->mark_blood(point, mark, colour);
        }
        return;
    }
    // Marks on every agent near the hit, where someone may see them.
    if (are_hit_marks_shown(point)) {
        // next_live_index moves id on to the next agent in use, so gaps in the pool are skipped.
        for (int32_t id = agent_pool.first_live_index(); id < agent_pool.count_in_use();
             agent_pool.next_live_index(id)) {
            Agent& g = get_agent(id);
            if (is_within_blood_reach(g, point))
                g.mark_blood(point, mark, colour);
        }
    }
    // A server tells the players near the hit, whatever it showed itself.
    if (!context.is_server())
        return;
    // One event serves all receivers; the loop below changes just its player field.
    MissionEvent event;
    event.kind = MissionEventKind::hit_effects;
    name_for_peers(*this, attacker, point, event.agent, event.offset);
    name_for_peers(*this, victim, point, event.other_agent, event.other_offset);
    event.direction = direction;
    // The strength goes out unscaled beside the damage type, so the mark factor is not yet in it.
    event.strength = strength;
    event.damage_type = damage_type;
    const NetworkPlayers players = network_players();
    // Counting starts at 1, so player 0 is not sent the event.
    for (int32_t player = 1; player < config::settings::network.iNumPlayersLimit; ++player) {
        if (!players.is_peer_in_mission(player))
            continue;
        if ((point - players.peer_position(player)).length_squared() >= kHitEffectPeerReachSquared)
            continue;
        event.player = player;
        mission_network().send_event(event);
    }
}

scene::ParticleSystem* Mission::spawn_particle_burst(int32_t kind, const core::Position& frame, int32_t count)
{
    if (!scene)
        return nullptr;
    // The flags come from the kind asked for. If it has no record they are 0, and the burst keeps
    // its full kind and count at any distance.
    const script::ParticleSystemKind* record = script::find_particle_system_kind(kind);
    const float distance_squared = (frame.origin.to_vec3() - camera_frame.origin.to_vec3()).length_squared();
    const BurstChoice burst = choose_burst(kind, record ? record->flags : 0u, count, distance_squared);
    scene::ParticleSystem* system = scene->create_particle_system();
    scene::init_particle_system(*system, burst.kind, core::Vec3{});
    // The system's own frame is carried into the given one, so this must follow
    // init_particle_system and come before emission starts.
    system->local_frame = frame.transform_to_global(system->local_frame);
    system->start_emission(burst.count);
    return system;
}

}  // namespace zyn::mission
