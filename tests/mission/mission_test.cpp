// The mission object: what construction leaves, prepare's side lists and
// reset teams, a prepare-reset-clear cycle that leaves nothing behind, the
// network lock of clear, and the mission's copies of the player's items.

#include "mission/mission.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "core/files/text_file_reader.h"
#include "core/tasks/game_clock.h"
#include "mission/mission_fixture.h"
#include "script/items/item_kind.h"
#include "script/records/mission_template.h"
#include "script/records/troop.h"
#include "support/seam_guard.h"

namespace zyn::mission {
namespace {

// Used as a template_flags value, not as a template number: zero leaves the 0x10000 bit clear, the
// bit on which update_player_item depends.
constexpr uint32_t kNoCopyTemplate = 0;

// The tests all work on the one object the_mission() returns, so each step inside a test sees what
// the step before it left there.
class MissionObjectTest : public MissionTest {
protected:
    // Template 0 keeps no copies of the player's items; template 1 does.
    void load_templates()
    {
        core::TextFileReader reader;
        // The text opens with the number of templates. The 65536 in the second one is 0x10000, the
        // word the prepare test reads back as template_flags and the bit that turns the item
        // copies on.
        open_text(reader, "2\n"
                          "mt_plain Plain 0 0 Plain\n0\n0\n"
                          "mt_copies Copies 65536 0 Copies\n2\n"
                          "0 4096 0 0 5 0\n"
                          "1 8192 0 0 5 0\n"
                          "0\n");
        script::read_mission_templates(reader);
    }

