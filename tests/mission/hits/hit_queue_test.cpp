// The hand-over of hits to their victims: the strongest hit of a frame, the
// 1000 clamp, and the friendly-fire rules of network games.

#include <gtest/gtest.h>

#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "mission/agent/combat/combat_hooks.h"
#include "mission/agent/combat/hit.h"
#include "mission/mission_fixture.h"

namespace zyn::mission {

namespace {

// Checks how a hit reaches the agent that has to suffer it. The fixture sets the relations between
// all teams, and body_hit builds a hit whose damage after the armour step is known to within a
// tenth. The tests then hand hits over and read the result in two places: the damage that
// queue_hit returns and the pending hit left on the victim, on the attacker or on the attacker's
// horse. Most of the work lies in the friendly-fire table, which states each result as a share of
// the armoured damage.
class HitQueueTest : public MissionTest {
protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        Mission& m = the_mission();
        for (int32_t a = 0; a < kRelationTeamCount; ++a) {
            // The reset comes before the inner loop, which then writes the relation to each team,
            // the team itself included.
            m.get_team_relations(a).reset(a);
            for (int32_t b = 0; b < kRelationTeamCount; ++b)
                m.get_team_relations(a).relations[static_cast<size_t>(b)] =
                    a == b ? kRelationFriendly
                           : (a == kNeutralTeam || b == kNeutralTeam ? kRelationNeutral : kRelationHostile);
        }
    }

