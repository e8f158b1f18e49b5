// What scripts ask of the small campaign through the real script machine:
// troops' values and items, the main party's wounds, relations, parties'
// troops, orders and distance, the encounter, the clock, the templates'
// counters and a random party of a template.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "campaign/party_templates/party_template.h"
#include "campaign/world_map/world_map.h"
#include "core/math/position.h"
#include "core/random/crt_random.h"
#include "operations/campaign/campaign_scenario_fixture.h"
#include "script/interpreter/opcodes.h"
#include "script/interpreter/script_context.h"
#include "script/records/troop.h"

namespace zyn::operations {
namespace {

using test_support::reg;

// Each test sets fields of the scenario's troops, parties, templates or clock, then runs query
// operations and compares what they store. Most go through one helper that marks a register, runs
// the operation and returns the register, so an answer and a refusal can be checked in the same
// table of cases. The fixture adds faction and template counts on top of the base scenario,
// because ids are checked against them, and takes them away again before the base shuts down.
constexpr int64_t kUntouched = 777;
constexpr int32_t kMissingParty = 999;
constexpr int32_t kPatrols = 1;  // the party template of the outlaws and the caravan

class CampaignQueriesTest : public CampaignScenarioTest {
protected:
    void SetUp() override
    {
        CampaignScenarioTest::SetUp();
        script::script_record_counts().factions = kFactionCount;
        // Ids 0 and 1 are valid and 2 is the first outside, which the counter and pick tests rely
        // on.
        campaign::party_templates().assign(2, campaign::PartyTemplate{});
        script::script_record_counts().party_templates = 2;
        // Each party gets a template explicitly, so that exactly the outlaws and the caravan match
        // when one is picked by template.
        for (int32_t id = 0; id < kPartyCount; ++id)
            party(id).party_template = id == kOutlaws || id == kCaravan ? kPatrols : 0;
    }
    void TearDown() override
    {
        campaign::party_templates().clear();
        script::script_record_counts().party_templates = 0;
        script::script_record_counts().factions = 0;
        CampaignScenarioTest::TearDown();
    }
    // Puts the destination, register 10, before the given operands and fills up with zeros to the
    // four that are passed on: {kVeteran, 3} becomes {reg(10), kVeteran, 3, 0}. It returns
    // kUntouched when the operation stored nothing. The operation must also succeed, so one that
    // is expected to yield false has to be run directly.
    int64_t stored(script::Opcode opcode, std::vector<int64_t> operands)
    {
        context().registers[10] = kUntouched;
        operands.insert(operands.begin(), reg(10));
        operands.resize(4, 0);
        EXPECT_TRUE(run(opcode, {operands[0], operands[1], operands[2], operands[3]}));
        return context().registers[10];
    }
    // The lookup result is dereferenced unchecked, so the id must belong to a troop that the
    // scenario has loaded.
    static script::Troop& troop(int32_t id) { return *script::find_troop(id); }
};

TEST_F(CampaignQueriesTest, ATroopsValuesAreReadAndIndexesOutsideTheirTablesStoreNothing)
{
    script::Troop& veteran = troop(kVeteran);
    veteran.gold = 1234;
    veteran.attributes = {11, 12, 13, 14};
    // Read back as 87: the fraction is cut off, not rounded up to 88.
    veteran.proficiencies[6] = 87.9f;
    // Item 5 lies in two inventory slots and one equipment slot. The item count covers both places
    // and gives 3, while the free slots fall by only 2, since equipment takes no inventory space.
    veteran.inventory[0] = script::ItemSlot(5, 0);
    veteran.inventory[7] = script::ItemSlot(5, 0);
    veteran.equipment[2] = script::ItemSlot(5, 0);
    struct Case {
        script::Opcode opcode;
        std::vector<int64_t> operands;
        int64_t value;
    };
    // Limits are tried at the edge: attributes run from 0 to 3 and proficiencies from 0 to 6, so
    // 4, -1 and 7 store nothing. The item count and the skill level take the item or skill first
    // and the troop second, the reverse of the attribute and proficiency reads.
    const Case cases[] = {
        {script::kOpStoreTroopGold, {kVeteran}, 1234},
        {script::kOpStoreTroopLevel, {kVeteran}, 16},
        {script::kOpStoreTroopFaction, {kVeteran}, kKingdomFaction},
        {script::kOpStoreTroopAttribute, {kVeteran, 3}, 14},
        {script::kOpStoreTroopAttribute, {kVeteran, 4}, kUntouched},
        {script::kOpStoreTroopAttribute, {kVeteran, -1}, kUntouched},
        {script::kOpStoreTroopProficiency, {kVeteran, 6}, 87},
        {script::kOpStoreTroopProficiency, {kVeteran, 7}, kUntouched},
        {script::kOpStoreTroopItemCount, {5, kVeteran}, 3},
        {script::kOpStoreTroopFreeInventorySlots, {kVeteran}, script::kInventorySlotCount - 2},
        {script::kOpStoreTroopSkillLevel, {42, kVeteran}, kUntouched},
        {script::kOpStoreTroopSkillLevel, {1, kVeteran}, 0},
        {script::kOpStoreTen, {}, 10},
        {script::kOpStoreTenAgain, {}, 10},
        {script::kOpStoreTroopGold, {kTroopCount}, kUntouched},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stored(c.opcode, c.operands), c.value) << c.opcode;
    // kTroopCount is 6, the first id past the table, and only the last case uses it.
    EXPECT_TRUE(logged("Invalid Troop ID: 6"));
}

TEST_F(CampaignQueriesTest, HitPointsAreReadAbsoluteOrAsAPercentageOfTheMaximum)
{
    script::Troop& companion = troop(kCompanion);
    const int32_t maximum = companion.get_max_hit_points();
    ASSERT_GT(maximum, 0);
    companion.hit_points = static_cast<float>(maximum) * 0.75f;
    // The second operand chooses the form: 0 gives the percentage, 1 the points themselves with
    // any fraction cut off.
    EXPECT_EQ(stored(script::kOpStoreTroopHitPoints, {kCompanion, 0}), 75);
    EXPECT_EQ(stored(script::kOpStoreTroopHitPoints, {kCompanion, 1}), static_cast<int32_t>(companion.hit_points));
}

// A hero counts 15% of his missing hit points, rounded up; a regular stack its wounded.
TEST_F(CampaignQueriesTest, TheMainPartysWoundsCountHeroesByMissingHitPointsAndRegularsByTheirWounded)
{
    // At full health the player adds nothing, which leaves the companion as the only hero in the
    // sum.
    troop(kPlayer).hit_points = static_cast<float>(troop(kPlayer).get_max_hit_points());
    // 15% of 37.5 is 5.625, which rounds up to the 6 expected below.
    troop(kCompanion).hit_points = static_cast<float>(troop(kCompanion).get_max_hit_points()) - 37.5f;
    party(kMainParty).get_stack(2).wounded = 4;
    party(kMainParty).stacks.resize(5);
    // All three of these prisoners are wounded, yet the sum stays at 10 and not 13, because
    // prisoners do not count.
    party(kMainParty).stacks[4] = campaign::PartyStack{3, kBandit, campaign::kPrisonerStack, 0, 3, 0, 0.0f};
    // The count is raised along with the vector; otherwise the new stack would lie past the ones
    // in use and its exclusion would prove nothing.
    party(kMainParty).stack_count = 5;
    EXPECT_EQ(stored(script::kOpStoreMainPartyWounds, {}), 6 + 4);
}

TEST_F(CampaignQueriesTest, RelationsAreReadAsRoundedPercentages)
{
    EXPECT_EQ(stored(script::kOpStoreFactionRelation, {kPlayerFaction, kOutlawFaction}), -50);
    EXPECT_EQ(stored(script::kOpStoreFactionRelation, {kKingdomFaction, kPlayerFaction}), 30);
    // The first faction id past the table, 3, is logged and leaves the register as it was.
    EXPECT_EQ(stored(script::kOpStoreFactionRelation, {kKingdomFaction, kFactionCount}), kUntouched);
    EXPECT_TRUE(logged("Invalid Faction ID: 3"));
}

TEST_F(CampaignQueriesTest, APartysTroopsAreCountedAsMembersPrisonersOrAll)
{
    party(kMainParty).stacks.resize(5);
    party(kMainParty).stacks[4] = campaign::PartyStack{3, kBandit, campaign::kPrisonerStack, 0, 0, 0, 0.0f};
    party(kMainParty).stacks.resize(6);
    // A captured hero separates two queries: he is counted among the main party's companions,
    // giving 2, but not among its regular prisoners, which stay at 3.
    party(kMainParty).stacks[5] = campaign::PartyStack{1, kCompanion, campaign::kPrisonerStack, 0, 0, 0, 0.0f};
    party(kMainParty).stack_count = 6;
    struct Case {
        script::Opcode opcode;
        std::vector<int64_t> operands;
        int64_t value;
    };
    // The outlaws' figures fit together: 8 bandits as members and 1 soldier as prisoner make the
    // total of 9. Asking for bandits among the prisoners gives 0, so the two kinds of stack are
    // kept apart.
    const Case cases[] = {
        {script::kOpStorePartyTroopTotal, {kOutlaws}, 9},
        {script::kOpStorePartyMembers, {kOutlaws}, 8},
        {script::kOpStoreMainPartyTroopCount, {kCompanion}, 2},
        {script::kOpStoreMainPartyTroopCount, {kVeteran}, 0},
        {script::kOpStoreMainPartyRegularPrisoners, {}, 3},
        {script::kOpStoreTroopMembersInParty, {kBandit, kOutlaws}, 8},
        {script::kOpStoreTroopPrisonersInParty, {kSoldier, kOutlaws}, 1},
        {script::kOpStoreTroopPrisonersInParty, {kBandit, kOutlaws}, 0},
        {script::kOpStorePartyFaction, {kOutlaws}, kOutlawFaction},
        {script::kOpStorePartyDistance, {kMainParty, kCaravan}, 3},
        {script::kOpStoreTroopMembersInParty, {kBandit, kMissingParty}, kUntouched},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stored(c.opcode, c.operands), c.value) << c.opcode;
}

TEST_F(CampaignQueriesTest, AiOrdersAndTheTargetPointAreRead)
{
    campaign::Party& caravan = party(kCaravan);
    // The order and what the party is doing at present are separate pairs of fields. Different
    // values in each would expose a query that reads the wrong pair.
    caravan.ai_behaviour = 3;
    caravan.ai_object = kTown;
    caravan.current_behaviour = 4;
    caravan.current_target = kOutlaws;
    caravan.ai_target_point = core::Vec2{4.5f, -2.0f};
    EXPECT_EQ(stored(script::kOpStorePartyAiBehaviour, {kCaravan}), 3);
    EXPECT_EQ(stored(script::kOpStorePartyAiObject, {kCaravan}), kTown);
    EXPECT_EQ(stored(script::kOpStorePartyCurrentBehaviour, {kCaravan}), 4);
    EXPECT_EQ(stored(script::kOpStorePartyCurrentObject, {kCaravan}), kOutlaws);
    core::Position& point = context().position_registers[3];
    // Filled with other values first, so the checks show that the whole position is replaced: z
    // drops from 9 to 0 and the turned f axis returns to (0, 1, 0).
    point.origin = core::Vec4{9.0f, 9.0f, 9.0f, 0.0f};
    point.f = core::Vec4{1.0f, 0.0f, 0.0f, 0.0f};
    // The first operand is the number of a position register, not a general register, so the
    // stored() helper cannot be used.
    ASSERT_TRUE(run(script::kOpStorePartyAiTargetPoint, {3, kCaravan}));
    EXPECT_FLOAT_EQ(point.origin.x, 4.5f);
    EXPECT_FLOAT_EQ(point.origin.y, -2.0f);
    EXPECT_FLOAT_EQ(point.origin.z, 0.0f);
    EXPECT_FLOAT_EQ(point.f.y, 1.0f);
}

TEST_F(CampaignQueriesTest, TheEncounterAndTheClockAreRead)
{
    EXPECT_EQ(stored(script::kOpStoreEncounterSecondParty, {}), campaign::kNoEncounterParty);
    ASSERT_TRUE(run(script::kOpSetEncounteredParty, {kOutlaws}));
    EXPECT_EQ(stored(script::kOpStoreEncounteredParty, {}), kOutlaws);
    // The call succeeds even though the party does not exist, and the earlier encounter with the
    // outlaws stays in place.
    ASSERT_TRUE(run(script::kOpSetEncounteredParty, {kMissingParty}));
    EXPECT_EQ(game().encounter_party_a, kOutlaws);
    game().hour_count = 30;
    game().day_count = 1;
    EXPECT_EQ(stored(script::kOpStoreHourCount, {}), 30);
    EXPECT_EQ(stored(script::kOpStoreDayCount, {}), 1);
    const int64_t hour = stored(script::kOpStoreHourOfDay, {});
    // An hour is 100000 ticks, so 3000000 ticks would be hour 30 and thus hour 6 of the day. The
    // expected value comes from the campaign's ticks, not from the hour_count set above.
    EXPECT_EQ(hour, (campaign::campaign_ticks(game()) / 100000) % 24);
    // This one stores nothing: its answer is the success or failure of the operation itself.
    EXPECT_EQ(run(script::kOpIsNight, {}), !campaign::is_daytime(game()));
}

TEST_F(CampaignQueriesTest, TemplateCountersAndARandomPartyOfATemplateAreRead)
{
    // Three different numbers, so that a query reading a neighbouring counter would fail.
    campaign::party_templates()[kPatrols].spawned_count = 5;
    campaign::party_templates()[kPatrols].removed_count = 2;
    campaign::party_templates()[kPatrols].third_count = 1;
    EXPECT_EQ(stored(script::kOpStoreTemplateCreatedCount, {kPatrols}), 5);
    EXPECT_EQ(stored(script::kOpStoreTemplateRemovedCount, {kPatrols}), 2);
    EXPECT_EQ(stored(script::kOpStoreTemplateDefeatedCount, {kPatrols}), 1);
    EXPECT_EQ(stored(script::kOpStoreTemplateDefeatedCount, {2}), kUntouched);
    std::vector<int32_t> picked(kPartyCount, 0);
    // With two matching parties, 200 picks make it practically certain that each turns up at least
    // once.
    for (int32_t i = 0; i < 200; ++i)
        ++picked[static_cast<size_t>(stored(script::kOpPickTemplateParty, {kPatrols}))];
    EXPECT_EQ(picked[kMainParty] + picked[kTown], 0);
    EXPECT_GT(picked[kOutlaws], 0);
    EXPECT_GT(picked[kCaravan], 0);
    // A single party of the template is picked without a draw.
    party(kCaravan).party_template = 0;
    // The first number after seed 7 is noted and the seed set again. If the pick drew anything,
    // the next number would no longer be the noted one.
    core::crt_srand(7);
    const int32_t next = core::crt_rand();
    core::crt_srand(7);
    EXPECT_EQ(stored(script::kOpPickTemplateParty, {kPatrols}), kOutlaws);
    EXPECT_EQ(core::crt_rand(), next);
    // None: -1 and false.
    context().registers[10] = kUntouched;
    // Run directly because stored() expects success. The register does change here, to -1, unlike
    // the counter query above, which left it alone for the same template id.
    EXPECT_FALSE(run(script::kOpPickTemplateParty, {reg(10), 2}));
    EXPECT_EQ(context().registers[10], -1);
}

}  // namespace
}  // namespace zyn::operations
