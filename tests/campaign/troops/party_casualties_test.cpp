// A fight's casualties: the healthy members of a party and of the parties
// attached to it fall one a round by chance, regulars killed or wounded,
// heroes wounded below their threshold; the player stays out while he is
// healthy; each casualty goes to the casualty party, emptied first.

#include <gtest/gtest.h>

#include <cstdint>

#include "campaign/game_party_fixture.h"
#include "config/campaign_settings.h"
#include "core/random/crt_random.h"
#include "script/records/troop.h"
#include "support/settings_guard.h"

namespace zyn::campaign {
namespace {

constexpr int32_t kEnough = 100000;  // rounds enough for every candidate to fall
constexpr int32_t kNoReceiver = -1;
constexpr uint64_t kAlwaysDies = 0x80;

class PartyCasualtiesTest : public GamePartyTest {
protected:
    void SetUp() override
    {
        GamePartyTest::SetUp();
        core::crt_srand(11);
    }

    static int32_t healthy(int32_t party, int32_t stack)
    {
        const PartyStack& s = campaign().get_party(party)->get_stack(stack);
        return s.count - s.wounded;
    }

    test_support::SettingsGuard<config::settings::CampaignSettings> m_campaign{config::settings::campaign};
};

TEST_F(PartyCasualtiesTest, EnoughRoundsFellEveryHealthyRegularAndNoneOfTheWoundedTwice)
{
    const int32_t band = make_party({regulars(20, 5)});
    campaign().inflict_casualties(band, kEnough, kNoReceiver);
    const PartyStack& stack = campaign().get_party(band)->get_stack(0);
    EXPECT_EQ(stack.count - stack.wounded, 0);
    // Of the 15 healthy, the dead left the stack and the rest joined the wounded.
    EXPECT_EQ((20 - stack.count) + (stack.wounded - 5), 15);
    EXPECT_GT(20 - stack.count, 0) << "most casualties die";
}

TEST_F(PartyCasualtiesTest, TheRoundsBoundTheCasualtiesAndNoRoundsChangeNothing)
{
    struct Case {
        int32_t rounds;
        int32_t most;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{4, 4}}) {
        const int32_t band = make_party({regulars(30)});
        campaign().inflict_casualties(band, c.rounds, kNoReceiver);
        EXPECT_GE(healthy(band, 0), 30 - c.most) << c.rounds << " rounds";
    }
}

TEST_F(PartyCasualtiesTest, ATroopThatAlwaysDiesLeavesNoNewWounded)
{
    script::get_troop(kFirstPlainRegular).flags |= kAlwaysDies;
    const int32_t band = make_party({regulars(12, 2)});
    campaign().inflict_casualties(band, kEnough, kNoReceiver);
    const PartyStack& stack = campaign().get_party(band)->get_stack(0);
    EXPECT_EQ(stack.count, 2);
    EXPECT_EQ(stack.wounded, 2);
}

TEST_F(PartyCasualtiesTest, TheCasualtyPartyIsEmptiedThenGetsTheDeadHealthyAndTheWoundedWounded)
{
    const int32_t band = make_party({regulars(10)});
    const int32_t tally = make_party({hero(kHero), regulars(7, 3)});
    campaign().inflict_casualties(band, kEnough, tally);
    const PartyStack& fought = campaign().get_party(band)->get_stack(0);
    const Party& taken = *campaign().get_party(tally);
    ASSERT_EQ(taken.stack_count, 1) << "the tally's own troops are gone";
    EXPECT_EQ(taken.get_stack(0).troop, kFirstPlainRegular);
    EXPECT_EQ(taken.get_stack(0).count, 10);
    EXPECT_EQ(taken.get_stack(0).wounded, fought.wounded) << "the wounded come as wounded, the dead as healthy";
}

TEST_F(PartyCasualtiesTest, TheMembersOfAttachedPartiesFallToo)
{
    const int32_t host = make_party({regulars(3, 3)});
    const int32_t rider = make_party({regulars(6)});
    campaign().attach_party(rider, host);
    campaign().inflict_casualties(host, kEnough, kNoReceiver);
    EXPECT_EQ(healthy(rider, 0), 0);
}

// A hero's hit points drop to the wounded threshold less 15, not below 0;
// the player is a candidate only once he is wounded.
// Only a hero above his wounded threshold (the player's own for the
// player) may fall, and he falls to 15 below it.
TEST_F(PartyCasualtiesTest, OnlyHeroesNotYetWoundedFallAndThePlayerByHisOwnThreshold)
{
    config::settings::campaign.fHeroWoundedThreshold = 40.0f;
    config::settings::campaign.fPlayerWoundedThreshold = 5.0f;
    struct Case {
        int32_t troop;
        float hit_points;
        float after;
    };
    for (const Case c : {Case{kHero, 50.0f, 25.0f}, Case{kHero, 40.0f, 25.0f}, Case{kHero, 20.0f, 20.0f},
                         Case{kPlayerHero, 50.0f, 0.0f}, Case{kPlayerHero, 4.0f, 4.0f}}) {
        script::get_troop(c.troop).hit_points = c.hit_points;
        const int32_t party = make_party({hero(c.troop)});
        campaign().main_party = party;
        campaign().inflict_casualties(party, kEnough, kNoReceiver);
        EXPECT_FLOAT_EQ(script::get_troop(c.troop).hit_points, c.after)
            << "troop " << c.troop << " at " << c.hit_points;
        EXPECT_EQ(campaign().get_party(party)->get_stack(0).count, 1) << "a hero never dies of it";
    }
}

TEST_F(PartyCasualtiesTest, ANoPartyChangesNothingNotEvenTheCasualtyParty)
{
    const int32_t tally = make_party({regulars(4)});
    campaign().inflict_casualties(999, kEnough, tally);
    EXPECT_EQ(campaign().get_party(tally)->stack_count, 1);
}

TEST_F(PartyCasualtiesTest, OneSeedOneOutcome)
{
    int32_t outcome[2][2] = {};
    for (auto& run : outcome) {
        const int32_t band = make_party({regulars(40)});
        core::crt_srand(5);
        campaign().inflict_casualties(band, 20, kNoReceiver);
        run[0] = campaign().get_party(band)->get_stack(0).count;
        run[1] = campaign().get_party(band)->get_stack(0).wounded;
    }
    EXPECT_EQ(outcome[0][0], outcome[1][0]);
    EXPECT_EQ(outcome[0][1], outcome[1][1]);
    EXPECT_LT(outcome[0][0] - outcome[0][1], 40) << "twenty rounds fell somebody";
}

TEST_F(PartyCasualtiesTest, SeededCasualtiesFollowTheDrawsOfEachRound)
{
    // The rule worked by hand over the same sequence: each round draws the
    // member (rand() % able, none for one), then falls when
    // draw x (level x 0.75 + 15) < 3, then dies when a third draw < 0.65.
    const float resistance = static_cast<float>(script::get_troop(kFirstPlainRegular).level) * 0.75f + 15.0f;
    auto fraction = [] { return static_cast<float>(core::crt_rand() % 15817) / 15817.0f; };
    for (const uint32_t seed : {1u, 9u, 77u, 4242u}) {
        constexpr int32_t kMen = 12;
        constexpr int32_t kRounds = 60;
        core::crt_srand(seed);
        int32_t able = kMen;
        int32_t killed = 0;
        int32_t wounded = 0;
        for (int32_t round = 0; round < kRounds && able > 0; ++round) {
            if (able >= 2)
                (void)core::crt_rand();
            if (!(fraction() * resistance < 3.0f))
                continue;
            (fraction() < 0.65f ? killed : wounded) += 1;
            --able;
        }
        const int32_t band = make_party({regulars(kMen)});
        core::crt_srand(seed);
        campaign().inflict_casualties(band, kRounds, kNoReceiver);
        const PartyStack& stack = campaign().get_party(band)->get_stack(0);
        EXPECT_EQ(kMen - stack.count, killed) << seed;
        EXPECT_EQ(stack.wounded, wounded) << seed;
    }
}

}  // namespace
}  // namespace zyn::campaign
