/*
 * Hands out experience to a party's troops and to the player. share_party_experience goes over the
 * member stacks twice, first to count shares and then to pay them, so both passes must see the
 * same stacks. Heroes are paid through the Game's own rule, while regular troops gain experience
 * on their stack in the party. Amounts scaled by a random draw pass through grant_of before they
 * are paid.
 */
#include "campaign/economy/shared_experience.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "campaign/campaign_draws.h"
#include "campaign/campaign_numbers.h"
#include "campaign/economy/economy_texts.h"
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/troops/troop_experience.h"
#include "script/records/troop.h"
#include "ui/manager/ui_manager.h"

namespace zyn::campaign {

namespace {

constexpr float kDrawSpread = 0.5f;
constexpr float kDrawFloor = 0.75f;
constexpr int32_t kHeroShares = 3;
constexpr int32_t kPlayerShares = 10;
constexpr uint32_t kSharedMessageColour = 0xFFFFFFFF;

// (int) of a grant, kept within what a troop's experience takes at once.
int32_t grant_of(float value)
{
    // Written as a negated comparison so that NaN, for which every comparison is false, also gives
    // 0.
    if (!(value > 0.0f))
        return 0;
    // The cap comes before the cast, since converting a float too large for the integer type is
    // undefined.
    return static_cast<int32_t>(std::min(value, static_cast<float>(kMaxExperienceGrant)));
}

// A troop's experience through the Game's own rule: levels, points and
// what the player is told.
void add_troop_experience(int32_t troop, int32_t xp)
{
    if (Game* campaign = game())
        campaign->add_troop_xp(troop, xp);
}

bool is_hero_stack(const PartyStack& stack)
{
    const script::Troop* troop = script::find_troop(stack.troop);
    return troop && troop->is_hero();
}

}  // namespace

void share_party_experience(int32_t party_id, float amount)
{
    Game* campaign = game();
    if (!campaign || !campaign->party_exists(party_id))
        return;
    Party& party = *campaign->get_party(party_id);
    const int32_t members = party.count_member_stacks();
    // Regulars count one share each and heroes by their fixed weight: 20 regulars, the player and
    // one other hero make 20 + 10 + 3 = 33 shares, so an amount of 990 gives 30 per share.
    int32_t shares = 0;
    for (int32_t i = 0; i < members; ++i) {
        const PartyStack& stack = party.get_stack(i);
        if (!is_hero_stack(stack))
            shares += stack.count;
        else
            shares += stack.troop == campaign->player_troop ? kPlayerShares : kHeroShares;
    }
    // An empty party has no shares, and the test avoids dividing by zero.
    const int32_t per = shares > 0 ? saturate_to_i32(amount / static_cast<float>(shares)) : 0;
    for (int32_t i = 0; i < members; ++i) {
        const PartyStack& stack = party.get_stack(i);
        // A draw of 0 gives a factor of 0.75 and a draw of 0.5 gives 1.0. Every stack takes one
        // draw, hero or not, so skipping one would shift the draws of the stacks after it.
        const float factor = draw_campaign_fraction() * kDrawSpread + kDrawFloor;
        const float per_share = static_cast<float>(per) * factor;
        if (!is_hero_stack(stack))
            party.add_stack_xp(i, grant_of(static_cast<float>(stack.count) * per_share));
        else
            add_troop_experience(stack.troop, grant_of(per_share * (i == 0 ? kPlayerShares : kHeroShares)));
    }
    // The message states the amount given in, not the sum of the grants, which the draws make
    // differ.
    const int32_t shared = round_to_i32(amount);
    if (shared > 0 && party_id == campaign->main_party)
        ui::ui_manager().queue_message(localize_with_number("ui_shared_number_experience_within_party",
                                                            "Shared %d experience within party.", shared),
                                       kSharedMessageColour);
}

void add_player_experience_random(int32_t amount)
{
    Game* campaign = game();
    if (!campaign)
        return;
    // An amount of 200 with a draw of 0.5 becomes 200 * 1.25 = 250.
    add_troop_experience(campaign->player_troop,
                         grant_of(static_cast<float>(amount) * (1.0f + kDrawSpread * draw_campaign_fraction())));
}

void add_player_and_hero_experience(int32_t amount)
{
    Game* campaign = game();
    if (!campaign)
        return;
    add_troop_experience(campaign->player_troop, amount);
    const Party* party = campaign->get_main_party();
    if (!party)
        return;
    // This count is the divisor below, so zero must leave here. The division drops the remainder:
    // 100 among 3 gives 33 each.
    const int32_t heroes = party->count_troops(kCountNoRegulars);
    if (heroes <= 0)
        return;
    const int32_t members = party->count_member_stacks();
    // Starts after the first stack, as the player's troop has already received the full amount.
    for (int32_t i = 1; i < members; ++i) {
        const PartyStack& stack = party->get_stack(i);
        if (is_hero_stack(stack))
            add_troop_experience(stack.troop, amount / heroes);
    }
}

}  // namespace zyn::campaign
