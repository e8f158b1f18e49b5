// Bodies leaving a started battle through the mission's own frame: a body
// faded out by its agent disappears three seconds later, and a server takes
// a corpse's agent out of the mission after thirty.

#include <gtest/gtest.h>

#include <sstream>

#include "core/context/game_context.h"
#include "mission/flat_site_battle_fixture.h"
#include "mission/mission.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"

namespace zyn::mission {
namespace {

// These ids are the keys of the campaign's party map, and the enemy's id is also what prepare()
// receives as the opposing party.
constexpr int32_t kMainParty = 3;
constexpr int32_t kEnemyParty = 5;
// Half a second divides the three-second fade evenly: six frames reach 3.0 s and the seventh
// reaches 3.5 s.
constexpr float kMissionCorpsesFrame = 0.5f;

// Starts a battle from two small parties, so the tests act on agents that the mission spawned
// itself.
class CorpseFrameTest : public FlatSiteBattleTest {
protected:
    void SetUp() override
    {
        FlatSiteBattleTest::SetUp();
        std::ostringstream text;
        text << "1\nmt_battle Battle 0 0 Battle\n2\n"
             << "0 4098 0 0 2 0\n"
             << "1 8193 0 0 2 0\n"
             << "0\n";
        load_flat_site_battle(text.str());
        // The assignment replaces the whole party map, so these two parties are the only ones when
        // prepare() runs.
        campaign().parties = {
            {kMainParty, {.stacks = {{kCaptain, 1, 0, 0, 0}, {kSoldier, 4, 0, 0, 0}}}},
            {kEnemyParty, {.stacks = {{kSoldier, 4, 0, 0, 0}}}},
        };
        the_mission().prepare(0, 0, 0, 0, {-1, kEnemyParty}, 0, 1);
        the_mission().start();
    }
    // A live human of the battle with its body in the scene.
    static Agent& some_soldier()
    {
        Mission& m = the_mission();
        // The player's agent is skipped, and so is a human without a body, because the tests read
        // the entity's id.
        for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
             m.agent_pool.next_live_index(id))
            if (m.get_agent(id).is_human() && m.get_agent(id).entity && id != m.player_agent)
                return m.get_agent(id);
        // ADD_FAILURE records the failure but does not return, and the function owes its caller a
        // reference, so agent 0 is handed back.
        ADD_FAILURE() << "the battle has no soldier";
        return m.get_agent(0);
    }
};

TEST_F(CorpseFrameTest, ABodyFadedOutLeavesTheSceneThreeSecondsLater)
{
    Mission& m = the_mission();
    Agent& soldier = some_soldier();
    // The id is taken first because start_fade_out() clears the agent's entity pointer.
    const int32_t body = soldier.entity->id;
    soldier.start_fade_out();
    EXPECT_EQ(soldier.entity, nullptr) << "the mission holds the body now";
    for (int32_t frame = 0; frame < 6; ++frame) {
        m.update(kMissionCorpsesFrame, false);
        ASSERT_NE(m.scene->find_entity(body), nullptr) << "still fading after frame " << frame;
    }
    m.update(kMissionCorpsesFrame, false);
    EXPECT_EQ(m.scene->find_entity(body), nullptr);
    EXPECT_EQ(m.entity_fade_pool.live_count(), 0);
}

TEST_F(CorpseFrameTest, AServerRemovesAnAgentWhoseCorpseLayThirtySeconds)
{
    core::game_context().network_mode = core::NetworkMode::standalone_server;
    Mission& m = the_mission();
    Agent& soldier = some_soldier();
    const int32_t id = soldier.id();
    soldier.status = kAgentKilled;
    soldier.death_state = kDeathCorpse;
    // The timer is set just short of the limit and the frame adds its half second: 29 + 0.5 = 29.5
    // s.
    soldier.state_timers[kTimerDeath].set_elapsed(29.0f);
    m.update(kMissionCorpsesFrame, false);
    ASSERT_TRUE(m.is_live_agent(id)) << "29.5 s are not enough";
    soldier.state_timers[kTimerDeath].set_elapsed(31.0f);
    m.update(kMissionCorpsesFrame, false);
    EXPECT_FALSE(m.is_live_agent(id));
    bool told = false;
    // The list is searched for this agent's removal, as a started battle may have recorded other
    // events too.
    for (const MissionEvent& event : m_network.events)
        told = told || (event.kind == MissionEventKind::agent_removed && event.agent == id);
    EXPECT_TRUE(told) << "the peers hear of the removal";
}

}  // namespace
}  // namespace zyn::mission
