// What a hit tells beyond its victim, applied through the victim's pending
// hit in the mission: a horse struck head-on by a lance rears, and the
// shooter of a missile that struck hears that it did.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "mission/agent/agent_sound_fixture.h"
#include "mission/agent/combat/agent_combat_fixture.h"
#include "mission/agent/combat/hit.h"
#include "script/items/item_kind.h"
#include "support/settings_guard.h"

namespace zyn::mission {

namespace {

// Puts hits on agents and checks the effects that go beyond lost health: a horse's reaction, a
// sound, a network message. The fixture loads three weapons and makes teams 0 and 1 enemies. A
// test then builds its agents, fills a Hit, hands it to keep_strongest_hit and lets
// apply_pending_hit carry it out, in that order. Results are read from the victim's channels and
// impulse, the sounds playing and the recorded events. Network mode, settings and recorded events
// outlive a row, so a test sets or clears what it relies on before the next hit.
constexpr int32_t kHorseRearing = 559;

class HitFeedbackTest : public AgentCombatTest {
protected:
    void SetUp() override
    {
        AgentCombatTest::SetUp();
        script::ItemText lance;
        lance.id = "itm_lance";
        lance.flags = script::kItemTypePolearm;
        lance.weapon_length = 250;
        script::ItemText spear = lance;
        spear.id = "itm_short_spear";
        spear.weapon_length = 120;
        script::ItemText bow;
        bow.id = "itm_bow";
        bow.flags = script::kItemTypeBow;
        // The place in this list is the item kind number, so the order must match kLance,
        // kShortSpear and kBow.
        load_item_kinds({lance, spear, bow});
        Mission& m = the_mission();
        // Both teams' rows are emptied first, and hostility is then written in both directions,
        // because each team keeps its own view of the other.
        for (int32_t team = 0; team < 2; ++team)
            m.get_team_relations(team).relations = {};
        m.get_team_relations(0).relations[1] = kRelationHostile;
        m.get_team_relations(1).relations[0] = kRelationHostile;
    }
    void TearDown() override
    {
        // The network mode sits in the global game context, so a server mode set by a row would
        // otherwise leak into later tests.
        core::game_context().network_mode = core::NetworkMode::single_player;
        AgentCombatTest::TearDown();
    }
    static constexpr int32_t kLance = 0, kShortSpear = 1, kBow = 2;

