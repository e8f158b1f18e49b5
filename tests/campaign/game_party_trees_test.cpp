// A party's tree: the party and, depth first, the parties attached to it;
// its root, its troop counts, and the attachments that build it.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "campaign/game_party_fixture.h"

namespace zyn::campaign {
namespace {

// Parties are attached into trees, and the tests check the walk order, the root, the summed troop
// counts and the links on both sides of an attachment. The walk writes ids into a caller's array
// and is given no size, so the array must hold kMaxPartyTree entries and the walk must stop there.
class GamePartyTreesTest : public GamePartyTest {
protected:
    static std::vector<int32_t> tree_of(int32_t party)
    {
        std::array<int32_t, kMaxPartyTree> ids{};
        int32_t count = 0;
        campaign().collect_party_tree(party, ids.data(), count);
        return std::vector<int32_t>(ids.begin(), ids.begin() + count);
    }
};

TEST_F(GamePartyTreesTest, ATreeIsWalkedDepthFirstAndCountedWhole)
{
    Game& g = campaign();
    // The hero's stack carries no wounded count; a hero counts as wounded through the hit points
    // of its troop.
    script::get_troop(kHero).hit_points = 1.0f;  // wounded
    const int32_t lord = make_party({hero(kHero), regulars(10, 4), prisoners(6)});
    const int32_t vassal = make_party({hero(kPlayerHero), regulars(5, 1)});
    const int32_t escort = make_party({regulars(3, 3)});
    const int32_t guard = make_party({regulars(2)});
    g.attach_party(vassal, lord);
    g.attach_party(guard, lord);
    // The escort is attached last but comes before the guard in the walk, because the vassal's own
    // attachments are visited before the lord's next one.
    g.attach_party(escort, vassal);

    EXPECT_EQ(tree_of(lord), (std::vector<int32_t>{lord, vassal, escort, guard}));
    EXPECT_EQ(g.get_root_party(escort), lord);
    EXPECT_EQ(g.get_root_party(lord), lord);
    int32_t members = 0;
    int32_t wounded = 0;
    int32_t prisoners_count = 0;
    int32_t heroes = 0;
    g.count_party_tree_troops(lord, members, wounded, prisoners_count, heroes);
    // The sum is 22 over all four parties; the lord's 6 prisoners are counted apart.
    EXPECT_EQ(members, 1 + 10 + 1 + 5 + 3 + 2);
    EXPECT_EQ(wounded, 1 + 4 + 1 + 3) << "the wounded hero counts once, the healthy one not";
    EXPECT_EQ(prisoners_count, 6);
    EXPECT_EQ(heroes, 2);
}

TEST_F(GamePartyTreesTest, AttachingElsewhereLeavesTheFormerHost)
{
    Game& g = campaign();
    const int32_t first = make_party({regulars(1)});
    const int32_t second = make_party({regulars(1)});
    const int32_t guest = make_party({regulars(1)});
    g.attach_party(guest, first);
    // Set by hand, so that no battle is needed to see the flag cleared.
    g.get_party(guest)->joined_for_battle = true;
    // No detach comes first: attach_party itself must take the guest off the first host's list.
    g.attach_party(guest, second);
    EXPECT_TRUE(g.get_party(first)->attached_parties.empty());
    EXPECT_EQ(g.get_party(second)->attached_parties, std::vector<int32_t>{guest});
    EXPECT_EQ(g.get_party(guest)->attached_to, second);
    EXPECT_FALSE(g.get_party(guest)->joined_for_battle) << "leaving a host ends the battle attachment";

    g.detach_party(guest);
    EXPECT_TRUE(g.get_party(second)->attached_parties.empty());
    EXPECT_EQ(g.get_party(guest)->attached_to, -1);
    EXPECT_EQ(tree_of(second), std::vector<int32_t>{second});
}

TEST_F(GamePartyTreesTest, ATreeWalkStopsAtItsLimit)
{
    Game& g = campaign();
    const int32_t root = make_party({regulars(1)});
    int32_t host = root;
    // Each party is attached to the one before, giving a single chain of kMaxPartyTree + 11
    // parties with the root, longer than a walk may go.
    for (int32_t k = 0; k < kMaxPartyTree + 10; ++k) {
        const int32_t next = make_party({regulars(1)});
        g.attach_party(next, host);
        host = next;
    }
    EXPECT_EQ(static_cast<int32_t>(tree_of(root).size()), kMaxPartyTree);
    int32_t members = 0;
    int32_t wounded = 0;
    int32_t prisoners_count = 0;
    int32_t heroes = 0;
    g.count_party_tree_troops(root, members, wounded, prisoners_count, heroes);
    // Every party holds one regular, so the member count equals the number of parties walked and
    // shows that counting stops at the same limit.
    EXPECT_EQ(members, kMaxPartyTree);
}

}  // namespace
}  // namespace zyn::campaign
