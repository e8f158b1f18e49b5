// A party's stacks: the 512 limit with merging, members kept above
// prisoners, removal with the wounded first, upgrades earned by experience,
// the companion and prisoner limits, and what a campaign server tells its
// clients of each change (and of no refused one).

#include <gtest/gtest.h>

#include "campaign/parties/party_fixture.h"

namespace zyn::campaign {
namespace {

// Every line the fixture records in m_events carries this id as its first number: "add 7 4 3 10 1"
// is an add to party 7.
constexpr int32_t kPartyId = 7;

// Each test shapes m_party directly, calls one of its methods, then checks both the stacks left
// behind and the lines in m_events. SetUp selects the campaign server mode, because in a
// single-player game the same calls record nothing and the event checks would find no lines.
class PartyStacksTest : public PartyTest {
protected:
    void SetUp() override
    {
        PartyTest::SetUp();
        m_party.id = kPartyId;
        core::game_context().network_mode = core::NetworkMode::campaign_server;
    }

    // 512 member stacks of one regular troop told apart by their flags
    // (bit 0 clear): stack k has flags k << 1.
    void fill_to_the_limit()
    {
        std::vector<PartyStack> stacks;
        // The fields are count, troop and flags. Since no two stacks share their flags, none can
        // merge, so 512 separate records result: k = 5 gives flags 10, k = 511 gives 1022.
        for (int32_t k = 0; k < kMaxPartyStacks; ++k)
            stacks.push_back(PartyStack{1, kFirstPlainRegular, static_cast<uint32_t>(k) << 1});
        fill(m_party, stacks);
    }

