// A party weighs each party it sees: the strength of its side against
// theirs, how close they are, who is faster, and its own personality. The
// constants are the AI's tuning: changing one changes every campaign's
// course.

#include "campaign/parties/party_ai_scores.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "campaign/game.h"
#include "campaign/parties/party_behaviour_codes.h"

namespace zyn::campaign {

namespace {

constexpr uint32_t kCourageMask = 0xF;
constexpr int32_t kScoreAggressivenessShift = 4;
constexpr uint32_t kAggressivenessMask = 0xF;
constexpr uint32_t kBanditryBit = 0x100;
constexpr float kPersonalitySteps = 8.0f;

// Relations within this of 0 count neither as friend nor foe.
constexpr float kRelationDeadZone = 0.01f;
// The strength of both sides gets a small floor so that a party of nobody
// still divides.
constexpr float kAllyFloor = 0.1f;
constexpr float kInBattleStrengthWeight = 0.9f;
constexpr float kRatioWeight = 0.8f;
constexpr float kMinStrength = 1.0f;

constexpr float kStrengthRatioWeight = 0.2f;
constexpr float kAttractionScale = 1.05f;
constexpr float kMinAttraction = 0.2f;
constexpr float kMaxAttraction = 5.0f;

constexpr float kProximityRange = 3.0f;
constexpr float kMinProximity = 0.6f;
constexpr float kMaxProximity = 2.0f;
constexpr float kSpeedFloor = 0.01f;
constexpr float kMinSpeedRatio = 0.5f;
constexpr float kMaxSpeedRatio = 1.1f;

// A battle whose other side is this many times stronger is a poor target.
constexpr float kOutmatchedFactor = 3.0f;
constexpr float kOutmatchedWeight = 2.0f;
constexpr float kTimidAggression = 0.51f;
constexpr float kTimidFactor = 0.1f;
// A faster party running away is hard to catch.
constexpr float kFasterMargin = 0.05f;
constexpr float kCatchableScore = 0.01f;
constexpr float kRunningAwayHeading = 0.8f;
constexpr float kRunningAwayFactor = 0.1f;
// Attraction above these thresholds takes the aggression scale in full,
// its square root or its fourth root under soft scaling.
constexpr float kFullScalingAttraction = 4.8f;
constexpr float kRootScalingAttraction = 3.6f;
constexpr float kFourthRootScalingAttraction = 1.8f;
constexpr float kQuarterPower = 0.25f;

float courage_factor(const Party& party)
{
    const uint32_t n = party.personality & kCourageMask;
    return n == 0 ? 1.0f : static_cast<float>(n) / kPersonalitySteps;
}

uint32_t aggressiveness(const Party& party)
{
    return (party.personality >> kScoreAggressivenessShift) & kAggressivenessMask;
}

float banditry_factor(const Party& party) { return (party.personality & kBanditryBit) != 0 ? 1.0f : 0.0f; }

float map_speed(const Party& party) { return party.base_speed * party.speed_multiplier; }

// The main party and the parties players drive, and those scripts mark to
// be treated like them.
bool is_player_like(const Game& game, const Party& party)
{
    return party.id == game.main_party || !party.is_ai_controlled() || party.player_like_target != 0;
}

// The other side of the battle `party` fights in, or -1.
int32_t find_battle_opponent(const Game& game, const Party& party)
{
    if (!game.map_events.is_live(party.map_event))
        return -1;
    const MapEvent& event = game.map_events.get(party.map_event);
    return event.party_a == party.id ? event.party_b : event.party_a;
}

// Whether `self` is already part of the battle `party` fights in: its AI
// object is one of the sides or rides with one.
bool is_involved(const Game& game, const Party& self, const Party& party)
{
    if (!game.map_events.is_live(party.map_event))
        return false;
    const MapEvent& event = game.map_events.get(party.map_event);
    if (self.ai_object == event.party_a || self.ai_object == event.party_b)
        return true;
    const Party* object = game.party_exists(self.ai_object) ? game.get_party(self.ai_object) : nullptr;
    return object && object->attached_to >= 0 &&
           (object->attached_to == event.party_a || object->attached_to == event.party_b);
}

float proximity(float distance)
{
    if (distance <= 0.0f)
        return kMaxProximity;
    return std::clamp(std::sqrt(kProximityRange / distance), kMinProximity, kMaxProximity);
}

// How much faster this party is than the other, within [0.5, 1.1]; a
// party that cannot move is outrun by anyone.
float speed_ratio(const Party& self, const Party& other)
{
    const float other_speed = (other.base_speed + kSpeedFloor) * other.speed_multiplier;
    if (!(other_speed > 0.0f))
        return kMaxSpeedRatio;
    return std::clamp(map_speed(self) / other_speed, kMinSpeedRatio, kMaxSpeedRatio);
}

struct SpottedSide {
    float relation = 0.0f;
    float strength = 0.0f;
    float opponent_strength = 0.0f;   // of the other side of its battle
    bool opponent_acceptable = true;  // this party does not hate that other side
};

}  // namespace

void score_reactions(const Game& game, const Party& self, const int32_t* ids, int32_t count, ReactionScores& out)
{
    out = ReactionScores{};
    out.count = std::clamp(count, 0, Party::kMaxSpottedParties);
    const float own = game.get_party_strength(self.id);
    out.own_strength = own;

    std::array<SpottedSide, Party::kMaxSpottedParties> sides{};
    float allies = own + kAllyFloor;
    float enemies = 0.0f;
    for (int32_t i = 0; i < out.count; ++i) {
        const Party& other = *game.get_party(ids[i]);
        SpottedSide& side = sides[static_cast<size_t>(i)];
        side.relation = game.party_relation(self.id, other.id);
        side.strength = game.get_party_strength(other.id);
        if (other.is_in_battle()) {
            const int32_t opponent = find_battle_opponent(game, other);
            if (game.party_exists(opponent)) {
                side.opponent_strength += game.get_party_strength(opponent);
                side.opponent_acceptable = game.party_relation(self.id, opponent) >= 0.0f;
            }
        }
        const float weight = other.is_in_battle() ? side.strength * kInBattleStrengthWeight : side.strength;
        if (side.relation < -kRelationDeadZone)
            enemies += weight;
        else if (side.relation > kRelationDeadZone)
            allies += weight;
    }
    out.ratio = enemies > 0.0f ? allies / enemies * kRatioWeight : std::numeric_limits<float>::infinity();

    const float courage = courage_factor(self);
    const float own_speed = map_speed(self);
    const core::Vec2 own_point(self.position.x, self.position.y);
    for (int32_t i = 0; i < out.count; ++i) {
        const Party& other = *game.get_party(ids[i]);
        const SpottedSide& side = sides[static_cast<size_t>(i)];
        SpottedReaction& reaction = out.reactions[static_cast<size_t>(i)];
        reaction.party = other.id;
        const bool in_battle = other.is_in_battle();
        const float rel = side.relation;

        const float q = own / std::max(side.strength, kMinStrength);
        float attraction = std::clamp(std::pow(q, kQuarterPower) * (q * kStrengthRatioWeight + out.ratio) * courage *
                                          kAttractionScale,
                                      kMinAttraction, kMaxAttraction);
        if (in_battle)
            attraction *= self.helping_scale;
        reaction.attraction = attraction;

        core::Vec2 toward = core::Vec2(other.position.x, other.position.y) - own_point;
        const float distance = toward.length();
        toward = distance > 0.0f ? toward * (1.0f / distance) : core::Vec2(0.0f, 1.0f);
        const float prox = proximity(distance);
        const float sr = speed_ratio(self, other);

        float engage = prox * attraction * rel * sr * (-static_cast<float>(aggressiveness(self)) / kPersonalitySteps);
        if (rel < 0.0f)
            engage = std::max(engage, banditry_factor(self) * sr * prox * attraction * other.bandit_attraction);
        if (side.opponent_strength > kOutmatchedFactor * side.strength)
            engage = side.strength / side.opponent_strength * kOutmatchedWeight * engage;
        if (self.aggression_scale < kTimidAggression && !in_battle)
            engage *= kTimidFactor;
        if ((other.flags & kPartyMarked) != 0 && self.ignores_marked_parties())
            engage = 0.0f;
        if (attraction < 1.0f / courage)
            engage = 0.0f;
        else if (!side.opponent_acceptable)
            engage = 0.0f;
        else if (is_player_like(game, other) && self.avoid_player_timer.get_elapsed_seconds() < 0.0f)
            engage = 0.0f;
        if (map_speed(other) > own_speed + kFasterMargin && engage > kCatchableScore && !in_battle) {
            const core::Vec2 heading(-std::sin(other.bearing), std::cos(other.bearing));
            if (heading.x * toward.x + heading.y * toward.y > kRunningAwayHeading)
                engage *= kRunningAwayFactor;
        }
        if (!(in_battle && is_involved(game, self, other))) {
            const float scale = self.aggression_scale;
            if (self.soft_scaling == 0 || attraction > kFullScalingAttraction)
                engage *= scale;
            else if (attraction > kRootScalingAttraction)
                engage *= std::sqrt(scale);
            else if (attraction > kFourthRootScalingAttraction)
                engage *= std::pow(scale, kQuarterPower);
        }
        reaction.engage = engage;
        if (engage > reaction.best && own > 0.0f) {
            reaction.action = kBehaviourEngage;
            reaction.best = engage;
        }

        float flee = 0.0f;
        if (rel < -kRelationDeadZone && attraction < 1.0f && aggressiveness(other) > 0 && !other.is_static() &&
            !in_battle && other.attached_to < 0)
            flee = 1.0f / (attraction * attraction) * (1.0f - rel) * prox - 1.0f;
        if (self.soft_scaling == 0)
            flee *= self.aggression_scale;
        reaction.flee = flee;
        if (flee > reaction.best && own > 0.0f) {
            reaction.action = kBehaviourFlee;
            reaction.best = flee;
        }
    }
}

int32_t find_best_reaction(const ReactionScores& scores)
{
    // From below every score, so that the first party wins a tie at 0.
    constexpr float kBelowEveryScore = -10.0f;
    float highest = kBelowEveryScore;
    int32_t best = -1;
    for (int32_t i = 0; i < scores.count; ++i) {
        if (scores.reactions[static_cast<size_t>(i)].best > highest) {
            highest = scores.reactions[static_cast<size_t>(i)].best;
            best = i;
        }
    }
    return best;
}

}  // namespace zyn::campaign
