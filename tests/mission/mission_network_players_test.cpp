// Network players entering a server's mission: each gets its agent at its
// template group's entry point with the items it chose, and what it chose is
// held to what exists: the template's groups, the module's items and what
// its troop may use.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/context/game_context.h"
#include "mission/flat_site_battle_fixture.h"
#include "mission/mission.h"
#include "mission/mission_network.h"
#include "script/items/item_kind.h"
#include "support/seam_guard.h"

namespace zyn::mission {
namespace {

// Item kinds are indices into the list that SetUp hands to load_item_kinds, so these two must keep
// its order: sword first, helmet second.
constexpr int32_t kSword = 0;
constexpr int32_t kHelmet = 1;

// Players waiting to enter, by slot; what the mission did with them.
class JoiningNetwork final : public MissionNetwork {
public:
    [[nodiscard]] int32_t player_slot_count() const override { return 8; }
    // A slot with nobody waiting returns false and leaves out untouched.
    [[nodiscard]] bool joining_player(int32_t player, JoiningPlayer& out) const override
    {
        auto it = waiting.find(player);
        if (it == waiting.end())
            return false;
        out = it->second;
        return true;
    }
    // Erasing the request keeps the same player from being offered to the mission again. The agent
    // is stored by assignment, so a later spawn for the same slot replaces the earlier one.
    void joining_player_spawned(int32_t player, int32_t agent) override
    {
        waiting.erase(player);
        spawned[player] = agent;
    }
    std::map<int32_t, JoiningPlayer> waiting;
    std::map<int32_t, int32_t> spawned;
};

class MissionNetworkPlayersTest : public FlatSiteBattleTest {
protected:
    void SetUp() override
    {
        FlatSiteBattleTest::SetUp();
        script::ItemText sword;
        sword.id = "itm_sword";
        sword.flags = script::kItemTypeOneHanded;
        script::ItemText helmet;
        helmet.id = "itm_helmet";
        helmet.flags = script::kItemTypeHeadArmor;
        load_item_kinds({sword, helmet});
        load_flat_site_battle(two_team_battle_text("0\n"));
        Mission& m = the_mission();
        m.template_no = 0;
        // Entry 0 lands at x = -20 and entry 1 at x = -20 + 30 = 10, both at y = 5, far enough
        // apart to tell from an agent's place which entry it used.
        for (int32_t entry = 0; entry < 2; ++entry) {
            m.entry_points[static_cast<size_t>(entry)].cursor.set_identity();
            m.entry_points[static_cast<size_t>(entry)].cursor.origin = core::Vec4{-20.0f + 30.0f * static_cast<float>(entry), 5.0f, 0.0f, 0.0f};
        }
        // Joining players are spawned by the server; the last test switches this to client and
        // expects nobody to enter.
        core::game_context().network_mode = core::NetworkMode::hosted_server;
    }

    // A request that is valid except perhaps for its group, so each test changes only the part it
    // is about.
    static JoiningPlayer soldier(int32_t group)
    {
        JoiningPlayer joining;
        joining.team = 0;
        joining.troop = kSoldier;
        joining.group = group;
        return joining;
    }

    JoiningNetwork m_players;
    // Declared after m_players because members are destroyed in reverse order: the guard goes
    // before the network object it points at.
    test_support::SeamGuard<MissionNetwork> m_players_guard{mission_network_seam(), &m_players};
};

TEST_F(MissionNetworkPlayersTest, APlayerEntersAtItsGroupAndAGroupPastTheTemplateAtItsLast)
{
    struct Case {
        const char* name;
        int32_t group;
        float x;  // the entry point's place
    };
    // With two groups, 200 is expected to be held to the last one (x = 10) and -5 to the first (x
    // = -20).
    const Case cases[] = {
        {"the first group", 0, -20.0f},
        {"the second group", 1, 10.0f},
        {"a group past the template's two", 200, 10.0f},
        {"a group below the first", -5, -20.0f},
    };
    Mission& m = the_mission();
    for (const Case& c : cases) {
        m_players.waiting = {{3, soldier(c.group)}};
        m_players.spawned.clear();
        // Each case starts with both entries back at x -20 and 10, so its expected place does not
        // depend on earlier spawns.
        for (int32_t entry = 0; entry < 2; ++entry)
            m.entry_points[static_cast<size_t>(entry)].cursor.origin.x = -20.0f + 30.0f * static_cast<float>(entry);
        m.spawn_joining_players();
        // Checked before the lookup below, since operator[] on a map would insert agent 0 for a
        // missing player.
        ASSERT_EQ(m_players.spawned.count(3), 1u) << c.name;
        const int32_t agent = m_players.spawned[3];
        ASSERT_TRUE(m.is_live_agent(agent)) << c.name;
        EXPECT_NEAR(m.get_agent(agent).position.x, c.x, 1.0f) << c.name;
        EXPECT_EQ(m.get_agent(agent).network_player, 3) << c.name;
        // The command group is the player's slot, 3, and not the template group it asked for.
        EXPECT_EQ(m.get_agent(agent).command_group, 3) << c.name;
        EXPECT_TRUE(m_players.waiting.empty()) << c.name << ": the request is used up";
    }
}

TEST_F(MissionNetworkPlayersTest, OnlyChosenItemsThatExistAndFitTheTroopAreGiven)
{
    struct Case {
        const char* name;
        int32_t slot;
        int32_t kind;
        bool given;
    };
    const Case cases[] = {
        {"a sword in a weapon slot", 0, kSword, true},
        {"a helmet on the head", 4, kHelmet, true},
        {"a helmet in a weapon slot", 1, kHelmet, false},
        {"an item past the module's items", 2, 9999, false},
        {"a negative item", 3, -7, false},
    };
    Mission& m = the_mission();
    for (const Case& c : cases) {
        JoiningPlayer joining = soldier(0);
        joining.items[static_cast<size_t>(c.slot)] = c.kind;
        joining.item_values[static_cast<size_t>(c.slot)] = 1;
        m_players.waiting = {{2, joining}};
        // The agents of earlier cases stay in the mission; slot 2's entry in spawned is
        // overwritten with the newest.
        m.spawn_joining_players();
        const int32_t agent = m_players.spawned[2];
        ASSERT_TRUE(m.is_live_agent(agent)) << c.name;
        const script::ItemSlot& item = m.get_agent(agent).items[static_cast<size_t>(c.slot)];
        if (c.given) {
            EXPECT_EQ(item.kind, c.kind) << c.name;
            EXPECT_EQ(m.get_agent(agent).item_from_troop[static_cast<size_t>(c.slot)], 0) << c.name;
        } else {
            // A refused item costs the player only that item: the agent is still spawned, with the
            // slot empty.
            EXPECT_TRUE(item.is_empty()) << c.name;
        }
    }
}

TEST_F(MissionNetworkPlayersTest, SpectatorsAndClientsSpawnNobody)
{
    Mission& m = the_mission();
    JoiningPlayer spectator = soldier(0);
    // The battle's sides are teams 0 and 1, so team 2 stands for a player who takes no side.
    spectator.team = 2;
    m_players.waiting = {{1, spectator}};
    m.spawn_joining_players();
    EXPECT_TRUE(m_players.spawned.empty());
    core::game_context().network_mode = core::NetworkMode::client;
    // The same request enters on a server, so here only the client mode can keep it out.
    m_players.waiting = {{1, soldier(0)}};
    m.spawn_joining_players();
    EXPECT_TRUE(m_players.spawned.empty());
}

}  // namespace
}  // namespace zyn::mission
