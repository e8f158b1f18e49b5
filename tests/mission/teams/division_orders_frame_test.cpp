// Orders through a started battle's own frames: the player's command word
// asks its company to stand closer, the agent step gives the order, and
// the formation step of the following frames moves the soldiers from one
// line into two ranks.

#include <gtest/gtest.h>

#include <vector>

#include "mission/flat_site_battle_fixture.h"
#include "mission/mission.h"

namespace zyn::mission {
namespace {

// Plays a prepared battle frame by frame and gives orders as a player does, by writing a command
// code into his movement_controls for one update. The fixture loads the site, fills both parties
// and prepares the mission; a test then starts it and lets a few frames pass before ordering. An
// order changes the division record in that same frame. The soldiers' places follow with the next
// rebuild, up to 1.1 s later, whereas a follow target moves every frame.
constexpr int32_t kMainParty = 3;
constexpr int32_t kEnemyParty = 5;
constexpr float kFrame = 0.05f;
// The code sits in the command word from bit 12 up. It is not the order number apply_order()
// takes: following is code 2 here but order 1 there.
constexpr uint32_t kStandCloserCode = 12u << 12;
constexpr uint32_t kFollowMeCode = 2u << 12;

class DivisionOrderFrameTest : public FlatSiteBattleTest {
protected:
    void SetUp() override
    {
        FlatSiteBattleTest::SetUp();
        load_flat_site_battle(two_team_battle_text("0\n"));
        // Filled in before prepare(), which is handed the enemy party's id.
        campaign().parties = {
            {kMainParty, {.stacks = {{kSoldier, 5, 0, 0, 0}}}},
            {kEnemyParty, {.stacks = {{kSoldier, 1, 0, 0, 0}}}},
        };
        the_mission().prepare(0, 0, 0, 0, {-1, kEnemyParty}, 0, 1);
    }

    static void run(float seconds)
    {
        // run(kFrame) makes exactly one update, which the follow test relies on. Over longer spans
        // rounding in the running sum may add a frame.
        for (float t = 0.0f; t < seconds; t += kFrame)
            the_mission().update(kFrame, false);
    }
    // The alive humans of command group 0, in id order.
    static std::vector<Agent*> company()
    {
        Mission& m = the_mission();
        std::vector<Agent*> members;
        for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
             m.agent_pool.next_live_index(id))
            if (m.get_agent(id).is_human() && m.get_agent(id).is_alive() &&
                m.get_agent(id).get_command_group_index() == 0)
                members.push_back(&m.get_agent(id));
        return members;
    }
};

TEST_F(DivisionOrderFrameTest, TheCompanyOrderedToStandCloserFormsTwoRanks)
{
    Mission& m = the_mission();
    m.start();
    ASSERT_TRUE(m.is_live_agent(m.player_agent));
    Agent& player = m.get_player_agent();
    const std::vector<Agent*> members = company();
    ASSERT_GE(members.size(), 4u);
    Division& division = player.get_division_record();
    ASSERT_EQ(division.commander, player.id());

    run(0.2f);
    EXPECT_EQ(division.member_count, static_cast<int32_t>(members.size()));
    for (const Agent* a : members)
        EXPECT_FLOAT_EQ(a->ai.formation_offset[1], 0.0f) << "spacing 4: one line";

    player.movement_controls = kStandCloserCode;
    m.update(kFrame, false);
    // Cleared after one frame, so the command is not there for the following updates to read
    // again.
    player.movement_controls = 0;
    EXPECT_EQ(division.spacing, 3);
    // Longer than the 1.1 s between rebuilds, so the new spacing has reached the soldiers'
    // offsets. Spacing 3 means two ranks, with the odd slots one back.
    run(1.2f);
    EXPECT_EQ(division.spacing, 3) << "given once";
    int32_t behind = 0;
    for (const Agent* a : members) {
        const bool odd = a->formation_slot % 2 != 0;
        EXPECT_FLOAT_EQ(a->ai.formation_offset[1], odd ? -1.0f : 0.0f) << "slot " << a->formation_slot;
        behind += odd ? 1 : 0;
    }
    // Slots 0 to n - 1 hold n / 2 odd numbers, rounded down: of five men, slots 1 and 3 stand
    // behind.
    EXPECT_EQ(behind, static_cast<int32_t>(members.size()) / 2);
}

TEST_F(DivisionOrderFrameTest, TheCompanyOrderedToFollowTakesThePlayersPlaceEachFrame)
{
    Mission& m = the_mission();
    m.start();
    ASSERT_TRUE(m.is_live_agent(m.player_agent));
    Agent& player = m.get_player_agent();
    Division& division = player.get_division_record();
    ASSERT_EQ(division.commander, player.id());
    run(0.2f);

    player.movement_controls = kFollowMeCode;
    m.update(kFrame, false);
    player.movement_controls = 0;
    EXPECT_EQ(division.movement_order, kMoveFollowCommander);
    EXPECT_EQ(division.last_commander, player.id());
    for (int32_t frame = 0; frame < 3; ++frame) {
        run(kFrame);
        // Read after the frame, when the player may have moved on from where the formation step
        // saw him; the tolerance of 0.5 leaves room for that.
        const core::Vec4 expected = m.clamp_to_movement_area(player.position);
        EXPECT_NEAR(division.target_position.x, expected.x, 0.5f) << "frame " << frame;
        EXPECT_NEAR(division.target_position.y, expected.y, 0.5f) << "frame " << frame;
    }
    // The site's movement area is 100 x 80 from (-40, -30): a player by its
    // corner leads his men to 15 units inside it.
    player.position = core::Vec4{-39.0f, -29.0f, player.position.z, 0.0f};
    m.update(kFrame, false);
    // The corner of the area plus the margin: -40 + 15 = -25 and -30 + 15 = -15.
    EXPECT_NEAR(division.target_position.x, -25.0f, 0.5f);
    EXPECT_NEAR(division.target_position.y, -15.0f, 0.5f);
}

}  // namespace
}  // namespace zyn::mission
