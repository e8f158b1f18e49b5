// A party's own decision on the world map, run by its map step every
// quarter hour or so: react to a party it sees (engage a weaker enemy, flee
// from a stronger one) when the reaction scores above a slightly random
// threshold, else carry out the standing order the scripts gave it.

#include <array>

#include "campaign/campaign_draws.h"
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/parties/party_ai_scores.h"
#include "campaign/parties/party_behaviour_codes.h"

namespace zyn::campaign {

namespace {

// A reaction must score at least 0.15 to 0.2 to replace the standing order.
constexpr float kReactThreshold = 0.15f;
constexpr float kReactThresholdSpread = 0.05f;
// A standing patrol pauses this often at a decision.
constexpr float kPatrolLapseChance = 0.25f;
constexpr uint64_t kNotFreeFlags = kPartyDisabled | kPartyNoLabel | kPartyBusy;

// The party a standing engage order names is still there to be engaged.
bool is_engageable(const Game& game, int32_t id)
{
    if (!game.party_exists(id))
        return false;
    const Party& party = *game.get_party(id);
    return party.attached_to < 0 && (party.flags & kNotFreeFlags) == 0 && party.current_behaviour != kBehaviourDone;
}

}  // namespace

void Party::decide_ai()
{
    const Game* running = game();
    if (!running || current_behaviour == kBehaviourInBattle || current_behaviour == kBehaviourDone || is_in_battle() ||
        is_static())
        return;
    std::array<int32_t, kMaxSpottedParties> spotted{};
    int32_t count = 0;
    collect_spotted_parties(spotted.data(), count);
    update_speed_multiplier();
    ReactionScores scores;
    score_reactions(*running, *this, spotted.data(), count, scores);
    const int32_t best = find_best_reaction(scores);

    if (best >= 0 &&
        kReactThreshold + draw_campaign_fraction() * kReactThresholdSpread <= scores.reactions[best].best &&
        (flags & kPartyNoReactions) == 0) {
        current_behaviour = scores.reactions[best].action;
        current_target = scores.reactions[best].party;
        start_behaviour_movement();
        return;
    }
    if (ai_behaviour == kBehaviourEngage && !is_engageable(*running, ai_object)) {
        // Its quarry is gone: the best reaction however weak, else it
        // patrols where it stands.
        if (best >= 0 && scores.reactions[best].action != kNoReaction) {
            current_behaviour = scores.reactions[best].action;
            current_target = scores.reactions[best].party;
        } else {
            current_behaviour = kBehaviourPatrolPoint;
            current_target_point = core::Vec2(position.x, position.y);
        }
        start_behaviour_movement();
        return;
    }
    current_behaviour = ai_behaviour;
    current_target = ai_object;
    current_target_point = ai_target_point;
    if ((current_behaviour == kBehaviourPatrolPoint || current_behaviour == kBehaviourPatrolParty) &&
        draw_campaign_fraction() < kPatrolLapseChance)
        current_behaviour = kBehaviourHold;
    start_behaviour_movement();
}

}  // namespace zyn::campaign
