// The agents a mission start puts on the field: the commanders their
// spawning elects, and the sounds of drawing a weapon once the battle runs.

#include <gtest/gtest.h>

#include "core/files/current_module.h"
#include "core/tasks/game_clock.h"
#include "mission/mission.h"
#include "mission/start/mission_spawn.h"
#include "mission/teams/team.h"
#include "mission/start/mission_start_fixture.h"
#include "platform/audio/audio_system.h"
#include "script/items/item_kind.h"

namespace zyn::mission {
namespace {

int32_t spawn_into(Mission& m, int32_t troop, int32_t command_group, int32_t network_player = -1)
{
    SpawnRequest request;
    request.frame = m.entry_points[0].cursor;
    request.troop = troop;
    request.team = 1;
    request.command_group = command_group;
    request.party_member = 1;
    request.network_player = network_player;
    script::ItemSlot horse;
    return m.spawn_agent(request, horse);
}

void set_commanders(Team& team, int32_t agent)
{
    for (Division& division : team.divisions)
        division.commander = agent;
}

// Each agent that spawns may take the divisions of its command group: when
// their commander is gone, fallen, or clearly outranked.
TEST_F(MissionStartTest, ASpawnedAgentTakesTheDivisionsItOutranksOrFindsWithoutACommander)
{
    Mission& m = the_mission();
    m.start();
    // The captain, a hero and the player, leads the company.
    for (int32_t d = 0; d < kTeamDivisionCount; ++d) {
        EXPECT_EQ(m.get_team(0).get_division(d).commander, m.player_agent);
        EXPECT_EQ(m.get_team(0).get_division(d).last_commander, m.player_agent);
    }
    int32_t raider = -1;
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id))
        if (m.get_agent(id).team == 1 && raider < 0)
            raider = id;
    ASSERT_GE(raider, 0);
    struct Case {
        const char* name;
        int32_t commander;  // of every division of the record beforehand
        bool fallen;        // the commander was killed
        int32_t troop;      // of the newcomer
        int32_t group;      // its command group
        int32_t record;     // the record it may lead
        bool takes;
    };
    const Case cases[] = {
        {"no commander", -1, false, kSoldier, 2, 2, true},
        {"a soldier of the same rank leads", raider, false, kSoldier, 2, 2, false},
        {"the leader fell", raider, true, kSoldier, 2, 2, true},
        {"the hero outranks a soldier", raider, false, kCaptain, 2, 2, true},
        {"a group beyond the eight", -1, false, kSoldier, 12, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_commanders(m.get_team(c.record), c.commander);
        m.get_agent(raider).status = c.fallen ? kAgentKilled : kAgentAlive;
        const int32_t newcomer = spawn_into(m, c.troop, c.group);
        ASSERT_GE(newcomer, 0);
        const Team& team = m.get_team(c.record);
        for (int32_t d = 0; d < kTeamDivisionCount; ++d)
            EXPECT_EQ(team.get_division(d).commander, c.takes ? newcomer : c.commander) << "division " << d;
    }
    m.get_agent(raider).status = kAgentAlive;
}

// On a server only a player's agent takes command, of the first three
// divisions of its record, and the player hears of each change.
TEST_F(MissionStartTest, OnAServerAPlayersAgentTakesTheFirstThreeDivisionsAndThePlayerIsTold)
{
    Mission& m = the_mission();
    m.start();
    core::game_context().network_mode = core::NetworkMode::hosted_server;
    m_network.connect(3);
    m_network.events.clear();
    set_commanders(m.get_team(3), -1);
    (void)spawn_into(m, kSoldier, 3);
    for (const Division& division : m.get_team(3).divisions)
        EXPECT_EQ(division.commander, -1) << "an agent of no player leaves the record alone";
    const int32_t player_agent = spawn_into(m, kSoldier, 3, 3);
    ASSERT_GE(player_agent, 0);
    std::vector<int32_t> told;
    for (const MissionEvent& event : m_network.events) {
        if (event.kind != MissionEventKind::division_commander)
            continue;
        EXPECT_EQ(event.player, 3);
        EXPECT_EQ(event.agent, player_agent);
        told.push_back(event.division);
    }
    EXPECT_EQ(told, (std::vector<int32_t>{0, 1, 2}));
    for (int32_t d = 0; d < kTeamDivisionCount; ++d)
        EXPECT_EQ(m.get_team(3).get_division(d).commander, d < 3 ? player_agent : -1) << "division " << d;
}

}  // namespace
}  // namespace zyn::mission

namespace zyn::mission {
namespace {

constexpr uint64_t kHeldInWeaponHand = 0x400000;

// Drawing a weapon plays the module's draw sound where the agent stands,
// but not in the battle's first second, while the armies take the field.
TEST_F(MissionStartTest, DrawingAWeaponPlaysItsSoundOnceTheBattleHasRunASecond)
{
    GlobalSoundOnSilentMixer sound;
    const core::ModuleSelection saved_module = core::module_selection();
    core::module_selection().module_path = (test_support::source_dir() + "/game/Modules/Sample/").c_str();
    sound::load_sounds_file();
    sound::SoundSystem& sounds = sound::sound_system();
    ASSERT_GE(sounds.engine_sound_ids[88], 0) << "the Sample has snd_draw_other";
    script::ItemText sword;
    sword.id = "itm_plain_sword";
    sword.flags = script::kItemTypeOneHanded | kHeldInWeaponHand;
    load_item_kinds({sword});
    Mission& m = the_mission();
    m.start();
    Agent& captain = m.get_agent(m.player_agent);
    captain.items[0] = script::ItemSlot(0, 0u);
    auto playing = [&sounds] {
        int32_t count = 0;
        (void)sounds.audio()->get_channels_playing(count);
        return count;
    };
    struct Case {
        const char* name;
        float seconds_later;  // on the mission clock, before drawing
        int32_t more_playing;
    };
    const Case cases[] = {
        {"as the battle begins", 0.0f, 0},
        {"two seconds on", 2.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        captain.apply_wield_pair(-1, -1);
        core::advance_clock(core::kMissionClock, c.seconds_later);
        const int32_t before = playing();
        captain.wield_item_slot(0);
        ASSERT_EQ(captain.wielded[0], 0);
        EXPECT_EQ(playing(), before + c.more_playing);
    }
    m.clear();
    core::module_selection() = saved_module;
}

}  // namespace
}  // namespace zyn::mission
