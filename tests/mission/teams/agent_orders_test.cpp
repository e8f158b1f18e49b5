// A commander's command word: the order codes and the orders they give,
// forming a new division from the soldiers around, the division commands
// of network games, the toggle of the nine, orphaned soldiers coming back,
// and sending divisions to a point.

#include <gtest/gtest.h>

#include <vector>

#include "core/context/script_registers.h"
#include "mission/teams/division_fixture.h"
#include "mission/teams/order_message.h"

namespace zyn::mission {
namespace {

// Each test packs a command into an agent's movement_controls word, runs apply_order_commands, and
// reads the result back from the shared state it changes: the team's divisions, the soldiers'
// division numbers, the recorded network events and the script trigger parameters. The division
// command sits in the top byte and the order code starts at bit 12; this bit, 23, lies just below
// the command byte and makes a new division leave the agent's other commands in place. Two tests
// skip the control word and call the orphan clearing and the move to a point directly. State set
// by hand must be in place before the call.
constexpr uint32_t kKeep = 0x800000;

// Command 13 becomes 0x0D000000, and 0x0D800000 with the keep bit added, so the two can be
// combined with a plain OR.
uint32_t division_command(uint32_t command) { return command << 24; }
// Code 27 becomes 0x1B000. Even the out-of-range 200 gives 0xC8000, which stays below bit 23, so
// no order code used here spills into the keep bit or the division command.
uint32_t order_code(uint32_t code) { return code << 12; }

class AgentOrderTest : public DivisionTest {
protected:
    void SetUp() override
    {
        // The trigger parameters are process-wide and orders overwrite them, so both are saved
        // here and put back in TearDown; otherwise values from one test would leak into the next.
        DivisionTest::SetUp();
        m_saved_params[0] = core::script_registers().trigger_params[0];
        m_saved_params[1] = core::script_registers().trigger_params[1];
    }
    void TearDown() override
    {
        core::script_registers().trigger_params[0] = m_saved_params[0];
        core::script_registers().trigger_params[1] = m_saved_params[1];
        DivisionTest::TearDown();
    }

    // The battle-order lines sent, without the commander events.
    std::vector<MissionEvent> order_lines() const
    {
        // The events are copied in sending order, so a returned list stays valid after
        // m_network.events is cleared for the next case.
        std::vector<MissionEvent> lines;
        for (const MissionEvent& event : m_network.events)
            if (event.kind == MissionEventKind::order_message)
                lines.push_back(event);
        return lines;
    }