    // The rearing test writes straight into the global battle settings, so the guard over them is
    // tied to the fixture's lifetime.
    test_support::SettingsGuard<config::settings::BattleSettings> m_battle{config::settings::battle};
};

// A riderless horse at the origin running along +y at `speed` and a man
// on foot 2 m ahead of it thrusting a lance into it.
TEST_F(HitFeedbackTest, AHorseStruckHeadOnByALanceRears)
{
    struct Case {
        const char* name;
        int32_t weapon;
        int32_t damage_type;
        uint8_t thrust;
        float speed;
        float man_y;  // where the man stands along the horse's way
        bool man_mounted;
        bool setting;  // [Battle] bHorsesRearWithAttack
        bool rears;
    };
    // The first row rears; the others change one circumstance of it, the cut changing damage type
    // and thrust together. The numbers lie on both sides of the limits: length 250 passes and 120
    // fails, speed 5 passes and 2 fails, 2 m ahead passes while 0.4 m ahead fails.
    const Case cases[] = {
        {"a lance thrust head-on", kLance, 1, 1, 5.0f, 2.0f, false, true, true},
        {"a spear too short", kShortSpear, 1, 1, 5.0f, 2.0f, false, true, false},
        {"a cut with the lance", kLance, 0, 0, 5.0f, 2.0f, false, true, false},
        {"a horse walking", kLance, 1, 1, 2.0f, 2.0f, false, true, false},
        {"a man behind the horse", kLance, 1, 1, 5.0f, -2.0f, false, true, false},
        {"a man within half a metre", kLance, 1, 1, 5.0f, 0.4f, false, true, false},
        {"a rider's lance", kLance, 1, 1, 5.0f, 2.0f, true, true, false},
        {"rearing switched off", kLance, 1, 1, 5.0f, 2.0f, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        config::settings::battle.bHorsesRearWithAttack = c.setting;
        // A new horse for each row keeps an earlier rearing request from being read as this row's.
        // The reference is used after further agents are added, so adding agents must not move
        // this one.
        Agent& horse = add_agent(kAgentHorse, 1);
        horse.facing = core::Vec4{0.0f, 1.0f, 0.0f, 0.0f};
        horse.local_speed = {0.0f, c.speed};
        horse.set_health(100.0f);
        Agent& man = add_human(0, core::Vec4{0.0f, c.man_y, 0.0f, 0.0f});
        if (c.man_mounted) {
            Agent& mount = add_agent(kAgentHorse, 0);
            man.mount = mount.id();
            mount.rider = man.id();
        }
        Hit hit;
        hit.attacker = man.id();
        hit.weapon = script::ItemSlot(c.weapon, 0);
        // 20 of 100 health leaves the horse alive, so the channel shows a reaction to the blow and
        // not a death.
        hit.damage = 20.0f;
        hit.raw_damage = 20.0f;
        hit.damage_type = c.damage_type;
        hit.uses_thrust = c.thrust;
        horse.keep_strongest_hit(hit);
        horse.apply_pending_hit();
        EXPECT_TRUE(horse.is_alive());
        // Compares truth values, because a horse that does not rear may still ask for some other
        // action.
        EXPECT_EQ(horse.channels[kLowerChannel].requested == kHorseRearing, c.rears);
    }
}

// On a server an arrow that struck tells its shooter: the server's own
// player hears it at once, a remote player is sent the hit confirmation.
TEST_F(HitFeedbackTest, AShooterLearnsThatHisArrowStruck)
{
    ProgramSilentSound sound({"snd_mp_arrow_hit_target", "snd_arrow_hit_body", "snd_player_hit_by_arrow"});
    struct Case {
        const char* name;
        core::NetworkMode mode;
        bool own_player;  // the shooter is the server's own player agent
        uint32_t flags;
        float damage;
        bool heard;
        bool sent;
    };
    const core::NetworkMode server = core::NetworkMode::hosted_server;
    // The last three rows each change one thing in the first. The damage limit lies between 0.4
    // and 12, and the single player row keeps the remote controller and player number, so the mode
    // alone holds the message back.
    const Case cases[] = {
        {"a remote player's arrow", server, false, kHitFlagMissile, 12.0f, false, true},
        {"the host's own arrow", server, true, kHitFlagMissile, 12.0f, true, false},
        {"an arrow that does next to nothing", server, false, kHitFlagMissile, 0.4f, false, false},
        {"a blow, not a missile", server, false, 0, 12.0f, false, false},
        {"single player", core::NetworkMode::single_player, false, kHitFlagMissile, 12.0f, false, false},
    };
    constexpr int32_t kShooterPlayer = 2;
    Mission& m = the_mission();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::game_context().network_mode = c.mode;
        // Sounds and events pile up over the rows; left in place, the first row's confirmation
        // would be counted again in the second.
        sound.stop_all();
        m_network.events.clear();
        Agent& shooter = add_human(0);
        Agent& victim = add_human(1, core::Vec4{0.0f, 10.0f, 0.0f, 0.0f});
        victim.set_health(100.0f);
        // Controller, network player number and the mission's player agent must agree on who the
        // shooter is: the host's own man is the player agent and has the number -1.
        shooter.controller = c.own_player ? kControllerLocalPlayer : kControllerRemotePlayer;
        shooter.network_player = c.own_player ? -1 : kShooterPlayer;
        m.player_agent = c.own_player ? shooter.id() : -1;
        Hit hit;
        hit.attacker = shooter.id();
        hit.weapon = script::ItemSlot(kBow, 0);
        hit.flags = c.flags;
        hit.damage = c.damage;
        hit.raw_damage = c.damage;
        hit.damage_type = 1;
        victim.keep_strongest_hit(hit);
        victim.apply_pending_hit();
        EXPECT_EQ(!sound.playing("snd_mp_arrow_hit_target").empty(), c.heard);
        // Gathering the recipients checks count and address together: exactly one confirmation,
        // for player 2, or none.
        std::vector<int32_t> told;
        for (const MissionEvent& event : m_network.events)
            if (event.kind == MissionEventKind::hit_confirmed)
                told.push_back(event.player);
        EXPECT_EQ(told, c.sent ? std::vector<int32_t>{kShooterPlayer} : std::vector<int32_t>{});
    }
    m.player_agent = -1;
}

// A hit that staggers a man pushes him; on a server a remote player's agent
// is moved by his own side too, so the push the server gave goes to him.
TEST_F(HitFeedbackTest, ARemotePlayerIsSentThePushAHitGaveHisAgent)
{
    struct Case {
        const char* name;
        core::NetworkMode mode;
        int32_t controller;
        int32_t network_player;
        bool sent;
    };
    constexpr int32_t kVictimPlayer = 3;
    const core::NetworkMode server = core::NetworkMode::hosted_server;
    // The single player row keeps the controller and number of the first row, so only the network
    // mode can stop the message.
    const Case cases[] = {
        {"a remote player's man on a server", server, kControllerRemotePlayer, kVictimPlayer, true},
        {"an AI soldier on a server", server, kControllerAi, -1, false},
        {"a man in single player", core::NetworkMode::single_player, kControllerRemotePlayer, kVictimPlayer, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::game_context().network_mode = c.mode;
        m_network.events.clear();
        Agent& attacker = add_human(0);
        Agent& victim = add_human(1, core::Vec4{0.0f, 1.0f, 0.0f, 0.0f});
        victim.set_health(100.0f);
        victim.grounded = 1;
        victim.controller = c.controller;
        victim.network_player = c.network_player;
        Hit hit;
        hit.attacker = attacker.id();
        hit.flags = kHitFlagKick | kHitFlagNoInterruptTest;  // a kick staggers him with a push
        hit.impact_direction = core::Vec4{0.0f, 1.0f, 0.0f, 0.0f};
        hit.damage = 10.0f;
        hit.raw_damage = 10.0f;
        hit.damage_type = 2;
        victim.keep_strongest_hit(hit);
        victim.apply_pending_hit();
        // Checked before the events and in each row, because the push itself must happen whether
        // or not it is sent.
        ASSERT_GT(victim.frame_impulse[1], 2.0f) << "the blow pushes him along its way";
        std::vector<MissionEvent> pushes;
        for (const MissionEvent& event : m_network.events)
            if (event.kind == MissionEventKind::agent_knockback)
                pushes.push_back(event);
        // This has to be an ASSERT: with a wrong count, pushes[0] below could read from an empty
        // list.
        ASSERT_EQ(pushes.size(), c.sent ? 1u : 0u);
        if (!c.sent)
            continue;
        EXPECT_EQ(pushes[0].player, kVictimPlayer);
        EXPECT_EQ(pushes[0].agent, victim.id());
        // Compared with the impulse on the victim instead of fixed numbers, since the player must
        // get the same vector the server applied.
        EXPECT_FLOAT_EQ(pushes[0].direction.x, victim.frame_impulse[0]);
        EXPECT_FLOAT_EQ(pushes[0].direction.y, victim.frame_impulse[1]);
        EXPECT_FLOAT_EQ(pushes[0].direction.z, victim.frame_impulse[2]);
    }
}

}  // namespace

}  // namespace zyn::mission
