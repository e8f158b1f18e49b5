// The extension set's party stack operations through both executors on the
// small campaign: experience and upgradable counts, the flag test, healing
// by kind, swapped stacks with the main party's soldier ids, upgrades in
// place and troop by troop, and what a campaign server tells its clients.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "campaign/parties/party_network_events.h"
#include "core/context/game_context.h"
#include "extension/extension_operation_executor.h"
#include "operations/campaign/campaign_scenario_fixture.h"
#include "operations/extension_operations.h"
#include "script/interpreter/opcodes.h"
#include "script/interpreter/script_context.h"
#include "script/records/troop.h"
#include "support/seam_guard.h"

namespace zyn::extension {
namespace {

using test_support::reg;

// A register value that no operation here is expected to produce, so finding it again means that
// nothing was stored.
constexpr int64_t kUntouched = 777;

// Runs the operations against the campaign scenario with the extension executor installed. The
// upgrade paths are written into the troop records for every test: recruits become soldiers by
// path 0 or veterans by path 1, and bandits become veterans by path 0.
class PartyStackExtensionTest : public operations::CampaignScenarioTest {
protected:
    void SetUp() override
    {
        CampaignScenarioTest::SetUp();
        operations::set_extension_operations(&extension_operation_executor());
        script::find_troop(kRecruit)->upgrade_troop = kSoldier;
        script::find_troop(kRecruit)->upgrade_troop_2 = kVeteran;
        script::find_troop(kBandit)->upgrade_troop = kVeteran;
    }
    void TearDown() override
    {
        operations::set_extension_operations(nullptr);
        CampaignScenarioTest::TearDown();
    }
    // Renders each stack as count, troop, a p for prisoners, wounded and upgradable, so whole
    // parties compare in one line: "5 3 w2 u0" is five of troop 3, two wounded and none
    // upgradable. It walks stack_count and not the vector's size.
    std::vector<std::string> stacks_of(int32_t id)
    {
        std::vector<std::string> out;
        const campaign::Party& p = party(id);
        for (int32_t i = 0; i < p.stack_count; ++i) {
            const campaign::PartyStack& s = p.get_stack(i);
            out.push_back(std::to_string(s.count) + " " + std::to_string(s.troop) + (s.is_prisoner() ? "p" : "") +
                          " w" + std::to_string(s.wounded) + " u" + std::to_string(s.upgradable));
        }
        return out;
    }
};

TEST_F(PartyStackExtensionTest, AStacksExperienceAndUpgradableCountAreReadAndSet)
{
    // The experience is a float and the register a whole number. 41.6 has to come out as 42, so
    // cutting off the fraction would fail.
    party(kOutlaws).get_stack(0).experience = 41.6f;
    context().registers[10] = kUntouched;
    ASSERT_TRUE(run(script::kOpStorePartyStackExperience, {reg(10), kOutlaws, 0}));
    EXPECT_EQ(context().registers[10], 42);
    ASSERT_TRUE(run(script::kOpSetPartyStackUpgradable, {kOutlaws, 0, 5}));
    ASSERT_TRUE(run(script::kOpStorePartyStackUpgradable, {reg(10), kOutlaws, 0}));
    EXPECT_EQ(context().registers[10], 5);
    // The stack count is no stack.
    context().registers[10] = kUntouched;
    // The outlaws have stacks 0 and 1. For index 2 the operation still succeeds as a statement,
    // but it leaves the register alone.
    ASSERT_TRUE(run(script::kOpStorePartyStackExperience, {reg(10), kOutlaws, 2}));
    EXPECT_EQ(context().registers[10], kUntouched);
}

TEST_F(PartyStackExtensionTest, TheFlagTestFailsForNoPartyAndForFlagsNotSet)
{
    // Only bit 33 is set. The first test asks for bits 33 and 0 and passes, so one shared bit is
    // enough, and the flags must not be cut to 32 bits.
    party(kCaravan).flags = 0x200000000ull;
    EXPECT_TRUE(run(script::kOpPartyHasFlags, {kCaravan, static_cast<int64_t>(0x200000001ull)}));
    EXPECT_FALSE(run(script::kOpPartyHasFlags, {kCaravan, 1}));
    // The argument -1 asks for every bit, so only the missing party can make this fail.
    EXPECT_FALSE(run(script::kOpPartyHasFlags, {999, -1}));
    EXPECT_TRUE(logged("Invalid Party ID: 999"));
}

TEST_F(PartyStackExtensionTest, HealingTakesTheWoundedOfThatKindStackByStack)
{
    // The third stack is added by hand: four bandit prisoners with three wounded. The vector has
    // to grow before the entry is written, and stack_count has to follow, since the operations go
    // by it.
    party(kOutlaws).stacks.resize(3);
    party(kOutlaws).stacks[2] = campaign::PartyStack{4, kBandit, campaign::kPrisonerStack, 0, 3, 0, 0.0f};
    party(kOutlaws).stack_count = 3;
    // Three are to be healed. The first bandit stack has 2 wounded and uses up two, so one is left
    // for the prisoners, whose wounded go from 3 to 2. Prisoners of the troop count as well.
    ASSERT_TRUE(run(script::kOpHealPartyTroops, {kOutlaws, kBandit, 3}));
    EXPECT_EQ(stacks_of(kOutlaws), (std::vector<std::string>{"8 5 w0 u0", "1 3p w0 u0", "4 5p w2 u0"}));
    // A number far above the wounded that remain stops at zero and does not make the count
    // negative.
    ASSERT_TRUE(run(script::kOpHealPartyTroops, {kOutlaws, kBandit, 100}));
    EXPECT_EQ(party(kOutlaws).get_stack(2).wounded, 0);
}

TEST_F(PartyStackExtensionTest, SwappedStacksTakeTheMainPartysSoldierIdsWithThem)
{
    // Each stack owns a run of kValuesPerStack values, so value 5 of stack 2 lies at 2 *
    // kValuesPerStack + 5. The marks 222 and 333 show whether the runs move along with the stacks.
    game().stack_values[2 * campaign::kValuesPerStack + 5] = 222;
    game().stack_values[3 * campaign::kValuesPerStack + 5] = 333;
    ASSERT_TRUE(run(script::kOpSwapPartyStacks, {kMainParty, 2, 3}));
    EXPECT_EQ(party(kMainParty).get_stack(2).troop, kSoldier);
    EXPECT_EQ(party(kMainParty).get_stack(3).troop, kRecruit);
    EXPECT_EQ(game().stack_values[2 * campaign::kValuesPerStack + 5], 333);
    EXPECT_EQ(game().stack_values[3 * campaign::kValuesPerStack + 5], 222);
    // The main party has stacks 0 to 3, so 4 is one past the end, and the order from the first
    // swap has to stay.
    ASSERT_TRUE(run(script::kOpSwapPartyStacks, {kMainParty, 2, 4}));
    EXPECT_EQ(party(kMainParty).get_stack(2).troop, kSoldier);
}

TEST_F(PartyStackExtensionTest, AWholeStackWithoutItsUpgradeBesideItUpgradesInPlace)
{
    // In place: the stack keeps its place before the bandits.
    const int32_t band = make_party(kOutlawFaction, {{5, kRecruit, 2}, {2, kBandit}}, 7.0f);
    party(band).get_stack(0).upgradable = 5;
    party(band).get_stack(0).experience = 30.0f;
    // The arguments are the party, the stack, the number of troops and the upgrade path. All five
    // recruits go and the band has no soldiers, so the stack changes its troop, keeps its 2
    // wounded, and loses its upgradable count and experience.
    ASSERT_TRUE(run(script::kOpUpgradePartyStack, {band, 0, 5, 0}));
    EXPECT_EQ(stacks_of(band), (std::vector<std::string>{"5 3 w2 u0", "2 5 w0 u0"}));
    EXPECT_EQ(party(band).get_stack(0).experience, 0.0f);
}

TEST_F(PartyStackExtensionTest, UpgradedTroopsJoinTheUpgradesStackWithTheirWoundsAndSoldierIds)
{
    // The main party's 10 recruits, 3 of them upgradable and 9 wounded, join its 4 soldiers.
    party(kMainParty).get_stack(2).upgradable = 3;
    // Ten are asked for but only 3 are upgradable. One recruit is healthy and goes first, then two
    // wounded: the recruits keep 7 wounded of 7, and the soldiers become 4 + 3 = 7 with 2 wounded.
    party(kMainParty).get_stack(2).wounded = 9;
    // Value 9 belongs to the last of the ten recruits. It turns up as value 4 of the soldiers, the
    // first place after their own four, so the ids are taken from the end of the stack.
    game().stack_values[2 * campaign::kValuesPerStack + 9] = 909;
    ASSERT_TRUE(run(script::kOpUpgradePartyStack, {kMainParty, 2, 10, 0}));
    EXPECT_EQ(stacks_of(kMainParty)[2], "7 2 w7 u0");
    EXPECT_EQ(stacks_of(kMainParty)[3], "7 3 w2 u0");
    EXPECT_EQ(game().stack_values[3 * campaign::kValuesPerStack + 4], 909);
    // The second path, for a troop that has no stack of it yet.
    party(kMainParty).get_stack(2).upgradable = 1;
    // Path 1 leads to veterans, which need a new stack at the end. All seven recruits left are
    // wounded, so the one upgraded arrives wounded.
    ASSERT_TRUE(run(script::kOpUpgradePartyStack, {kMainParty, 2, 1, 1}));
    EXPECT_EQ(stacks_of(kMainParty)[4], "1 4 w1 u0");
}

// An upgradable count set above the stack never takes more troops than there are.
TEST_F(PartyStackExtensionTest, AnUpgradableCountAboveTheStackUpgradesTheStackOnce)
{
    ASSERT_TRUE(run(script::kOpSetPartyStackUpgradable, {kOutlaws, 0, 50}));
    party(kOutlaws).stacks.resize(3);
    party(kOutlaws).stacks[2] = campaign::PartyStack{1, kVeteran, 0, 0, 0, 0, 0.0f};
    party(kOutlaws).stack_count = 3;
    // Puts the single veteran between the bandits and the prisoners, so that the upgrade finds a
    // stack to join and the prisoners have to stay behind it.
    std::swap(party(kOutlaws).stacks[1], party(kOutlaws).stacks[2]);
    ASSERT_TRUE(run(script::kOpUpgradePartyStack, {kOutlaws, 0, 50, 0}));
    // The 8 bandits join the one veteran as 9 and bring their 2 wounded. The emptied bandit stack
    // is removed, so the veterans move up to index 0.
    EXPECT_EQ(stacks_of(kOutlaws), (std::vector<std::string>{"9 4 w2 u0", "1 3p w0 u0"}));
}

// Writes both kinds of event as text into one list, so the tests can compare their order as well
// as their numbers.
class SwapEvents final : public campaign::PartyNetworkEvents {
public:
    void stacks_swapped(int32_t party, int32_t a, int32_t b) override
    {
        lines.push_back("swap " + std::to_string(party) + " " + std::to_string(a) + " " + std::to_string(b));
    }
    void stack_wounded_changed(int32_t party, int32_t stack, int32_t wounded) override
    {
        lines.push_back("wounded " + std::to_string(party) + " " + std::to_string(stack) + " " +
                        std::to_string(wounded));
    }
    std::vector<std::string> lines;
};

TEST_F(PartyStackExtensionTest, ACampaignServerTellsSwapsAndHealingButNotForANetworkLocalParty)
{
    SwapEvents events;
    // The guard places the recorder in the global seam for this scope. The recorder is declared
    // first and so outlives the guard.
    test_support::SeamGuard<campaign::PartyNetworkEvents> guard{campaign::party_network_events_seam(), &events};
    const core::NetworkMode mode = core::game_context().network_mode;
    core::game_context().network_mode = core::NetworkMode::campaign_server;
    ASSERT_TRUE(run(script::kOpSwapPartyStacks, {kOutlaws, 0, 1}));
    ASSERT_TRUE(run(script::kOpHealPartyTroops, {kOutlaws, kBandit, 1}));
    // The swap moves the bandits to stack 1, so the healing is told for that stack. The last
    // number is the wounded who remain, 2 - 1 = 1, and not the number healed.
    EXPECT_EQ(events.lines, (std::vector<std::string>{"swap 2 0 1", "wounded 2 1 1"}));
    events.lines.clear();
    // The second swap brings the bandits back to stack 0 with one still wounded. Both operations
    // therefore have real work to do, and the silence comes from the party's flag.
    party(kOutlaws).flags |= campaign::kPartyNetworkLocal;
    ASSERT_TRUE(run(script::kOpSwapPartyStacks, {kOutlaws, 0, 1}));
    ASSERT_TRUE(run(script::kOpHealPartyTroops, {kOutlaws, kBandit, 1}));
    EXPECT_TRUE(events.lines.empty());
    // The mode is restored by hand, since the guard covers only the event seam.
    core::game_context().network_mode = mode;
}

}  // namespace
}  // namespace zyn::extension
