// Troops moving between parties and the counts of a party and its tree.

#include <gtest/gtest.h>

#include <vector>

#include "campaign/game_party_services_fixture.h"

namespace zyn::campaign {
namespace {

using GameTransfersTest = GamePartyServicesTest;

// Builds small parties and checks what happens to their stacks when troops are transferred,
// swapped, counted, gathered or tidied. A stack is written as count, troop, flags and further
// counts, with the wounded in fifth place, and troops_of lists the troop ids with a "p" after
// prisoners. The main party has extra data: stack_values holds a block of values for each of its
// stacks, which must stay in step with them. Attached parties form a tree, and some calls work on
// the whole tree while others see a single party.
TEST_F(GameTransfersTest, TransferredTroopsJoinTheOtherPartyWhichRemovesTheGiver)
{
    const int32_t main = make_party({{1, kPlayerHero, 0, 0, 0, 0, 0.0f}, {2, kVeteran, 0, 0, 0, 0, 0.0f}});
    // Covers three outcomes at once: the veterans join a stack that is already there, the
    // prisoners open a new one, and the empty recruit stack leaves no trace in the result.
    const int32_t giver = make_party({{3, kVeteran, 0, 0, 1, 0, 0.0f},
                                      {4, kFirstPlainRegular, kPrisonerStack, 0, 0},
                                      {0, kRecruit, 0, 0, 0, 0, 0.0f}});
    // Must be set before the transfer, since stack values are kept for the main party alone.
    campaign.main_party = main;
    campaign.transfer_members(giver, main, false);
    EXPECT_EQ(troops_of(party(main)), (std::vector<std::string>{"0", "3", std::to_string(kFirstPlainRegular) + "p"}));
    EXPECT_EQ(party(main).get_stack(1).count, 5);
    EXPECT_FALSE(campaign.party_exists(giver));

    // Each new member of the main party's stack gets its value after the
    // members already there.
    const auto value = [&](int32_t stack, int32_t k) {
        // The values lie flat, so member k of a stack is at stack * kValuesPerStack + k.
        return campaign.stack_values[static_cast<size_t>(stack * kValuesPerStack + k)];
    };
    // The two veterans already there keep their 0. The three newcomers take places 2 to 4, and
    // place 5 stays unused.
    EXPECT_EQ(value(1, 0), 0);
    EXPECT_EQ(value(1, 1), 0);
    // k counts the newcomers from 0, not their place in the stack. With veteran as troop 3 and a
    // giver with id 1, the first gets 1341 + 31671 + 17883 = 50895 and the next 50896.
    for (int32_t k = 0; k < 3; ++k)
        EXPECT_EQ(value(1, 2 + k), kVeteran * 447 + giver * 31671 + k + 17883) << k;
    EXPECT_EQ(value(1, 5), 0);
    // The prisoner stack is new in the main party, so its values begin at place 0.
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_EQ(value(2, k), kFirstPlainRegular * 447 + giver * 31671 + k + 17883) << k;
}

// The soldier id a party's stack would bring into the main party: its
// troop counts for a live party's stack only, and a party of none takes 447 off.
TEST_F(GameTransfersTest, AStacksSeedCountsItsTroopOnlyForALivePartysStack)
{
    const int32_t band = make_party({{3, kVeteran, 0, 0, 0, 0, 0.0f}});
    struct Case {
        const char* name;
        int32_t party;
        int32_t stack;
        int32_t base;
        int32_t expected;
    };
    // The base is simply added, and the veteran brings 3 * 447 = 1341. A missing stack or party
    // loses the troop's part but keeps the party id's part. For party -1 both parts turn negative:
    // 17883 - 31671 - 447 = -14235.
    const Case cases[] = {
        {"a live party's stack", band, 0, 2, 2 + band * 31671 + 17883 + kVeteran * 447},
        {"a stack beyond the party's", band, 1, 0, band * 31671 + 17883},
        {"a party that is not there", band + 50, 0, 0, (band + 50) * 31671 + 17883},
        {"no party", -1, 0, 0, 17883 - 31671 - 447},
    };
    for (const Case& c : cases)
        EXPECT_EQ(campaign.stack_seed(c.party, c.stack, c.base), c.expected) << c.name;
}

TEST_F(GameTransfersTest, SwappedTransfersMakeMembersOfPrisonersAndPrisonersOfMembers)
{
    const int32_t taker = make_party({{1, kHero, 0, 0, 0, 0, 0.0f}});
    const int32_t giver = make_party({{3, kVeteran, 0, 0, 0, 0, 0.0f}, {2, kRecruit, kPrisonerStack, 0, 0}});
    // With the swap on, the two recruits held prisoner arrive as members and the three veterans
    // arrive as prisoners, hence "2" and "3p".
    campaign.transfer_members(giver, taker, true);
    EXPECT_EQ(troops_of(party(taker)), (std::vector<std::string>{"1", "2", "3p"}));
    EXPECT_EQ(campaign.stack_values[0], 0) << "only the main party keeps stack values";
    // A transfer ends by removing the giver, so without a check for the same party this call would
    // remove the taker as well.
    campaign.transfer_members(taker, taker, false);
    EXPECT_TRUE(campaign.party_exists(taker)) << "a party never hands its troops to itself";
}

TEST_F(GameTransfersTest, ALimitedPartyTakesOnlyTheTroopsItHasRoomFor)
{
    // Sets the room to known numbers: ten members at most, and no prisoner places from the skill.
    config::settings::campaign.iBaseCompanionLimit = 10;
    config::settings::campaign.iPrisonerManagementSkillBonus = 0;
    const int32_t limited = make_party({{6, kVeteran, 0, 0, 0, 0, 0.0f}});
    // The limit binds only parties with this flag. The open party below has it cleared and can
    // take five more on top of its fifty.
    party(limited).flags = kPartyLimitMembers;
    const int32_t open = make_party({{50, kVeteran, 0, 0, 0, 0, 0.0f}});
    party(open).flags = 0;
    const int32_t four = make_party({{4, kVeteran, 0, 0, 0, 0, 0.0f}});
    const int32_t five = make_party({{5, kVeteran, 0, 0, 0, 0, 0.0f}});
    const int32_t captives = make_party({{1, kVeteran, kPrisonerStack, 0, 0}});
    const int32_t removed = make_party({{1, kVeteran, 0, 0, 0, 0, 0.0f}});
    // The removed party still has its id and its troops; only this mark makes it unfit as giver or
    // taker.
    party(removed).live = kPartyRemoved;
    struct Case {
        const char* what;
        int32_t from;
        int32_t to;
        bool swap;
        bool allowed;
    };
    // The swap decides which room is needed. The one captive finds no prisoner place but fits as
    // the seventh member, while the five veterans would need prisoner places that do not exist.
    const Case cases[] = {
        {"to a party without limits", five, open, false, true},
        {"four members fit beside six of ten", four, limited, false, true},
        {"five do not", five, limited, false, false},
        {"a prisoner without prisoner room", captives, limited, false, false},
        {"the prisoner made a member", captives, limited, true, true},
        {"the five made prisoners", five, limited, true, false},
        {"from a removed party", removed, open, false, false},
        {"to a removed party", four, removed, false, false},
        {"to an unknown id", four, 99, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(campaign.can_transfer_members(c.from, c.to, c.swap), c.allowed) << c.what;
}

TEST_F(GameTransfersTest, ATreeCountsItsRidersAndAHeroIsWoundedByItsHitPoints)
{
    config::settings::campaign.fHeroWoundedThreshold = 20.0f;
    config::settings::campaign.fPlayerWoundedThreshold = 20.0f;
    // Ten hit points lie under the threshold of 20, so this hero counts as wounded although his
    // stack's own wounded count is 0.
    script::get_troop(kHero).hit_points = 10.0f;
    const int32_t leader = make_party({{1, kPlayerHero, 0, 0, 0, 0, 0.0f},
                                       {10, kVeteran, 0, 0, 4, 0, 0.0f},
                                       {3, kFirstPlainRegular, kPrisonerStack, 0, 1, 0, 0.0f}});
    const int32_t rider = make_party({{1, kHero, 0, 0, 0, 0, 0.0f}, {5, kRecruit, 0, 0, 2, 0, 0.0f}});
    campaign.attach_party(rider, leader);

    int32_t members = 0;
    int32_t wounded = 0;
    int32_t prisoners = 0;
    int32_t heroes = 0;
    campaign.count_party_tree_troops(leader, members, wounded, prisoners, heroes);
    EXPECT_EQ(members, 1 + 10 + 1 + 5);
    EXPECT_EQ(wounded, 4 + 1 + 1 + 2);
    EXPECT_EQ(prisoners, 3);
    EXPECT_EQ(heroes, 2);

    // The variables still hold the tree's totals, such as 17 members. Getting 6, 3 and 0 shows
    // that the call sets its results instead of adding to them, and that it counts the rider
    // alone: one wounded hero and two recruits.
    campaign.count_party_troops(rider, members, wounded, prisoners);
    EXPECT_EQ(members, 6);
    EXPECT_EQ(wounded, 3);
    EXPECT_EQ(prisoners, 0);
}

TEST_F(GameTransfersTest, GatheredTroopsHoldTheWholeTreeHeroesFirst)
{
    const int32_t leader = make_party({{1, kPlayerHero, 0, 0, 0, 0, 0.0f}, {10, kVeteran, 0, 0, 4, 0, 0.0f}});
    // The hero stands behind the veterans here, so the order in the result has to come from the
    // gathering.
    const int32_t rider = make_party({{5, kVeteran, 0, 0, 2, 0, 0.0f}, {1, kHero, 0, 0, 0, 0, 0.0f}});
    // These seven recruits must be gone afterwards: the target is emptied first, not added to.
    const int32_t out = make_party({{7, kRecruit, 0, 0, 0, 0, 0.0f}});
    campaign.attach_party(rider, leader);
    campaign.gather_party_troops(leader, out);
    EXPECT_EQ(troops_of(party(out)), (std::vector<std::string>{"0", "1", "3"}));
    // Equal troops from both parties share one stack: 10 + 5 veterans, of whom 4 + 2 are wounded.
    EXPECT_EQ(party(out).get_stack(2).count, 15);
    EXPECT_EQ(party(out).get_stack(2).wounded, 6);
    EXPECT_EQ(party(leader).stack_count, 2) << "the tree keeps its own troops";
}

// The main party's per-stack values follow its stacks when an empty one
// goes; another party's tidying leaves them alone.
TEST_F(GameTransfersTest, TidiedStacksLoseTheEmptyOnesAndKeepTheirCountsWithinTheTroops)
{
    // The empty stack is in the middle, so the recruits move from index 2 to 1. Their counts of 9
    // and 7 are more than the four troops there are, and both must come down to 4.
    const int32_t main = make_party(
        {{1, kPlayerHero, 0, 0, 0, 0, 0.0f}, {0, kVeteran, 0, 0, 0, 0, 0.0f}, {4, kRecruit, 0, 0, 9, 7, 0.0f}});
    const int32_t other = make_party({{0, kVeteran, 0, 0, 0, 0, 0.0f}, {2, kRecruit, 0, 0, 0, 0, 0.0f}});
    campaign.main_party = main;
    constexpr int32_t kValue = 1234;
    // Marks the first value of stack 2, the recruits' block, to follow where it goes.
    campaign.stack_values[static_cast<size_t>(2 * kValuesPerStack)] = kValue;

    // The other party goes first: it also loses a stack, and the main party's values must not
    // shift because of it.
    campaign.tidy_party_stacks(other);
    EXPECT_EQ(troops_of(party(other)), (std::vector<std::string>{"2"}));
    EXPECT_EQ(campaign.stack_values[static_cast<size_t>(2 * kValuesPerStack)], kValue);

    campaign.tidy_party_stacks(main);
    EXPECT_EQ(troops_of(party(main)), (std::vector<std::string>{"0", "2"}));
    EXPECT_EQ(party(main).get_stack(1).wounded, 4);
    EXPECT_EQ(party(main).get_stack(1).upgradable, 4);
    // The block moved down together with its stack, from index 2 to 1.
    EXPECT_EQ(campaign.stack_values[static_cast<size_t>(kValuesPerStack)], kValue);
}

TEST_F(GameTransfersTest, OnlyTheFactionsLivePartiesRebuildTheirLabels)
{
    const int32_t ours = make_party();
    const int32_t theirs = make_party();
    const int32_t gone = make_party();
    for (const int32_t id : {ours, theirs, gone}) {
        // Cleared first, so a dirty label afterwards can only come from the call under test.
        party(id).label_dirty = false;
        party(id).faction = id == theirs ? 2 : 1;
    }
    // This party has the right faction, so only its removal can keep its label from being marked.
    party(gone).live = kPartyRemoved;
    campaign.mark_faction_labels_dirty(1);
    EXPECT_TRUE(party(ours).label_dirty);
    EXPECT_FALSE(party(theirs).label_dirty);
    EXPECT_FALSE(party(gone).label_dirty);
}

}  // namespace
}  // namespace zyn::campaign
