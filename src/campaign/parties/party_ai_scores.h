#pragma once
// The scores behind a party's AI decision: for each party it spotted, how
// much it wants to engage it and how much to flee from it, and the reaction
// the higher score names. The scores use no random draws; the decision
// (party_ai.cpp) draws its thresholds after scoring.

#include <array>
#include <cstdint>

#include "campaign/parties/party.h"

namespace zyn::campaign {

class Game;

// No reaction scored above 0 toward that party.
constexpr int32_t kNoReaction = -1;

struct SpottedReaction {
    int32_t party = -1;
    float attraction = 0.0f;       // A: how strong this side stands against it, [0.2, 5] before the helping scale
    float engage = 0.0f;           // H after every adjustment
    float flee = 0.0f;             // F
    float best = 0.0f;             // the higher of 0 and the scores that named an action
    int32_t action = kNoReaction;  // kBehaviourEngage, kBehaviourFlee or kNoReaction
};

struct ReactionScores {
    float own_strength = 0.0f;
    float ratio = 0.0f;  // allies / enemies x 0.8; infinity without enemies
    int32_t count = 0;
    std::array<SpottedReaction, Party::kMaxSpottedParties> reactions{};
};

// Scores `self`'s reactions toward the `count` parties of `ids` (at most
// Party::kMaxSpottedParties), each party's strength computed once.
void score_reactions(const Game& game, const Party& self, const int32_t* ids, int32_t count, ReactionScores& out);
// The first index with the highest best score; -1 when nothing was scored.
[[nodiscard]] int32_t find_best_reaction(const ReactionScores& scores);

}  // namespace zyn::campaign
