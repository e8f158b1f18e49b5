// A party's counts of stacks and troops, its limits and its skill levels.

#include <algorithm>

#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/troops/troop_experience.h"
#include "campaign/troops/troop_levels.h"
#include "config/campaign_settings.h"
#include "script/hooks/engine_hooks.h"
#include "script/interpreter/script.h"
#include "script/records/skill.h"
#include "script/records/troop.h"

namespace zyn::campaign {

namespace {

constexpr int32_t kLeadershipSkill = 1;
constexpr int32_t kPrisonerManagementSkill = 2;
// A skill with this flag gives the party bonus levels by its leader's level.
constexpr int32_t kSkillLeaderBonusFlag = 0x10;
constexpr std::array<int32_t, 4> kLeaderBonusLevels{2, 5, 8, 10};

// Falls back to troop 0 when no game is running, so the comparisons below then treat troop 0 as
// the player.
int32_t player_troop()
{
    const Game* current = game();
    return current ? current->player_troop : 0;
}

}  // namespace

// Stops at the first prisoner, so it relies on all member stacks standing before the prisoner
// stacks. A member stack placed after a prisoner would be counted as a prisoner by this and by the
// methods built on it.
int32_t Party::count_member_stacks() const
{
    int32_t i = 0;
    while (i < stack_count && !get_stack(i).is_prisoner())
        ++i;
    return i;
}

int32_t Party::count_prisoner_stacks() const { return stack_count - count_member_stacks(); }

int32_t Party::count_member_troops() const
{
    int32_t troops = 0;
    for (int32_t i = 0, end = count_member_stacks(); i < end; ++i)
        troops += get_stack(i).count;
    return troops;
}

int32_t Party::count_prisoner_troops() const
{
    int32_t troops = 0;
    for (int32_t i = count_member_stacks(); i < stack_count; ++i)
        troops += get_stack(i).count;
    return troops;
}

int32_t Party::count_all_troops() const
{
    int32_t troops = 0;
    for (int32_t i = 0; i < stack_count; ++i)
        troops += get_stack(i).count;
    return troops;
}

// The filter bits combine: a stack drops out as soon as one exclusion matches it. Each stack is
// tested for itself, so unlike the member and prisoner counts this does not depend on stack order.
int32_t Party::count_troops(uint32_t filter) const
{
    const int32_t player = player_troop();
    int32_t troops = 0;
    for (int32_t i = 0; i < stack_count; ++i) {
        const PartyStack& stack = get_stack(i);
        const bool hero = is_hero_troop(stack.troop);
        const bool left_out = ((filter & kCountNoPlayer) && stack.troop == player) ||
                              ((filter & kCountNoLeaderHero) && i == 0 && hero) ||
                              ((filter & kCountNoHeroes) && hero) ||
                              ((filter & kCountNoWoundedHeroes) && hero && is_troop_wounded(stack.troop, player)) ||
                              ((filter & kCountNoRegulars) && !hero) ||
                              ((filter & kCountNoPrisoners) && stack.is_prisoner());
        if (left_out)
            continue;
        // Only regulars lose their wounded here: 10 troops with 3 wounded count as 7. A hero's
        // wounds are asked of the troop instead, through kCountNoWoundedHeroes. The clamp below
        // keeps a stack with more wounded than troops from lowering the total.
        const int32_t counted = (filter & kCountHealthyRegulars) && !hero ? stack.count - stack.wounded : stack.count;
        troops += std::max(counted, 0);
    }
    return troops;
}

// Maps a zero-based index among the able members, the player left out, to the index of the stack
// holding that member. With healthy stacks of 3 and 4, n = 2 gives the first and n = 3 the second,
// since the running total must exceed n. Returns -1 when n is at or past the total.
int32_t Party::find_stack_by_member_index(int32_t n) const
{
    const int32_t player = player_troop();
    int32_t members = 0;
    for (int32_t i = 0; i < stack_count; ++i) {
        const PartyStack& stack = get_stack(i);
        if (stack.is_prisoner() || stack.troop == player)
            continue;
        const bool hero = is_hero_troop(stack.troop);
        if (hero && is_troop_wounded(stack.troop, player))
            continue;
        members += std::max(hero ? stack.count : stack.count - stack.wounded, 0);
        if (members > n)
            return i;
    }
    return -1;
}

int32_t Party::get_companion_limit() const
{
    // An answer from the script hook replaces the whole calculation, settings included.
    if (const auto answer = script::ask_engine_hook_answer(script::kHookGameGetPartyCompanionLimit, 0, {id, 0}))
        return static_cast<int32_t>(*answer);
    const int32_t leader = stack_count > 0 ? get_stack(0).troop : -1;
    const int32_t leadership = get_troop_skill_level(leader, kLeadershipSkill, true);
    // The troop record has no companion bonus of its own yet: it adds nothing.
    return leadership * config::settings::campaign.iLeadershipSkillBonus +
           config::settings::campaign.iBaseCompanionLimit;
}

int32_t Party::get_prisoner_limit() const
{
    if (const auto answer = script::ask_engine_hook_answer(script::kHookGameGetPartyPrisonerLimit, 0, {id, 0}))
        return static_cast<int32_t>(*answer);
    const int32_t leader = stack_count > 0 ? get_stack(0).troop : -1;
    // There is no base amount here, so a leader at level 0 may hold no prisoners unless the hook
    // answers otherwise.
    return get_troop_skill_level(leader, kPrisonerManagementSkill, true) *
           config::settings::campaign.iPrisonerManagementSkillBonus;
}

int32_t Party::get_skill_level(int32_t skill) const
{
    const int32_t player = player_troop();
    int32_t leader_level = 0;
    if (stack_count > 0) {
        const int32_t leader = get_stack(0).troop;
        // A wounded leader keeps level 0, which also costs the party the leader bonus below.
        if (!is_troop_wounded(leader, player))
            leader_level = get_troop_skill_level(leader, skill, leader == player);
    }
    int32_t best = leader_level;
    for (int32_t i = 1; i < stack_count; ++i) {
        const PartyStack& stack = get_stack(i);
        if (stack.is_prisoner() || !is_hero_troop(stack.troop) || is_troop_wounded(stack.troop, player))
            continue;
        best = std::max(best, get_troop_skill_level(stack.troop, skill, stack.troop == player));
    }
    // The validity check must come first, as the skill indexes the records directly.
    if (script::is_valid_skill(skill) && (script::skills()[static_cast<size_t>(skill)].flags & kSkillLeaderBonusFlag)) {
        // The bonus follows the leader's own level, not the best one: a leader at 5 and a
        // companion at 7 give 7 + 2 = 9. The sum is not capped.
        for (const int32_t level : kLeaderBonusLevels)
            best += leader_level >= level ? 1 : 0;
    }
    return best;
}

void Party::add_stack_xp(int32_t i, int32_t xp)
{
    PartyStack& stack = get_stack(i);
    script::Troop* troop = script::find_troop(stack.troop);
    if (!troop)
        return;
    if (troop->flags & script::kTroopFlagHero) {
        // A hero's experience belongs to the troop record, so the stack stays untouched.
        troop->experience = saturating_add(troop->experience, xp);
        return;
    }
    if (troop->upgrade_troop == 0)
        return;
    stack.experience += static_cast<float>(xp);
    const float threshold = static_cast<float>(get_upgrade_xp(stack.troop));
    // With a threshold of 100, 250 points make two more troops upgradable and leave 50. The bound
    // on the stack's count also ends the loop if the threshold is 0.
    while (stack.experience >= threshold && stack.upgradable < stack.count) {
        ++stack.upgradable;
        stack.experience -= threshold;
    }
    // Once the whole stack can upgrade, leftover experience is dropped rather than saved for
    // troops who join later.
    if (stack.upgradable >= stack.count)
        stack.experience = 0.0f;
}

}  // namespace zyn::campaign
