// The script slots of the running mission's records and of the network's
// players through the base executor: agents, teams, scene prop instances
// and players read, write and compare their own slots; players and teams
// keep 32-bit values; a bad owner is refused (a team silently).

#include <gtest/gtest.h>

#include <cstdint>

#include "config/application_settings.h"
#include "core/context/game_context.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "mission/objects/mission_object.h"
#include "operations/mission_operation_fixture.h"
#include "operations/values/slot_owner_case.h"
#include "script/interpreter/opcodes.h"
#include "support/settings_guard.h"

namespace zyn::operations {
namespace {

// Wider than 32 bits with a low half of 1, which is why the owners that keep 32-bit values read it
// back as 1.
constexpr int64_t kMissionWide = kWideSlotValue;
// Must stay below kPlayerLimit, because the same id is used for a player.
constexpr int32_t kLiveId = 2;  // an agent, a prop instance and a connected player
constexpr int32_t kPlayerLimit = 4;

using Owner = SlotOwnerCase;

// Each row gives the set, store, equals and at-least opcodes, a good id, a bad id, the report
// expected for the bad one, and what the wide value reads back as. Agents and prop instances keep
// all 64 bits. Teams need no setting up: 7 is accepted and 8 is not, and a null report means that
// nothing may be logged.
const Owner kMissionOwners[] = {
    {"agent", script::kOpSetAgentSlot, script::kOpStoreAgentSlot, script::kOpAgentSlotEquals,
     script::kOpAgentSlotIsAtLeast, kLiveId, 1, "Invalid Agent ID: 1", kMissionWide},
    {"prop instance", script::kOpSetPropInstanceSlot, script::kOpStorePropInstanceSlot,
     script::kOpPropInstanceSlotEquals, script::kOpPropInstanceSlotIsAtLeast, kLiveId, 1,
     "Invalid Scene_prop Instance ID: 1", kMissionWide},
    {"player", script::kOpSetPlayerSlot, script::kOpStorePlayerSlot, script::kOpPlayerSlotEquals,
     script::kOpPlayerSlotIsAtLeast, kLiveId, 1, "Invalid Player ID: 1", 1},
    {"team", script::kOpSetTeamSlot, script::kOpStoreTeamSlot, script::kOpTeamSlotEquals, script::kOpTeamSlotIsAtLeast,
     7, 8, nullptr, 1},
};

class MissionRecordSlotsTest : public MissionOperationTest {
protected:
    void SetUp() override
    {
        MissionOperationTest::SetUp();
        mission::Mission& m = the_mission();
        // Ids 0 to 2 are allocated and then 1 is freed, so the bad id lies between two live
        // records. It is refused for being free, not for being out of range.
        for (const int32_t id : {0, 1, kLiveId}) {
            ASSERT_TRUE(m.agent_pool.allocate_at(id));
            ASSERT_TRUE(m.mission_object_pool.allocate_at(id));
        }
        ASSERT_TRUE(m.agent_pool.free(1));
        ASSERT_TRUE(m.mission_object_pool.free(1));
        // The mode and the limit come before the connections. Players 0 and 2 are connected, which
        // leaves 1 as the bad id here too.
        core::game_context().network_mode = core::NetworkMode::hosted_server;
        config::settings::network.iNumPlayersLimit = kPlayerLimit;
        m_network.disconnect_all();
        (void)m_network.connect(0);
        (void)m_network.connect(kLiveId);
    }

    // Marks register 1 first, so that a 0 read back was really stored by the operation.
    int64_t get(const Owner& owner, int32_t id, int64_t slot)
    {
        reg(1) = kUntouched;
        EXPECT_TRUE(run(owner.store, {test_support::reg(1), id, slot}));
        return reg(1);
    }

    // SetUp overwrites the player limit, so the network settings are held by a guard.
    test_support::SettingsGuard<config::settings::NetworkSettings> m_network_settings{config::settings::network};
};

TEST_F(MissionRecordSlotsTest, EachOwnerKeepsItsOwnSlots)
{
    for (const Owner& owner : kMissionOwners) {
        ASSERT_TRUE(run(owner.set, {owner.good, 5, kMissionWide})) << owner.name;
        EXPECT_EQ(get(owner, owner.good, 5), owner.wide_reads) << owner.name;
        // A slot that was not written reads as 0, and so does slot 5 of record 0, which shows that
        // the records do not share slots.
        EXPECT_EQ(get(owner, owner.good, 100), 0) << owner.name;
        EXPECT_EQ(get(owner, 0, 5), 0) << owner.name << ": another record of the kind";
        EXPECT_TRUE(run(owner.equals, {owner.good, 5, owner.wide_reads})) << owner.name;
        EXPECT_TRUE(run(owner.at_least, {owner.good, 5, owner.wide_reads})) << owner.name;
        // One more than the stored value must fail, which fixes the comparison as greater or
        // equal.
        EXPECT_FALSE(run(owner.at_least, {owner.good, 5, owner.wide_reads + 1})) << owner.name;
        ASSERT_TRUE(run(owner.set, {owner.good, 6, -3})) << owner.name;
        EXPECT_EQ(get(owner, owner.good, 6), -3) << owner.name << ": the low half is sign-extended";
    }
    mission::Mission& m = the_mission();
    // Looks at the records directly. The prop instance has 7 slots because 6 was the highest one
    // written; reading slot 100 did not enlarge it.
    EXPECT_EQ(m.get_agent(kLiveId).slots.get(5), kMissionWide);
    EXPECT_EQ(m.mission_object_pool.get(kLiveId).slots.size(), 7u);
    EXPECT_EQ(m.get_team_relations(7).slots.get(5), 1);
}

TEST_F(MissionRecordSlotsTest, ABadOwnerIsRefusedWithItsReport)
{
    for (const Owner& owner : kMissionOwners) {
        clear_log();
        // Setting a slot of a bad owner still succeeds, and the getter stores 0. Both comparisons
        // fail even though 0 and -1 would match an empty slot, so a bad owner is not treated as
        // one with zeros.
        EXPECT_TRUE(run(owner.set, {owner.bad, 0, 9})) << owner.name;
        EXPECT_EQ(get(owner, owner.bad, 0), 0) << owner.name;
        EXPECT_FALSE(run(owner.equals, {owner.bad, 0, 0})) << owner.name;
        EXPECT_FALSE(run(owner.at_least, {owner.bad, 0, -1})) << owner.name;
        if (owner.report)
            EXPECT_TRUE(logged(owner.report)) << owner.name;
        else
            EXPECT_TRUE(log_lines().empty()) << owner.name;
    }
}

// A spawned agent in a reused slot starts without the slots of the one before.
TEST_F(MissionRecordSlotsTest, AnAgentStartsWithoutSlots)
{
    ASSERT_TRUE(run(script::kOpSetAgentSlot, {kLiveId, 3, 8}));
    // Called directly rather than by spawning an agent. The slot set just before makes sure there
    // is something to clear.
    the_mission().get_agent(kLiveId).reset();
    EXPECT_EQ(the_mission().get_agent(kLiveId).slots.size(), 0);
}

}  // namespace
}  // namespace zyn::operations
