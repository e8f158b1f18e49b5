// A party's hourly healing: hero hit points, wounded regulars and, in the
// player's party, lame horses.

#include <algorithm>

#include "campaign/campaign_draws.h"
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/parties/party_network_events.h"
#include "campaign/troops/troop_levels.h"
#include "config/campaign_settings.h"
#include "script/items/item_kind.h"
#include "script/records/troop.h"

namespace zyn::campaign {

namespace {

constexpr int32_t kWoundTreatmentSkill = 11;
constexpr double kRatePerSkillLevel = 0.2;
constexpr double kRestingRateFactor = 2.0;
// The share of wounded among the members slows the regulars' recovery by
// up to this much.
constexpr double kWoundedSlowdown = 0.75;
constexpr double kHeroHealBase = 0.33;
constexpr double kHeroHealSpread = 0.165;
// Skill 5 gives a rate of 2.0, so each wounded regular has a 0.04 chance an hour before the
// settings factor and the wounded slowdown.
constexpr double kRegularChancePerRate = 0.02;
// Lame horses of the player's troop recover by the party's skill.
constexpr int32_t kLameHorseModifier = 30;
constexpr double kHorseChancePerSkillLevel = 0.001;
constexpr double kHorseChanceUnlessResting = 1.5;

// An attached party counts as fighting when the party it is attached to fights; only that one link
// is followed, not a longer chain.
bool in_battle_with_attachment(const Party& party, const Game& g)
{
    if (party.is_in_battle())
        return true;
    const Party* carrier = party.attached_to >= 0 ? g.get_party(party.attached_to) : nullptr;
    return carrier && carrier->is_in_battle();
}

// 1 when no member counts: nobody is wounded then.
double unwounded_factor(const Party& party)
{
    int32_t wounded = 0;
    int32_t count = 0;
    for (int32_t i = 0, end = party.count_member_stacks(); i < end; ++i) {
        wounded += party.get_stack(i).wounded;
        count += party.get_stack(i).count;
    }
    // With 5 wounded of 20 the factor is 1 - 0.25 * 0.75 = 0.8125; with everyone wounded it is
    // still 0.25, so recovery slows but does not stop.
    return count > 0 ? 1.0 - static_cast<double>(wounded) / count * kWoundedSlowdown : 1.0;
}

void heal_hero(script::Troop& hero, double rate, double factor)
{
    const float most = static_cast<float>(hero.get_max_hit_points());
    // Leaving here spends no draw, and hit points already above the maximum are kept rather than
    // cut down by the clamp below.
    if (hero.hit_points >= most)
        return;
    hero.hit_points += static_cast<float>((kHeroHealBase + kHeroHealSpread * draw_campaign_fraction_double()) * rate *
                                          factor);
    hero.hit_points = std::min(hero.hit_points, most);
}

void heal_lame_horses(const Party& party, const Game& g)
{
    script::Troop* player = script::find_troop(g.player_troop);
    if (!player)
        return;
    double chance = party.get_skill_level(kWoundTreatmentSkill) * kHorseChancePerSkillLevel;
    if (g.rest_hours <= 0.0f)
        chance *= kHorseChanceUnlessResting;
    // Bounded by the stored slots as well, so a capacity larger than the inventory cannot index
    // past its end.
    const int32_t capacity = std::min(player->get_inventory_capacity(), static_cast<int32_t>(player->inventory.size()));
    for (int32_t s = 0; s < capacity; ++s) {
        script::ItemSlot& slot = player->inventory[static_cast<size_t>(s)];
        const script::ItemKind* kind = slot.find_kind();
        // The draw comes last in the condition, so only lame horses use one up. At skill 0 the
        // chance is 0 and the strict comparison heals none.
        if (kind && kind->get_type() == script::kItemTypeHorse && slot.get_modifier() == kLameHorseModifier &&
            chance > draw_campaign_fraction_double())
            slot.set_modifier(0);
    }
}

}  // namespace

void Party::heal_hourly()
{
    const Game* g = game();
    if (!g)
        return;
    const bool main = id == g->main_party;
    const auto& settings = config::settings::campaign;

    // Skill 5 gives 2.0, doubled to 4.0 while the main party rests with the option set. The battle
    // test is reached only when that doubling does not apply.
    double rate = get_skill_level(kWoundTreatmentSkill) * kRatePerSkillLevel + 1.0;
    if (main && g->rest_hours > 0.0f && g->rest_option_a != 0)
        rate *= kRestingRateFactor;
    else if (in_battle_with_attachment(*this, *g))
        rate = 0.0;
    // Taken once before the loop, so regulars who recover in this pass do not raise the chance of
    // the stacks after them.
    const double unwounded = unwounded_factor(*this);

    // Runs to stack_count, not just over the member stacks that unwounded_factor counts, so
    // prisoner stacks recover too, at a chance scaled by the members' wounded share.
    for (int32_t i = 0; i < stack_count; ++i) {
        PartyStack& stack = get_stack(i);
        script::Troop* record = script::find_troop(stack.troop);
        if (!record)
            continue;
        if (record->is_hero()) {
            const float factor = stack.troop == g->player_troop ? settings.fPlayerHealingFactor
                                 : !main && is_ai_controlled()  ? settings.fHeroHealingFactor
                                                                : settings.fMainPartyHeroHealingFactor;
            heal_hero(*record, rate, factor);
            continue;
        }
        const float factor = !main && is_ai_controlled() ? settings.fRegularHealingFactor
                                                         : settings.fMainPartyRegularHealingFactor;
        const double chance = rate * kRegularChancePerRate * factor * unwounded;
        // n keeps the wounded count from before the loop, so each wounded soldier gets exactly one
        // draw while stack.wounded shrinks.
        for (int32_t n = stack.wounded; n > 0; --n) {
            if (chance > draw_campaign_fraction_double()) {
                --stack.wounded;
                if (tells_clients())
                    party_network_events().stack_wounded_changed(id, i, stack.wounded);
            }
        }
    }
    // The horses' chance does not use rate, so a battle that stops the soldiers' healing leaves
    // theirs unchanged.
    if (main)
        heal_lame_horses(*this, *g);
}

}  // namespace zyn::campaign
