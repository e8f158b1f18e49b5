// Blocks, parries and chamber blocks against a melee blow, and what a
// blocked blow does to the defender's shield.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/context/game_context.h"
#include "mission/agent/agent_sound_fixture.h"
#include "mission/agent/combat/agent_combat_fixture.h"
#include "mission/agent/combat/combat_hooks.h"
#include "mission/agent/combat/hit.h"
#include "mission/hits/hit_resolution.h"
#include "script/items/item_kind.h"

namespace zyn::mission {

namespace {

constexpr int32_t kDefendThrust = 324;     // defence direction 0, phase 0
constexpr int32_t kDefendLeftSwing = 339;  // defence direction 2
constexpr int32_t kReadyOverswing = 210;   // attack ready, direction 3

class HitResolutionTest : public AgentCombatTest {
protected:
    void SetUp() override
    {
        AgentCombatTest::SetUp();
        // The defence and attack actions last one second, so that progress
        // reads as seconds since the action began.
        auto sequences = std::make_shared<std::vector<ActionSequence>>(1);
        (*sequences)[0].animation.duration = 1.0f;
        for (const int32_t action : {kDefendThrust, kDefendLeftSwing, kReadyOverswing}) {
            Action& record = action_table().actions[static_cast<size_t>(action)];
            record.sequences = sequences;
            record.sequence_count = 1;
        }
        script::ItemText sword;
        sword.id = "itm_sword";
        sword.flags = script::kItemTypeOneHanded;
        sword.swing_damage = 30;
        sword.thrust_damage = 20;
        sword.speed_rating = 100;
        script::ItemText shield;
        shield.id = "itm_shield";
        shield.flags = script::kItemTypeShield;
        shield.hit_points = 200;
        shield.body_armor = 5;
        shield.speed_rating = 100;
        script::ItemText breaker = sword;
        breaker.id = "itm_breaker";
        breaker.flags = script::kItemTypeTwoHanded | (1ull << 61);
        load_item_kinds({sword, shield, breaker});
        m_victim = &add_human(1);
        m_attacker = &add_human(0, core::Vec4{0.0f, 1.0f, 0.0f, 0.0f});
        Mission& m = the_mission();
        m.get_team_relations(0).relations[1] = kRelationHostile;
        m.get_team_relations(1).relations[0] = kRelationHostile;
    }
    static constexpr int32_t kSword = 0, kShield = 1, kBreaker = 2;

