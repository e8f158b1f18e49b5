// The encounter's flow through the base executor on the scenario campaign:
// an encounter started, a side of a battle joined, the encounter left once
// until scripts allow it again, its battle dissolved on leaving, the menu
// and the hiring party chosen, and the factors merchandise is stocked by.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "campaign/flow/game_flow.h"
#include "campaign/game.h"
#include "core/files/text_file_reader.h"
#include "operations/campaign/campaign_scenario_fixture.h"
#include "script/interpreter/opcodes.h"
#include "script/interpreter/script_host.h"
#include "script/items/item_kind.h"
#include "script/record_fixture.h"

namespace zyn::operations {
namespace {

// Ids are positions in the item file that SetUp writes, so these two must keep the order in which
// the records are joined there. The first id past them, 2, serves below as the bad one.
constexpr int32_t kSword = 0;
constexpr int32_t kBread = 1;
// Menus 0 to 3 exist, which makes the count itself the first id refused.
constexpr int32_t kMenuCount = 4;

// Adds to the scenario campaign what the encounter operations need beyond it: a flow at its
// starting values, two item kinds and a number of menus. The flow, the item kinds and the record
// counts are shared by the whole process, so SetUp fills them and TearDown empties the flow and
// the kinds again.
class EncounterFlowTest : public CampaignScenarioTest {
protected:
    void SetUp() override
    {
        CampaignScenarioTest::SetUp();
        // The flow outlives a test, so a side or a leaving taken earlier would otherwise still
        // stand here.
        campaign::game_flow().reset();
        script::ItemText sword;
        sword.id = "itm_sword";
        script::ItemText bread;
        bread.id = "itm_bread";
        core::TextFileReader reader;
        // The text is the number of records followed by the records themselves. A fatal failure
        // here ends SetUp, and the test body is then not run.
        ASSERT_TRUE(reader.open(m_home.write_file("item_kinds.txt", "2\n" + sword.text() + bread.text()).c_str()));
        script::read_item_kinds(reader, 3);
        // Taken from the table just read, so it has to come after read_item_kinds.
        script::script_record_counts().item_kinds = script::item_kind_count();
        script::script_record_counts().menus = kMenuCount;
    }
    void TearDown() override
    {
        campaign::game_flow().reset();
        script::clear_item_kinds();
        CampaignScenarioTest::TearDown();
    }
    static campaign::GameFlow& flow() { return campaign::game_flow(); }
    // The kind must be one that SetUp loaded, because the result is used without a null check.
    static float abundance(int32_t kind) { return script::find_item_kind(kind)->abundance_multiplier; }
    // The flow's next step reads and clears the menu's result.
    static void step_flow()
    {
        // Leaving by script puts only a result in pending_menu_result; the request appears in the
        // flow once that result is handed over here. Zeroing it afterwards keeps a later step from
        // delivering the same leaving twice.
        flow().on_menu_result(game().pending_menu_result);
        game().pending_menu_result = 0;
    }
};

TEST_F(EncounterFlowTest, TheMainPartyMeetsTheParty)
{
    ASSERT_TRUE(run(script::kOpStartEncounter, {kOutlaws}));
    EXPECT_EQ(game().encounter_party_a, kOutlaws);
    // A bad id is logged, yet the operation still reports success, and the party met before stays
    // in place.
    ASSERT_TRUE(run(script::kOpStartEncounter, {99}));
    EXPECT_TRUE(logged("Invalid Party ID: 99"));
    EXPECT_EQ(game().encounter_party_a, kOutlaws);
}

// Side s makes the encounter party in slot s the enemy.
TEST_F(EncounterFlowTest, JoiningASideMakesTheOtherTheEnemyAndOnlySidesZeroAndOneCount)
{
    flow().encounter_parties = {kOutlaws, kCaravan};
    // The player takes the other side than the one named: 0 gives enemy_index 0 and player_side 1,
    // while 1 gives enemy_index 1 and player_side 0.
    ASSERT_TRUE(run(script::kOpSetPlayerEncounterSide, {0}));
    EXPECT_EQ(flow().enemy_index, 0);
    EXPECT_EQ(flow().player_side, 1);
    EXPECT_EQ(flow().fighting, 1);
    ASSERT_TRUE(run(script::kOpSetPlayerEncounterSide, {1}));
    EXPECT_EQ(flow().enemy_index, 1);
    EXPECT_EQ(flow().player_side, 0);

    // A side other than 0 or 1 is not an error to the script. It succeeds and leaves the choice of
    // side 1 above as it was.
    EXPECT_TRUE(run(script::kOpSetPlayerEncounterSide, {2}));
    EXPECT_TRUE(run(script::kOpSetPlayerEncounterSide, {-1}));
    EXPECT_EQ(flow().enemy_index, 1);
    EXPECT_EQ(flow().player_side, 0);

    // Without a party in the enemy's slot only the side is taken.
    flow() = campaign::GameFlow{};
    // The -1 marks slot 1 as empty. Side 1 still puts the player on side 0, but fighting keeps the
    // 0 of the fresh flow.
    flow().encounter_parties = {kOutlaws, -1};
    ASSERT_TRUE(run(script::kOpSetPlayerEncounterSide, {1}));
    EXPECT_EQ(flow().player_side, 0);
    EXPECT_EQ(flow().fighting, 0);
}

TEST_F(EncounterFlowTest, LeavingReturnsToTheMapOnceUntilScriptsAllowItAgain)
{
    ASSERT_TRUE(run(script::kOpLeaveEncounter, {}));
    step_flow();
    EXPECT_NE(flow().requests & campaign::kRequestAfterBattle, 0u);
    // Cleared by hand, so that the next check sees only what the second leaving asks for.
    flow().requests = 0;
    // The second leaving succeeds as an operation but raises no request, because the first one
    // used up the permission.
    ASSERT_TRUE(run(script::kOpLeaveEncounter, {}));
    step_flow();
    EXPECT_EQ(flow().requests & campaign::kRequestAfterBattle, 0u);

    ASSERT_TRUE(run(script::kOpAllowLeavingEncounterAgain, {}));
    ASSERT_TRUE(run(script::kOpLeaveEncounter, {}));
    step_flow();
    EXPECT_NE(flow().requests & campaign::kRequestAfterBattle, 0u);
}

// A battle the player only came upon stays on the map when he leaves it,
// unless scripts asked for it to be dissolved.
TEST_F(EncounterFlowTest, LeavingDissolvesABattleThePlayerCameUponOnlyWhenAsked)
{
    for (const bool asked : {false, true}) {
        // Each pass makes its own battle, as the pass that asks for dissolving removes the one it
        // used.
        const int32_t battle = game().create_battle_event(core::Vec2{1.5f, 0.0f}, kOutlaws, kCaravan);
        ASSERT_TRUE(game().map_events.is_live(battle));
        flow().begin_encounter(battle);
        // The rule tested holds for a battle come upon, so a different kind of encounter would
        // make the check below meaningless.
        ASSERT_EQ(flow().encounter_kind, campaign::kEncounterComesUpon);
        if (asked) {
            ASSERT_TRUE(run(script::kOpDissolveEventOnLeave, {}));
        }
        flow().after_battle();
        // Not asked, the event must still be live; asked, it must be gone.
        EXPECT_EQ(game().map_events.is_live(battle), !asked) << asked;
    }
}

TEST_F(EncounterFlowTest, TheMenuTheHiringPartyAndTheNoOperationsAreTaken)
{
    ASSERT_TRUE(run(script::kOpSetGameMenu, {3}));
    EXPECT_EQ(flow().current_menu, 3);
    // Id 4 is one past the last menu, so it is reported and menu 3 stays current.
    ASSERT_TRUE(run(script::kOpSetGameMenu, {kMenuCount}));
    EXPECT_TRUE(logged("Invalid Menu ID: 4"));
    EXPECT_EQ(flow().current_menu, 3);

    ASSERT_TRUE(run(script::kOpSetMercenarySourceParty, {kTown}));
    EXPECT_EQ(game().mercenary_source_party, kTown);
    // These two take no operands and need only report success, so that a script using them goes
    // on.
    EXPECT_TRUE(run(script::kOpEncounterNoOperation, {}));
    EXPECT_TRUE(run(script::kOpMerchandiseNoOperation, {}));
}

TEST_F(EncounterFlowTest, TheMerchandiseQualityIsAPercentWithinZeroAndAThousand)
{
    struct Case {
        int64_t percent;
        float quality;
    };
    // The percent is divided by 100 and then held within 0 and 1000: 150 gives 1.5, -50 gives 0,
    // and 200000 would give 2000 but stops at 1000. The last row, 2 to the power 33, has nothing
    // in its low 32 bits, so cutting it to 32 bits would give 0 instead of 1000.
    for (const Case c : {Case{150, 1.5f}, Case{-50, 0.0f}, Case{200000, 1000.0f}, Case{int64_t{1} << 33, 1000.0f}}) {
        ASSERT_TRUE(run(script::kOpSetMerchandiseQuality, {c.percent}));
        EXPECT_FLOAT_EQ(game().merchandise_quality, c.quality) << c.percent;
    }
}

TEST_F(EncounterFlowTest, AbundanceFactorsAreSetForEveryKindOrOneAndZeroRestoresTheWhole)
{
    ASSERT_TRUE(run(script::kOpSetAbundanceFactors, {250}));
    EXPECT_FLOAT_EQ(abundance(kSword), 2.5f);
    EXPECT_FLOAT_EQ(abundance(kBread), 2.5f);
    // Zero for a single kind is a real factor of 0, unlike zero for all kinds below, which brings
    // every factor back to 1.
    ASSERT_TRUE(run(script::kOpSetItemAbundanceFactor, {kBread, 0}));
    EXPECT_FLOAT_EQ(abundance(kBread), 0.0f);
    EXPECT_FLOAT_EQ(abundance(kSword), 2.5f);
    ASSERT_TRUE(run(script::kOpSetAbundanceFactors, {0}));
    EXPECT_FLOAT_EQ(abundance(kSword), 1.0f);
    EXPECT_FLOAT_EQ(abundance(kBread), 1.0f);
    ASSERT_TRUE(run(script::kOpSetItemAbundanceFactor, {2, 50}));
    EXPECT_TRUE(logged("Invalid Item Kind ID: 2"));
}

}  // namespace
}  // namespace zyn::operations
