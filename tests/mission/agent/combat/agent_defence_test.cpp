// Blocks and kicks under scripted control words: a block raises, holds,
// switches direction early and lingers 0.5 s after it is let go; a block
// cancels an attack being readied; a kick reaches 0.4 m in front and hands
// the first enemy there a hit that never knocks down.

#include <gtest/gtest.h>

#include <vector>

#include "core/context/game_context.h"
#include "core/seam.h"
#include "mission/agent/combat/combat_hooks.h"
#include "mission/agent/combat/agent_combat_fixture.h"
#include "script/records/troop.h"

namespace zyn::mission {
namespace {

struct QueuedHit {
    int32_t attacker;
    int32_t victim;
    Hit hit;
};
std::vector<QueuedHit>* g_queued = nullptr;

void spy_queue_hit(Agent& attacker, Agent& victim, const Hit& hit)
{
    g_queued->push_back({attacker.id(), victim.id(), hit});
}

// A sword that blocks in all four directions with its own actions.
constexpr uint64_t kSwordBlocks = 0x100 | 0x400 | 0x800 | 0x200;

class AgentDefenceTest : public AgentCombatTest {
protected:
    void SetUp() override
    {
        AgentCombatTest::SetUp();
        g_queued = &queued;
        m_previous = queue_hit_seam().current();
        queue_hit_seam().set(spy_queue_hit);
        for (int32_t team = 0; team < kRelationTeamCount; ++team)
            the_mission().get_team_relations(team).reset(team);
        script::ItemText sword;
        sword.flags = script::kItemTypeOneHanded;
        sword.capabilities = kSwordBlocks | 0x2;  // and an overswing
        load_items({sword});
    }
    void TearDown() override
    {
        queue_hit_seam().set(m_previous);
        g_queued = nullptr;
        AgentCombatTest::TearDown();
    }

    Agent& add_swordsman()
    {
        Agent& agent = add_human();
        wield(agent, 0, 0, 0);
        return agent;
    }

