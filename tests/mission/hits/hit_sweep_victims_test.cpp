// Whom a blade may strike: neutrals stop it, friends stop it unless a
// network game lets players hurt them; and what a crushed block takes from
// the blow's power.

#include <gtest/gtest.h>

#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "core/random/crt_random.h"
#include "core/random/random_draws.h"
#include "mission/agent/combat/combat_hooks.h"
#include "mission/agent/combat/hit.h"
#include "mission/hits/hit_sweep_steps.h"
#include "mission/mission_fixture.h"

namespace zyn::mission {
namespace {

class HitSweepVictimsTest : public MissionTest {
protected:
    // Team 0 is the attacker's side, 1 its enemy and 2 a neutral. Each team holds its own
    // relations, so a pair is written from both ends, and after the reset loop so that it is not
    // overwritten.
    void SetUp() override
    {
        MissionTest::SetUp();
        Mission& m = the_mission();
        for (int32_t team = 0; team < 3; ++team)
            m.get_team_relations(team).reset(team);
        m.get_team_relations(0).relations[1] = kRelationHostile;
        m.get_team_relations(1).relations[0] = kRelationHostile;
        m.get_team_relations(0).relations[2] = kRelationNeutral;
        m.get_team_relations(2).relations[0] = kRelationNeutral;
        // The crushed-block test reseeds the shared generator; keeping its state here lets
        // TearDown hand it back as it was.
        m_saved_rand = core::crt_rand_state();
    }
    void TearDown() override
    {
        core::crt_set_rand_state(m_saved_rand);
        MissionTest::TearDown();
    }
    uint32_t m_saved_rand = 0;
};

TEST_F(HitSweepVictimsTest, NeutralsAndFriendsStopTheBladeUnlessPlayersMayHurtFriends)
{
    struct Case {
        const char* what;
        int32_t victim_team;
        core::NetworkMode mode;
        int32_t melee_friendly_fire;
        bool attacker_ai;
        int32_t result;
    };
    // Each friend row that stops the blade misses one of three conditions: a network game, melee
    // friendly fire, or a player as the attacker. The last friend row meets them all, and there
    // the blow lands.
    const Case cases[] = {
        {"a neutral", 2, core::NetworkMode::single_player, 0, false, kSweepNeutralStruck},
        {"a friend in single player", 0, core::NetworkMode::single_player, 1, false, kSweepFriendInTheWay},
        {"a friend online without friendly fire", 0, core::NetworkMode::hosted_server, 0, false, kSweepFriendInTheWay},
        {"a friend online, struck by an AI", 0, core::NetworkMode::hosted_server, 1, true, kSweepFriendInTheWay},
        {"a friend online, struck by a player", 0, core::NetworkMode::hosted_server, 1, false, kSweepAgentStruck},
        {"an enemy", 1, core::NetworkMode::single_player, 0, true, kSweepAgentStruck},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::game_context().network_mode = c.mode;
        Mission& m = the_mission();
        m.friendly_fire.melee_enabled = c.melee_friendly_fire;
        Agent& x = add_agent(kAgentHuman, 0);
        x.controller = c.attacker_ai ? kControllerAi : kControllerLocalPlayer;
        // BladeSweep is built from the attack, so power and direction are filled in before it.
        x.attack.power = 1.0f;
        x.attack.direction = 2;
        Agent& v = add_agent(kAgentHuman, c.victim_team);
        v.position = core::Vec4{0.0f, 1.0f, 0.0f, 0.0f};
        const script::ItemSlot fists;
        const BladeSweep blade(x, fists, x.attack);
        BoneTouch touch;
        Hit hit;
        hit.reset();
        EXPECT_EQ(strike_human(x, v, fists, blade, touch, hit, x.attack), c.result);
        // A blade stopped by a neutral or a friend must leave hit_agent at 0.
        EXPECT_EQ(x.attack.hit_agent, c.result == kSweepAgentStruck ? 1 : 0);
    }
}

// A crushed block leaves 0.4 + 0.2 r of the blow's power, or 0.7 + 0.1 r
// with the tweaked reduction (r the next unit draw); an uncrushed one
// leaves it whole.
TEST_F(HitSweepVictimsTest, ACrushedBlockTakesPowerFromTheBlow)
{
    Agent& x = add_agent(kAgentHuman, 0);
    Agent& v = add_agent(kAgentHuman, 1);
    struct Case {
        bool tweaked;
        bool crushed;
        // The expected power is base + spread * r: with r = 0.5 a crushed block leaves 0.5, or
        // 0.75 when tweaked. The uncrushed row has spread 0, so r does not matter there.
        float base, spread;
    };
    const Case cases[] = {{false, true, 0.4f, 0.2f}, {true, true, 0.7f, 0.1f}, {false, false, 1.0f, 0.0f}};
    for (const Case& c : cases) {
        config::settings::battle.bTweakCrushthroughDamageReduction = c.tweaked;
        for (uint32_t seed = 1; seed <= 20; ++seed) {
            core::crt_srand(seed * 7919u);
            // The draw is taken ahead to learn r, then the same seed is set again so that
            // mark_struck_human meets the same number. This holds only while the crush roll is its
            // first draw; another draw before it would shift the sequence and fail the comparison.
            const float r = c.crushed ? core::random_unit_float() : 0.0f;
            core::crt_srand(seed * 7919u);
            AttackState attack;
            attack.power = 1.0f;
            mark_struck_human(x, v, false, c.crushed, attack);
            EXPECT_NEAR(attack.power, c.base + c.spread * r, 1e-6f) << c.tweaked << " " << seed;
            EXPECT_EQ(attack.hit_agent, 1);
        }
    }
}

}  // namespace
}  // namespace zyn::mission