    // A side's array has more room than it has parties, and only its first side_party_counts
    // entries mean anything. Cutting the copy there lets a test compare it with a plain list of
    // expected ids.
    static std::vector<int32_t> side(int32_t i)
    {
        const Mission& m = the_mission();
        const auto& list = m.side_parties[static_cast<size_t>(i)];
        return {list.begin(), list.begin() + m.side_party_counts[static_cast<size_t>(i)]};
    }
};

TEST_F(MissionObjectTest, ANewMissionHasEmptyTeamsAndNothingInPlay)
{
    const Mission& m = the_mission();
    ASSERT_EQ(m.team_count(), config::settings::team_record_count);
    for (const Team& team : m.teams)
        EXPECT_TRUE(team.divisions.empty());
    EXPECT_EQ(m.scene, nullptr);
    EXPECT_EQ(m.player_agent, -1);
    EXPECT_EQ(m.player_horse, -1);
    for (bool on : m.hud_switches)
        EXPECT_TRUE(on);
    EXPECT_EQ(m.ground_paint.elevation_layer, -100);
    EXPECT_EQ(m.ground_paint.leveling_layer, -100);
    EXPECT_EQ(m.ground_paint.layer_count, 0);
    EXPECT_TRUE(m.client_correction);
    EXPECT_EQ(m.player_spawn_position, (core::Vec4{10.0f, 10.0f, 10.0f, 0.0f}));
    // High indexes are sampled here and below, so a default that reached only the first element of
    // an array would show.
    EXPECT_EQ(m.team_prop_kinds[7], -1);
    EXPECT_EQ(m.marked_props[19], -1);
    EXPECT_FLOAT_EQ(m.agent_grid.cell_size(), 1.5f);
    EXPECT_FLOAT_EQ(m.scripted_camera.from_field_of_view, 75.0f);
    EXPECT_FLOAT_EQ(m.time_speed.factor, 1.0f);
    EXPECT_EQ(m.rain_sound.get(), -1);
    EXPECT_EQ(m.entry_points[127].missing, 1);
    for (const script::ItemSlot& slot : m.player_equipment)
        EXPECT_EQ(slot, script::ItemSlot(-1, 0));
    EXPECT_EQ(m.start_timer.clock, core::kMissionClock);
    EXPECT_EQ(m.agent_pool.capacity(), 0);
}

TEST_F(MissionObjectTest, PrepareFillsTheSidesAndGivesEveryTeamNineDivisions)
{
    load_templates();
    struct Case {
        std::array<int32_t, kSideCount> parties;
        int32_t other_side;
        std::vector<int32_t> side0;
        std::vector<int32_t> side1;
    };
    // The main party goes to the side that other_side does not name, after the side's own party.
    // In the last case party 9 is dropped, side 0 stays empty, and side 1 takes its own 4, then
    // the main party 3, then 3's attached 4.
    const Case cases[] = {
        {{4, -1}, 0, {4}, {3, 4}},    // the main party (with party 4 attached) joins side 1
        {{4, -1}, 1, {4, 3, 4}, {}},  // or side 0; an id already there is not looked for
        {{-1, -1}, 0, {}, {3, 4}},    // without sides, still the player's side
        {{9, 4}, 0, {}, {4, 3, 4}},   // party 9 is not in use
    };
    for (const Case& c : cases) {
        // Raised again for every case, because the reset inside prepare lowers it and the check
        // would otherwise pass on the value left by the case before.
        campaign().mission_request_pending = true;
        the_mission().prepare(1, 0, 3, -2, c.parties, 1, c.other_side);
        EXPECT_FALSE(campaign().mission_request_pending) << "the reset drops the campaign's queued mission";
        EXPECT_EQ(side(0), c.side0) << c.parties[0] << " " << c.other_side;
        EXPECT_EQ(side(1), c.side1) << c.parties[0] << " " << c.other_side;
    }
    // What follows looks at the mission as the last case left it. The arguments read back here
    // were the same in every case.
    const Mission& m = the_mission();
    EXPECT_EQ(m.template_no, 1);
    EXPECT_EQ(m.template_flags, 0x10000u);
    EXPECT_EQ(m.player_entry, 3);
    EXPECT_EQ(m.battle_advantage, -2);
    EXPECT_EQ(m.side_mode, 1);
    EXPECT_TRUE(m.starting);
    EXPECT_EQ(m.talk_target_agent, -1);
    // Asserted, not just expected, so the loop and the relation lookup below run only on the full
    // set of teams.
    ASSERT_EQ(m.team_count(), 251);
    for (int32_t i = 0; i < m.team_count(); ++i) {
        EXPECT_EQ(m.teams[static_cast<size_t>(i)].index, i);
        EXPECT_EQ(m.teams[static_cast<size_t>(i)].divisions.size(), 9u) << i;
    }
    // Two different teams start out with a relation of -1.
    EXPECT_EQ(m.get_team_relation(2, 5), -1);
}

TEST_F(MissionObjectTest, SideListsStopAtOneHundredTwentyEightParties)
{
    // The fixture's own parties go first, so that the chain is the only thing the lists can be
    // built from.
    campaign().parties.clear();
    for (int32_t party = 0; party < 200; ++party)
        campaign().parties[party].attached = {party + 1};  // a chain of 200
    // Without a main party nothing is added on the player's behalf, and side 0 holds just what
    // following the chain yields.
    campaign().main_party = -1;
    the_mission().prepare(0, 0, 0, 0, {0, -1}, 0, 0);
    // Party 0 brings in 1, 1 brings in 2, and so on. The list is full after ids 0 to 127, so the
    // last id kept is 127 and the other parties of the chain are dropped without an error.
    EXPECT_EQ(the_mission().side_party_counts[0], kMaxSideParties);
    EXPECT_EQ(side(0).back(), 127);
}

// Prepare, reset and clear, twice: the pools, the grid, the rings and the
// scene come back empty, and the pools keep the blocks they grew.
TEST_F(MissionObjectTest, PrepareResetAndClearTwiceLeaveNothingBehind)
{
    Mission& m = the_mission();
    // Filled in at the end of the first round and compared in the second; -1 only marks them as
    // not yet measured.
    int32_t agent_capacity = -1;
    int32_t grid_chunks = -1;
    for (int round = 0; round < 2; ++round) {
        m.prepare(0, 0, 0, 0, {4, -1}, 0, 0);
        for (int i = 0; i < 20; ++i) {
            Agent& agent = add_agent(kAgentHuman, i % 2);
            // The agents stand in a row from x = 0 to x = 19, all within 14 units of the point
            // queried after clear, so one left behind in the grid would be found by that query.
            agent.position = core::Vec4{static_cast<float>(i), 2.0f, 0.0f, 0.0f};
            agent.grid_cell = m.agent_grid.add(&agent, agent.position);
        }
        m.missile_pool.allocate();
        ASSERT_TRUE(m.mission_object_pool.allocate_at(30));
        m.entity_fade_pool.allocate();
        m.record_player_action(1, 200, false);
        // From here on the fields get values other than their defaults, so the checks after reset
        // and clear cannot pass on something that was never touched.
        m.player_agent = 3;
        m.player_spawned = true;
        m.no_friendly_fire = true;
        m.local_missiles.push_back(std::make_unique<Missile>());
        // An empty pointer is enough, as only the length of the list is checked, and clear has to
        // cope with such an entry.
        m.corpses.push_back(nullptr);
        m.terrain_name = core::EngineString("battlefield");

        // Reset does only part of the work: placed objects, fades and the player's state go, while
        // the agents stay live until clear.
        m.reset();
        EXPECT_EQ(m.mission_object_pool.count_in_use(), 0);
        EXPECT_EQ(m.entity_fade_pool.count_in_use(), 0);
        EXPECT_EQ(m.player_agent, -1);
        EXPECT_FALSE(m.player_spawned);
        EXPECT_TRUE(m.terrain_name.empty());
        EXPECT_EQ(m.agent_pool.live_count(), 20) << "agents go with clear, not reset";

        m.clear();
        m.clear();  // harmless twice
        EXPECT_EQ(m.agent_pool.count_in_use(), 0);
        EXPECT_EQ(m.agent_pool.live_count(), 0);
        EXPECT_EQ(m.missile_pool.count_in_use(), 0);
        // Every node of every chunk is back on the free list, so no agent still holds a cell,
        // although the chunks themselves stay allocated.
        EXPECT_EQ(m.agent_grid.free_node_count(), AgentGrid::kNodesPerChunk * m.agent_grid.chunk_count());
        AgentGridQuery query;
        EXPECT_FALSE(m.agent_grid.begin_query(core::Vec4{5.0f, 2.0f, 0.0f, 0.0f}, 50.0f, query));
        EXPECT_EQ(m.player_action_ring.count, 0);
        EXPECT_TRUE(m.local_missiles.empty());
        EXPECT_TRUE(m.corpses.empty());
        EXPECT_FALSE(m.no_friendly_fire);
        EXPECT_EQ(m.scene, nullptr);
        EXPECT_EQ(m.player_spawn_position, (core::Vec4{10.0f, 10.0f, 10.0f, 0.0f}));
        // Both rounds put the same load on the pools. If the second needed more room than the
        // first, clear would not have given the blocks back for use.
        if (round == 0) {
            agent_capacity = m.agent_pool.capacity();
            grid_chunks = m.agent_grid.chunk_count();
        } else {
            EXPECT_EQ(m.agent_pool.capacity(), agent_capacity) << "the same blocks serve the next mission";
            EXPECT_EQ(m.agent_grid.chunk_count(), grid_chunks);
        }
    }
}

// Whether another thread (a network thread) could take the lock now.
bool lock_is_free(std::recursive_mutex& lock)
{
    bool free = false;
    // The attempt needs a thread of its own: a recursive mutex lets its owner lock it again, so
    // trying from the test's thread would succeed even while a hold stands. The same thread must
    // also unlock it.
    std::thread other([&] {
        free = lock.try_lock();
        if (free)
            lock.unlock();
    });
    // Joining before free is read makes the other thread's write visible, so the flag needs no
    // atomic.
    other.join();
    return free;
}

TEST_F(MissionObjectTest, ClearHoldsTheNetworkLockOnlyInNetworkGamesAndGivesItBack)
{
    the_mission().clear();
    EXPECT_EQ(m_network.peer_looks, 0) << "a single-player game has no network to lock";
    // Clear looks at the mode each time it runs, so switching it here is enough for the next call
    // to take the lock.
    core::game_context().network_mode = core::NetworkMode::client;
    the_mission().clear();
    EXPECT_EQ(m_network.peer_looks, 1);
    EXPECT_TRUE(lock_is_free(m_network.lock));
}

TEST_F(MissionObjectTest, TheHandOverLockKeepsTheNetworkThreadsOutWhileItLives)
{
    {
        NetworkHandOverLock hold;
        EXPECT_TRUE(lock_is_free(m_network.lock)) << "single player: nothing taken";
    }
    core::game_context().network_mode = core::NetworkMode::hosted_server;
    {
        NetworkHandOverLock hold;
        EXPECT_FALSE(lock_is_free(m_network.lock));
        {
            // The same thread locks a second time, which works only because the mutex is
            // recursive. Each hold gives back one level, and other threads get in after the
            // outermost one ends.
            NetworkHandOverLock nested;  // the frame's code nests it
            EXPECT_FALSE(lock_is_free(m_network.lock));
        }
        EXPECT_FALSE(lock_is_free(m_network.lock)) << "the outer hold still stands";
    }
    EXPECT_TRUE(lock_is_free(m_network.lock));
    {
        NetworkHandOverLock hold;
        // The wiring moves on (a session ends) while the lock is held: the
        // lock taken is the one given back.
        test_support::SeamGuard<MissionNetwork> none{mission_network_seam(), nullptr};
    }
    EXPECT_TRUE(lock_is_free(m_network.lock));
}

TEST_F(MissionObjectTest, ClearingControlsZeroesEveryLiveAgentsWords)
{
    // The first reference is still used after the second agent is added, so adding an agent must
    // not move those already in the pool.
    Agent& a = add_agent();
    Agent& b = add_agent();
    a.movement_controls = 5;
    a.action_controls = 0x1000;
    b.action_controls = 0x20000;
    the_mission().clear_agent_controls();
    // A single bit left in any of the three words makes the combined value nonzero; before the
    // call it would be 0x21005.
    EXPECT_EQ(a.movement_controls | a.action_controls | b.action_controls, 0u);
}

// Puts the same two kinds in both the equipment and the inventory, the arrows with different units
// used, so the tests can tell which slot a change found.
class PlayerItemsTest : public MissionObjectTest {
protected:
    void SetUp() override
    {
        MissionObjectTest::SetUp();
        script::ItemText sword;
        sword.id = "itm_sword";
        sword.flags = script::kItemTypeOneHanded;
        script::ItemText arrows;
        arrows.id = "itm_arrows";
        arrows.flags = script::kItemTypeArrows;
        arrows.max_ammo = 30;
        // The order of this list gives the kinds their numbers: the sword is 0 and the arrows are
        // 1, as the slots below use them.
        load_item_kinds({sword, arrows});
        script::TroopText player;
        player.id = "trp_player";
        load_troops(player.text(), 1);
        campaign().player_troop = 0;
        script::Troop& troop = script::get_troop(0);
        troop.equipment[0] = script::ItemSlot(0, 0);  // a plain sword
        troop.equipment[1] = script::ItemSlot(1, 5);  // arrows, 5 used
        troop.inventory[2] = script::ItemSlot(0, 0);  // a second plain sword
        troop.inventory[3] = script::ItemSlot(1, 7);  // arrows, 7 used
        the_mission().template_flags = 0x10000;
        // Must come after the troop's slots are filled, since it takes them as they are at this
        // moment.
        the_mission().copy_player_items_in();
    }
};

TEST_F(PlayerItemsTest, CopiesComeInAndGoBack)
{
    Mission& m = the_mission();
    EXPECT_EQ(m.player_equipment[1], script::ItemSlot(1, 5));
    EXPECT_EQ(m.player_inventory[3], script::ItemSlot(1, 7));
    // Only the mission's copy changes here; the troop keeps 7 units used until the copies go out.
    m.player_inventory[3] = script::ItemSlot(1, 9);
    m.copy_player_items_out();
    EXPECT_EQ(script::get_troop(0).inventory[3], script::ItemSlot(1, 9));
}

TEST_F(PlayerItemsTest, AChangedItemUpdatesTheFirstCopyHoldingIt)
{
    Mission& m = the_mission();
    struct Case {
        script::ItemSlot old_slot;
        script::ItemSlot new_slot;
        int32_t equipment;  // the slot expected to change, or -1
        int32_t inventory;
        script::ItemSlot result;
    };
    // The top byte of a slot's second number is the modifier and the low part the units used. A
    // new 3u << 24 is modifier 3, below 43, and is taken whole; (50u << 24) | 2 loses its 50 and
    // leaves just the 2.
    const Case cases[] = {
        // The equipment's sword is found before the inventory's.
        {script::ItemSlot(0, 0), script::ItemSlot(0, 3u << 24), 0, -1, script::ItemSlot(0, 3u << 24)},
        // Ammunition also matches on the units used, and takes the new count.
        {script::ItemSlot(1, 7), script::ItemSlot(1, 9), -1, 3, script::ItemSlot(1, 9)},
        // A modifier of 43 or more replaces only the kind (and the count).
        {script::ItemSlot(1, 5), script::ItemSlot(1, (50u << 24) | 2), 1, -1, script::ItemSlot(1, 2)},
        // Nothing holds it: nothing changes.
        {script::ItemSlot(1, 8), script::ItemSlot(1, 9), -1, -1, script::ItemSlot()},
    };
    const auto equipment = m.player_equipment;
    const auto inventory = m.player_inventory;
    for (const Case& c : cases) {
        // Every case starts again from the copies SetUp made, so a change from one case cannot
        // feed the match of the next.
        m.player_equipment = equipment;
        m.player_inventory = inventory;
        m.update_player_item(c.old_slot, c.new_slot);
        // All slots are compared, not only the expected one, so a second match that also changed
        // would show. An expected index of -1 equals no slot, which then demands that the whole
        // array stayed as it was.
        for (int32_t i = 0; i < script::kEquipmentSlotCount; ++i) {
            const script::ItemSlot& slot = m.player_equipment[static_cast<size_t>(i)];
            EXPECT_EQ(slot, i == c.equipment ? c.result : equipment[static_cast<size_t>(i)]) << "equipment " << i;
        }
        for (int32_t i = 0; i < script::kInventorySlotCount; ++i) {
            const script::ItemSlot& slot = m.player_inventory[static_cast<size_t>(i)];
            EXPECT_EQ(slot, i == c.inventory ? c.result : inventory[static_cast<size_t>(i)]) << "inventory " << i;
        }
    }
}

TEST_F(PlayerItemsTest, WithoutTheTemplateFlagNothingChanges)
{
    Mission& m = the_mission();
    m.template_flags = kNoCopyTemplate;
    // The old slot does match equipment slot 0, so only the cleared flag can keep the sword from
    // turning into arrows.
    m.update_player_item(script::ItemSlot(0, 0), script::ItemSlot(1, 0));
    EXPECT_EQ(m.player_equipment[0], script::ItemSlot(0, 0));
}

TEST_F(PlayerItemsTest, AResetCopiesTheItemsInOnlyInSinglePlayerWithTheFlag)
{
    load_templates();
    Mission& m = the_mission();
    struct Case {
        int32_t template_no;
        core::NetworkMode mode;
        bool copied;
    };
    for (const Case& c :
         {Case{1, core::NetworkMode::single_player, true}, Case{0, core::NetworkMode::single_player, false},
          Case{1, core::NetworkMode::hosted_server, false}}) {
        // SetUp has already copied the items in once; blanking the slots makes a sword found
        // afterwards the work of this reset.
        m.player_equipment.fill(script::ItemSlot());
        core::game_context().network_mode = c.mode;
        // Only the number is set. Reset has to take the flags from the template itself, because
        // template_flags still holds 0x10000 from before when the case with template 0 expects no
        // copy.
        m.template_no = c.template_no;
        m.reset();
        EXPECT_EQ(m.player_equipment[0] == script::ItemSlot(0, 0), c.copied) << c.template_no;
    }
}

}  // namespace
}  // namespace zyn::mission