    std::vector<QueuedHit> queued;

private:
    QueueHitStep* m_previous = nullptr;
};

TEST_F(AgentDefenceTest, ABlockRaisesHoldsSwitchesAndLingersHalfASecond)
{
    Agent& agent = add_swordsman();
    const ActionChannel& upper = agent.channels[kUpperChannel];
    agent.action_controls = kInputDefendRight;
    step(agent);
    EXPECT_EQ(agent.attack.defend_phase, 2);
    EXPECT_EQ(upper.action, 354);  // raising: the ready action of the right block
    step(agent);
    EXPECT_EQ(upper.requested, 355);  // holding
    step(agent);
    EXPECT_EQ(upper.action, 355);

    // Within 0.1 s of the press the player turns the block to the left.
    agent.action_controls = kInputDefendLeft;
    step(agent);
    EXPECT_EQ(agent.melee.current_defend, (ActionPair{359, 360}));
    EXPECT_EQ(upper.action, 360);
    for (int32_t i = 0; i < 30; ++i)
        step(agent);
    EXPECT_EQ(upper.action, 360);
    EXPECT_EQ(agent.attack.defend_phase, 2);

    // Later switches no longer change the block.
    agent.action_controls = kInputDefendRight;
    step(agent);
    EXPECT_EQ(agent.melee.current_defend, (ActionPair{359, 360}));

    // Let go: the pose stays 0.5 s, then the channel clears.
    agent.action_controls = 0;
    step(agent);
    EXPECT_EQ(agent.attack.defend_phase, 0);
    for (int32_t i = 0; i < 48; ++i)
        step(agent);
    EXPECT_EQ(upper.action, 360);
    for (int32_t i = 0; i < 4; ++i)
        step(agent);
    EXPECT_EQ(upper.action, -1);
}

TEST_F(AgentDefenceTest, TheHoldBitKeepsTheBlockWhereItIs)
{
    Agent& agent = add_swordsman();
    agent.controller = kControllerAi;
    agent.action_controls = kInputDefendHold;
    step(agent);
    step(agent);
    // No attacker near: the automatic direction is the thrust's block.
    EXPECT_EQ(agent.melee.current_defend, (ActionPair{344, 345}));
    EXPECT_EQ(agent.attack.defend_phase, 2);
}

TEST_F(AgentDefenceTest, BlockingCancelsAnAttackBeingReadied)
{
    Agent& agent = add_swordsman();
    agent.action_controls = kInputAttackOverswing;
    for (int32_t i = 0; i < 5 && agent.attack.attack_phase != kAttackReadying; ++i)
        step(agent);
    ASSERT_EQ(agent.attack.attack_phase, kAttackReadying);
    agent.action_controls = kInputDefendLeft;
    step(agent);
    EXPECT_EQ(agent.attack.attack_phase, kAttackIdle);
    EXPECT_EQ(agent.attack.defend_phase, 2);
    EXPECT_EQ(agent.channels[kUpperChannel].action, 359);
}

TEST_F(AgentDefenceTest, AKickReachesFourTenthsOfAMetreAndNeverKnocksDown)
{
    script::TroopText strong;
    strong.attributes[script::kAttributeStrength] = 20;
    load_troops(strong.text(), 1);
    struct Case {
        const char* what;
        core::Vec4 victim_at;  // the kick point is (0, 0.7, 0)
        int32_t team;
        bool hit;
    };
    const Case cases[] = {
        {"0.35 m past the kick point", core::Vec4{0.0f, 1.05f, 0.0f, 0.0f}, 1, true},
        {"0.39 m aside", core::Vec4{0.39f, 0.7f, 0.0f, 0.0f}, 1, true},
        {"0.41 m aside", core::Vec4{0.41f, 0.7f, 0.0f, 0.0f}, 1, false},
        {"1 m above", core::Vec4{0.0f, 0.7f, 1.0f, 0.0f}, 1, true},
        {"1.1 m above", core::Vec4{0.0f, 0.7f, 1.1f, 0.0f}, 1, false},
        {"a friend", core::Vec4{0.0f, 1.0f, 0.0f, 0.0f}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        queued.clear();
        the_mission().agent_grid.clear();
        Agent& kicker = add_human(0, core::Vec4{});
        kicker.troop = 0;
        Agent& victim = add_human(c.team, c.victim_at);
        kicker.melee.kick_request = 1;
        kicker.kick();
        ASSERT_EQ(queued.size(), c.hit ? 1u : 0u);
        EXPECT_EQ(kicker.melee.kick_request, c.hit ? 0 : 1);
        if (!c.hit)
            continue;
        const Hit& hit = queued[0].hit;
        EXPECT_EQ(queued[0].attacker, kicker.id());
        EXPECT_EQ(queued[0].victim, victim.id());
        EXPECT_EQ(hit.kind, kHitKick);
        EXPECT_EQ(hit.flags, 0x83u);  // heavy reaction, always interrupts, no knockdown
        EXPECT_FLOAT_EQ(hit.raw_damage, (20.0f + 10.0f) * 0.35f);
        EXPECT_EQ(hit.damage_type, 2);
        EXPECT_EQ(hit.kill_icon, 2);
    }
}

TEST_F(AgentDefenceTest, ANetworkGameWithMeleeFriendlyFireLetsAKickReachAFriend)
{
    struct Case {
        const char* what;
        core::NetworkMode mode;
        int32_t melee_friendly_fire;
        bool blocked_by_script;
        bool hit;
    };
    const Case cases[] = {
        {"a server with melee friendly fire", core::NetworkMode::standalone_server, 1, false, true},
        {"a server without it", core::NetworkMode::standalone_server, 0, false, false},
        {"a server whose scripts block friendly fire", core::NetworkMode::standalone_server, 1, true, false},
        {"single player keeps friends safe", core::NetworkMode::single_player, 1, false, false},
    };
    Mission& m = the_mission();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::game_context().network_mode = c.mode;
        m.friendly_fire.melee_enabled = c.melee_friendly_fire;
        m.no_friendly_fire = c.blocked_by_script;
        queued.clear();
        m.agent_grid.clear();
        Agent& kicker = add_human(0, core::Vec4{});
        add_human(0, core::Vec4{0.0f, 1.0f, 0.0f, 0.0f});  // a friend at the kick point
        kicker.melee.kick_request = 1;
        kicker.kick();
        EXPECT_EQ(queued.size(), c.hit ? 1u : 0u);
    }
    core::game_context().network_mode = core::NetworkMode::single_player;
    m.friendly_fire = FriendlyFireSettings{};
    m.no_friendly_fire = false;
}

TEST_F(AgentDefenceTest, TheKickCommandStartsAKickActionAndItsCooldown)
{
    Agent& agent = add_human();
    advance(kFrame);  // the cooldown restarted with the spawn; a kick needs it passed
    agent.movement_controls = kCommandKick;
    step(agent);
    EXPECT_EQ(agent.channels[kLowerChannel].action, 24);  // standing still
    EXPECT_EQ(agent.melee.kick_request, 1);
    EXPECT_NEAR(agent.state_timers[kTimerKickCooldown].get_elapsed_seconds(), -1.8f + kFrame, 1e-4f);

    // A second kick waits for the cooldown.
    agent.channels[kLowerChannel].reset();
    agent.melee.kick_request = 0;
    step(agent);
    EXPECT_EQ(agent.melee.kick_request, 0);
}

}  // namespace
}  // namespace zyn::mission