    Party m_party;
};

TEST_F(PartyStacksTest, AFullPartyRefusesANewTroopButMergesIntoItsOwnStack)
{
    fill_to_the_limit();
    // Flags 0 match stack 0, but its troop is another one, so the veteran needs a record of its
    // own and there is none left.
    EXPECT_EQ(m_party.add_members(kVeteran, 1, 0, 0, false), -1);
    EXPECT_EQ(m_party.stack_count, kMaxPartyStacks);
    EXPECT_TRUE(m_events.lines.empty()) << "a refused add is not told to the clients";

    // Troop and flags 10 both match stack 5, so no new record is needed and its index comes back.
    // The count goes from 1 to 1 + 3 = 4, with one of the three arriving wounded.
    EXPECT_EQ(m_party.add_members(kFirstPlainRegular, 3, 5 << 1, 1, false), 5);
    EXPECT_EQ(m_party.get_stack(5).count, 4);
    EXPECT_EQ(m_party.get_stack(5).wounded, 1);
    EXPECT_EQ(m_party.stack_count, kMaxPartyStacks);
    // The numbers are party, troop, men added, flags and wounded: the client is told the 3 men
    // added, not the new total of 4.
    EXPECT_EQ(m_events.lines, (std::vector<std::string>{"add 7 4 3 10 1"}));
}

TEST_F(PartyStacksTest, AHeroWithoutRoomTakesThePlaceOfTheFirstRegularStackOfItsFlags)
{
    fill_to_the_limit();
    // The hero comes with flags 0, which among the 512 regular stacks only stack 0 has. A regular
    // stack gives way and the hero is appended, so the count stays at 512.
    m_party.add_stack(kHero, 1, 0, 0);
    EXPECT_EQ(m_party.stack_count, kMaxPartyStacks);
    int32_t regulars = 0;
    for (int32_t i = 0; i < m_party.stack_count; ++i)
        regulars += m_party.get_stack(i).troop == kFirstPlainRegular ? 1 : 0;
    EXPECT_EQ(regulars, kMaxPartyStacks - 1) << "one regular stack made room";
    EXPECT_EQ(m_party.get_stack(kMaxPartyStacks - 1).troop, kHero);
    ASSERT_FALSE(m_events.lines.empty());
    // Only the last line is compared, so this check holds whatever was recorded while room was
    // being made.
    EXPECT_EQ(m_events.lines.back(), "add 7 1 1 0 0");

    m_party.add_stack(kVeteran, 1, 0, 0);
    EXPECT_EQ(m_party.stack_count, kMaxPartyStacks) << "a regular troop without room is not added";
    EXPECT_NE(m_party.get_stack(kMaxPartyStacks - 1).troop, kVeteran);
}

TEST_F(PartyStacksTest, InsertingAtTheFrontOfAFullPartyDropsItsLastStack)
{
    fill_to_the_limit();
    m_party.insert_stack_at_front(kHero, 1);
    EXPECT_EQ(m_party.stack_count, kMaxPartyStacks);
    EXPECT_EQ(m_party.get_stack(0).troop, kHero);
    // The old stack 0, with flags 0, has moved down to index 1.
    EXPECT_EQ(m_party.get_stack(1).flags, 0u);
    // Each stack moves down by one, so the last index now holds old stack 510 with flags 1020, and
    // old stack 511 with flags 1022 is gone.
    EXPECT_EQ(m_party.get_stack(kMaxPartyStacks - 1).flags, static_cast<uint32_t>(kMaxPartyStacks - 2) << 1);
    // The single line covers the whole change; the dropped last stack is not reported by a line of
    // its own.
    EXPECT_EQ(m_events.lines, (std::vector<std::string>{"front 7 1 1"}));
}

TEST_F(PartyStacksTest, MembersStayAbovePrisoners)
{
    struct Case {
        const char* what;
        int32_t troop;
        uint32_t flags;
        // Expected order from the top, as troop numbers with a "p" after those held as prisoners.
        // Counts are not part of the text, so a merge shows as an unchanged list.
        std::vector<std::string> troops;
    };
    const Case cases[] = {
        {"a member stack moves above the prisoners", kVeteran, 0, {"1", "3", "5p", "6p"}},
        {"a prisoner stack goes last", kVeteran, kPrisonerStack, {"1", "5p", "6p", "3p"}},
        {"a member of a stack joins it", kHero, 0, {"1", "5p", "6p"}},
        {"a prisoner of a stack joins it", 6, kPrisonerStack, {"1", "5p", "6p"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The starting order is "1", "5p", "6p" in each case, so a new member stack has to be put
        // in at index 1, ahead of both prisoner stacks.
        fill(m_party, {{2, kHero}, {1, 5, kPrisonerStack}, {1, 6, kPrisonerStack}});
        EXPECT_GE(m_party.add_members(c.troop, 2, c.flags, 0, false), 0);
        EXPECT_EQ(troops_of(m_party), c.troops);
        EXPECT_EQ(m_party.count_member_stacks() + m_party.count_prisoner_stacks(), m_party.stack_count);
    }
}

TEST_F(PartyStacksTest, RemovingMembersTakesTheWoundedFirstWhenAsked)
{
    struct Case {
        const char* what;
        int32_t removed;
        bool wounded_first;
        bool stack_removed;
        int32_t count;
        int32_t wounded;
        int32_t upgradable;
    };
    // The stack starts with 10 men, 4 wounded and 6 upgradable. Taking 3 wounded first leaves 1
    // wounded; taking 3 healthy first leaves all 4. Taking 8 healthy first uses up the 6 healthy
    // and then 2 wounded, leaving 2 men, and upgradable drops from 6 to that count. Asking for 12
    // removes the stack just as asking for 10 does.
    const Case cases[] = {
        {"wounded first", 3, true, false, 7, 1, 6},          {"healthy first", 3, false, false, 7, 4, 6},
        {"more than the healthy", 8, false, false, 2, 2, 2}, {"all of them", 10, true, true, 0, 0, 0},
        {"more than all", 12, false, true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fill(m_party, {{2, kHero}, {10, kRecruit, 0, 0, 4, 6}, {1, kVeteran}});
        // Lines from the previous case would otherwise still be in the list and break the exact
        // comparisons below.
        m_events.lines.clear();
        EXPECT_EQ(m_party.remove_members(1, c.removed, nullptr, c.wounded_first), c.stack_removed);
        if (c.stack_removed) {
            EXPECT_EQ(troops_of(m_party), (std::vector<std::string>{"1", "3"}));
            // The veterans moved from record 2 to record 1, so record 2 now lies past the stack
            // count.
            EXPECT_EQ(m_party.stacks[2].troop, -1) << "the freed record is cleared";
            EXPECT_EQ(m_events.lines, (std::vector<std::string>{"remove 7 1"}));
            continue;
        }
        const PartyStack& stack = m_party.get_stack(1);
        EXPECT_EQ(stack.count, c.count);
        EXPECT_EQ(stack.wounded, c.wounded);
        EXPECT_EQ(stack.upgradable, c.upgradable);
        // Both lines give party, stack and the new value rather than the difference. The wounded
        // line comes even when that number did not change, as in the healthy first case, where it
        // stays 4.
        EXPECT_EQ(m_events.lines, (std::vector<std::string>{"size 7 1 " + std::to_string(c.count),
                                                            "wounded 7 1 " + std::to_string(c.wounded)}));
    }
}

TEST_F(PartyStacksTest, RemovingAStackOfTheMainPartyMovesTheStackValuesWithIt)
{
    fill(m_party, {{1, kHero}, {2, kRecruit}, {3, kVeteran}, {4, kFirstPlainRegular}});
    StackValues values{};
    // The values lie in one flat array, kValuesPerStack to a stack. Marking the first value of
    // each block with 100 + stack shows later which block ended up where.
    for (int32_t stack = 0; stack < kStackValueStacks; ++stack)
        values[static_cast<size_t>(stack * kValuesPerStack)] = 100 + stack;
    PartyStack removed;
    // The removed record is handed back through the first argument, and the blocks behind stack 1
    // move down with their stacks: 102 goes from block 2 to block 1, and 103 from block 3 to block
    // 2.
    m_party.remove_stack(removed, 1, &values);
    EXPECT_EQ(removed.troop, kRecruit);
    EXPECT_EQ(removed.count, 2);
    EXPECT_EQ(troops_of(m_party), (std::vector<std::string>{"1", "3", "4"}));
    EXPECT_EQ(values[0], 100);
    EXPECT_EQ(values[static_cast<size_t>(1 * kValuesPerStack)], 102);
    EXPECT_EQ(values[static_cast<size_t>(2 * kValuesPerStack)], 103);
    EXPECT_EQ(m_party.stacks.size(), static_cast<size_t>(kMinStackStorage)) << "storage never below 32";
}

TEST_F(PartyStacksTest, ExperienceEarnsUpgradesUpToTheStackCount)
{
    // A level-1 recruit needs trunc(1360 * 0.006 + 30) = 38 for an upgrade.
    fill(m_party, {{3, kRecruit}, {2, kVeteran}, {1, kHero}});
    // The 100 points pay for two upgrades at 38 each, 76 in all, and the remaining 24 stay on the
    // stack.
    m_party.add_stack_xp(0, 100);
    EXPECT_EQ(m_party.get_stack(0).upgradable, 2);
    EXPECT_FLOAT_EQ(m_party.get_stack(0).experience, 24.0f);
    // With the 24 kept from before there are 1024 points, enough for 26 upgrades, but the stack
    // has only 3 men.
    m_party.add_stack_xp(0, 1000);
    EXPECT_EQ(m_party.get_stack(0).upgradable, 3) << "never beyond the count";
    EXPECT_FLOAT_EQ(m_party.get_stack(0).experience, 0.0f) << "a stack all upgradable keeps no experience";
    m_party.add_stack_xp(1, 500);
    EXPECT_EQ(m_party.get_stack(1).upgradable, 0) << "a troop without an upgrade gains nothing";
    EXPECT_FLOAT_EQ(m_party.get_stack(1).experience, 0.0f);
    const int32_t before = script::get_troop(kHero).experience;
    m_party.add_stack_xp(2, 75);
    EXPECT_EQ(script::get_troop(kHero).experience, before + 75) << "a hero's experience is its own";
}

TEST_F(PartyStacksTest, ALimitedPartyRefusesTroopsBeyondItsLimitsAndTellsNothing)
{
    // Without leadership or prisoner management: 20 companions, no prisoners.
    fill(m_party, {{1, kHero}, {19, kRecruit}});
    // One hero and 19 recruits make exactly 20 troops, so a single further companion is already
    // too many.
    m_party.flags = kPartyLimitMembers;
    EXPECT_EQ(m_party.get_companion_limit(), 20);
    EXPECT_EQ(m_party.get_prisoner_limit(), 0);

    EXPECT_EQ(m_party.add_members(kVeteran, 1, 0, 0, false), -1);
    EXPECT_EQ(m_party.add_members(kRecruit, 1, 0, 0, false), -1) << "not even into its own stack";
    EXPECT_EQ(m_party.add_members(kVeteran, 1, kPrisonerStack, 0, false), -1);
    EXPECT_EQ(troops_of(m_party), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(m_party.get_stack(1).count, 19);
    EXPECT_TRUE(m_events.lines.empty());

    // The new stack gets index 2 and the party now holds 21 troops, one over its limit.
    EXPECT_EQ(m_party.add_members(kVeteran, 1, 0, 0, true), 2) << "ignore_limit lets it in";
    EXPECT_EQ(m_events.lines, (std::vector<std::string>{"add 7 3 1 0 0"}));

    m_party.flags = 0;
    EXPECT_EQ(m_party.add_members(kFirstPlainRegular, 5, 0, 0, false), 3) << "the limits hold only with the flag";
}

// The module's limit hooks answer only from a run that ended: one that
// fails its condition leaves the engine's own limits, not the preset 0.
TEST_F(PartyStacksTest, TheLimitHooksAnswerOnlyWhenTheyRanToTheirEnd)
{
    fill(m_party, {{1, kHero}});
    struct Case {
        std::initializer_list<test_support::TestStatement> block;
        int32_t companions;
        int32_t prisoners;
    };
    // The second case sets 35 and then fails, so the 35 is discarded and the limits are 20 and 0.
    // The third succeeds without setting a result, so the preset 0 counts as the answer, even for
    // companions.
    const Case cases[] = {
        {{{script::kTestSetResult, {35}}}, 35, 35},
        {{{script::kTestSetResult, {35}}, {script::kTestFail}}, 20, 0},
        {{{script::kTestSucceed}}, 0, 0},
    };
    for (const Case& c : cases) {
        // The leading 2 is the number of scripts. Both hooks get the same block, so one case
        // covers both limits.
        load_scripts("2\ngame_get_party_companion_limit 0\n" + script::block_text(c.block) +
                     "game_get_party_prisoner_limit 0\n" + script::block_text(c.block));
        EXPECT_EQ(m_party.get_companion_limit(), c.companions);
        EXPECT_EQ(m_party.get_prisoner_limit(), c.prisoners);
    }
}

TEST_F(PartyStacksTest, HeroesGoFirstWithinMembersAndWithinPrisoners)
{
    fill(m_party, {{3, kRecruit},
                   {1, kHero},
                   {2, kVeteran},
                   {1, kPlayerHero},
                   {1, 6, kPrisonerStack},
                   {1, kHero, kPrisonerStack}});
    m_party.sort_heroes_first();
    // Stacks of equal rank keep their order: hero 1 stood before the player's troop 0 and stays
    // there, and recruits stay before veterans. The captive hero moves only to the front of the
    // prisoners, never up among the members.
    EXPECT_EQ(troops_of(m_party), (std::vector<std::string>{"1", "0", "2", "3", "1p", "6p"}));
    EXPECT_EQ(m_events.lines, (std::vector<std::string>{"sort 7"}));
}

TEST_F(PartyStacksTest, TidyingClampsAndDropsEmptyStacks)
{
    fill(m_party, {{1, kHero, 0, 0, 3, 4}, {2, kRecruit, 0, 0, 5, 9}, {0, kVeteran}, {4, 6, kPrisonerStack}});
    m_party.clamp_upgradable();
    m_party.remove_empty_stacks(nullptr);
    // From here on only what clamp_wounded records is compared. With the empty veteran stack gone,
    // the prisoners have moved from index 3 to 2.
    m_events.lines.clear();
    m_party.clamp_wounded();
    EXPECT_EQ(troops_of(m_party), (std::vector<std::string>{"1", "2", "6p"}));
    EXPECT_EQ(m_party.get_stack(0).upgradable, 1);
    EXPECT_EQ(m_party.get_stack(1).upgradable, 2);
    EXPECT_EQ(m_party.get_stack(0).wounded, 3) << "heroes keep their wounded count";
    EXPECT_EQ(m_party.get_stack(1).wounded, 2);
    // Only the stack that changed is reported: the recruits' wounded fall from 5 to their count of
    // 2.
    EXPECT_EQ(m_events.lines, (std::vector<std::string>{"wounded 7 1 2"}));
}

TEST_F(PartyStacksTest, ANetworkLocalPartyOrASinglePlayerGameTellsNoClient)
{
    m_party.reset();
    m_party.flags = kPartyNetworkLocal;
    EXPECT_GE(m_party.add_members(kVeteran, 1, 0, 0, false), 0);
    // With the flag cleared, only the single-player mode is left to keep the next changes quiet.
    m_party.flags = 0;
    core::game_context().network_mode = core::NetworkMode::single_player;
    EXPECT_GE(m_party.add_members(kVeteran, 1, 0, 0, false), 0);
    m_party.insert_stack_at_front(kHero, 1);
    EXPECT_TRUE(m_events.lines.empty());
}

TEST_F(PartyStacksTest, CountsFollowTheirFilters)
{
    fill(m_party, {{1, kPlayerHero}, {1, kHero}, {10, kRecruit, 0, 0, 4}, {5, kVeteran, kPrisonerStack, 0, 2}});
    struct Case {
        const char* what;
        uint32_t filter;
        int32_t troops;
    };
    // Each filter takes its part away from the total 1 + 1 + 10 + 5 = 17, and filters combine.
    // Healthy regulars drops 4 wounded recruits and 2 wounded prisoners but keeps the heroes,
    // giving 11; without prisoners it is 12 - 4 = 8.
    const Case cases[] = {
        {"everyone", 0, 17},
        {"no player", kCountNoPlayer, 16},
        {"no leading hero", kCountNoLeaderHero, 16},
        {"no heroes", kCountNoHeroes, 15},
        {"no regulars", kCountNoRegulars, 2},
        {"no prisoners", kCountNoPrisoners, 12},
        {"healthy regulars", kCountHealthyRegulars, 11},
        {"healthy members", kCountHealthyRegulars | kCountNoPrisoners, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_party.count_troops(c.filter), c.troops) << c.what;
    EXPECT_EQ(m_party.count_member_troops(), 12);
    EXPECT_EQ(m_party.count_prisoner_troops(), 5);
    EXPECT_EQ(m_party.count_all_troops(), 17);

    script::get_troop(kHero).hit_points = 1.0f;
    EXPECT_EQ(m_party.count_troops(kCountNoWoundedHeroes), 16) << "a hero below 15 hit points is wounded";
    // The player and the wounded hero are no fit members; the recruits'
    // six healthy men are 0..5.
    EXPECT_EQ(m_party.find_stack_by_member_index(0), 2);
    EXPECT_EQ(m_party.find_stack_by_member_index(5), 2);
    // Three healthy prisoners remain in stack 3, but prisoners are not counted as members, so
    // index 6 finds no stack.
    EXPECT_EQ(m_party.find_stack_by_member_index(6), -1);
}

}  // namespace
}  // namespace zyn::campaign
