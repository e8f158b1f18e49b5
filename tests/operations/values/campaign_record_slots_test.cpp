// The script slots of the campaign's records through the base executor:
// troops, parties, factions, scenes, party templates, quests and item kinds
// each read, write and compare their own slots, and a bad owner id is
// refused with its script error.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "campaign/game.h"
#include "campaign/party_templates/party_template.h"
#include "core/files/text_file_reader.h"
#include "operations/campaign/campaign_scenario_fixture.h"
#include "scene/sites/site.h"
#include "scene/sites/site_table.h"
#include "operations/values/slot_owner_case.h"
#include "script/interpreter/opcodes.h"
#include "script/items/item_kind.h"
#include "script/record_fixture.h"
#include "script/records/troop.h"

namespace zyn::operations {
namespace {

using test_support::reg;

constexpr int32_t kRecordCount = 2;  // sites, templates, quests and item kinds each
constexpr int64_t kWide = kWideSlotValue;
constexpr int64_t kUntouched = 777;

using Owner = SlotOwnerCase;

// One row per kind of record: its four slot opcodes, then an id that exists, one that does not,
// and the error the second must raise. Two of the tests loop over the rows, so a new kind needs a
// row here and its records in SetUp.
const Owner kOwners[] = {
    {"troop", script::kOpSetTroopSlot, script::kOpStoreTroopSlot, script::kOpTroopSlotEquals,
     script::kOpTroopSlotIsAtLeast, 5, 6, "Invalid Troop ID: 6"},
    {"party", script::kOpSetPartySlot, script::kOpStorePartySlot, script::kOpPartySlotEquals,
     script::kOpPartySlotIsAtLeast, 3, 4, "Invalid Party ID: 4"},
    {"faction", script::kOpSetFactionSlot, script::kOpStoreFactionSlot, script::kOpFactionSlotEquals,
     script::kOpFactionSlotIsAtLeast, 2, 3, "Invalid Faction ID: 3"},
    {"scene", script::kOpSetSceneSlot, script::kOpStoreSceneSlot, script::kOpSceneSlotEquals,
     script::kOpSceneSlotIsAtLeast, 1, -1, "Invalid Scene ID: -1"},
    {"party template", script::kOpSetPartyTemplateSlot, script::kOpStorePartyTemplateSlot,
     script::kOpPartyTemplateSlotEquals, script::kOpPartyTemplateSlotIsAtLeast, 1, 2, "Invalid Party Template ID: 2"},
    {"quest", script::kOpSetQuestSlot, script::kOpStoreQuestSlot, script::kOpQuestSlotEquals,
     script::kOpQuestSlotIsAtLeast, 0, 2, "Invalid Quest ID: 2"},
    {"item kind", script::kOpSetItemKindSlot, script::kOpStoreItemKindSlot, script::kOpItemKindSlotEquals,
     script::kOpItemKindSlotIsAtLeast, 1, 2, "Invalid Item Kind ID: 2"},
};

class CampaignRecordSlotsTest : public CampaignScenarioTest {
protected:
    void SetUp() override
    {
        CampaignScenarioTest::SetUp();
        script::script_record_counts().factions = kFactionCount;
        // The script side's counts are kept apart from the containers, so each container sized
        // here is followed by its count; the two must agree.
        campaign::party_templates().assign(kRecordCount, campaign::PartyTemplate{});
        script::script_record_counts().party_templates = kRecordCount;
        game().quests.resize(kRecordCount);
        script::script_record_counts().quests = kRecordCount;
        core::TextFileReader sites;
        // The scenes, and the item kinds after them, are written as text files and go through the
        // real readers; the first line gives the number of records that follow.
        ASSERT_TRUE(
            sites.open(m_home
                           .write_file("scenes.txt", "2\nscn_a A 0 none none -40 -30 60 50 -10 0x0\n 0\n 0\n 0\n"
                                                     "scn_b B 0 none none -40 -30 60 50 -10 0x0\n 0\n 0\n 0\n")
                           .c_str()));
        scene::read_sites(sites);
        std::string items = std::to_string(kRecordCount) + "\n";
        for (const char* id : {"itm_a", "itm_b"}) {
            test_support::ItemText item;
            item.id = id;
            items += item.text();
        }
        core::TextFileReader item_reader;
        ASSERT_TRUE(item_reader.open(m_home.write_file("item_kinds1.txt", items).c_str()));
        script::read_item_kinds(item_reader, 3);
        script::script_record_counts().item_kinds = script::item_kind_count();
    }
    void TearDown() override
    {
        // These tables are global and outlive the fixture, so they are emptied and their counts
        // zeroed together; otherwise a later test could find this one's records.
        script::clear_item_kinds();
        scene::clear_sites();
        campaign::party_templates().clear();
        auto& counts = script::script_record_counts();
        counts.item_kinds = counts.quests = counts.party_templates = counts.factions = counts.scenes = 0;
        CampaignScenarioTest::TearDown();
    }

