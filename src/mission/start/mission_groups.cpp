// Template groups: who fights. Each group keeps a count of agents still to
// spawn; every round each group that may spawn chooses one troop (from the
// site's visitors, the player or a hero placed at the site, or a party of
// one of the two sides, by the group's preferences) and spawns it at its
// entry point's cursor.

#include <algorithm>
#include <cmath>

#include "config/battle_settings.h"
#include "config/campaign_settings.h"
#include "core/context/game_context.h"
#include "core/log/log.h"
#include "core/random/crt_random.h"
#include "core/random/random_draws.h"
#include "core/text/language_table.h"
#include "mission/mission.h"
#include "resources/characters/face_key.h"
#include "scene/sites/site.h"
#include "script/records/mission_template.h"
#include "script/records/troop.h"

namespace zyn::mission {

namespace {

constexpr int32_t kMaxRounds = 100;
constexpr uint32_t kGroupEnemy = 0x1;
constexpr uint32_t kGroupFriendly = 0x2;
constexpr uint32_t kGroupPlayerOrHero = 0x4;
constexpr uint32_t kGroupSingle = 0x8;
constexpr uint32_t kGroupVisitors = 0x10;
constexpr int32_t kAnyCommandGroup = -1;  // a visitor's group left to its team
constexpr uint32_t kGroupSideA = 0x40;
constexpr uint32_t kGroupSideB = 0x80;
constexpr uint32_t kGroupSides = kGroupSideA | kGroupSideB;
constexpr uint32_t kGroupNoStackZeroHero = 0x100;
constexpr uint32_t kGroupHeroesOnlyStackZero = 0x200;
constexpr uint32_t kGroupHeroesOnly = 0x400;
constexpr uint32_t kGroupPreferFoot = 0x10000;
constexpr uint32_t kGroupPreferClass = 0x20000;
constexpr uint32_t kGroupPreferMounted = 0x40000;
constexpr uint32_t kGroupLastStackFirst = 0x1000000;
// Two bits, one of them kGroupPlayerOrHero, so groups for the player or a hero also skip the
// scaling in add_group_count().
constexpr uint32_t kGroupCountAsGiven = 0x2000004;
constexpr uint32_t kEquipmentMountedOnFoot = 0x100;
constexpr uint64_t kTroopFlagMountedSoldier = 0x1000000;
constexpr uint64_t kTroopFlagClass = 0x4000000;
constexpr int32_t kSeededMembers = 31;  // stacks and members up to this index keep their seed
constexpr int32_t kVisitorSeedCampaign = 147;
constexpr int32_t kVisitorSeedSpawned = 19;
constexpr int32_t kVisitorSeedGroup = 37;
constexpr int32_t kVisitorSeedSite = 79;
constexpr float kStackChanceBonus = 0.25f;
constexpr float kBattleSizeScale = 4.0f;
constexpr float kBattleSizeBase = 1.25f;
constexpr float kAdvantageSpan = 15.0f;
constexpr float kMinAdvantageFactor = 0.2f;
constexpr float kMaxAdvantageFactor = 2.5f;
constexpr uint32_t kMessageColour = 0xFFFFFFFF;

// Bits 12 to 14 hold the team plus one: 0x3000 gives team 2, and no bits give -1, which
// choose_group_troop() later replaces with the side.
int32_t group_team(uint32_t flags) { return static_cast<int32_t>((flags >> 12) & 7u) - 1; }

bool is_mounted(const script::Troop& troop, const script::MissionTemplateGroup& group)
{
    return (troop.flags & kTroopFlagMountedSoldier) != 0 && (group.equipment_flags & kEquipmentMountedOnFoot) == 0;
}

bool hero_fit_to_fight(const script::Troop& troop, bool player)
{
    const float threshold = player ? config::settings::campaign.fPlayerWoundedThreshold
                                   : config::settings::campaign.fHeroWoundedThreshold;
    return troop.hit_points >= threshold;
}

}  // namespace

// An fBattleSize of 0.5 gives 0.5 * 4 + 1.25 = 3.25 at advantage 0. The advantage factor is held
// at 0.2 from -12 down and at 2.5 from 22.5 up, so a lopsided battle neither empties a side nor
// floods it.
float battle_size_factor(float advantage)
{
    const float size = config::settings::battle.fBattleSize * kBattleSizeScale + kBattleSizeBase;
    return size * std::clamp((advantage + kAdvantageSpan) / kAdvantageSpan, kMinAdvantageFactor, kMaxAdvantageFactor);
}

// Mode 2 takes the side from other_side: the player is on side A when it is 1, on B otherwise. An
// unlisted mode gives no group to the player, which makes every side group an enemy in
// is_enemy_group().
bool Mission::is_player_side_group(uint32_t flags) const
{
    switch (side_mode) {
    case 0:
        return (flags & kGroupSideA) != 0;
    case 1:
        return (flags & kGroupSideB) != 0;
    case 2:
        return other_side == 1 ? (flags & kGroupSideA) != 0 : (flags & kGroupSideB) != 0;
    default:
        return false;
    }
}

bool Mission::is_enemy_group(uint32_t flags) const
{
    return (flags & kGroupEnemy) != 0 || ((flags & kGroupSides) != 0 && !is_player_side_group(flags));
}

// Turns a requested number into pending agents by the group's kind and reopens the group. The
// caller must pass a valid j, since it indexes groups and group_exhausted directly; a zero request
// changes nothing, not even the exhausted mark.
void Mission::add_group_count(int32_t j, int32_t n)
{
    if (n == 0)
        return;
    script::MissionTemplateGroup& group = get_template().groups[static_cast<size_t>(j)];
    const uint32_t flags = group.spawn_flags;
    if ((flags & kGroupCountAsGiven) == 0) {
        if ((flags & kGroupSingle) != 0) {
            n = 1;
        } else if ((flags & kGroupVisitors) != 0) {
            n = j < scene::kSiteEntrySlotCount
                    ? static_cast<int32_t>(get_site().entry_slots[static_cast<size_t>(j)].values.size())
                    : 0;
        } else {
            const float advantage = static_cast<float>(is_enemy_group(flags) ? -battle_advantage : battle_advantage);
            // The advantage is negated for enemies so one value serves both sides. With the factor
            // at 3.25, a request for 4 becomes 13; the floor of 1 keeps a small group from scaling
            // away.
            n = std::max(1, resources::round_half_down(battle_size_factor(advantage) * static_cast<float>(n)));
        }
    }
    group.pending_count += n;
    group_exhausted[static_cast<size_t>(j)] = false;
}

void Mission::add_reinforcements(int32_t j, int32_t n)
{
    // An entry the template does not have is refused.
    if (j < 0 || j >= get_template().group_count()) {
        core::show_screen_message(core::EngineString("Invalid entry no for add_reinforcements"), kMessageColour);
        return;
    }
    // The entry point starts its rows again.
    const script::MissionTemplateGroup& group = get_template().groups[static_cast<size_t>(j)];
    EntryPoint& entry = entry_points[static_cast<size_t>(group.entry_point)];
    entry.cursor = entry.origin_frame;
    entry.rows = 0;
    entry.in_row = 0;
    add_group_count(j, n);
    // The arrivals are announced.
    if (is_enemy_group(group.spawn_flags))
        announce_enemy_arrivals = true;
    else
        announce_friendly_arrivals = true;
}

void Mission::spawn_reinforcements()
{
    script::MissionTemplate& battle = get_template();
    // Each group places at most one agent a round, so groups fill up side by side. Pending counts
    // of 2, 5 and 1, if every choice succeeds, take rounds of 3, 2, 1, 1 and 1 agents; the sixth
    // round spawns nothing and ends the loop.
    for (int32_t round = 0; round < kMaxRounds; ++round) {
        bool spawned = false;
        for (int32_t j = 0; j < battle.group_count() && j < kMaxTemplateGroups; ++j) {
            script::MissionTemplateGroup& group = battle.groups[static_cast<size_t>(j)];
            // A group with visitors still listed is served whatever its pending count or exhausted
            // mark says; the list itself is the limit.
            const bool visitors = (group.spawn_flags & kGroupVisitors) != 0 && j < scene::kSiteEntrySlotCount &&
                                  !get_site().entry_slots[static_cast<size_t>(j)].values.empty();
            if (!visitors && (group.pending_count <= 0 || group_exhausted[static_cast<size_t>(j)]))
                continue;
            if (!spawn_from_group(j))
                continue;
            // Counts change only after a successful choice, so a group passed over is still owed
            // its agent. The cursor moves last, so the first agent stands on the cursor's starting
            // place.
            group.pending_count -= 1;
            group.spawned_count += 1;
            advance_entry_point(group.entry_point);
            spawned = true;
        }
        if (!spawned)
            break;
    }
}

bool Mission::spawn_from_group(int32_t j)
{
    const GroupTroopChoice choice = choose_group_troop(j);
    if (choice.troop < 0)
        return false;
    const script::MissionTemplateGroup& group = get_template().groups[static_cast<size_t>(j)];
    SpawnRequest request;
    request.frame = entry_points[static_cast<size_t>(group.entry_point)].cursor;
    request.entry = group.entry_point;
    request.troop = choice.troop;
    request.party = choice.party;
    request.stack = choice.stack;
    request.team = choice.team;
    request.command_group = choice.command_group;
    request.party_member = choice.seed;
    request.skin = script::get_troop(choice.troop).get_skin();
    request.override_mask = group.equipment_flags;
    request.ai_flags = group.ai_flags;
    request.override_count = group.override_count;
    request.overrides = group.overrides;
    const int32_t id = spawn_agent_with_horse(request);
    if (is_live_agent(id))
        get_agent(id).spawn_value = j;
    // True as soon as a troop was chosen, because the choice has already used it up by popping a
    // visitor, setting in_battle or raising a stack's count.
    return true;
}

// Picks one troop and marks it taken, so each call has lasting effects and belongs with a spawn.
// The visitors flag outranks the player-or-hero flag, which outranks the side flags. A choice with
// a negative troop means none was found.
GroupTroopChoice Mission::choose_group_troop(int32_t j)
{
    const script::MissionTemplateGroup& group = get_template().groups[static_cast<size_t>(j)];
    const uint32_t flags = group.spawn_flags;
    GroupTroopChoice choice;
    choice.team = choice.command_group = group_team(flags);
    int32_t side = -1;
    const int32_t player_troop = campaign.player_troop;

    if ((flags & kGroupVisitors) != 0) {
        // The site's visitors of this group, last first.
        if (j >= scene::kSiteEntrySlotCount)
            return choice;
        scene::SiteEntrySlot& visitors = get_site().entry_slots[static_cast<size_t>(j)];
        if (visitors.values.empty())
            return choice;
        // In network games the lists scripts filled with teams and command
        // groups run beside the troops: the last of each goes with the last troop.
        const bool teamed = core::game_context().is_multiplayer() && visitors.teams.size() == visitors.values.size() &&
                            visitors.groups.size() == visitors.values.size();
        choice.troop = visitors.values.back();
        visitors.values.pop_back();
        if (teamed) {
            choice.team = visitors.teams.back();
            choice.command_group = visitors.groups.back() != kAnyCommandGroup ? visitors.groups.back() : choice.team;
            visitors.teams.pop_back();
            visitors.groups.pop_back();
        }
        choice.seed = visitors.value;
        // Visitors without a seed of their own get a repeatable one: campaign seed 2, 3 already
        // spawned, group 1 and site 4 give 294 + 57 + 37 + 316 = 704.
        if (choice.seed == scene::kEmptyEntrySlotValue)
            choice.seed = campaign.random_seed * kVisitorSeedCampaign + group.spawned_count * kVisitorSeedSpawned +
                          j * kVisitorSeedGroup + site * kVisitorSeedSite;
    } else if ((flags & kGroupPlayerOrHero) != 0) {
        // The player at the player's entry, else a hero placed here.
        if (group.entry_point == player_entry) {
            choice.troop = player_troop;
        } else if (frame_counter == 0 && script::troop_count() >= 2) {
            // Runs from the highest troop number down and stops before 0. The in_battle mark set
            // below makes the next call find the next hero of the same entry.
            for (int32_t t = script::troop_count() - 1; t >= 1; --t) {
                const script::Troop& troop = script::get_troop(t);
                if (troop.site == site && troop.entry == group.entry_point && !troop.in_battle) {
                    choice.troop = t;
                    break;
                }
            }
        }
    } else {
        // A party of one of the sides.
        std::vector<int32_t> parties;
        const int32_t player_list = 1 - other_side;
        auto side_list = [&](int32_t list) {
            std::vector<int32_t> ids;
            if (list >= 0 && list < kSideCount) {
                for (int32_t i = 0; i < side_party_counts[static_cast<size_t>(list)]; ++i)
                    ids.push_back(side_parties[static_cast<size_t>(list)][static_cast<size_t>(i)]);
            }
            return ids;
        };
        bool from_list = true;
        if ((flags & kGroupSides) != 0) {
            const bool players = is_player_side_group(flags);
            const script::Troop* player = script::find_troop(player_troop);
            // Until the player is in the battle, groups of the player's side draw from the main
            // party alone, where choose_party_stack() offers stack 0 as the player first. Later
            // calls see in_battle set and use the whole side.
            if (players && player && !player->in_battle) {
                from_list = false;
                side = 0;
            } else {
                side = players ? 0 : 1;
                parties = side_list(players ? player_list : other_side);
            }
        } else if ((flags & kGroupEnemy) != 0) {
            parties = side_list(other_side);
            choice.team = choice.command_group = 1;
        } else if ((flags & kGroupFriendly) != 0) {
            parties = side_list(player_list);
            choice.team = choice.command_group = 0;
        } else {
            from_list = false;
        }
        if (!from_list)
            parties = {campaign.main_party};
        // An empty side list has no party to draw from: the group is exhausted.
        if (parties.empty()) {
            group_exhausted[static_cast<size_t>(j)] = true;
            return choice;
        }
        const int32_t party = from_list
                                  ? parties[static_cast<size_t>(core::random_int(static_cast<int32_t>(parties.size())))]
                                  : parties.front();
        choose_party_stack(j, party, parties, choice);
    }
    // The troop is in the battle; a hero has no seed.
    if (choice.troop >= 0) {
        script::Troop& troop = script::get_troop(choice.troop);
        // This mark keeps a hero from entering twice: both the site search above and the stack
        // search in choose_party_stack() skip heroes who have it.
        troop.in_battle = 1;
        if (troop.is_hero())
            choice.seed = -1;
    }
    // No team: the side's.
    if (choice.team == -1)
        choice.team = choice.command_group = side;
    // The team may still be -1 here, since side is set only for groups with a side flag.
    return choice;
}

// Surveys the open soldiers of all listed parties, then takes one from the chosen party. When
// nothing is taken, choice stays as it came in and the group may try again in a later round.
void Mission::choose_party_stack(int32_t j, int32_t party, const std::vector<int32_t>& parties,
                                 GroupTroopChoice& choice)
{
    const script::MissionTemplateGroup& group = get_template().groups[static_cast<size_t>(j)];
    const uint32_t flags = group.spawn_flags;
    const int32_t player_troop = campaign.player_troop;
    // a. What kinds of soldier are still to be had.
    StackAvailability available;
    // Assumed exhausted until one open stack is found in any listed party, so picking a party with
    // nobody left does not close the group.
    group_exhausted[static_cast<size_t>(j)] = true;
    for (int32_t p : parties) {
        const CampaignParty* side_party = campaign.find_party(p);
        if (!side_party)
            continue;
        for (const PartyStack& stack : side_party->stacks) {
            // Stops instead of skipping, so it counts on prisoner stacks standing after all others
            // in a party.
            if ((stack.flags & kPartyStackPrisoners) != 0)
                break;
            const script::Troop* troop = script::find_troop(stack.troop);
            if (!troop)
                continue;
            bool open = false;
            bool mounted = false;
            if (troop->is_hero()) {
                open = stack.spawned_count == 0 && hero_fit_to_fight(*troop, stack.troop == player_troop);
                mounted = !troop->equipment[script::kEquipmentHorse].is_empty();
            } else {
                // Wounded and spawned members are both gone from the stack: of 10 with 3 wounded,
                // the stack stays open through 6 spawned and closes at 7.
                open = stack.wounded_count + stack.spawned_count < stack.member_count;
                mounted = is_mounted(*troop, group);
            }
            if (!open)
                continue;
            group_exhausted[static_cast<size_t>(j)] = false;
            if (mounted)
                available.mounted = true;
            else if ((troop->flags & kTroopFlagClass) != 0)
                available.of_class = true;
            else
                available.foot = true;
        }
    }
    CampaignParty* chosen = campaign.find_party(party);
    if (!chosen)
        return;
    std::vector<PartyStack>& stacks = chosen->stacks;
    const int32_t count = static_cast<int32_t>(stacks.size());
    // b. The main party's first soldier is the player.
    if (party == campaign.main_party && count > 0 && stacks[0].spawned_count == 0) {
        // Taken without is_stack_eligible(), so group preferences do not hold the player back. The
        // raised count keeps later calls from coming here again.
        choice.party = party;
        choice.stack = 0;
        choice.troop = player_troop;
        stacks[0].spawned_count = 1;
        return;
    }
    // c.
    int32_t regulars = 0;
    for (const PartyStack& stack : stacks) {
        const script::Troop* troop = script::find_troop(stack.troop);
        if (troop && !troop->is_hero() && (stack.flags & kPartyStackPrisoners) == 0)
            regulars += stack.member_count - stack.wounded_count;
    }
    const bool backwards = (flags & kGroupLastStackFirst) != 0;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t i = backwards ? count - 1 - k : k;
        PartyStack& stack = stacks[static_cast<size_t>(i)];
        script::Troop* troop = script::find_troop(stack.troop);
        if (!troop)
            continue;
        const bool hero = troop->is_hero();
        const bool open = hero ? stack.spawned_count == 0 && !troop->in_battle &&
                                     (stack.troop == player_troop || hero_fit_to_fight(*troop, false))
                               : stack.wounded_count + stack.spawned_count < stack.member_count;
        if (!open || !is_stack_eligible(group, stack, i, available))
            continue;
        if (!hero) {
            // A stack with 30 of 60 healthy regulars has a share of 0.5 and passes when the roll
            // is at most 0.75. Larger stacks thus come forward more often, and the bonus keeps
            // small ones in play. Every stack can fail its roll, and then this call chooses no
            // troop.
            const float share = regulars > 0 ? static_cast<float>(stack.member_count - stack.wounded_count) /
                                                   static_cast<float>(regulars)
                                             : 1.0f;
            if (core::random_unit_float() > share + kStackChanceBonus)
                continue;
        }
        choice.party = party;
        choice.stack = i;
        choice.troop = stack.troop;
        if (!hero) {
            choice.seed = core::crt_rand();
            if (party == campaign.main_party) {
                // spawned_count is read before it goes up below, so it is the zero-based index of
                // the member now entering: the third member of stack 2 asks for seed (2, 2).
                // Raising the count earlier would shift every member's seed by one.
                if (i <= kSeededMembers && stack.spawned_count <= kSeededMembers)
                    choice.seed = campaign.main_party_member_seed(i, stack.spawned_count);
            } else {
                choice.seed = core::crt_rand();
            }
        }
        ++stack.spawned_count;
        return;
    }
}

