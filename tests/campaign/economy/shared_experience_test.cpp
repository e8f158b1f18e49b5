// Battle experience shared within a party: the shares of regulars, heroes
// and the player, each stack's own draw, prisoners left out, and the line
// the main party is shown.

#include "campaign/economy/shared_experience.h"

#include <gtest/gtest.h>

#include "campaign/economy/economy_fixture.h"
#include "core/random/crt_random.h"

namespace zyn::campaign {
namespace {

class SharedExperienceTest : public EconomyTest {
protected:
    void SetUp() override
    {
        EconomyTest::SetUp();
        script::get_troop(kRecruit).upgrade_troop = 0;  // its experience stays in the stack
        for (const int32_t troop : {kPlayerHero, kHero})
            script::get_troop(troop).experience = 0;
    }
    // The draws of the stacks in order, as the sharing makes them.
    static std::vector<float> next_factors(int32_t count)
    {
        const uint32_t state = core::crt_rand_state();
        std::vector<float> factors;
        for (int32_t i = 0; i < count; ++i)
            factors.push_back(static_cast<float>(core::crt_rand() % 15817) / 15817.0f * 0.5f + 0.75f);
        core::crt_set_rand_state(state);
        return factors;
    }
};

TEST_F(SharedExperienceTest, MembersShareByCountHeroesByThreeAndThePlayerByTen)
{
    fill(main_party(), {{1, kPlayerHero, 0, 0, 0, 0, 0.0f},
                        {1, kHero, 0, 0, 0, 0, 0.0f},
                        {7, kFirstPlainRegular, 0, 0, 0, 0, 0.0f},
                        {5, kRecruit, kPrisonerStack, 0, 0, 0, 0.0f}});
    // Shares 10 + 3 + 7 = 20: 1000 gives 50 a share.
    const std::vector<float> f = next_factors(3);
    share_party_experience(game()->main_party, 1000.0f);
    const int32_t player_share = static_cast<int32_t>(50.0f * f[0] * 10);
    EXPECT_EQ(script::get_troop(kPlayerHero).experience, player_share);
    EXPECT_EQ(script::get_troop(kHero).experience, static_cast<int32_t>(50.0f * f[1] * 3));
    // The player's own share is told as any gain of experience is, then the sharing.
    const std::vector<std::string> lines = shown_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "<c=-1>You got " + std::to_string(player_share) + " experience.");
    EXPECT_EQ(lines.back(), "<c=-1>Shared 1000 experience within party.");
    EXPECT_EQ(main_party().get_stack(3).experience, 0.0f) << "prisoners share nothing";
}

TEST_F(SharedExperienceTest, APartyOfPrisonersSharesNothingAndOnlyTheMainPartyIsTold)
{
    const int32_t other = game()->parties.create_party();
    Party& party = *game()->get_party(other);
    fill(party, {{4, kHero, kPrisonerStack, 0, 0, 0, 0.0f}});
    party.live = kPartyLive;
    share_party_experience(other, 500.0f);
    EXPECT_EQ(script::get_troop(kHero).experience, 0);
    EXPECT_TRUE(shown_lines().empty());

    fill(main_party(), {{6, kHero, kPrisonerStack, 0, 0, 0, 0.0f}});
    share_party_experience(game()->main_party, 500.4f);
    EXPECT_EQ(script::get_troop(kHero).experience, 0);
    EXPECT_EQ(shown_lines(), (std::vector<std::string>{"<c=-1>Shared 500 experience within party."}));
}

TEST_F(SharedExperienceTest, ThePlayersExperienceWithHeroesDividesAmongTheNonRegulars)
{
    fill(main_party(),
         {{1, kPlayerHero, 0, 0, 0, 0, 0.0f}, {1, kHero, 0, 0, 0, 0, 0.0f}, {3, kFirstPlainRegular, 0, 0, 0, 0, 0.0f}});
    add_player_and_hero_experience(301);
    EXPECT_EQ(script::get_troop(kPlayerHero).experience, 301);
    EXPECT_EQ(script::get_troop(kHero).experience, 150);  // two heroes count
}

}  // namespace
}  // namespace zyn::campaign
