// Who commands a command group's divisions: rank against rank, the nine
// (three in network games) a commander is elected to, selecting, clearing
// and listing them, and the commander event a server sends the record's player.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mission/teams/division_fixture.h"
#include "mission/teams/order_message.h"
#include "script/records/troop.h"

namespace zyn::mission {
namespace {

// Checks who may lead a division and how the commander fields change. prefers_leader() weighs a
// candidate's rank against the present commander's, update_commander() and select_division() hand
// divisions to an agent, and list_commanded_divisions() turns the result into the values of an
// order message. The global network mode decides which ranks, margins and division counts apply,
// so tests set it before the calls that depend on it. Tests that rank by troop load the troop
// records first, since agents refer to them by index.
class TeamCommanderTest : public DivisionTest {
protected:
    // Troop i of the levels given.
    void load_levels(const std::vector<int32_t>& levels)
    {
        // Troops are written in the order of the levels, so a troop's record index equals its
        // place in the list; the cases name troops by that index.
        std::string text;
        for (size_t i = 0; i < levels.size(); ++i) {
            script::TroopText troop;
            troop.id = "trp_" + std::to_string(i);
            troop.level = levels[i];
            text += troop.text();
        }
        load_troops(text, static_cast<int32_t>(levels.size()));
        // Levels beyond those a troop file holds (990) are set on the records.
        for (size_t i = 0; i < levels.size(); ++i)
            script::get_troop(static_cast<int32_t>(i)).level = levels[i];
    }
    // Every call adds one more soldier to division 0 of team 0. The troop is an index into the
    // loaded records, so the troops have to be loaded before his rank is asked for.
    static Agent& of_troop(int32_t troop, int32_t controller)
    {
        Agent& agent = soldier(0, 0);
        agent.troop = troop;
        agent.controller = controller;
        return agent;
    }
};

// Outside network games a soldier's rank is his troop's level, with 1000 more for a player, and a
// candidate has to exceed the commander's rank by more than 10. A player of level 1 has 1001:
// above 990 + 10 = 1000, but not above 991 + 10 = 1001. A wounded commander's rank does not count
// at all.
TEST_F(TeamCommanderTest, ACandidateReplacesAClearlyLowerOrAbsentCommander)
{
    load_levels({20, 12, 9, 1, 990, 991});
    struct Case {
        const char* what;
        int32_t candidate_troop;
        int32_t candidate_controller;
        int32_t commander_troop;  // -1: no commander
        int32_t commander_status;
        bool prefers;
    };
    const Case cases[] = {
        {"20 is not above 12 + 10", 0, kControllerAi, 1, kAgentAlive, false},
        {"20 is above 9 + 10", 0, kControllerAi, 2, kAgentAlive, true},
        {"a player of level 1 over an AI of 990", 3, kControllerLocalPlayer, 4, kAgentAlive, true},
        {"but not over one of 991", 3, kControllerLocalPlayer, 5, kAgentAlive, false},
        {"a wounded commander is replaced by anyone", 3, kControllerAi, 5, kAgentWounded, true},
        {"no commander at all", 3, kControllerAi, -1, kAgentAlive, true},
    };
    for (const Case& c : cases) {
        Division& division = division_of(0, 0);
        Agent& candidate = of_troop(c.candidate_troop, c.candidate_controller);
        // The division is the same one in every pass, so the last case's commander has to go
        // before the case without one can be tested.
        division.commander = -1;
        if (c.commander_troop >= 0) {
            Agent& commander = of_troop(c.commander_troop, kControllerAi);
            commander.status = c.commander_status;
            division.commander = commander.id();
        }
        EXPECT_EQ(division.prefers_leader(candidate.id()), c.prefers) << c.what;
    }
}

TEST_F(TeamCommanderTest, AServerTellsTheRecordsPlayerOfEachCommanderChange)
{
    Mission& m = the_mission();
    core::game_context().network_mode = core::NetworkMode::hosted_server;
    m_network.connect(3);
    // In a network game a team record's index is also the number of the player it belongs to, so
    // changes to team 3 are sent to player 3.
    Team& team = m.get_team(3);
    // 42 is only an id here; the call stores and sends it without the test placing such an agent.
    team.set_division_commander(1, 42);
    team.set_division_commander(1, 42);  // no change, nothing sent
    team.set_division_commander(2, 42);
    // Three calls leave two events, because naming the commander a division already has sends
    // nothing.
    ASSERT_EQ(m_network.events.size(), 2u);
    EXPECT_EQ(m_network.events[0].kind, MissionEventKind::division_commander);
    EXPECT_EQ(m_network.events[0].player, 3);
    EXPECT_EQ(m_network.events[0].division, 1);
    EXPECT_EQ(m_network.events[0].agent, 42);

    m_network.events.clear();
    // Gives up every division agent 42 leads, here 1 and 2 in ascending order, with one event of
    // -1 for each.
    team.clear_commander(42);
    ASSERT_EQ(m_network.events.size(), 2u);
    for (const MissionEvent& event : m_network.events)
        EXPECT_EQ(event.agent, -1);
    EXPECT_EQ(m_network.events[1].division, 2);
    EXPECT_EQ(team.get_division(1).commander, -1);
    EXPECT_EQ(team.get_division(1).last_commander, 42) << "the last commander stays";

    m_network.events.clear();
    m.get_team(5).set_division_commander(0, 42);  // player 5 is not connected
    // The last team record takes the agents nobody owns, so there is no player to tell.
    m.get_team(m.team_count() - 1).set_division_commander(0, 42);
    core::game_context().network_mode = core::NetworkMode::single_player;
    // Player 3 is still connected, so it is the single player mode alone that keeps this change
    // from being sent.
    team.set_division_commander(0, 42);
    EXPECT_TRUE(m_network.events.empty());
}

// In a network game an election covers divisions 0 to 2 and not all nine. The list measures "all"
// by the same three, which is why it shrinks to the single value -1.
TEST_F(TeamCommanderTest, NetworkGamesElectToTheFirstThreeAndListThemAsAll)
{
    Mission& m = the_mission();
    core::game_context().network_mode = core::NetworkMode::standalone_server;
    Agent& agent = soldier(0, 0);
    Team& team = m.get_team(0);
    set_commanded(team, agent.id(), {});
    team.update_commander(agent.id(), false);
    for (int32_t d = 0; d < kTeamDivisionCount; ++d)
        EXPECT_EQ(team.get_division(d).commander, d < 3 ? agent.id() : -1) << d;
    OrderMessage message;
    team.list_commanded_divisions(agent.id(), message);
    EXPECT_EQ(message.values, std::vector<int32_t>{-1});
}

// When an agent leads every division he can be elected to, the list is just -1, and a tenth
// division is not named beside it. Otherwise the commanded indices are listed in ascending order,
// whatever order they were given in.
TEST_F(TeamCommanderTest, TheListNamesAllOrEachCommandedDivision)
{
    Team& team = the_mission().get_team(0);
    // The new division gets index 9, the first one past the nine a team starts with.
    team.add_division();
    struct Case {
        const char* what;
        bool network;
        std::vector<int32_t> commanded;
        std::vector<int32_t> listed;
    };
    const Case cases[] = {
        {"all nine", false, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {-1}},
        {"all nine and a tenth", false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {-1}},
        {"some, ascending", false, {7, 2, 9}, {2, 7, 9}},
        {"none", false, {}, {}},
        {"network: beyond 0..2 is not considered", true, {1, 5}, {1}},
        {"network: the first three", true, {0, 1, 2}, {-1}},
    };
    for (const Case& c : cases) {
        core::game_context().network_mode = c.network ? core::NetworkMode::hosted_server
                                                      : core::NetworkMode::single_player;
        // The cases share one team, so each relies on this leaving agent 77 with the listed
        // divisions and no others.
        set_commanded(team, 77, c.commanded);
        OrderMessage message;
        team.list_commanded_divisions(77, message);
        EXPECT_EQ(message.values, c.listed) << c.what;
    }
    core::game_context().network_mode = core::NetworkMode::single_player;
    // Nine divisions, the tenth and these 30 make 40, with indices 0 to 39.
    for (int32_t i = 0; i < 30; ++i)
        team.add_division();
    for (Division& division : team.divisions)
        division.commander = 77;
    // Without division 0 the agent no longer leads all nine, so the list has to name divisions one
    // by one. It would hold 1 to 39, but stops after 32 values, the last of them 32.
    team.get_division(0).commander = -1;
    OrderMessage message;
    team.list_commanded_divisions(77, message);
    EXPECT_EQ(message.values.size(), static_cast<size_t>(kOrderMessageValueLimit)) << "further values are dropped";
    EXPECT_EQ(message.values.back(), 32);
}

// The last argument says whether the present selection is kept. An index from 0 to 8 selects that
// division, 9 or more elects the agent to all he may lead, and -1 without keeping leaves him with
// none.
TEST_F(TeamCommanderTest, SelectingADivisionReplacesOrAddsToTheSelection)
{
    Team& team = the_mission().get_team(0);
    Agent& agent = soldier(0, 0);
    const int32_t id = agent.id();
    team.add_division();
    set_commanded(team, id, {9});

    team.select_division(id, 3, true);
    EXPECT_EQ(team.get_division(3).commander, id);
    EXPECT_EQ(team.get_division(9).commander, id) << "kept";
    // Without keeping, the division selected before and the player-formed division 9 are both
    // given up.
    team.select_division(id, 5, false);
    EXPECT_EQ(team.get_division(5).commander, id);
    EXPECT_EQ(team.get_division(3).commander, -1) << "replaced";
    EXPECT_EQ(team.get_division(9).commander, -1);

    team.get_division(9).commander = id;
    // The team has divisions 0 to 9 only, so 11 is not looked up as a division. Although keeping
    // is asked for, the election still takes division 9 away.
    team.select_division(id, 11, true);
    for (int32_t d = 0; d < kTeamDivisionCount; ++d)
        EXPECT_EQ(team.get_division(d).commander, id) << "9 or above: every division it may lead, " << d;
    EXPECT_EQ(team.get_division(9).commander, -1) << "and the player-formed ones given up";

    team.select_division(id, -1, false);
    for (const Division& division : team.divisions)
        EXPECT_EQ(division.commander, -1);
}

// The margin of 10 applies to the raised rank in both directions. Against the hero's 55 a
// candidate needs more than 65, so 66 will do; the hero himself is above 44 + 10 = 54 but not
// above 45 + 10 = 55.
TEST_F(TeamCommanderTest, AHeroRanksFiftyAboveItsLevel)
{
    script::TroopText hero;
    hero.id = "trp_hero";
    hero.flags = 0x10;
    hero.level = 5;  // rank 55
    // The hero's text comes first, so he is record 0 and the four levels follow as records 1 to 4.
    std::string text = hero.text();
    const int32_t levels[] = {65, 66, 44, 45};
    for (int32_t level : levels) {
        script::TroopText troop;
        troop.id = "trp_" + std::to_string(level);
        troop.level = level;
        text += troop.text();
    }
    load_troops(text, 5);
    for (int32_t i = 0; i < 4; ++i)  // past what a troop file holds (63)
        script::get_troop(i + 1).level = levels[i];
    struct Case {
        const char* what;
        int32_t candidate_troop;
        int32_t commander_troop;
        bool prefers;
    };
    const Case cases[] = {
        {"65 is not above the hero's 55 + 10", 1, 0, false},
        {"66 is", 2, 0, true},
        {"the hero's 55 is above 44 + 10", 0, 3, true},
        {"but not above 45 + 10", 0, 4, false},
    };
    for (const Case& c : cases) {
        Division& division = division_of(0, 0);
        Agent& candidate = of_troop(c.candidate_troop, kControllerAi);
        division.commander = of_troop(c.commander_troop, kControllerAi).id();
        EXPECT_EQ(division.prefers_leader(candidate.id()), c.prefers) << c.what;
    }
}

// In a network game a player's rank is 1000 plus his score, and the margin is 5. A score of 11
// gives 1011, above 1005 + 5 = 1010, while 10 only equals it. A score of -20 gives 980, which is
// not above 986 + 5 yet still far above an AI soldier.
TEST_F(TeamCommanderTest, InNetworkGamesAPlayersScoreRanksAndFiveMoreAreNeeded)
{
    core::game_context().network_mode = core::NetworkMode::hosted_server;
    m_network.disconnect_all();
    // An agent of network player `player` (-1: none) with that player's score.
    const auto agent_of = [this](int32_t player, int32_t score, int32_t controller) -> Agent& {
        Agent& agent = soldier(0, 0);
        agent.controller = controller;
        agent.network_player = player;
        // Player 0 is a real player, so only a negative number means that the agent has none and
        // no score is set.
        if (player >= 0)
            m_network.connect(player).score = static_cast<int16_t>(score);
        return agent;
    };
    struct Case {
        const char* what;
        int32_t candidate_player;
        int32_t candidate_score;
        int32_t candidate_controller;
        int32_t commander_player;
        int32_t commander_score;
        int32_t commander_controller;
        bool prefers;
    };
    const Case cases[] = {
        {"1010 is not above 1005 + 5", 1, 10, kControllerRemotePlayer, 2, 5, kControllerRemotePlayer, false},
        {"1011 is", 1, 11, kControllerRemotePlayer, 2, 5, kControllerRemotePlayer, true},
        {"player 0's score counts too", 0, 20, kControllerRemotePlayer, 2, 5, kControllerRemotePlayer, true},
        {"a negative score lowers the rank", 3, -20, kControllerRemotePlayer, 2, -14, kControllerRemotePlayer, false},
        {"a player over the AI", 3, -20, kControllerRemotePlayer, -1, 0, kControllerAi, true},
        {"an AI soldier needs five more than another", -1, 0, kControllerAi, -1, 0, kControllerAi, false},
    };
    for (const Case& c : cases) {
        // Has to come before agent_of(), which connects the players of this case; otherwise
        // players from the last case would stay connected with their scores.
        m_network.disconnect_all();
        Agent& candidate = agent_of(c.candidate_player, c.candidate_score, c.candidate_controller);
        Agent& commander = agent_of(c.commander_player, c.commander_score, c.commander_controller);
        Division& division = division_of(0, 0);
        division.commander = commander.id();
        EXPECT_EQ(division.prefers_leader(candidate.id()), c.prefers) << c.what;
    }
}

TEST_F(TeamCommanderTest, OnlyAnElectionThatKeepsOthersLeavesThePlayerFormedDivisions)
{
    Team& team = the_mission().get_team(0);
    const Agent& agent = soldier(0, 0);
    const int32_t id = agent.id();
    // A player-formed division: added after the first nine, so its index is 9.
    const int32_t formed = team.add_division();
    struct Case {
        const char* what;
        bool select;  // select_division (9) instead of update_commander
        bool keep;
        int32_t formed_commander;
    };
    // Selecting division 9 asks to keep the others and still loses the formed division, because
    // select_division() runs its election without passing that wish on.
    const Case cases[] = {
        {"electing, keeping the others", false, true, id},
        {"electing, not keeping", false, false, -1},
        {"selecting division 9 elects without keeping", true, true, -1},
    };
    for (const Case& c : cases) {
        // Starts each case with the formed division alone, so the election itself has to bring the
        // nine.
        set_commanded(team, id, {formed});
        if (c.select)
            team.select_division(id, formed, c.keep);
        else
            team.update_commander(id, c.keep);
        EXPECT_EQ(team.get_division(formed).commander, c.formed_commander) << c.what;
        for (int32_t d = 0; d < kTeamDivisionCount; ++d)
            EXPECT_EQ(team.get_division(d).commander, id) << c.what << ", division " << d;
    }
}

}  // namespace
}  // namespace zyn::mission