    // An unarmoured hit of `raw` on the body: the armour step leaves
    // 0.9..1.0 of it, the only randomness.
    static Hit body_hit(float raw, int32_t attacker)
    {
        Hit hit;
        hit.raw_damage = raw;
        hit.attacker = attacker;
        hit.bone = 0;
        hit.damage_type = 3;  // unarmoured
        return hit;
    }
};

TEST_F(HitQueueTest, AStrongerOrEqualHitReplacesThePendingOneAWeakerIsDropped)
{
    struct Case {
        float first;
        float second;
        float kept;
    };
    // The middle row is the one where the first hit survives: 7 is below the pending 12 and is
    // dropped.
    const Case cases[] = {{12.0f, 12.0f, 12.0f}, {12.0f, 7.0f, 12.0f}, {7.0f, 12.0f, 12.0f}};
    for (const Case& c : cases) {
        // A new victim has no pending hit, so the first one is taken whatever its damage.
        Agent& victim = add_agent(kAgentHuman, 0);
        Hit first;
        first.damage = c.first;
        // The bones serve as labels, since two hits of 12 could not be told apart by their damage.
        first.bone = 1;
        Hit second;
        second.damage = c.second;
        second.bone = 2;
        victim.keep_strongest_hit(first);
        victim.keep_strongest_hit(second);
        EXPECT_EQ(victim.has_pending_hit, 1);
        EXPECT_FLOAT_EQ(victim.pending_hit.damage, c.kept);
        // A tie goes to the later hit.
        EXPECT_EQ(victim.pending_hit.bone, c.second >= c.first ? 2 : 1) << c.first << " then " << c.second;
    }
}

TEST_F(HitQueueTest, AnOrdinaryHitIsClampedTo1000BeforeTheArmour)
{
    Agent& attacker = add_agent(kAgentHuman, 0);
    Agent& victim = add_agent(kAgentHuman, 1);
    Hit hit = body_hit(2500.0f, attacker.id());
    // The type is changed from the unarmoured one that body_hit sets.
    hit.damage_type = 0;  // the armour step sees the clamped value
    const float offered = the_mission().queue_hit(attacker.id(), victim.id(), hit);
    // 2500 was offered, so the stored raw value shows that the limit is written into the hit
    // itself. The hit stays on the victim although its final damage is 0.
    EXPECT_FLOAT_EQ(victim.pending_hit.raw_damage, 1000.0f);
    // 1000 x (0.9..1.0) without armour: above 500 after the armour step, so nothing.
    EXPECT_FLOAT_EQ(offered, 0.0f);
    EXPECT_FLOAT_EQ(victim.pending_hit.damage, 0.0f);
}

// Without armour 900 leaves 810..900 and 600 leaves 540..600: above 500,
// so nothing; 500 leaves 450..500 and is dealt.
TEST_F(HitQueueTest, AHitAbove500AfterArmourDealsNothing)
{
    struct Case {
        float raw;
        bool dealt;
    };
    // The limit itself is still dealt: a raw 500 can reach 500 but not exceed it, while the lowest
    // outcome of 600 is already 540.
    const Case cases[] = {{900.0f, false}, {600.0f, false}, {500.0f, true}, {40.0f, true}};
    for (const Case& c : cases) {
        Agent& victim = add_agent(kAgentHuman, 1);
        // Attacker -1 stands for no agent, so no team relation or friendly-fire rule comes into
        // play.
        Hit hit = body_hit(c.raw, -1);
        const float offered = the_mission().queue_hit(-1, victim.id(), hit);
        if (c.dealt) {
            // The small allowance covers float rounding at the lower end: 40 x 0.9 is 36.
            EXPECT_GE(offered, c.raw * 0.9f - 0.01f) << c.raw;
            EXPECT_LE(offered, c.raw) << c.raw;
        } else {
            EXPECT_FLOAT_EQ(offered, 0.0f) << c.raw;
        }
    }
}

TEST_F(HitQueueTest, FriendlyFireRules)
{
    struct Case {
        const char* name;
        core::NetworkMode mode;
        FriendlyFireSettings rules;
        bool no_friendly_fire;
        bool bots_spared;
        int32_t attacker_controller;
        int32_t victim_team;  // the attacker is on team 0
        int32_t victim_kind;
        bool attacker_rides;
        float returned;        // as a share of the armoured damage d
        float victim_share;    // -1: nothing pending
        float attacker_share;  // on the attacker (or its horse when it rides); -1 nothing
    };
    const core::NetworkMode net = core::NetworkMode::hosted_server;
    const core::NetworkMode sp = core::NetworkMode::single_player;
    // The three numbers of the rules are a switch, the percentage the victim takes and the
    // percentage that returns to the attacker. {1, 50, 25} leaves half on the victim and sends
    // back a quarter; {1, 150, 0} is held at 100 percent. With the switch at 0 the returned 100
    // percent has no effect either. On foot, a blow against a friend's horse sends back a tenth:
    // 18 to 20 when d is 180 to 200.
    const Case cases[] = {
        {"enemy", net, {}, false, false, kControllerLocalPlayer, 1, kAgentHuman, false, 1.0f, 1.0f, -1.0f},
        {"neutral human",
         sp,
         {},
         false,
         false,
         kControllerLocalPlayer,
         kNeutralTeam,
         kAgentHuman,
         false,
         0.0f,
         -1.0f,
         -1.0f},
        {"friend in single player",
         sp,
         {},
         false,
         false,
         kControllerLocalPlayer,
         0,
         kAgentHuman,
         false,
         1.0f,
         1.0f,
         -1.0f},
        {"bot on friend, bots spared", sp, {}, false, true, kControllerAi, 0, kAgentHuman, false, 0.0f, -1.0f, -1.0f},
        {"player on friend, bots spared",
         sp,
         {},
         false,
         true,
         kControllerLocalPlayer,
         0,
         kAgentHuman,
         false,
         1.0f,
         1.0f,
         -1.0f},
        {"friendly fire off",
         net,
         {0, 0, 100},
         false,
         false,
         kControllerLocalPlayer,
         0,
         kAgentHuman,
         false,
         0.0f,
         -1.0f,
         -1.0f},
        {"mission forbids it", net, {}, true, false, kControllerLocalPlayer, 0, kAgentHuman, false, 0.0f, -1.0f, -1.0f},
        {"reflected whole",
         net,
         {1, 0, 100},
         false,
         false,
         kControllerLocalPlayer,
         0,
         kAgentHuman,
         false,
         0.0f,
         -1.0f,
         1.0f},
        {"half and a quarter",
         net,
         {1, 50, 25},
         false,
         false,
         kControllerLocalPlayer,
         0,
         kAgentHuman,
         false,
         0.5f,
         0.5f,
         0.25f},
        {"150 percent is 100",
         net,
         {1, 150, 0},
         false,
         false,
         kControllerLocalPlayer,
         0,
         kAgentHuman,
         false,
         1.0f,
         1.0f,
         -1.0f},
        {"friend's horse, rider",
         net,
         {1, 0, 100},
         false,
         false,
         kControllerLocalPlayer,
         0,
         kAgentHorse,
         true,
         0.0f,
         -1.0f,
         1.0f},
        {"friend's horse, on foot",
         net,
         {1, 0, 100},
         false,
         false,
         kControllerLocalPlayer,
         0,
         kAgentHorse,
         false,
         0.0f,
         -1.0f,
         0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Settings, network mode and mission rules are all written for each row, so no row depends
        // on the one before it.
        config::settings::battle.bNoFriendlyFireForBots = c.bots_spared;
        core::game_context().network_mode = c.mode;
        Mission& m = the_mission();
        m.friendly_fire = c.rules;
        m.no_friendly_fire = c.no_friendly_fire;
        Agent& attacker = add_agent(kAgentHuman, 0);
        attacker.controller = c.attacker_controller;
        Agent* horse = nullptr;
        if (c.attacker_rides) {
            horse = &add_agent(kAgentHorse, 0);
            // The link is made in both directions, attacker to mount and horse to rider; the
            // reflection has to find the horse from the attacker.
            attacker.mount = horse->id();
            horse->rider = attacker.id();
        }
        Agent& victim = add_agent(c.victim_kind, c.victim_team);
        if (c.victim_kind == kAgentHorse) {
            // A horse speaks for its rider.
            Agent& rider = add_agent(kAgentHuman, c.victim_team);
            rider.mount = victim.id();
            victim.rider = rider.id();
        }
        Hit hit = body_hit(2000.0f, attacker.id());  // every share stays below the 500 cap
        hit.raw_damage = 200.0f;
        // Bone 12 also differs from the bone 0 that a reflected hit carries, so the check further
        // down can tell a reflection from a plain copy of this hit.
        hit.bone = 12;  // no body-part factor
        const float returned = m.queue_hit(attacker.id(), victim.id(), hit);
        // d lies in [180, 200]; read it back from whoever holds the full share.
        const Agent& target = horse ? *horse : attacker;
        const float d = c.victim_share > 0.0f     ? victim.pending_hit.damage / c.victim_share
                        : c.attacker_share > 0.0f ? target.pending_hit.damage / c.attacker_share
                                                  : 190.0f;
        // This range also tests the share: had the victim taken a quarter instead of the half
        // expected, d would come out between 90 and 100.
        EXPECT_GE(d, 180.0f);
        EXPECT_LE(d, 200.0f);
        EXPECT_NEAR(returned, c.returned * d, 0.01f);
        // A share of -1 means that no hit may be pending at all, which is stricter than a pending
        // hit of 0 damage.
        EXPECT_EQ(victim.has_pending_hit, c.victim_share >= 0.0f ? 1 : 0);
        EXPECT_EQ(target.has_pending_hit, c.attacker_share >= 0.0f ? 1 : 0);
        if (c.attacker_share >= 0.0f) {
            EXPECT_EQ(target.pending_hit.bone, 0);  // the reflection strikes no particular part
            EXPECT_EQ(target.pending_hit.attacker, attacker.id());
        }
        if (horse) {
            // The horse takes the reflection in its rider's place, not in addition to him.
            EXPECT_EQ(attacker.has_pending_hit, 0);
        }
        // The network mode belongs to the shared game context and not to the mission, so it is put
        // back after each row.
        core::game_context().network_mode = core::NetworkMode::single_player;
    }
}

TEST_F(HitQueueTest, TheMeleeHandOverPutsTheHitInTheMissionsQueue)
{
    Agent& attacker = add_agent(kAgentHuman, 0);
    Agent& victim = add_agent(kAgentHuman, 1);
    // The free function takes the agents themselves where the mission's method takes their ids.
    // Teams 0 and 1 are hostile, so no share is withheld, and a raw 40 leaves at least 40 x 0.9 =
    // 36.
    queue_hit(attacker, victim, body_hit(40.0f, attacker.id()));
    EXPECT_EQ(victim.has_pending_hit, 1);
    EXPECT_GE(victim.pending_hit.damage, 36.0f);
}

}  // namespace

}  // namespace zyn::mission
