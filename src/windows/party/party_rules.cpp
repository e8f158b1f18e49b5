/*
 * Answers the party window's questions and carries out its moves through free functions that keep
 * no state of their own: they read the current game, the troop and skill records and the settings
 * at the moment of the call. The two limits and the sale of a prisoner put the question to a
 * script hook first and fall back on a built-in rule when it gives no answer. Transfers and swaps
 * change the parties directly and keep the main party's per-soldier values in step with its
 * stacks. A transfer can remove a source stack and re-sort the target, so stack indices held from
 * before it may no longer fit.
 */
#include "windows/party/party_rules.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "campaign/economy/troop_costs.h"
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/troops/troop_levels.h"
#include "config/campaign_settings.h"
#include "core/random/crt_random.h"
#include "core/text/language_table.h"
#include "script/hooks/engine_hooks.h"
#include "script/records/skill.h"
#include "script/records/troop.h"

namespace zyn::windows {

namespace {

constexpr int32_t kPartyRuleLeadershipSkill = 1;
constexpr int32_t kPartyRulePrisonerSkill = 2;
constexpr int32_t kPartyRuleIronfleshSkill = 36;
constexpr int32_t kPartyRuleShiftCount = 10;
constexpr float kPartyRuleHealthBase = 35.0f;
constexpr float kPartyRuleHealthRounding = 0.0001f;

// Morale thresholds and their words, lowest first; above the last, "ui_excellent".
struct PartyMoraleStep {
    // Exclusive upper bound: a morale equal to it already belongs to the next step.
    float below;
    const char* key;
};
// Both lookups return the first entry whose bound lies above the morale, so the bounds must keep
// ascending; an entry out of order would hide the ones after it.
constexpr std::array<PartyMoraleStep, 8> kPartyMoraleSteps{{{0.1f, "ui_terrible"},
                                                            {0.2f, "ui_very_low"},
                                                            {0.3f, "ui_low"},
                                                            {0.4f, "ui_below_average"},
                                                            {0.6f, "ui_average"},
                                                            {0.7f, "ui_above_average"},
                                                            {0.8f, "ui_high"},
                                                            {0.9f, "ui_very_high"}}};
constexpr const char* kPartyMoraleTop = "ui_excellent";
// Brings the 0..1 bounds to the 0..100 range of a troop's morale, so both lookups share one table.
constexpr int64_t kPartyTroopMoraleScale = 100;

// Gold equal to the cost is enough. Without a game or a player record the answer is no.
bool player_can_pay_for(int32_t troop)
{
    const campaign::Game* game = campaign::game();
    const script::Troop* player = game ? script::find_troop(game->player_troop) : nullptr;
    return player && player->gold >= campaign::get_troop_join_cost(troop);
}

// The hook can only forbid: no answer counts as permission, and an answer of 0 alone refuses the
// sale.
bool prisoner_can_be_sold(int32_t troop)
{
    const std::optional<int64_t> answer = script::ask_engine_hook_answer(script::kHookGameCheckPrisonerCanBeSold, 1,
                                                                         {troop, 0});
    return !answer || *answer != 0;
}

// A troop without a record counts as 0, so the companion limit can add the result without a check.
int32_t charisma_of(int32_t troop)
{
    const script::Troop* record = script::find_troop(troop);
    return record ? record->get_attribute(script::kAttributeCharisma) : 0;
}

}  // namespace

bool is_one_pane_party_mode(int32_t mode) { return mode == kPartyModeView || mode == kPartyModeBattleView; }

// Each mode sets its own label and availability; an unknown mode keeps the default label and stays
// unavailable.
PartyReleaseRule party_release_rule(int32_t mode, int32_t pane, int32_t list, int32_t row, int32_t troop, bool prisoner)
{
    PartyReleaseRule rule;
    // The first member row of either pane. The limits below treat that stack's troop as the
    // party's leader, and several modes keep it in place.
    const bool own_row = row == 0 && list == 0;
    switch (mode) {
    case kPartyModeView:
    case kPartyModeBattleView:
        rule.label = "ui_disband";
        rule.available = !own_row;
        break;
    case kPartyModeExchange:
    case kPartyModeExchangeAll:
    case kPartyModeGiveOnly:
        rule.label = pane == 1 ? "ui_take" : "ui_give";
        rule.available = !(own_row && mode != kPartyModeExchangeAll);
        // Giving only narrows the exchange rule further: just the members of pane 0 remain, less
        // the first row, which the line above has already ruled out.
        if (!(pane == 0 && list == 0) && mode == kPartyModeGiveOnly)
            rule.available = false;
        break;
    case kPartyModeSellPrisoners:
        rule.label = "ui_sell";
        // The order of the tests matters: the script hook is asked only for a prisoner in pane 0.
        rule.available = pane == 0 && prisoner && prisoner_can_be_sold(troop);
        break;
    case kPartyModeHire:
        rule.label = "ui_hire";
        // Cost matters only when taking from the other pane; a troop in pane 0 can be sent back
        // whatever gold the player has. Thus hire_refused can only mean a lack of gold.
        rule.available = pane == 0 || player_can_pay_for(troop);
        rule.hire_refused = !rule.available;
        break;
    case kPartyModeAfterBattle:
        rule.label = pane == 0 ? "ui_uncapture" : prisoner ? "ui_capture" : "ui_hire";
        rule.available = true;
        break;
    default:
        rule.available = false;
        break;
    }
    return rule;
}

int32_t party_release_count(int32_t stack_count, bool ctrl, bool shift)
{
    // Ctrl is tested first and wins when both keys are held. With Shift, a stack of 25 gives 10
    // and a stack of 7 gives 7.
    if (ctrl)
        return stack_count;
    if (shift)
        return std::min(kPartyRuleShiftCount, stack_count);
    return 1;
}

bool transfer_one_member(campaign::Game& game, int32_t from, int32_t stack, int32_t to)
{
    campaign::Party* source = game.get_party(from);
    campaign::Party* target = game.get_party(to);
    if (!source || !target || stack < 0 || stack >= source->stack_count)
        return false;
    campaign::PartyStack& moved = source->get_stack(stack);
    // Copied before anything changes, because the stack may be removed below while its troop,
    // flags and old counts are still needed for the target.
    const campaign::PartyStack copy = moved;
    const int32_t transfers = copy.reserved;
    if (moved.reserved > 0)
        --moved.reserved;
    if (moved.wounded > 0)
        --moved.wounded;
    --moved.count;
    bool removed = false;
    if (moved.count <= 0) {
        campaign::PartyStack gone;
        // Only the main party has per-soldier values, so only its removal passes them along to be
        // kept aligned with the stacks.
        source->remove_stack(gone, stack, from == game.main_party ? &game.stack_values : nullptr);
        removed = true;
    }
    int32_t d = target->find_stack_for_troop(copy.troop, copy.flags, true);
    if (d < 0)
        return removed;  // the caller checked the room: nothing to join
    // An index equal to the stack count means no stack matches yet. The new one starts with no
    // members, so the increments below serve new and existing stacks alike.
    if (d == target->stack_count) {
        if (!target->reserve_stacks(target->stack_count + 1))
            return removed;
        target->get_stack(d) = campaign::PartyStack{0, copy.troop, copy.flags, 0, 0, 0, 0.0f};
    }
    campaign::PartyStack& joined = target->get_stack(d);
    // Uses the count before it grows, which is the new member's own slot: joining a stack of 2
    // fills slot 2 of that row. Stacks or members past the table's bounds get no value.
    if (to == game.main_party && d < campaign::kStackValueStacks && joined.count < campaign::kValuesPerStack)
        game.stack_values[static_cast<size_t>(d * campaign::kValuesPerStack + joined.count)] = core::crt_rand();
    ++joined.count;
    // A member taken from the reserved ones adds none here, any other adds one. So moving a member
    // over raises the target's reserved by 1, and moving it back lowers that again without raising
    // the first party's.
    joined.reserved += 1 - std::min(transfers, 1);
    if (copy.wounded > 0)
        ++joined.wounded;
    // Starts at 1 so that the leader's stack is never itself put up for sorting.
    for (int32_t i = 1; i < target->stack_count; ++i)
        target->sort_member_stack(i);
    target->speed_dirty = true;
    target->label_dirty = true;
    return removed;
}

void swap_party_stacks(campaign::Game& game, int32_t party, int32_t stack, int32_t delta)
{
    campaign::Party* owner = game.get_party(party);
    const int32_t other = stack + delta;
    if (!owner || stack < 0 || other < 0 || stack >= owner->stack_count || other >= owner->stack_count)
        return;
    std::swap(owner->get_stack(stack), owner->get_stack(other));
    // The values are stored by stack index, so the whole rows must change places too, or each
    // soldier would take on the other stack's values. Stacks beyond the table have no row to swap.
    if (party == game.main_party && stack < campaign::kStackValueStacks && other < campaign::kStackValueStacks) {
        auto row = [&](int32_t s) { return game.stack_values.begin() + s * campaign::kValuesPerStack; };
        std::swap_ranges(row(stack), row(stack) + campaign::kValuesPerStack, row(other));
    }
}

const char* party_morale_key(float morale)
{
    for (const PartyMoraleStep& step : kPartyMoraleSteps) {
        if (morale < step.below)
            return step.key;
    }
    return kPartyMoraleTop;
}

const char* troop_morale_key(int64_t morale)
{
    for (const PartyMoraleStep& step : kPartyMoraleSteps) {
        // Rounding gives whole bounds despite inexact floats: 0.3 becomes 30, so a morale of 29
        // reads "ui_low" and 30 "ui_below_average".
        if (morale < static_cast<int64_t>(std::lround(step.below * kPartyTroopMoraleScale)))
            return step.key;
    }
    return kPartyMoraleTop;
}

int32_t party_window_companion_limit(const campaign::Party& party)
{
    // Tests whether there is an answer, not its value, so a hook answering 0 sets a limit of 0.
    if (const auto answer = script::ask_engine_hook_answer(script::kHookGameGetPartyCompanionLimit, 0, {party.id, 0}))
        return static_cast<int32_t>(*answer);
    const int32_t leader = party.stack_count > 0 ? party.get_stack(0).troop : -1;
    // With leadership 3, a bonus of 5, charisma 10 and a base of 30, the limit is 3 * 5 + 10 + 30
    // = 55.
    return campaign::get_troop_skill_level(leader, kPartyRuleLeadershipSkill, true) *
               config::settings::campaign.iLeadershipSkillBonus +
           charisma_of(leader) + config::settings::campaign.iBaseCompanionLimit;
}

int32_t party_window_prisoner_limit(const campaign::Party& party)
{
    if (const auto answer = script::ask_engine_hook_answer(script::kHookGameGetPartyPrisonerLimit, 0, {party.id, 0}))
        return static_cast<int32_t>(*answer);
    const int32_t leader = party.stack_count > 0 ? party.get_stack(0).troop : -1;
    // There is no base amount here, so a leader without the skill can hold no prisoners unless the
    // hook says otherwise.
    return campaign::get_troop_skill_level(leader, kPartyRulePrisonerSkill, true) *
           config::settings::campaign.iPrisonerManagementSkillBonus;
}

int32_t effective_party_skill_level(int32_t troop, int32_t skill)
{
    const campaign::Game* game = campaign::game();
    if (campaign::is_troop_wounded(troop, game ? game->player_troop : 0))
        return 0;
    return campaign::get_troop_skill_level(troop, skill, true);
}

int32_t party_skill_provider(const campaign::Party& party, int32_t skill)
{
    int32_t provider = -1;
    int32_t best = 0;
    for (int32_t i = 0, end = party.count_member_stacks(); i < end; ++i) {
        const int32_t troop = party.get_stack(i).troop;
        if (!campaign::is_hero_troop(troop))
            continue;
        const int32_t level = effective_party_skill_level(troop, skill);
        // Starting from 0 with a strict comparison leaves out unskilled and wounded heroes and
        // keeps the earlier of two equals: levels 0, 4, 4 give the second of the three.
        if (level > best) {
            best = level;
            provider = i;
        }
    }
    return provider;
}

core::EngineString party_text(const char* key) { return core::localize(core::EngineString(key)); }

core::EngineString party_member_row_text(const campaign::PartyStack& stack, bool& wounded_hero)
{
    wounded_hero = false;
    const script::Troop* troop = script::find_troop(stack.troop);
    if (!troop)
        return core::EngineString();
    const char* name = troop->get_name().c_str();
    core::EngineString text;
    if (troop->is_hero()) {
        const campaign::Game* game = campaign::game();
        wounded_hero = campaign::is_troop_wounded(stack.troop, game ? game->player_troop : 0);
        const int32_t ironflesh =
            std::min(troop->get_skill_level(kPartyRuleIronfleshSkill),
                     script::is_valid_skill(kPartyRuleIronfleshSkill)
                         ? script::skills()[static_cast<size_t>(kPartyRuleIronfleshSkill)].max_level
                         : 0);
        // With strength 15 and ironflesh 5 full health is 35 + 15 + 10 = 60, so 45 hit points show
        // as 75%. The cast truncates, and the tiny addition keeps a result just under a whole
        // number from losing a point.
        const float full = kPartyRuleHealthBase + static_cast<float>(troop->get_attribute(script::kAttributeStrength)) +
                           2.0f * static_cast<float>(ironflesh);
        const int32_t percent = static_cast<int32_t>(troop->hit_points * 100.0f / full + kPartyRuleHealthRounding);
        text = wounded_hero
                   ? party_format("ui_button_party_member_hero_percentage_wounded", "%s (wounded, %d%%)", name, percent)
                   : party_format("ui_button_party_member_hero_percentage", "%s (%d%%)", name, percent);
        // For a hero the plus marks unspent attribute or skill points; for an ordinary stack,
        // further down, it marks members ready to upgrade.
        if (troop->attribute_points > 0 || troop->skill_points > 0)
            text = text.concat_cstr(" +");
        return text;
    }
    // Three wounded among ten read "(7/10)", healthy first. Prisoners show only their total, even
    // when some are wounded.
    if (stack.wounded > 0 && !stack.is_prisoner()) {
        text = party_format("ui_button_party_member_healthy_total", "%s (%d/%d)", name, stack.count - stack.wounded,
                            stack.count);
    } else {
        text = party_format("ui_button_party_member_total", "%s (%d)", name, stack.count);
    }
    if (stack.upgradable > 0)
        text = text.concat_cstr(" +");
    return text;
}

}  // namespace zyn::windows