    int64_t m_saved_params[2] = {};
};

TEST_F(AgentOrderTest, EachOrderCodeGivesItsOrder)
{
    Agent& commander = network_commander(2, {0});
    struct Case {
        int32_t code;
        int32_t order;
    };
    // The mapping is not one fixed offset: codes 1 to 3 and 16 to 27 give the code less one, 10 to
    // 15 the code less five, while 4 to 9 are shuffled (4 gives 11, 6 gives 3). That is why each
    // pair is spelled out.
    const Case cases[] = {
        {1, 0},   {2, 1},   {3, 2},   {4, 11},  {5, 14},  {6, 3},   {7, 4},   {8, 12},  {9, 13},
        {10, 5},  {11, 6},  {12, 7},  {13, 8},  {14, 9},  {15, 10}, {16, 15}, {17, 16}, {18, 17},
        {19, 18}, {20, 19}, {21, 20}, {22, 21}, {23, 22}, {24, 23}, {25, 24}, {26, 25}, {27, 26},
    };
    for (bool advanced : {false, true}) {
        config::settings::battle_ai.bUseAdvancedFormation = advanced;
        for (const Case& c : cases) {
            m_network.events.clear();
            // A value outside the orders 0 to 26 serves as a marker: if it is still there after
            // the call, no order trigger wrote its parameters. It is set anew for each code so
            // that an earlier order cannot pass for this one.
            core::script_registers().trigger_params[0] = -100000;
            commander.movement_controls = order_code(static_cast<uint32_t>(c.code));
            commander.apply_order_commands();
            // Codes 16 to 27 work only with advanced formations on; codes 1 to 15 work either way.
            const bool given = advanced || c.code < 16;
            if (!given) {
                EXPECT_TRUE(m_network.events.empty()) << "code " << c.code << " needs advanced formations";
                EXPECT_EQ(core::script_registers().trigger_params[0], -100000) << "no trigger either";
                continue;
            }
            const std::vector<MissionEvent> lines = order_lines();
            // This has to stop the test on failure, because front() on an empty list is undefined
            // behaviour.
            ASSERT_EQ(lines.size(), 1u) << c.code;
            EXPECT_EQ(lines.front().value, kOrderMessageOrder);
            EXPECT_EQ(lines.front().values, (std::vector<int32_t>{c.order, 0})) << "code " << c.code;
            EXPECT_EQ(core::script_registers().trigger_params[0], c.order) << "the order trigger's first parameter";
            EXPECT_EQ(core::script_registers().trigger_params[1], commander.id());
        }
    }
    // The loop above ends with advanced formations on, so the silence for these codes comes from
    // their having no order and not from the setting.
    for (uint32_t code : {0u, 28u, 200u}) {
        m_network.events.clear();
        commander.movement_controls = order_code(code);
        commander.apply_order_commands();
        EXPECT_TRUE(m_network.events.empty()) << code;
    }
}

TEST_F(AgentOrderTest, ANewDivisionGathersAtMostTwentyOfTheSoldiersAround)
{
    Mission& m = the_mission();
    Agent& player = soldier(0, 0, 50.0f, 50.0f);
    player.controller = kControllerLocalPlayer;
    m.player_agent = player.id();
    Agent& enemy = soldier(1, 0, 50.0f, 50.0f);
    (void)m.get_team(0).add_division();  // division 9, led by a living commander
    m.get_team(0).get_division(9).commander = enemy.id();
    m.get_team(0).get_division(9).member_count = 1;
    Agent& settled = soldier(0, 9, 50.0f, 49.0f);
    settled.division_timer.reset_delayed(1.0f);
    std::vector<Agent*> near;
    // The row runs from x = 50.0 to 52.4 at y = 48, so the farthest man is about 3.1 units from
    // the player. All 25 are within reach, and only the limit of twenty can leave five behind.
    // They are created in id order, which makes near[20] the first one left.
    for (int32_t i = 0; i < 25; ++i)
        near.push_back(&soldier(0, i % 3, 50.0f + 0.1f * static_cast<float>(i), 48.0f));
    Agent& far = soldier(0, 0, 50.0f, 55.0f);  // exactly 5 away
    Agent& wounded = soldier(0, 0, 50.0f, 50.0f);
    wounded.status = kAgentWounded;

    player.movement_controls = division_command(13);
    player.apply_order_commands();
    Team& team = m.get_team(0);
    ASSERT_EQ(team.divisions.size(), 11u) << "division 9 has members: a new one is appended";
    const Division& formed = team.get_division(10);
    EXPECT_EQ(formed.commander, player.id());
    EXPECT_EQ(formed.last_commander, player.id());
    // The count covers the gathered soldiers only; the player leads the division but keeps its own
    // division number, 0.
    EXPECT_EQ(formed.member_count, 20);
    int32_t gathered = 0;
    for (const Agent* a : near)
        gathered += a->division == 10 ? 1 : 0;
    EXPECT_EQ(gathered, 20);
    EXPECT_EQ(near[20]->division, 20 % 3) << "the twenty-first stays";
    EXPECT_NE(far.division, 10);
    EXPECT_NE(enemy.division, 10);
    EXPECT_NE(wounded.division, 10);
    EXPECT_EQ(settled.division, 9) << "its commander lives and it joined too recently";
    EXPECT_EQ(player.division, 0) << "the commander itself is no AI soldier";
}

TEST_F(AgentOrderTest, ANewDivisionReusesOneTheAgentLeadsOrAnEmptyOne)
{
    Mission& m = the_mission();
    Agent& player = soldier(0, 0);
    player.controller = kControllerLocalPlayer;
    Team& team = m.get_team(0);
    const int32_t nine = team.add_division();
    const int32_t ten = team.add_division();
    // Both added divisions get members, so neither can be picked for being empty, and only the
    // player's leadership can single out ten.
    team.get_division(nine).member_count = 4;
    team.get_division(ten).commander = player.id();
    team.get_division(ten).member_count = 4;
    Agent& settled = soldier(0, nine, 50.0f, 50.5f);
    settled.division_timer.reset_delayed(1.0f);             // joined too recently to leave a led division
    team.get_division(nine).commander = player.id() + 100;  // but its commander is no agent

    player.movement_controls = division_command(13) | kKeep;
    player.apply_order_commands();
    EXPECT_EQ(team.divisions.size(), 11u);
    EXPECT_EQ(settled.division, ten) << "a soldier whose commander is gone joins at once";

    // With the leader removed and the count at zero, ten can now be found only by being empty,
    // while nine still counts members.
    team.get_division(ten).commander = -1;
    team.get_division(ten).member_count = 0;
    player.movement_controls = division_command(13);
    player.apply_order_commands();
    EXPECT_EQ(team.get_division(ten).commander, player.id()) << "the first without members";
}

TEST_F(AgentOrderTest, NetworkGamesSelectOnlyTheFirstThreeAndAlwaysShowTheSelection)
{
    Agent& commander = network_commander(4, {0});
    Team& team = the_mission().get_team(4);
    struct Case {
        uint32_t command;
        std::vector<int32_t> commanded;  // after the command
    };
    // The cases share one team and run in order, each starting from the selection the last one
    // left. Commands 4, 9, 12 and 13 follow command 1, so {0} means they changed nothing, yet each
    // still sends its selection line.
    const Case cases[] = {
        {2, {1}}, {3, {2}}, {1, {0}}, {4, {0}}, {9, {0}}, {12, {0}}, {13, {0}}, {14, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        m_network.events.clear();
        commander.movement_controls = division_command(c.command);
        commander.apply_order_commands();
        std::vector<int32_t> commanded;
        // The scan covers the whole list and not just the first three, so a division wrongly
        // formed by command 13 would show up as an extra index.
        for (int32_t d = 0; d < static_cast<int32_t>(team.divisions.size()); ++d)
            if (team.get_division(d).commander == commander.id())
                commanded.push_back(d);
        EXPECT_EQ(commanded, c.commanded) << "command " << c.command;
        const std::vector<MissionEvent> lines = order_lines();
        ASSERT_EQ(lines.size(), 1u) << "command " << c.command;
        EXPECT_EQ(lines.front().value, kOrderMessageSelection);
        EXPECT_EQ(lines.front().player, 4);
    }
    // The events still hold the last case, command 14: selecting all three is reported as the
    // single value -1.
    EXPECT_EQ(order_lines().front().values, std::vector<int32_t>{-1});

    commander.network_player = 0;  // player 0 is told nothing
    m_network.connect(0);
    m_network.events.clear();
    commander.movement_controls = division_command(1);
    commander.apply_order_commands();
    EXPECT_TRUE(order_lines().empty());

    // Command 1 above has already given up division 2, so finding the commander there after
    // command 3 could only mean that the client assigned it.
    core::game_context().network_mode = core::NetworkMode::client;
    commander.movement_controls = division_command(3);
    commander.apply_order_commands();
    EXPECT_NE(team.get_division(2).commander, commander.id()) << "clients leave commanders to the server";
}

TEST_F(AgentOrderTest, TheToggleReleasesTheLedDivisionsAndTakesTheOthers)
{
    Agent& agent = soldier(0, 0);
    Team& team = the_mission().get_team(0);
    set_commanded(team, agent.id(), {1, 4});
    agent.movement_controls = division_command(15);
    agent.apply_order_commands();
    // The conditional binds looser than the ||, so divisions 1 and 4 expect -1 and the other seven
    // expect the agent.
    for (int32_t d = 0; d < kTeamDivisionCount; ++d)
        EXPECT_EQ(team.get_division(d).commander, d == 1 || d == 4 ? -1 : agent.id()) << d;

    for (int32_t d = 0; d < kTeamDivisionCount; ++d)
        team.get_division(d).commander = agent.id();
    agent.apply_order_commands();  // releases all, nothing new to take: takes all back
    for (int32_t d = 0; d < kTeamDivisionCount; ++d)
        EXPECT_EQ(team.get_division(d).commander, agent.id()) << d;
}

TEST_F(AgentOrderTest, OrphanedSoldiersFollowTheirTroopsDivisionAgain)
{
    Mission& m = the_mission();
    Agent& commander = soldier(0, 0);
    Team& team = m.get_team(0);
    team.get_division(0).commander = commander.id();  // the troops' division (no troop: 0)
    team.get_division(4).commander = -1;
    team.get_division(5).commander = commander.id();
    // The fixture places soldiers without touching member counts, so the count is set by hand to
    // let the drop from 1 to 0 be seen.
    team.get_division(4).member_count = 1;
    Agent& orphan = soldier(0, 4);
    Agent& led = soldier(0, 5);
    // This soldier's division is also without a commander; only the command group differs from the
    // orphan's, which shows that the clearing stays within the commander's own group.
    Agent& other_group = soldier(1, 4);
    m.get_team(1).get_division(4).commander = -1;
    commander.clear_orphan_division_members();
    EXPECT_EQ(orphan.division, -1);
    EXPECT_EQ(team.get_division(4).member_count, 0);
    EXPECT_EQ(led.division, 5);
    EXPECT_EQ(other_group.division, 4);

    team.get_division(0).commander = -1;  // its troop's division is not the commander's
    orphan.division = 4;
    commander.clear_orphan_division_members();
    EXPECT_EQ(orphan.division, 4);
}

TEST_F(AgentOrderTest, DivisionsSentToAPointNearTheEdgeHoldFifteenInside)
{
    Agent& commander = soldier(0, 0);
    Team& team = the_mission().get_team(0);
    set_commanded(team, commander.id(), {2, 6});
    core::script_registers().trigger_params[0] = -100000;
    // The area ends at x = 100, so 97 is pulled back to 100 - 15 = 85. The y of 40 is already
    // between 15 and 85 and stays, as does the height.
    commander.order_divisions_to_position(core::Vec4{97.0f, 40.0f, 3.0f, 0.0f});
    for (int32_t d : {2, 6}) {
        EXPECT_EQ(team.get_division(d).target_position, (core::Vec4{85.0f, 40.0f, 3.0f, 0.0f})) << d;
        EXPECT_EQ(team.get_division(d).movement_order, kMoveHoldPosition);
    }
    // Division 3 has no commander here, so it keeps the movement order of a fresh division.
    EXPECT_EQ(team.get_division(3).movement_order, kMoveCharge);
    EXPECT_EQ(core::script_registers().trigger_params[0], -100000) << "no trigger runs";
}

TEST_F(AgentOrderTest, ANewDivisionTakesOnlyAliveAiSoldiersOfTheGroupWithinFiveUnits)
{
    Mission& m = the_mission();
    Agent& player = soldier(0, 0, 50.0f, 50.0f);
    player.controller = kControllerLocalPlayer;
    m.player_agent = player.id();
    Team& team = m.get_team(0);
    const int32_t formed_before = team.add_division();  // division 9, led by a live enemy
    Agent& leader = soldier(1, 0, 10.0f, 10.0f);
    team.get_division(formed_before).commander = leader.id();
    team.get_division(formed_before).member_count = 2;
    struct Case {
        const char* what;
        core::Vec4 offset;
        int32_t status;
        int32_t controller;
        int32_t group;
        int32_t division;
        float division_time;  // elapsed on its division timer
        bool joins;
    };
    // Each row differs from a joining soldier in one respect. The limit is strict and measured in
    // 3D: (3, 3.9) is about 4.92 away and joins, while (3, 4) and (0, 3, 4) are exactly 5 and do
    // not. Soldiers of divisions 0 and 2 join with no time elapsed, so the timer matters only for
    // division 9, whose leader is alive.
    const Case cases[] = {
        {"4.9 away", {4.9f, 0, 0, 0}, kAgentAlive, kControllerAi, 0, 0, 0, true},
        {"exactly 5 away", {-5, 0, 0, 0}, kAgentAlive, kControllerAi, 0, 1, 0, false},
        {"5 away on a slant", {3, 4, 0, 0}, kAgentAlive, kControllerAi, 0, 2, 0, false},
        {"just inside on a slant", {3, 3.9f, 0, 0}, kAgentAlive, kControllerAi, 0, 2, 0, true},
        {"5 away counting the height", {0, 3, 4, 0}, kAgentAlive, kControllerAi, 0, 0, 0, false},
        {"wounded", {1, 0, 0, 0}, kAgentWounded, kControllerAi, 0, 0, 0, false},
        {"driven by a player", {1, 0, 0, 0}, kAgentAlive, kControllerRemotePlayer, 0, 0, 0, false},
        {"of another command group", {1, 0, 0, 0}, kAgentAlive, kControllerAi, 1, 0, 0, false},
        {"led elsewhere, its time not yet passed", {1, 0, 0, 0}, kAgentAlive, kControllerAi, 0, 9, 0, false},
        {"led elsewhere, its time passed", {1, 0, 0, 0}, kAgentAlive, kControllerAi, 0, 9, 0.5f, true},
    };
    std::vector<Agent*> soldiers;
    for (const Case& c : cases) {
        Agent& a = soldier(0, c.division);
        a.position = player.position + c.offset;
        a.status = c.status;
        a.controller = c.controller;
        // Only the command group is changed and the team stays 0, so it is the group that decides
        // who may be gathered.
        a.command_group = c.group;
        a.division_timer.set_elapsed(c.division_time);
        soldiers.push_back(&a);
    }
    player.movement_controls = division_command(13);
    player.apply_order_commands();
    ASSERT_EQ(team.divisions.size(), 11u);
    for (size_t i = 0; i < soldiers.size(); ++i)
        EXPECT_EQ(soldiers[i]->division == 10, cases[i].joins) << cases[i].what;
}

TEST_F(AgentOrderTest, FormingANewDivisionGivesUpTheOthersUnlessKept)
{
    Mission& m = the_mission();
    Team& team = m.get_team(0);
    for (bool keep : {false, true}) {
        // The reset drops the division formed in the first round, so the new one has index
        // kTeamDivisionCount both times. Leading 2 and 6 does not make them candidates for reuse.
        team.reset(0);
        Agent& player = soldier(0, 0);
        set_commanded(team, player.id(), {2, 6});
        player.movement_controls = division_command(13) | (keep ? kKeep : 0u);
        player.apply_order_commands();
        const int32_t expected = keep ? player.id() : -1;
        EXPECT_EQ(team.get_division(2).commander, expected) << keep;
        EXPECT_EQ(team.get_division(6).commander, expected) << keep;
        EXPECT_EQ(team.get_division(kTeamDivisionCount).commander, player.id()) << keep;
    }
}

TEST_F(AgentOrderTest, TheToggleLeavesADivisionWhoseCommanderOutranksTheAgent)
{
    Agent& agent = soldier(0, 0);  // an AI soldier without a troop: rank 0
    Agent& captain = soldier(0, 0);
    captain.controller = kControllerRemotePlayer;  // rank 1000
    Team& team = the_mission().get_team(0);
    set_commanded(team, agent.id(), {1});
    // This must follow set_commanded, which clears every commander before assigning the agent's
    // own.
    team.get_division(3).commander = captain.id();
    agent.movement_controls = division_command(15);
    agent.apply_order_commands();
    EXPECT_EQ(team.get_division(3).commander, captain.id());
    EXPECT_EQ(team.get_division(1).commander, -1) << "released";
    EXPECT_EQ(team.get_division(5).commander, agent.id()) << "taken";
}

}  // namespace
}  // namespace zyn::mission
