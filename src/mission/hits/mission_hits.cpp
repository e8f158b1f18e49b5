// The hand-over of a blow to its victim: the friendly-fire rules of network
// games, the victim's armour, and the strongest hit of a frame kept as the
// victim's pending hit, and the kicks' hand-over to it.

#include <algorithm>

#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "core/seam.h"
#include "mission/agent/combat/combat_hooks.h"
#include "mission/mission.h"

namespace zyn::mission {

namespace {

constexpr float kFullShare = 100.0f;
constexpr float kHorseReflectedFactor = 0.1f;  // an attacker on foot hurting a friend's horse

void clamp_raw_damage(Hit& hit) { hit.raw_damage = std::min(hit.raw_damage, kMaxRawDamage); }

// A percentage share of d: 1..99 scale it, 100 and above leave it whole.
float share_of(float d, int32_t percent)
{
    if (percent >= 1 && percent <= 99)
        return d * static_cast<float>(percent) / kFullShare;
    return d;
}

void queue_from_melee(Agent& attacker, Agent& victim, const Hit& hit)
{
    Mission* current = mission();
    if (!current)
        return;
    Hit copy = hit;
    (void)current->queue_hit(attacker.id(), victim.id(), copy);
}

// Made now, so all_seams() lists it before a hit is queued.
[[maybe_unused]] const bool g_queue_hit_seam_made = (queue_hit_seam(), true);

}  // namespace

float Mission::queue_hit(int32_t attacker, int32_t victim, Hit& hit)
{
    Agent& target = get_agent(victim);
    if (is_live_agent(attacker)) {
        Agent& source = get_agent(attacker);
        const int32_t relation = get_agent_relation(attacker, victim);
        if (relation == 0) {
            if (!((template_flags & kTemplateHorsesHittable) && target.kind == kAgentHorse))
                return 0.0f;
        } else if (relation == 1) {
            if (config::settings::battle.bNoFriendlyFireForBots && source.is_ai())
                return 0.0f;
            if (!core::game_context().is_single_player()) {
                if (friendly_fire.enabled != 1 || no_friendly_fire)
                    return 0.0f;
                // The 1000 clamp comes before the armour here as on the
                // ordinary path, so the armour never sees a wild raw damage.
                clamp_raw_damage(hit);
                target.apply_armour(hit);
                const float d = hit.damage;
                float result = 0.0f;
                if (friendly_fire.friend_percent > 0) {
                    hit.damage = share_of(d, friendly_fire.friend_percent);
                    target.keep_strongest_hit(hit);
                    result = hit.damage;
                }
                hit.damage = d;
                if (friendly_fire.self_percent <= 0)
                    return result;
                // The reflected share is not armoured again and still names
                // the attacker.
                hit.bone = 0;
                hit.damage = share_of(d, friendly_fire.self_percent);
                if (target.kind == kAgentHorse) {
                    if (source.has_mount()) {
                        get_agent(source.mount).keep_strongest_hit(hit);
                    } else {
                        hit.damage *= kHorseReflectedFactor;
                        source.keep_strongest_hit(hit);
                    }
                } else {
                    source.keep_strongest_hit(hit);
                }
                return result;
            }
        }
    }
    clamp_raw_damage(hit);
    target.apply_armour(hit);
    target.keep_strongest_hit(hit);
    return hit.damage;
}

core::Seam<QueueHitStep>& queue_hit_seam()
{
    static core::Seam<QueueHitStep> seam("mission: hit queue", queue_from_melee);
    return seam;
}

void queue_hit(Agent& attacker, Agent& victim, const Hit& hit) { queue_hit_seam().get()(attacker, victim, hit); }

}  // namespace zyn::mission