    // The attacker at angle theta from the victim's facing (+y), positive to its left.
    void attacker_at(float theta)
    {
        m_attacker->position = core::Vec4{-std::sin(theta), std::cos(theta), 0.0f, 0.0f};
    }
    void defend(int32_t action, float progress)
    {
        m_victim->channels[kUpperChannel].action = action;
        m_victim->channels[kUpperChannel].progress = progress;
    }
    int32_t resolve(int32_t direction)
    {
        float recoil = 0.0f;
        return resolve_agent_hit(m_attacker->id(), m_victim->id(), nullptr, core::Vec4{}, core::Vec4{}, direction, recoil);
    }
    Agent* m_victim = nullptr;
    Agent* m_attacker = nullptr;
};

TEST_F(HitResolutionTest, BlockTable)
{
    struct Case {
        const char* name;
        int32_t upper_action;
        float progress;
        float theta;
        int32_t direction;
        int32_t result;
    };
    const Case cases[] = {
        {"parry of a thrust in time", kDefendThrust, 0.5f, 0.0f, 0, kSweepTimedParry},
        {"late in the parry: a block", kDefendThrust, 0.95f, 0.0f, 0, kSweepBlocked},
        {"raised too late (0.04 s)", kDefendThrust, 0.04f, 0.0f, 0, 0},
        {"raised long enough (0.06 s)", kDefendThrust, 0.06f, 0.0f, 0, kSweepBlocked},
        {"swing left against defence 2 from 0.3", kDefendLeftSwing, 0.5f, 0.3f, 2, 0},
        {"swing left against defence 2 from 1.0", kDefendLeftSwing, 0.5f, 1.0f, 2, kSweepBlocked},
        {"from behind", kDefendThrust, 0.5f, 3.0f, 0, 0},
        {"wrong direction", kDefendThrust, 0.5f, 0.0f, 3, 0},
        {"chamber of an overswing", kReadyOverswing, 0.5f, 0.0f, 3, kSweepChamberBlock},
        {"chamber too late", kReadyOverswing, 0.7f, 0.0f, 3, 0},
        {"no defence", -1, 0.5f, 0.0f, 3, 0},
    };
    for (const Case& c : cases) {
        attacker_at(c.theta);
        defend(c.upper_action, c.progress);
        EXPECT_EQ(resolve(c.direction), c.result) << c.name;
    }
    m_victim->status = kAgentWounded;
    defend(kDefendThrust, 0.5f);
    attacker_at(0.0f);
    EXPECT_EQ(resolve(0), 0);
}

TEST_F(HitResolutionTest, ABlockedBlowWearsTheShieldAndABreakerGoesThrough)
{
    m_victim->items[1] = script::ItemSlot(kShield, 200);
    m_victim->wielded[1] = 1;
    m_attacker->attack.direction = 0;
    m_attacker->attack.hold_time = 0.0f;
    m_attacker->channels[kUpperChannel].progress = 0.45f;  // the thrust's sweet spot
    attacker_at(0.0f);
    defend(kDefendThrust, 0.95f);
    Hit hit;
    float recoil = 1.0f;
    BlockedHit out = resolve_blocked_hit(m_attacker->id(), m_victim->id(), script::ItemSlot(kSword, 0), hit,
                                         m_attacker->attack, core::Vec4{}, core::Vec4{}, recoil);
    EXPECT_EQ(out.result, kSweepBlocked);
    EXPECT_FALSE(out.crushed);
    EXPECT_EQ(m_attacker->attack.plain_block, 1);
    EXPECT_EQ(hit.attacker, m_attacker->id());
    // A thrust of 20 (hold factor 1), less the shield's armour 5.
    EXPECT_NEAR(hit.raw_damage, 20.0f, 1e-4f);
    EXPECT_EQ(m_victim->items[1].get_current_hit_points(), 185);

    Hit broken;
    out = resolve_blocked_hit(m_attacker->id(), m_victim->id(), script::ItemSlot(kBreaker, 0), broken, m_attacker->attack,
                              core::Vec4{}, core::Vec4{}, recoil);
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(m_attacker->attack.crushed_through, 1);
    EXPECT_EQ(m_victim->items[1].get_current_hit_points(), 185);
}

// The clash of a blow on a raised shield is the authority's to play: a
// client hears it from the server, so its own sweep of the same blow stays
// silent, while a blade parried by a blade rings on the client too.
TEST_F(HitResolutionTest, AClientLeavesTheShieldsClashToTheServer)
{
    ProgramSilentSound sound({"snd_shield_hit_wood_wood", "snd_shield_hit_metal_metal", "snd_shield_hit_wood_metal",
                              "snd_shield_hit_metal_wood", "snd_hit_wood_wood", "snd_hit_metal_metal",
                              "snd_hit_wood_metal"});
    const auto heard_any = [&sound](std::initializer_list<const char*> names) {
        bool heard = false;
        for (const char* name : names)
            heard = heard || !sound.playing(name).empty();
        return heard;
    };
    struct Case {
        const char* what;
        core::NetworkMode mode;
        bool shield;
        bool shield_clash;
        bool blade_clash;
    };
    const Case cases[] = {
        {"a shield in single player", core::NetworkMode::single_player, true, true, false},
        {"a shield on a server", core::NetworkMode::hosted_server, true, true, false},
        {"a shield on a client", core::NetworkMode::client, true, false, false},
        {"a blade on a client", core::NetworkMode::client, false, false, true},
    };
    m_victim->items[0] = script::ItemSlot(kSword, 0);
    m_victim->items[1] = script::ItemSlot(kShield, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::game_context().network_mode = c.mode;
        sound.stop_all();
        m_victim->wielded[0] = c.shield ? -1 : 0;
        m_victim->wielded[1] = c.shield ? 1 : -1;
        m_attacker->attack.direction = 0;
        m_attacker->attack.hold_time = 0.0f;
        m_attacker->channels[kUpperChannel].progress = 0.45f;
        attacker_at(0.0f);
        defend(kDefendThrust, 0.95f);
        Hit hit;
        float recoil = 1.0f;
        const BlockedHit out = resolve_blocked_hit(m_attacker->id(), m_victim->id(), script::ItemSlot(kSword, 0), hit,
                                                   m_attacker->attack, core::Vec4{}, core::Vec4{}, recoil);
        EXPECT_NE(out.result, 0);
        EXPECT_EQ(heard_any({"snd_shield_hit_wood_wood", "snd_shield_hit_metal_metal", "snd_shield_hit_wood_metal",
                             "snd_shield_hit_metal_wood"}),
                  c.shield_clash);
        EXPECT_EQ(heard_any({"snd_hit_wood_wood", "snd_hit_metal_metal", "snd_hit_wood_metal"}), c.blade_clash);
    }
    core::game_context().network_mode = core::NetworkMode::single_player;
}

}  // namespace

}  // namespace zyn::mission
