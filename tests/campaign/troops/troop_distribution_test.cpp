// Troops spread over a party tree: every regular member of the source joins
// one party of the target's tree, drawn by its healthy regulars, with the
// source stack's flags; heroes stay out and the source keeps its members.

#include <gtest/gtest.h>

#include <cstdint>

#include "campaign/game_party_fixture.h"
#include "core/random/crt_random.h"

namespace zyn::campaign {
namespace {

class TroopDistributionTest : public GamePartyTest {
protected:
    void SetUp() override
    {
        GamePartyTest::SetUp();
        core::crt_srand(5);
    }
    static int32_t count_of(int32_t party, int32_t troop, bool prisoner)
    {
        return campaign().count_troop_in_party(party, troop, prisoner);
    }
};

TEST_F(TroopDistributionTest, EveryRegularJoinsTheTreeByItsHealthyRegularsAndHeroesStayOut)
{
    const int32_t source = make_party({hero(kHero), regulars(40), prisoners(6)});
    const int32_t host = make_party({regulars(30)});
    const int32_t rider = make_party({regulars(10, 5)});
    const int32_t empty = make_party({regulars(4, 4)});  // no healthy regular: never drawn
    campaign().attach_party(rider, host);
    campaign().attach_party(empty, host);
    campaign().distribute_troops(source, host);

    const int32_t to_host = count_of(host, kFirstPlainRegular, false) - 30;
    const int32_t to_rider = count_of(rider, kFirstPlainRegular, false) - 10;
    EXPECT_EQ(to_host + to_rider, 40) << "each regular member went to one party";
    EXPECT_GT(to_host, to_rider) << "30 healthy against 5";
    EXPECT_GT(to_rider, 0);
    EXPECT_EQ(count_of(empty, kFirstPlainRegular, false), 4);
    // Prisoners keep their stack's flags.
    EXPECT_EQ(count_of(host, kFirstPlainRegular + 1, true) + count_of(rider, kFirstPlainRegular + 1, true), 6);
    EXPECT_EQ(count_of(host, kHero, false) + count_of(rider, kHero, false), 0) << "heroes are not spread";
    EXPECT_EQ(count_of(source, kFirstPlainRegular, false), 40) << "the source keeps its members";
}

TEST_F(TroopDistributionTest, ATreeWithoutHealthyRegularsOrAMissingPartyGetsNothing)
{
    const int32_t source = make_party({regulars(8)});
    const int32_t wounded = make_party({regulars(3, 3)});
    campaign().distribute_troops(source, wounded);
    EXPECT_EQ(count_of(wounded, kFirstPlainRegular, false), 3);
    campaign().distribute_troops(source, 9999);
    campaign().distribute_troops(-1, wounded);
    EXPECT_EQ(count_of(wounded, kFirstPlainRegular, false), 3);
}

}  // namespace
}  // namespace zyn::campaign
