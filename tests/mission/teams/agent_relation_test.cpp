// Relations between agents: teams as the records give them, a horse on the
// side of its living rider, and the overrides of the agent that decides.

#include <gtest/gtest.h>

#include "mission/mission_fixture.h"

namespace zyn::mission {
namespace {

// These tests ask the mission how one agent regards another, where 1 is friendly, 0 neutral and -1
// hostile. The answer starts from the agents' teams, a mounted horse is looked up through its
// living rider, and an override held by the deciding side comes before the team relation. Agents
// are linked by id through rider and mount, so each test sets those links before asking.
class AgentRelationTest : public MissionTest {
protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        the_mission().prepare(0, 0, 0, 0, {-1, -1}, 0, 0);
    }
};

TEST_F(AgentRelationTest, TeamRelationsOutsideTheEightTeamsAreNeutral)
{
    const Mission& m = the_mission();
    struct Case {
        int32_t a;
        int32_t b;
        int32_t relation;
    };
    // Both 8 and -1 miss the range 0 to 7, one at each end, and give 0. The pair 2 and 7 is asked
    // in both directions.
    for (const Case& c : {Case{2, 2, 1}, Case{2, 5, -1}, Case{2, 7, 0}, Case{7, 2, 0}, Case{8, 0, 0}, Case{-1, 0, 0}})
        EXPECT_EQ(m.get_team_relation(c.a, c.b), c.relation) << c.a << "," << c.b;
}

TEST_F(AgentRelationTest, AHorseTakesItsLivingRidersSide)
{
    Mission& m = the_mission();
    Agent& rider = add_agent(kAgentHuman, 1);
    // The horse has no team of its own, so any relation other than neutral must come from its
    // rider.
    Agent& horse = add_agent(kAgentHorse, -1);
    Agent& soldier = add_agent(kAgentHuman, 0);
    horse.rider = rider.id();
    rider.mount = horse.id();
    EXPECT_EQ(m.get_agent_relation(horse.id(), soldier.id()), -1);
    EXPECT_EQ(m.get_agent_relation(soldier.id(), horse.id()), -1);
    EXPECT_EQ(m.get_agent_relation(horse.id(), rider.id()), 1);
    EXPECT_TRUE(soldier.is_enemy_of(horse));
    // The horse still names its rider here; the rider's status alone ends the borrowed side.
    rider.status = kAgentKilled;
    EXPECT_EQ(m.get_agent_relation(horse.id(), soldier.id()), 0) << "a riderless horse is nobody's";
    EXPECT_EQ(m.get_agent_relation(soldier.id(), horse.id()), 0);
    horse.set_relation_override(soldier.id(), -1);
    EXPECT_EQ(m.get_agent_relation(horse.id(), soldier.id()), -1) << "unless the horse itself says otherwise";
}

TEST_F(AgentRelationTest, TheRidersOverridesSpeakForItsHorseToo)
{
    Mission& m = the_mission();
    Agent& rider = add_agent(kAgentHuman, 1);
    Agent& horse = add_agent(kAgentHorse, -1);
    Agent& soldier = add_agent(kAgentHuman, 0);
    Agent& other_rider = add_agent(kAgentHuman, 0);
    Agent& other_horse = add_agent(kAgentHorse, -1);
    horse.rider = rider.id();
    other_horse.rider = other_rider.id();
    rider.set_relation_override(soldier.id(), 1);
    rider.set_relation_override(other_rider.id(), 0);
    EXPECT_EQ(m.get_agent_relation(rider.id(), soldier.id()), 1);
    EXPECT_EQ(m.get_agent_relation(horse.id(), soldier.id()), 1);
    // Both horses are replaced by their riders before the lookup, so the rider's override of 0 for
    // other_rider wins over the hostile relation between teams 1 and 0.
    EXPECT_EQ(m.get_agent_relation(horse.id(), other_horse.id()), 0) << "the override names the other horse's rider";
    EXPECT_TRUE(rider.is_friend_of(soldier));
    EXPECT_EQ(m.get_agent_relation(soldier.id(), rider.id()), -1) << "overrides are one-sided";
    rider.set_relation_override(soldier.id(), -1);
    // The list holds one entry per target agent, so the second override for the soldier overwrites
    // the first and the size stays at 2.
    EXPECT_EQ(rider.relation_override_agents.size(), 2u) << "replaced, not appended";
    EXPECT_EQ(m.get_agent_relation(rider.id(), soldier.id()), -1);
    rider.clear_relation_overrides();
    EXPECT_EQ(m.get_agent_relation(rider.id(), soldier.id()), -1);
    // With the overrides gone the team relation counts again, so other_rider goes from 0 back to
    // -1.
    EXPECT_EQ(m.get_agent_relation(rider.id(), other_rider.id()), -1);
}

}  // namespace
}  // namespace zyn::mission
