// Random picks through the real script machine on the small campaign:
// quests that may be offered and have not started, troops up an upgrade
// chain by the player's level, live parties of a range other than the
// encountered one, and the pickers giving up.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "campaign/quests/quest.h"
#include "operations/campaign/campaign_scenario_fixture.h"
#include "script/interpreter/opcodes.h"
#include "script/interpreter/script_context.h"
#include "script/records/troop.h"

namespace zyn::operations {
namespace {

using test_support::reg;

constexpr int64_t kPickUntouched = 777;
constexpr int32_t kQuestCount = 4;

class CampaignRandomPicksTest : public CampaignScenarioTest {
protected:
    void SetUp() override
    {
        CampaignScenarioTest::SetUp();
        // Quest 1 may be offered; 2 may too but has started; 0 and 3 may not.
        game().quests.assign(kQuestCount, campaign::Quest{});
        game().quests[1].flags = 0x2;
        game().quests[2].flags = 0x2;
        game().quests[2].status = 0x100;
        script::script_record_counts().quests = kQuestCount;
        // recruit -> soldier -> veteran
        script::find_troop(kRecruit)->upgrade_troop = kSoldier;
        script::find_troop(kSoldier)->upgrade_troop = kVeteran;
    }
    void TearDown() override
    {
        script::script_record_counts().quests = 0;
        CampaignScenarioTest::TearDown();
    }
    int64_t picked(script::Opcode opcode, int64_t a, int64_t b = 0)
    {
        context().registers[10] = kPickUntouched;
        EXPECT_TRUE(run(opcode, {reg(10), a, b}));
        return context().registers[10];
    }
};

TEST_F(CampaignRandomPicksTest, OnlyAnOfferableQuestThatHasNotStartedIsPicked)
{
    for (int32_t i = 0; i < 20; ++i)
        EXPECT_EQ(picked(script::kOpPickRandomQuest, 0, kQuestCount), 1);
    EXPECT_EQ(picked(script::kOpPickRandomQuest, 2, kQuestCount), -1);
    EXPECT_EQ(picked(script::kOpPickRandomQuest, 0, kQuestCount + 1), kPickUntouched);
    EXPECT_TRUE(logged("Invalid Quest ID: 4"));
}

TEST_F(CampaignRandomPicksTest, ATroopIsPickedUpItsUpgradeChainFartherForAHigherPlayer)
{
    struct Case {
        int32_t player_level;
        std::set<int64_t> picks;
    };
    for (const Case& c : {Case{1, {kSoldier}}, Case{30, {kSoldier, kVeteran}}}) {
        script::find_troop(kPlayer)->level = c.player_level;
        std::set<int64_t> seen;
        for (int32_t i = 0; i < 60; ++i)
            seen.insert(picked(i % 2 ? script::kOpPickTroopFromTree : script::kOpPickTroopFromTreeAgain, kRecruit));
        EXPECT_EQ(seen, c.picks) << c.player_level;
    }
    // A troop without an upgrade is its own chain.
    EXPECT_EQ(picked(script::kOpPickTroopFromTree, kBandit), kBandit);
    // A chain that comes round again ends.
    script::find_troop(kVeteran)->upgrade_troop = kRecruit;
    EXPECT_GE(picked(script::kOpPickTroopFromTree, kRecruit), 0);
    script::find_troop(kVeteran)->upgrade_troop = 0;
}

TEST_F(CampaignRandomPicksTest, APartyIsALiveOneOfTheRangeOtherThanTheEncounteredParty)
{
    game().encounter_party_a = kOutlaws;
    std::set<int64_t> seen;
    for (int32_t i = 0; i < 200; ++i)
        seen.insert(picked(script::kOpPickRandomParty, kTown, kPartyCount + 5));
    EXPECT_EQ(seen, (std::set<int64_t>{kTown, kCaravan}));
    EXPECT_EQ(picked(script::kOpPickRandomParty, kOutlaws, kOutlaws + 1), -1);
    EXPECT_EQ(picked(script::kOpPickRandomParty, -2147483647 - 1, 2147483647) >= -1, true);
    EXPECT_TRUE(run(script::kOpDrawTwoDifferentParties, {kOutlaws, kOutlaws + 1}));
}

}  // namespace
}  // namespace zyn::operations