    int64_t get(const Owner& owner, int32_t id, int64_t slot)
    {
        // The sentinel tells a written 0 from a register left alone: a refused read does write 0,
        // as the bad-owner test shows.
        context().registers[1] = kUntouched;
        EXPECT_TRUE(run(owner.store, {reg(1), id, slot}));
        return context().registers[1];
    }
};

TEST_F(CampaignRecordSlotsTest, EachOwnerKeepsItsOwnSlots)
{
    for (const Owner& owner : kOwners) {
        ASSERT_TRUE(run(owner.set, {owner.good, 5, kWide})) << owner.name;
        EXPECT_EQ(get(owner, owner.good, 5), kWide) << owner.name;
        // Slots around 5 that were never written read 0, and so does 100, far past the end of the
        // stored ones.
        for (const int64_t slot : {0, 4, 6, 100})
            EXPECT_EQ(get(owner, owner.good, slot), 0) << owner.name << " slot " << slot;
        EXPECT_EQ(get(owner, owner.good - 1, 5), 0) << owner.name << ": another record of the kind";
        EXPECT_TRUE(run(owner.equals, {owner.good, 5, kWide})) << owner.name;
        EXPECT_FALSE(run(owner.equals, {owner.good, 5, 1})) << owner.name << ": the whole 64-bit value is compared";
        EXPECT_TRUE(run(owner.at_least, {owner.good, 5, kWide})) << owner.name;
        EXPECT_FALSE(run(owner.at_least, {owner.good, 5, kWide + 1})) << owner.name;
        // Slot 6 is unset and counts as 0, and 0 >= -1 holds. Compared as unsigned, -1 would be
        // the largest value and the condition would fail.
        EXPECT_TRUE(run(owner.at_least, {owner.good, 6, -1})) << owner.name << ": signed";
    }
    // The records themselves hold them, where the savegame finds them.
    EXPECT_EQ(script::get_troop(5).slots.get(5), kWide);
    // Writing slot 5 grows the store to 5 + 1 = 6 entries. The reads of slots 6 and 100 above must
    // not have grown it further.
    EXPECT_EQ(game().get_party(3)->slots.size(), 6u);
    EXPECT_EQ(game().factions[2].slots.get(5), kWide);
    EXPECT_EQ(scene::find_site(1)->slots.size(), 6);
    EXPECT_EQ(campaign::party_templates()[1].slots.get(5), kWide);
    EXPECT_EQ(game().quests[0].slots.get(5), kWide);
    EXPECT_EQ(script::get_item_kind(1).slots.get(5), kWide);
}

TEST_F(CampaignRecordSlotsTest, ABadOwnerIsReportedAndNothingIsWrittenOrFound)
{
    for (const Owner& owner : kOwners) {
        ASSERT_TRUE(run(owner.set, {owner.good, 0, 9})) << owner.name;
        // Emptied before the write, the read and the equality test, so that a report found after
        // one of them comes from that step and not from an earlier one.
        clear_log();
        EXPECT_TRUE(run(owner.set, {owner.bad, 0, 9})) << owner.name;
        EXPECT_TRUE(logged(owner.report)) << owner.name;
        clear_log();
        EXPECT_EQ(get(owner, owner.bad, 0), 0) << owner.name;
        EXPECT_TRUE(logged(owner.report)) << owner.name;
        clear_log();
        // The read above gives 0 for a bad owner, yet comparing with 0 fails: a missing record has
        // no slot that could match.
        EXPECT_FALSE(run(owner.equals, {owner.bad, 0, 0})) << owner.name;
        EXPECT_TRUE(logged(owner.report)) << owner.name;
        EXPECT_FALSE(run(owner.at_least, {owner.bad, 0, 0})) << owner.name;
    }
}

TEST_F(CampaignRecordSlotsTest, SlotIndexesOutsideTheRangeAreRefused)
{
    const Owner& troop = kOwners[0];
    // 1048575 is the last index accepted, 2^20 - 1; the loop starts with the first one refused.
    ASSERT_TRUE(run(troop.set, {kPlayer, 1048575, 3}));
    EXPECT_EQ(get(troop, kPlayer, 1048575), 3);
    clear_log();
    // 1 << 32 cut to 32 bits would be 0 and hit a real slot; the check on slot 0 at the end rules
    // that out.
    for (const int64_t slot : {int64_t{1048576}, int64_t{2000000}, int64_t{-1}, int64_t{1} << 32}) {
        ASSERT_TRUE(run(troop.set, {kPlayer, slot, 4})) << slot;
        EXPECT_EQ(get(troop, kPlayer, slot), 0) << slot;
        EXPECT_FALSE(run(troop.equals, {kPlayer, slot, 0})) << slot;
        EXPECT_FALSE(run(troop.at_least, {kPlayer, slot, 0})) << slot;
    }
    // Still the last accepted index plus one, so the refused writes did not grow the store.
    EXPECT_EQ(script::get_troop(kPlayer).slots.size(), 1048576);
    EXPECT_EQ(script::get_troop(kPlayer).slots.get(0), 0);
    // Unlike a bad owner, a bad slot index raises no script error.
    EXPECT_TRUE(log_lines().empty());
}

}  // namespace
}  // namespace zyn::operations
