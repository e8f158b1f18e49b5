// The casualties a fight costs a party and the parties attached to it: the
// healthy members and the heroes not yet wounded are the candidates, drawn one a round; a candidate falls
// when a draw against his troop's resistance (more for higher levels and
// for heroes) comes low, and then leaves the candidates.

#include <algorithm>
#include <array>
#include <cstdint>

#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/parties/party_network_events.h"
#include "config/campaign_settings.h"
#include "core/random/random_draws.h"
#include "script/records/troop.h"

namespace zyn::campaign {

namespace {

constexpr float kResistancePerLevel = 0.75f;
constexpr float kBaseResistance = 15.0f;
constexpr float kHeroResistance = 10.0f;
constexpr float kFallingDraw = 3.0f;  // a draw x resistance below this falls
constexpr float kRegularDeathChance = 0.65f;
constexpr uint64_t kTroopAlwaysDies = 0x80;  // a regular of such a troop is never only wounded
constexpr float kHeroWoundLoss = 15.0f;      // hit points a falling hero loses below the wounded threshold

// A hero's wounded threshold: the player's own for the player.
float wounded_threshold(const Game& game, int32_t troop)
{
    return troop == game.player_troop ? config::settings::campaign.fPlayerWoundedThreshold
                                      : config::settings::campaign.fHeroWoundedThreshold;
}

// The members of stack i who may fall: a regular stack's healthy members,
// a hero only while he is not wounded (the player too).
int32_t candidates_of_stack(const Game& game, const Party& party, int32_t i)
{
    const PartyStack& stack = party.get_stack(i);
    const script::Troop* troop = game.find_troop(stack.troop);
    if (troop != nullptr && troop->is_hero())
        return stack.count > 0 && troop->hit_points >= wounded_threshold(game, stack.troop) ? 1 : 0;
    return std::max(stack.count - stack.wounded, 0);
}

struct Candidate {
    Party* party = nullptr;
    int32_t stack = -1;
};

// The candidate of that index, counted over the parties and their member stacks in order.
Candidate find_candidate(Game& game, const std::array<int32_t, kMaxPartyTree>& tree, int32_t parties, int32_t index)
{
    for (int32_t t = 0; t < parties; ++t) {
        Party& party = *game.get_party(tree[static_cast<size_t>(t)]);
        for (int32_t i = 0, end = party.count_member_stacks(); i < end; ++i) {
            const int32_t here = candidates_of_stack(game, party, i);
            if (index < here)
                return {&party, i};
            index -= here;
        }
    }
    return {};
}

void empty_stacks(Party& party)
{
    party.stacks.assign(static_cast<size_t>(kMinStackStorage), PartyStack{});
    party.stack_count = 0;
    if (party.tells_clients())
        party_network_events().stacks_cleared(party.id);
}

}  // namespace

void Game::inflict_casualties(int32_t party, int32_t count, int32_t casualty_party)
{
    if (!party_exists(party))
        return;
    Party* receiver = party_exists(casualty_party) ? get_party(casualty_party) : nullptr;
    if (receiver)
        empty_stacks(*receiver);
    std::array<int32_t, kMaxPartyTree> tree{};
    int32_t parties_in_tree = 0;
    collect_party_tree(party, tree.data(), parties_in_tree);
    int32_t candidates = 0;
    for (int32_t t = 0; t < parties_in_tree; ++t) {
        const Party& member = *get_party(tree[static_cast<size_t>(t)]);
        for (int32_t i = 0, end = member.count_member_stacks(); i < end; ++i)
            candidates += candidates_of_stack(*this, member, i);
    }
    for (int32_t round = 0; round < count && candidates > 0; ++round) {
        const int32_t index = candidates == 1 ? 0 : core::random_int(candidates);
        const Candidate hit = find_candidate(*this, tree, parties_in_tree, index);
        if (!hit.party)
            break;
        PartyStack& stack = hit.party->get_stack(hit.stack);
        const int32_t troop_id = stack.troop;
        script::Troop* troop = find_troop(troop_id);
        if (!troop)
            continue;
        const float resistance = static_cast<float>(troop->level) * kResistancePerLevel + kBaseResistance +
                                 (troop->is_hero() ? kHeroResistance : 0.0f);
        if (!(core::random_unit_float() * resistance < kFallingDraw))
            continue;
        bool wounded = true;
        if (troop->is_hero()) {
            troop->hit_points = std::max(std::min(troop->hit_points, wounded_threshold(*this, troop_id)) -
                                             kHeroWoundLoss,
                                         0.0f);
        } else {
            wounded = (troop->flags & kTroopAlwaysDies) == 0 && !(core::random_unit_float() < kRegularDeathChance);
            if (wounded)
                ++stack.wounded;
            else
                --stack.count;
            if (hit.party->tells_clients()) {
                if (wounded)
                    party_network_events().stack_wounded_changed(hit.party->id, hit.stack, stack.wounded);
                else
                    party_network_events().stack_size_changed(hit.party->id, hit.stack, stack.count);
            }
        }
        if (receiver)
            (void)receiver->add_members(troop_id, 1, 0, wounded ? 1 : 0, false);
        --candidates;
    }
}

}  // namespace zyn::campaign
