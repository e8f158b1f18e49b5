// A party's AI decision: the engage and flee scores toward each party it
// sees, computed by hand for a table of strengths, relations, personalities,
// distances and speeds; the reaction the decision takes (or the standing
// order it keeps) in scenarios of two and three parties with a seeded
// random sequence; and the rules that bend the scores.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "campaign/parties/party_ai_fixture.h"
#include "campaign/parties/party_ai_scores.h"

namespace zyn::campaign {
namespace {

// Puts a few parties close together in the shared campaign, sets relations and party fields, then
// compares what the scoring or a whole decision makes of them with numbers worked out by hand. Two
// routes are used: score_one gives score_reactions a single chosen party, while decide runs
// decide_ai, which finds its own targets and writes the current_ fields. The ai_ fields hold the
// standing order and are the input; the current_ fields are the outcome. Relations, strengths and
// flags live in the campaign and the parties, so each test must set them before it scores or
// decides.
constexpr int32_t kStandingOrder = -1;  // the outcome: the standing order stands

// The tolerance is 1e-4 absolute for expected values up to 1 in size and relative above that:
// 54.113519 may be off by about 0.0054, an expected 0 by 0.0001. A purely relative tolerance would
// demand an exact match at 0.
void expect_close(float actual, double expected, const std::string& what)
{
    EXPECT_NEAR(actual, expected, 1e-4 * std::max(1.0, std::fabs(expected))) << what;
}

class PartyAiDecisionTest : public PartyAiTest {
protected:
    // The scores of `self` toward the one party `other`.
    static SpottedReaction score_one(int32_t self, int32_t other, ReactionScores* all = nullptr)
    {
        // With a list of one, the strength ratio is built from this pair alone, so other parties
        // standing nearby do not change the hand-computed figures. Whether `self` could see
        // `other` is not asked here.
        ReactionScores scores;
        score_reactions(campaign(), party(self), &other, 1, scores);
        if (all)
            *all = scores;
        return scores.reactions[0];
    }
    // What `self` does after one decision: kStandingOrder when it kept the
    // standing order (travel to the standing point), else the reaction.
    static int32_t decide(int32_t self)
    {
        party(self).decide_ai();
        const Party& decided = party(self);
        // Behaviour and point must both match, so this works only for a party that still has the
        // order make_ai_party gave it. With another ai_behaviour the kept order comes back as its
        // own behaviour code, not as kStandingOrder.
        if (decided.current_behaviour == kBehaviourTravelToPoint &&
            decided.current_target_point == core::Vec2(kStandingPointX, kStandingPointY))
            return kStandingOrder;
        return decided.current_behaviour;
    }
};

// Every row is checked twice: the three scores through score_one, then the outcome through a real
// decision on the same two parties.
TEST_F(PartyAiDecisionTest, EngageAndFleeScoresFollowStrengthRelationPersonalityDistanceAndSpeed)
{
    // Troops weigh 4.0 each. A = q^0.25 (0.2 q + ratio) courage 1.05 in
    // [0.2, 5]; H = prox A rel sr (-aggressiveness / 8), raised to the
    // banditry score for an enemy, 0 when A < 1 / courage; F = rel < 0, A
    // < 1 and an aggressive other: (1 / A^2)(1 - rel) prox - 1.
    struct ScoreCase {
        const char* name;
        int32_t own_troops;
        int32_t other_troops;
        float relation;
        uint32_t traits;
        // Set on the other party, not on the one deciding. The row without the banditry bit keeps
        // it at 0.5 to show that it then adds nothing.
        float bandit_attraction;
        // Proximity is sqrt(3 / distance): 2 gives sqrt(1.5), 1.5 gives sqrt(2), and 10 gives
        // sqrt(0.3) = 0.548, which is raised to the floor of 0.6.
        float distance;
        // The speed ratio sr is own / (other + 0.01), so equal speeds of 5 give 0.998 rather than
        // 1, and 2 against 5 gives 0.399, raised to 0.5.
        float own_speed;
        float other_speed;
        // Must be above 0 for a flee score: the two rows with 2 troops against 10 differ only in
        // this field, and F drops from 54.1 to 0.
        uint32_t other_aggressiveness;
        float aggression_scale;
        double attraction;
        double engage;
        double flee;
        int32_t outcome;
    };
    // The first row in full: strengths 40 and 8 give q = 5 and ratio 40.1 / 8 x 0.8 = 4.01, so A
    // is 1.495 x (1 + 4.01) x 1.05 = 7.87, cut to 5. H is then 1.2247 x 5 x 0.8 x 0.998 x 12 / 8 =
    // 7.3338. A friend turns the sign of rel, which is why that row expects a negative H.
    const std::vector<ScoreCase> cases = {
        // ratio 4.01, A clamped to 5, prox sqrt(1.5), sr 5 / 5.01
        {"a strong raider", 10, 2, -0.8f, personality(8, 12), 0.0f, 2.0f, 5.0f, 5.0f, 0, 1.0f, 5.0, 7.333802, 0.0,
         kBehaviourEngage},
        // ratio 0.162, A clamped to 0.2: F = 25 x 1.8 x prox - 1
        {"a weak party", 2, 10, -0.8f, personality(8, 4), 0.0f, 2.0f, 5.0f, 5.0f, 12, 1.0f, 0.2, 0.0, 54.113519,
         kBehaviourFlee},
        {"nothing to flee from a meek party", 2, 10, -0.8f, personality(8, 4), 0.0f, 2.0f, 5.0f, 5.0f, 0, 1.0f, 0.2,
         0.0, 0.0, kStandingOrder},
        // aggressiveness 0: only banditry's sr prox A x 0.5
        {"banditry alone", 10, 2, -0.5f, personality(8, 0, true), 0.5f, 2.0f, 5.0f, 5.0f, 0, 1.0f, 5.0, 3.055751, 0.0,
         kBehaviourEngage},
        {"no banditry, no aggressiveness", 10, 2, -0.5f, personality(8, 0), 0.5f, 2.0f, 5.0f, 5.0f, 0, 1.0f, 5.0, 0.0,
         0.0, kStandingOrder},
        // courage 2 / 8: A 0.378 falls short of 1 / 0.25
        {"a coward", 4, 3, -0.8f, personality(2, 12), 0.0f, 2.0f, 5.0f, 5.0f, 0, 1.0f, 0.377980, 0.0, 0.0,
         kStandingOrder},
        // sr 2 / 5.01 clamped to 0.5
        {"a slow pursuer", 10, 2, -0.8f, personality(8, 12), 0.0f, 2.0f, 2.0f, 5.0f, 0, 1.0f, 5.0, 3.674235, 0.0,
         kBehaviourEngage},
        // prox sqrt(0.3) clamped to 0.6
        {"a far target", 10, 2, -0.8f, personality(8, 12), 0.0f, 10.0f, 5.0f, 5.0f, 0, 1.0f, 5.0, 3.592814, 0.0,
         kBehaviourEngage},
        // no enemies: ratio infinity, A 5, H 0 or below
        {"a neutral party", 10, 2, 0.0f, personality(8, 12), 0.0f, 2.0f, 5.0f, 5.0f, 12, 1.0f, 5.0, 0.0, 0.0,
         kStandingOrder},
        {"a friend", 10, 2, 0.5f, personality(8, 12), 0.0f, 2.0f, 5.0f, 5.0f, 12, 1.0f, 5.0, -4.583626, 0.0,
         kStandingOrder},
        // ratio 0.806667, A 1.057, prox sqrt(2)
        {"an even match", 3, 3, -0.3f, personality(8, 8), 0.0f, 1.5f, 5.0f, 5.0f, 8, 1.0f, 1.057, 0.447552, 0.0,
         kBehaviourEngage},
        // aggression scale 0.5: x 0.1 below 0.51, then x 0.5; 0.0224 is under the threshold
        {"an even match, timid", 3, 3, -0.3f, personality(8, 8), 0.0f, 1.5f, 5.0f, 5.0f, 8, 0.5f, 1.057, 0.022378, 0.0,
         kStandingOrder},
        // ratio 0.536667, A 0.635684
        {"outnumbered", 4, 6, -0.6f, personality(8, 4), 0.0f, 2.0f, 5.0f, 5.0f, 8, 1.0f, 0.635684, 0.0, 3.849345,
         kBehaviourFlee},
        {"outnumbered, timid", 4, 6, -0.6f, personality(8, 4), 0.0f, 2.0f, 5.0f, 5.0f, 8, 0.5f, 0.635684, 0.0, 1.924672,
         kBehaviourFlee},
        // courage 12 / 8: A 0.953526 clears 1 / 1.5, but F is higher
        {"outnumbered, bold", 4, 6, -0.6f, personality(12, 4), 0.0f, 2.0f, 5.0f, 5.0f, 8, 1.0f, 0.953526, 0.349649,
         1.155264, kBehaviourFlee},
    };
    config::settings::campaign.fSpottingMultiplier = 40.0f;  // every case within sight
    for (const ScoreCase& c : cases) {
        // Clears the previous row's pair, which would otherwise be in sight and enter the ratio.
        // The fixture's main party goes with them, so it is made again, far from the scene.
        campaign().parties.reset();
        campaign().main_party = make_party({hero(kPlayerHero)}, 200.0f, 200.0f);
        const int32_t self = make_ai_party(kRaiders, c.own_troops, 10.0f, 10.0f, c.traits);
        const int32_t other = make_ai_party(kMerchants, c.other_troops, 10.0f + c.distance, 10.0f,
                                            personality(8, c.other_aggressiveness));
        // Replaces the fixture's -0.8 between these two factions, and has to come before the first
        // scoring below.
        set_relation(kRaiders, kMerchants, c.relation);
        party(self).base_speed = c.own_speed;
        party(self).aggression_scale = c.aggression_scale;
        party(other).base_speed = c.other_speed;
        party(other).bandit_attraction = c.bandit_attraction;

        const SpottedReaction reaction = score_one(self, other);
        expect_close(reaction.attraction, c.attraction, std::string(c.name) + ": A");
        expect_close(reaction.engage, c.engage, std::string(c.name) + ": H");
        expect_close(reaction.flee, c.flee, std::string(c.name) + ": F");
        // Ties the two routes together: the decision must see exactly the one party that score_one
        // was given, or the hand-computed scores would not explain its outcome.
        EXPECT_EQ(spotted_by(self), std::vector<int32_t>{other}) << c.name;
        EXPECT_EQ(decide(self), c.outcome) << c.name;
        // A kept travel order leads to a point, so only a reaction has a target party to check.
        if (c.outcome != kStandingOrder) {
            EXPECT_EQ(party(self).current_target, other) << c.name;
        }
    }
}

// For the caravan q = 16 / 40 = 0.4 and ratio = 16.1 / 40 x 0.8 = 0.322, so A = 0.795 x (0.08 +
// 0.322) x 1.05 = 0.336. Being below 1 against an aggressive enemy, it gets F = 8.874 x 1.8 x
// sqrt(2) - 1, about 21.6.
TEST_F(PartyAiDecisionTest, ARaiderEngagesAWeakCaravanWhichFlees)
{
    const int32_t raider = make_ai_party(kRaiders, 10, 5.0f, 5.0f, personality(8, 12, true));
    const int32_t caravan = make_ai_party(kMerchants, 4, 6.5f, 5.0f, personality(8, 0));
    core::crt_srand(78);
    party(raider).decide_ai();
    party(caravan).decide_ai();
    EXPECT_EQ(party(raider).current_behaviour, kBehaviourEngage);
    EXPECT_EQ(party(raider).current_target, caravan);
    EXPECT_EQ(party(caravan).current_behaviour, kBehaviourFlee);
    EXPECT_EQ(party(caravan).current_target, raider);
    // The standing orders stay for the next decision.
    EXPECT_EQ(party(raider).ai_behaviour, kBehaviourTravelToPoint);
    EXPECT_EQ(party(caravan).ai_behaviour, kBehaviourTravelToPoint);
}

// The raider, the caravan and the seed are those of the previous test, so the friend alone
// accounts for the changed outcome.
TEST_F(PartyAiDecisionTest, AStrongFriendNearTheCaravanKeepsItOnItsWay)
{
    const int32_t raider = make_ai_party(kRaiders, 10, 5.0f, 5.0f, personality(8, 12, true));
    const int32_t caravan = make_ai_party(kMerchants, 4, 6.5f, 5.0f, personality(8, 0));
    // Friendly to the merchants and hostile to the raiders by the fixture's relations, so its 12 x
    // 4 = 48 counts on the caravan's side.
    make_ai_party(kKingdom, 12, 7.0f, 5.5f, personality(8, 4));
    core::crt_srand(78);
    const std::vector<int32_t> seen = spotted_by(caravan);
    ASSERT_EQ(seen.size(), 2u);
    ReactionScores scores;
    score_reactions(campaign(), party(caravan), seen.data(), 2, scores);
    // allies 16 + 0.1 + 48, enemies 40: ratio 1.282; q = 0.4 gives A 1.137
    expect_close(scores.ratio, (16.1 + 48.0) / 40.0 * 0.8, "ratio");
    // Two parties are in sight and the order they were collected in is not fixed here, so the
    // raider's entry is looked up by its id.
    const int32_t toward_raider = scores.reactions[0].party == raider ? 0 : 1;
    expect_close(scores.reactions[static_cast<size_t>(toward_raider)].attraction,
                 std::pow(0.4, 0.25) * (0.08 + (16.1 + 48.0) / 40.0 * 0.8) * 1.05, "A");
    // The flee score opens only while A is below 1. At 1.137 it is exactly 0, not merely small,
    // hence no tolerance.
    EXPECT_EQ(scores.reactions[static_cast<size_t>(toward_raider)].flee, 0.0f);
    party(caravan).decide_ai();
    EXPECT_EQ(party(caravan).current_behaviour, kBehaviourTravelToPoint);
    EXPECT_EQ(party(caravan).current_target_point, core::Vec2(kStandingPointX, kStandingPointY));
}

TEST_F(PartyAiDecisionTest, WithoutEnemiesInSightTheRatioIsInfiniteAndTheStandingOrderHolds)
{
    // Aggressiveness 15 fills its four bits, so the lord stays idle because of the relations and
    // not for lack of will.
    const int32_t lord = make_ai_party(kKingdom, 10, 5.0f, 5.0f, personality(8, 15));
    make_ai_party(kMerchants, 2, 6.0f, 5.0f, personality(8, 4));  // friendly
    // The fixture makes these two enemies at -0.5; at 0 the raiders add nothing to the enemy
    // strength, which leaves the ratio without a divisor.
    set_relation(kKingdom, kRaiders, 0.0f);
    make_ai_party(kRaiders, 2, 5.0f, 6.0f, personality(8, 4));  // neutral
    const std::vector<int32_t> seen = spotted_by(lord);
    ASSERT_EQ(seen.size(), 2u);
    ReactionScores scores;
    score_reactions(campaign(), party(lord), seen.data(), 2, scores);
    EXPECT_TRUE(std::isinf(scores.ratio));
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_LE(scores.reactions[static_cast<size_t>(i)].engage, 0.0f);
        EXPECT_EQ(scores.reactions[static_cast<size_t>(i)].action, kNoReaction);
    }
    EXPECT_EQ(decide(lord), kStandingOrder);
}

// The score under test is the lord's engage score toward the fighter, whose faction it is hostile
// to, while it is friendly to the opponent's. The fight changes that score in two ways: by the
// opponent's strength and by the lord's relation to the opponent.
TEST_F(PartyAiDecisionTest, AFightAgainstAMuchStrongerOpponentHalvesTheAttraction)
{
    // The lord would help the merchants' party fighting the raiders; an
    // opponent more than three times its strength scales the score by
    // 2 x strength / opponent's.
    const int32_t lord = make_ai_party(kKingdom, 10, 5.0f, 5.0f, personality(8, 12));
    set_relation(kKingdom, kMerchants, -0.6f);
    set_relation(kKingdom, kRaiders, 0.2f);
    const int32_t fighter = make_ai_party(kMerchants, 2, 6.0f, 5.0f, personality(8, 4));
    const int32_t opponent = make_ai_party(kRaiders, 4, 6.0f, 5.0f, personality(8, 4));
    ASSERT_GE(campaign().create_battle_event(core::Vec2(6.0f, 5.0f), fighter, opponent), 0);
    const float even = score_one(lord, fighter).engage;  // opponent 16 = 2 x 8: no change
    // With a zero score here the halved value would also be 0, and the comparison below would pass
    // without proving anything.
    ASSERT_GT(even, 0.0f);
    party(opponent).stacks[0].count = 8;  // 32 = 4 x 8
    // Scale 2 x 8 / 32 = 0.5. The limit is three times the fighter's strength: 16 against 8 left
    // the score alone, 32 against 8 passes it.
    expect_close(score_one(lord, fighter).engage, even * 8.0 / 32.0 * 2.0, "four times stronger");
    // A battle against a side this party hates is not joined against it.
    set_relation(kKingdom, kRaiders, -0.2f);
    EXPECT_EQ(score_one(lord, fighter).engage, 0.0f);
}

// Nobody is in sight, since the main party is far away, so each decision is between the patrol and
// the hold alone.
TEST_F(PartyAiDecisionTest, AStandingPatrolLapsesIntoHoldAQuarterOfTheTime)
{
    const int32_t patrol = make_ai_party(kKingdom, 10, 5.0f, 5.0f, personality(8, 8));
    party(patrol).ai_behaviour = kBehaviourPatrolPoint;
    constexpr int32_t kDecisions = 4000;
    for (const int32_t order : {kBehaviourPatrolPoint, kBehaviourPatrolParty}) {
        party(patrol).ai_behaviour = order;
        // Seeding from the order's own code makes each run of 4000 repeatable and independent of
        // the run before it.
        core::crt_srand(static_cast<uint32_t>(order));
        int32_t holds = 0;
        // A lapse lasts for one decision: ai_behaviour stays a patrol, so the next decision draws
        // again. Were holds to stick, the count would come out near 4000 instead of 1000.
        for (int32_t i = 0; i < kDecisions; ++i) {
            party(patrol).decide_ai();
            holds += party(patrol).current_behaviour == kBehaviourHold ? 1 : 0;
            ASSERT_TRUE(party(patrol).current_behaviour == kBehaviourHold || party(patrol).current_behaviour == order);
        }
        // 1000 expected; three standard deviations are 82.
        EXPECT_NEAR(holds, kDecisions / 4, 100) << order;
    }
    // Another standing order never lapses.
    party(patrol).ai_behaviour = kBehaviourEscort;
    // If this order lapsed at the same rate, 200 decisions without a hold would have a chance of
    // about 1 in 10^25.
    for (int32_t i = 0; i < 200; ++i) {
        party(patrol).decide_ai();
        ASSERT_EQ(party(patrol).current_behaviour, kBehaviourEscort);
    }
}

// The same raider decides twice before the same weak prey, with only the flag changed in between,
// so the flag alone explains the difference.
TEST_F(PartyAiDecisionTest, TheNoReactionsFlagKeepsTheStandingOrder)
{
    const int32_t raider = make_ai_party(kRaiders, 10, 5.0f, 5.0f, personality(8, 12, true));
    make_ai_party(kMerchants, 2, 6.0f, 5.0f, personality(4, 2));
    party(raider).flags |= kPartyNoReactions;
    EXPECT_EQ(decide(raider), kStandingOrder);
    party(raider).flags &= ~kPartyNoReactions;
    EXPECT_EQ(decide(raider), kBehaviourEngage);
}

TEST_F(PartyAiDecisionTest, TheAvoidPlayerTimerSparesPlayersButLetsThePartyFleeFromThem)
{
    struct PlayerCase {
        const char* name;
        bool main_party;
        int32_t control_kind;
        int32_t player_like;
    };
    // Each row marks the party as a player in just one of the three ways, so each mark has to work
    // by itself.
    const std::vector<PlayerCase> cases = {
        {"the main party", true, kPartyAiControlled, 0},
        {"a party a player drives", false, 2, 0},
        {"a party treated like the player", false, kPartyAiControlled, 1},
    };
    for (const PlayerCase& c : cases) {
        campaign().parties.reset();
        // Two troops make it easy prey for the raider; the aggressiveness of 12 is needed later,
        // when the weak party must have a reason to flee.
        const int32_t player = make_ai_party(kMerchants, 2, 6.0f, 5.0f, personality(8, 12));
        campaign().main_party = c.main_party ? player : make_party({hero(kPlayerHero)}, 200.0f, 200.0f);
        party(player).control_kind = c.control_kind;
        party(player).player_like_target = c.player_like;
        const int32_t raider = make_ai_party(kRaiders, 10, 5.0f, 5.0f, personality(8, 12, true));
        party(raider).avoid_player_timer.reset_delayed(2.0f);
        EXPECT_EQ(score_one(raider, player).engage, 0.0f) << c.name;
        EXPECT_EQ(decide(raider), kStandingOrder) << c.name;
        // Ending the delay brings the engagement back, which shows that the timer was what held
        // the raider off.
        party(raider).avoid_player_timer.reset();
        EXPECT_EQ(decide(raider), kBehaviourEngage) << c.name;

        // A weak party avoiding the player still runs from a strong one.
        const int32_t weak = make_ai_party(kRaiders, 1, 5.0f, 5.5f, personality(8, 4));
        // The player now weighs 48 against the weak party's 4. Even with the raider's 40 counted
        // as help, A is about 0.42, below 1, so fleeing is still open.
        party(player).stacks[0].count = 12;
        party(weak).avoid_player_timer.reset_delayed(2.0f);
        EXPECT_EQ(decide(weak), kBehaviourFlee) << c.name;
        EXPECT_EQ(party(weak).current_target, player) << c.name;
    }
}

TEST_F(PartyAiDecisionTest, ALostEngageOrderTakesTheBestReactionElsePatrolsWhereItStands)
{
    const int32_t hunter = make_ai_party(kRaiders, 10, 5.0f, 5.0f, personality(8, 4));
    party(hunter).ai_behaviour = kBehaviourEngage;
    const int32_t quarry = make_ai_party(kMerchants, 2, 30.0f, 30.0f, personality(8, 4));
    party(hunter).ai_object = quarry;
    // A quarry still there (even out of sight) is the standing order.
    party(hunter).decide_ai();
    EXPECT_EQ(party(hunter).current_behaviour, kBehaviourEngage);
    EXPECT_EQ(party(hunter).current_target, quarry);

    struct LostCase {
        const char* name;
        uint64_t flags;
        int32_t attached_to;
        int32_t behaviour;
    };
    // Each row gives the quarry one reason to be lost. The loop writes all three fields every
    // time, so no reason carries over from the row before.
    const std::vector<LostCase> lost = {
        {"disabled", kPartyDisabled, -1, 0}, {"unlabelled", kPartyNoLabel, -1, 0},
        {"busy", kPartyBusy, -1, 0},         {"attached", 0, 0, 0},
        {"done", 0, -1, kBehaviourDone},
    };
    for (const LostCase& c : lost) {
        party(quarry).flags = c.flags;
        party(quarry).attached_to = c.attached_to;
        party(quarry).current_behaviour = c.behaviour;
        // Earlier rows leave the hunter's own position here, so it is wiped to make sure that the
        // (5, 5) checked below comes from this decision.
        party(hunter).current_target_point = core::Vec2(0.0f, 0.0f);
        party(hunter).decide_ai();
        EXPECT_EQ(party(hunter).current_behaviour, kBehaviourPatrolPoint) << c.name;
        EXPECT_EQ(party(hunter).current_target_point, core::Vec2(5.0f, 5.0f)) << c.name;
    }

    // A weak reaction, below the threshold, is taken in its place.
    const int32_t near = make_ai_party(kMerchants, 6, 6.0f, 5.0f, personality(8, 4));
    set_relation(kRaiders, kMerchants, -0.05f);
    const SpottedReaction reaction = score_one(hunter, near);
    ASSERT_GT(reaction.engage, 0.0f);
    ASSERT_LT(reaction.engage, 0.15f);
    party(hunter).decide_ai();
    EXPECT_EQ(party(hunter).current_behaviour, kBehaviourEngage);
    EXPECT_EQ(party(hunter).current_target, near);
}

// The weak caravan beside it would tempt this raider into engaging, so an unchanged state means
// that the decision stopped early.
TEST_F(PartyAiDecisionTest, PartiesInBattleDoneOrStaticDoNotDecide)
{
    const int32_t fixed = make_ai_party(kRaiders, 10, 5.0f, 5.0f, personality(8, 12, true));
    make_ai_party(kMerchants, 2, 6.0f, 5.0f, personality(4, 2));
    struct StillCase {
        const char* name;
        int32_t behaviour;
        int32_t map_event;
        uint64_t flags;
    };
    const std::vector<StillCase> cases = {
        {"fighting", kBehaviourInBattle, -1, 0},
        {"done", kBehaviourDone, -1, 0},
        {"in a map event", kBehaviourHold, 0, 0},
        {"a settlement", kBehaviourHold, -1, kPartyStatic},
    };
    for (const StillCase& c : cases) {
        party(fixed).current_behaviour = c.behaviour;
        party(fixed).map_event = c.map_event;
        party(fixed).flags = c.flags;
        // Cleared so that a target picked by mistake would show up below.
        party(fixed).current_target = -1;
        // An unchanged generator state shows that the idle party draws no random number, so it
        // does not shift the sequence for parties deciding after it.
        const uint32_t rand_before = core::crt_rand_state();
        party(fixed).decide_ai();
        EXPECT_EQ(party(fixed).current_behaviour, c.behaviour) << c.name;
        EXPECT_EQ(party(fixed).current_target, -1) << c.name;
        EXPECT_EQ(core::crt_rand_state(), rand_before) << c.name;
    }
}

// The search needs only count and best, so the scores are filled in by hand. Three zeros still
// yield index 0, which means that a caller must look at the score itself before acting on the
// result.
TEST_F(PartyAiDecisionTest, TheFirstOfEquallyScoredPartiesIsChosen)
{
    ReactionScores scores;
    scores.count = 3;
    scores.reactions[0].best = 0.0f;
    scores.reactions[1].best = 0.0f;
    scores.reactions[2].best = 0.0f;
    EXPECT_EQ(find_best_reaction(scores), 0);
    scores.reactions[1].best = 0.5f;
    scores.reactions[2].best = 0.5f;
    EXPECT_EQ(find_best_reaction(scores), 1);
    // The old scores are still in the array, so -1 shows that count, not the contents, limits the
    // search.
    scores.count = 0;
    EXPECT_EQ(find_best_reaction(scores), -1);
}

}  // namespace
}  // namespace zyn::campaign
