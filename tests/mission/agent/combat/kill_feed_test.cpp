/*
 * Checks the kill feed lines that compose_kill_feed returns for a death, given the victim, the
 * killer's id and a number that picks the icon. The fixture sets up a client game with two hostile
 * teams, and each test adds its own agents. Tests that depend on whose side the viewer is on must
 * set the mission's player_agent before composing. The display mode is a global setting, written
 * before each call that tests it.
 */
#include <gtest/gtest.h>

#include <string>

#include "config/application_settings.h"
#include "core/context/game_context.h"
#include "mission/agent/combat/kill_feed.h"
#include "mission/mission.h"
#include "mission/mission_fixture.h"
#include "support/settings_guard.h"

namespace zyn::mission {
namespace {

constexpr uint32_t kRed = 0xffff4422;
constexpr uint32_t kGreen = 0xff33dd11;
constexpr uint32_t kTeamKillRed = 0xff881100;

class KillFeedTest : public MissionTest {
protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        core::game_context().network_mode = core::NetworkMode::client;
        Mission& m = the_mission();
        // Indexed by the other team: each side holds 1 towards itself and -1 towards its opponent.
        m.get_team_relations(0).relations = {1, -1};
        m.get_team_relations(1).relations = {-1, 1};
        m_network.set_local(7, 0);
    }
    static std::vector<std::string> texts(const std::vector<KillFeedLine>& lines)
    {
        std::vector<std::string> out;
        for (const KillFeedLine& line : lines)
            out.emplace_back(line.text.c_str());
        return out;
    }

    test_support::SettingsGuard<int32_t> m_mode{config::settings::messages.iMultiplayerKills};
};

TEST_F(KillFeedTest, TheModeDecidesWhichDeathsAreShown)
{
    Mission& m = the_mission();
    Agent& mine = add_agent(kAgentHuman, 0);
    Agent& theirs = add_agent(kAgentHuman, 1);
    Agent& bystander = add_agent(kAgentHuman, 1);
    // The three differ in who steers them: mine is the mission's own player, theirs carries a
    // network player number, bystander has neither.
    m.player_agent = mine.id();
    theirs.network_player = 2;
    struct Case {
        int32_t mode;
        const Agent* victim;
        const Agent* killer;
        bool shown;
    };
    // Pairs of cases mark each mode's limits. Mode 3 shows theirs killed by bystander but not
    // bystander killed by mine, so there the victim's being a player counts. Mode 5 shows nothing,
    // like mode 0.
    const Case cases[] = {
        {0, &theirs, &mine, false},      {2, &bystander, &theirs, true}, {1, &theirs, &mine, true},
        {1, &bystander, &theirs, false}, {3, &theirs, &bystander, true}, {3, &bystander, &mine, false},
        {4, &bystander, &mine, true},    {4, &theirs, &bystander, true}, {4, &bystander, &theirs, false},
        {5, &theirs, &mine, false},
    };
    for (const Case& c : cases) {
        config::settings::messages.iMultiplayerKills = c.mode;
        EXPECT_EQ(compose_kill_feed(*c.victim, c.killer->id(), 12).empty(), !c.shown) << "mode " << c.mode;
    }
}

TEST_F(KillFeedTest, LinesAreColouredBySide)
{
    Mission& m = the_mission();
    Agent& mine = add_agent(kAgentHuman, 0);
    Agent& friend_ = add_agent(kAgentHuman, 0);
    Agent& enemy = add_agent(kAgentHuman, 1);
    Agent& enemy2 = add_agent(kAgentHuman, 1);
    m.player_agent = mine.id();
    struct Case {
        const Agent* victim;
        int32_t killer;
        std::vector<uint32_t> colours;
    };
    // A killer of -1 means nobody, and turns an enemy's death red. A kill within one team gives
    // two lines.
    const Case cases[] = {
        {&enemy, mine.id(), {kGreen}},
        {&mine, mine.id(), {kRed}},
        {&friend_, mine.id(), {kTeamKillRed, kTeamKillRed}},
        {&mine, enemy.id(), {kRed}},
        {&enemy, enemy.id(), {kGreen}},
        {&enemy, -1, {kRed}},
        {&enemy2, enemy.id(), {kGreen, kGreen}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> colours;
        for (const KillFeedLine& line : compose_kill_feed(*c.victim, c.killer, 12))
            colours.push_back(line.colour);
        // Comparing whole vectors checks the number of lines too.
        EXPECT_EQ(colours, c.colours) << "victim " << c.victim->id() << " killer " << c.killer;
    }
    // Set only after the loop, whose friend_ case expects two lines.
    m.no_friendly_fire = true;
    ASSERT_EQ(compose_kill_feed(friend_, mine.id(), 12).size(), 1u) << "no warning without friendly fire";
}

TEST_F(KillFeedTest, TheLineNamesKillerIconAndVictim)
{
    Agent& killer = add_agent(kAgentHuman, 0);
    Agent& victim = add_agent(kAgentHuman, 1);
    killer.network_player = 1;  // named "player 1" by the network
    victim.network_player = 3;
    m_network.connect(1);
    m_network.connect(3);
    // Read after connecting, since the network supplies these names.
    const std::string killer_name = killer.get_name().c_str();
    const std::string victim_name = victim.get_name().c_str();
    EXPECT_EQ(texts(compose_kill_feed(victim, killer.id(), 22)).back(),
              killer_name + " <img=ico_custom_3> " + victim_name);
    // The space before the icon stays even with no killer's name, while a death without a picture
    // has no leading space.
    EXPECT_EQ(texts(compose_kill_feed(victim, victim.id(), 0)).back(), " <img=ico_headshot> " + victim_name)
        << "nobody's name before a death by one's own hand";
    EXPECT_EQ(texts(compose_kill_feed(victim, -1, 40)).back(), victim_name) << "an icon without a picture";
}

}  // namespace
}  // namespace zyn::mission
