// Spawning one agent: health from the troop or the horse item, the
// player's agent, the rider and its horse, and the arrival messages.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log/log.h"
#include "mission/mission.h"
#include "mission/mission_fixture.h"
#include "script/items/item_kind.h"
#include "script/records/troop.h"

namespace zyn::mission {
namespace {

constexpr int32_t kHero = 0;
constexpr int32_t kSoldier = 1;
constexpr int32_t kHorse = 0;

std::vector<std::string> g_messages;
void record_message(const core::EngineString& text, uint32_t) { g_messages.emplace_back(text.c_str()); }

class MissionSpawnTest : public MissionTest {
protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        script::ItemText horse;
        horse.id = "itm_horse";
        horse.flags = script::kItemTypeHorse;
        horse.hit_points = 90;
        horse.body_armor = 12;
        load_item_kinds({horse});
        script::TroopText hero;
        hero.id = "trp_hero";
        hero.flags = 0x10;
        hero.attributes[0] = 15;
        script::TroopText soldier;
        soldier.id = "trp_soldier";
        soldier.attributes[0] = 10;
        soldier.inventory = {{kHorse, 0}};
        load_troops(hero.text() + soldier.text(), 2);
        g_messages.clear();
        core::set_screen_message_hook(&record_message);
    }
    void TearDown() override
    {
        core::set_screen_message_hook(nullptr);
        MissionTest::TearDown();
    }

    static SpawnRequest request_for(int32_t troop, int32_t team)
    {
        SpawnRequest request;
        request.frame.set_identity();
        request.troop = troop;
        request.team = team;
        request.command_group = team;
        return request;
    }
};

TEST_F(MissionSpawnTest, AHeroKeepsItsWoundsAndASoldierComesWhole)
{
    Mission& m = the_mission();
    script::get_troop(kHero).hit_points = 30.0f;
    script::ItemSlot horse;
    const Agent& hero = m.get_agent(m.spawn_agent(request_for(kHero, 0), horse));
    EXPECT_FLOAT_EQ(hero.health, 30.0f);
    EXPECT_FLOAT_EQ(hero.max_health, 15.0f + 35.0f);
    const Agent& soldier = m.get_agent(m.spawn_agent(request_for(kSoldier, 1), horse));
    EXPECT_FLOAT_EQ(soldier.health, 10.0f + 35.0f);
    EXPECT_EQ(soldier.health_ceiling, 45);
    EXPECT_TRUE(soldier.is_alive());
    EXPECT_EQ(soldier.controller, kControllerAi);
}

TEST_F(MissionSpawnTest, ThePlayersTroopSpawnsThePlayersAgentAndTheLastOneTakesOver)
{
    Mission& m = the_mission();
    campaign().player_troop = kHero;
    script::ItemSlot horse;
    SpawnRequest request = request_for(kHero, 0);
    request.frame.origin = core::Vec4{3.0f, 4.0f, 0.0f, 0.0f};
    const int32_t first = m.spawn_agent(request, horse);
    EXPECT_EQ(m.player_agent, first);
    EXPECT_TRUE(m.player_spawned);
    EXPECT_EQ(m.player_spawn_position, (core::Vec4{3.0f, 4.0f, 0.0f, 0.0f}));
    EXPECT_EQ(m.get_agent(first).controller, kControllerLocalPlayer);
    const int32_t second = m.spawn_agent(request, horse);
    EXPECT_EQ(m.player_agent, second);
}

TEST_F(MissionSpawnTest, ARiderSpawnsOnTheHorseItsTroopChose)
{
    Mission& m = the_mission();
    // A hero who keeps the equipment he was given rides the horse in his slot.
    script::get_troop(kHero).flags |= 0x1000;
    script::get_troop(kHero).equipment[script::kEquipmentHorse] = script::ItemSlot(kHorse);
    const int32_t rider = m.spawn_agent_with_horse(request_for(kHero, 1));
    ASSERT_TRUE(m.is_live_agent(rider));
    const Agent& man = m.get_agent(rider);
    ASSERT_TRUE(m.is_live_agent(man.mount));
    const Agent& horse = m.get_agent(man.mount);
    EXPECT_EQ(horse.kind, kAgentHorse);
    EXPECT_EQ(horse.rider, rider);
    EXPECT_EQ(horse.team, -1);
    EXPECT_FLOAT_EQ(horse.health, 90.0f);
    EXPECT_EQ(horse.horse_ratings, (std::array<uint32_t, 3>{12, 12, 12}));
}

TEST_F(MissionSpawnTest, OnlyTheFirstArrivalAfterTheAnnouncementIsShown)
{
    Mission& m = the_mission();
    m.reset();  // teams 0 and 1 hostile
    campaign().player_troop = kHero;
    script::ItemSlot horse;
    (void)m.spawn_agent(request_for(kHero, 0), horse);
    m.announce_enemy_arrivals = true;
    m.announce_friendly_arrivals = true;
    (void)m.spawn_agent(request_for(kSoldier, 1), horse);
    (void)m.spawn_agent(request_for(kSoldier, 1), horse);
    (void)m.spawn_agent(request_for(kSoldier, 0), horse);
    (void)m.spawn_agent(request_for(kSoldier, 0), horse);
    ASSERT_EQ(g_messages.size(), 2u);
    EXPECT_NE(g_messages[0].find("ui_new_enemies_have_arrived"), std::string::npos);
    EXPECT_NE(g_messages[1].find("ui_reinforcements_have_arrived"), std::string::npos);
    EXPECT_FALSE(m.announce_enemy_arrivals);
    EXPECT_FALSE(m.announce_friendly_arrivals);
}

}  // namespace
}  // namespace zyn::mission
