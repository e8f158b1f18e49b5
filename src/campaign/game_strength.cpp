// A party's fighting strength on the map: what the AI weighs when it
// decides to engage or flee, summed over the party and every party that
// rides with it.

#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/troops/troop_levels.h"
#include "script/records/troop.h"

namespace zyn::campaign {

namespace {

// A troop of level L weighs (L + 12)^2 / 100: even a recruit counts.
constexpr float kLevelOffset = 12.0f;
constexpr float kStrengthScale = 0.01f;

float troop_weight(const script::Troop& troop)
{
    const float level = static_cast<float>(troop.level) + kLevelOffset;
    return level * level * kStrengthScale;
}

// The party's own stacks, then each attached party's tree as one sum, so
// that a party's strength is the same whether it is asked alone or as a rider.
float tree_strength(const Game& game, int32_t party_id, int32_t depth)
{
    // A loop of attachments read from a savegame ends at the tree's bound.
    if (depth >= kMaxPartyTree || !game.party_exists(party_id))
        return 0.0f;
    const Party& party = *game.get_party(party_id);
    float strength = 0.0f;
    for (int32_t i = 0; i < party.stack_count; ++i) {
        const PartyStack& stack = party.get_stack(i);
        const script::Troop* troop = script::find_troop(stack.troop);
        if (stack.is_prisoner() || !troop)
            continue;
        if (troop->is_hero()) {
            if (!is_troop_wounded(stack.troop, game.player_troop))
                strength += troop_weight(*troop);
        } else {
            strength += troop_weight(*troop) * static_cast<float>(stack.count - stack.wounded);
        }
    }
    for (const int32_t rider : party.attached_parties)
        strength += tree_strength(game, rider, depth + 1);
    return strength;
}

}  // namespace

float Game::get_party_strength(int32_t party_id) const { return tree_strength(*this, party_id, 0); }

}  // namespace zyn::campaign
