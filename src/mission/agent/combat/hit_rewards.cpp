/*
 * Turns a hit that has already been applied into experience, weapon proficiency and casualty
 * counts. The three entry points that take the mission do not call one another: each checks its
 * own conditions and writes to the agent, the troop or the campaign. Experience and proficiency
 * both refuse damage of 0.01 or less and victims that are not enemies, while casualties are
 * counted without either test. Shooting weapons scale their proficiency by shot_difficulty. The
 * victim's status must be settled before count_fall, which reads it to tell a knock-out from a
 * kill.
 */
#include "mission/agent/combat/hit_rewards.h"

#include <algorithm>
#include <cmath>

#include "config/application_settings.h"
#include "config/campaign_settings.h"
#include "core/context/game_context.h"
#include "mission/agent/agent.h"
#include "mission/agent/combat/hit.h"
#include "mission/agent/combat/hit_lines.h"
#include "mission/agent/combat/hit_reactions.h"
#include "mission/hits/player_tallies.h"
#include "mission/mission.h"
#include "script/items/item_kind.h"
#include "script/records/troop.h"

namespace zyn::mission {

namespace {

constexpr int32_t kRelationEnemy = -1;
constexpr float kMinDamageForRewards = 0.01f;
constexpr float kProficiencyPerLevel = 0.05f;
constexpr int32_t kProficiencyLevelBase = 10;
constexpr float kKnockOutOnlyProficiencyShare = 0.33f;
constexpr float kProficiencyPointShare = 0.02f;
// Bows, crossbows, thrown weapons and firearms learn by how hard the shot was.
constexpr int32_t kFirstShootingProficiency = 3;
constexpr int32_t kLastShootingProficiency = 6;
constexpr float kDifficultyOffset = 4.0f;
constexpr float kDifficultyQuarter = 0.25f;
constexpr float kDifficultyScale = 0.3f;
constexpr float kLeastDifficulty = 1.0f;
constexpr float kMostDifficulty = 12.0f;
constexpr float kHeadShotDifficulty = 1.2f;  // what the player reads for a head shot
constexpr int32_t kHumanHeadBone = 9;

// A victim without a troop counts as level 0 and still teaches something, because give_proficiency
// adds 10 to the level before scaling.
int32_t troop_level(const Agent& agent) { return agent.troop >= 0 ? agent.get_troop().level : 0; }

}  // namespace

float shot_difficulty(const core::Vec3& relative_velocity, const core::Vec3& offset)
{
    const float speed = relative_velocity.length();
    const float distance = offset.length();
    // A length of zero skips the division, so a still target or one at the shooter's own position
    // cannot divide by zero.
    const core::Vec3 v = speed > 0.0f ? relative_velocity * (1.0f / speed) : core::Vec3{};
    const core::Vec3 u = distance > 0.0f ? offset * (1.0f / distance) : core::Vec3{};
    // The cross product of two unit vectors has the sine of their angle as its length, so movement
    // straight towards or away from the shooter adds nothing. A still target at distance 20 gives
    // 1 x 6 x 0.3 = 1.8; one crossing at speed 6 gives 2.5 x 6 x 0.3 = 4.5.
    const float across = v.cross(u).length();
    const float difficulty = ((across * speed + kDifficultyOffset) * kDifficultyQuarter) *
                             ((distance + kDifficultyOffset) * kDifficultyQuarter) * kDifficultyScale;
    return std::clamp(difficulty, kLeastDifficulty, kMostDifficulty);
}

void give_fall_experience(Mission& m, const Agent& victim, int32_t person, float d)
{
    // The negated comparison also turns away a NaN, which a plain "d <= limit" would let through.
    if (person < 0 || victim.troop < 0 || !(d > kMinDamageForRewards))
        return;
    Agent& p = m.get_agent(person);
    if (p.troop < 0 || m.get_agent_relation(victim.id(), person) != kRelationEnemy)
        return;
    const float xp = kill_experience(victim.get_troop().level, (m.template_flags & kTemplateKnockOutOnly) != 0);
    if (xp == 0.0f)
        return;
    const config::settings::CampaignSettings& multipliers = config::settings::campaign;
    // A soldier's experience waits for the battle's end, for its stack.
    if (!p.get_troop().is_hero()) {
        // The cast drops the fraction at each fall, so 10.9 adds 10 and the rest is not carried
        // over.
        p.hit_total += static_cast<int32_t>(xp * multipliers.fRegularExperienceMultiplier);
        return;
    }
    // A hero's goes to its troop: the campaign adds what the mission kept.
    const float share = p.troop == m.campaign.player_troop ? multipliers.fPlayerExperienceMultiplier
                                                           : multipliers.fHeroExperienceMultiplier;
    m.campaign.hero_xp[p.troop] += static_cast<int32_t>(xp * share);
}

void give_proficiency(Mission& m, const Agent& victim, Agent& attacker, const Hit& hit, float d)
{
    const script::ItemKind* weapon = hit.weapon.find_kind();
    if (!core::game_context().is_single_player() || !attacker.is_human() || attacker.troop < 0 || !weapon ||
        !attacker.get_troop().is_hero() || !(d > kMinDamageForRewards) ||
        m.get_agent_relation(victim.id(), attacker.id()) != kRelationEnemy)
        return;
    script::Troop& troop = attacker.get_troop();
    // The index depends on whether hand 1 holds something as well as on the weapon, and it may
    // fall outside the troop's proficiencies, hence the range check that follows.
    const int32_t index = weapon->get_proficiency_index(!attacker.get_wielded_item(1).is_empty());
    if (index < 0 || index >= script::kProficiencyCount)
        return;
    const int32_t old = static_cast<int32_t>(troop.get_proficiency(index));
    const bool knock_out_only = (m.template_flags & kTemplateKnockOutOnly) != 0;
    // For a level 20 victim and 30 damage this is 30 x 0.05 x 30 = 45, which the 0.02 share below
    // turns into 0.9 points. In a knock-out-only mission the damage counts as 9.9, leaving about
    // 0.3.
    float gain = static_cast<float>(troop_level(victim) + kProficiencyLevelBase) * kProficiencyPerLevel *
                 (knock_out_only ? d * kKnockOutOnlyProficiencyShare : d);
    const bool player = attacker.id() == m.player_agent;
    if (index >= kFirstShootingProficiency && index <= kLastShootingProficiency) {
        const float difficulty = shot_difficulty(victim.get_world_velocity() - attacker.get_world_velocity(),
                                                 (victim.position - attacker.position).to_vec3());
        gain *= difficulty;
        // The head-shot factor changes only the number shown, which can therefore reach 14.4; the
        // gain keeps the plain difficulty.
        if (config::settings::messages.bShowShotDifficulty && player)
            show_shot_difficulty_line(hit.bone == kHumanHeadBone ? difficulty * kHeadShotDifficulty : difficulty);
    }
    troop.raise_proficiency(gain * kProficiencyPointShare, index);
    if (config::settings::messages.bShowProficiencyGain && attacker.troop == m.campaign.player_troop) {
        // Both readings are whole numbers, so a rise from 100.6 to 101.1 is reported as 1, and a
        // smaller one may be reported as 0.
        const int32_t now = static_cast<int32_t>(troop.get_proficiency(index));
        show_proficiency_gain_line(index, now - old, now);
    }
}

void count_fall(Mission& m, const Agent& victim, int32_t attacker, int32_t person)
{
    // Any status other than wounded is counted as a kill.
    const bool knocked_out = victim.status == kAgentWounded;
    if (attacker >= 0) {
        Agent& a = m.get_agent(attacker);
        if (knocked_out)
            ++a.knock_out_count;
        else
            ++a.kill_count;
    }
    count_player_casualty(m, attacker, victim.id(), knocked_out);
    if (core::game_context().is_single_player() && config::settings::messages.bShowCasualties) {
        // The counts above go to the attacker, but the line takes its troop from the person behind
        // it, or -1 when there is none.
        const int32_t killer_troop = person >= 0 ? m.get_agent(person).troop : -1;
        show_casualty_line(m, victim, killer_troop, knocked_out);
    }
}

}  // namespace zyn::mission