// Applies the hard rules first, then the preferences, which bind only while the wanted kind is
// available: with a preference for foot and no open foot soldier, everyone passes. Several
// preferences add up, since meeting one is enough. With foot and mounted both preferred and both
// available, a soldier of the class is refused, while riders and foot soldiers pass.
bool Mission::is_stack_eligible(const script::MissionTemplateGroup& group, const PartyStack& stack, int32_t index,
                                const StackAvailability& available) const
{
    const uint32_t flags = group.spawn_flags;
    const script::Troop* troop = script::find_troop(stack.troop);
    // Prisoners and troops the group does not take.
    if (!troop || (stack.flags & kPartyStackPrisoners) != 0)
        return false;
    const bool hero = troop->is_hero();
    if ((flags & kGroupHeroesOnly) != 0 && !hero)
        return false;
    // Regulars pass both index tests, which concern heroes alone; a group with both flags set
    // takes no hero at all.
    if ((flags & kGroupHeroesOnlyStackZero) != 0 && hero && index != 0)
        return false;
    if ((flags & kGroupNoStackZeroHero) != 0 && hero && index == 0)
        return false;
    // No preference takes everyone.
    if ((flags & (kGroupPreferFoot | kGroupPreferClass | kGroupPreferMounted)) == 0)
        return true;
    // Mounted, of the class, or on foot.
    const bool mounted = is_mounted(*troop, group);
    const bool of_class = !mounted && (troop->flags & kTroopFlagClass) != 0;
    const bool on_foot = !mounted && !of_class;
    // The preferences for foot and class.
    bool result = (flags & kGroupPreferFoot) != 0 && (!available.foot || on_foot);
    if ((flags & kGroupPreferClass) != 0 && (!available.of_class || of_class))
        result = true;
    // The preference for mounted.
    if ((flags & kGroupPreferMounted) != 0)
        return available.mounted && !mounted ? result : true;
    return result;
}

}  // namespace zyn::mission
