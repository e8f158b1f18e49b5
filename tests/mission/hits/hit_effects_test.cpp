// Hit effects: how strongly and how far around a hit agents get blood,
// when the marks show at all, what a server tells the players near a hit,
// the sound of a hit, and particle bursts that take a cheaper kind far
// from the camera.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "config/battle_settings.h"
#include "mission/agent/combat/hit.h"
#include "mission/hits/hit_effects.h"
#include "mission/mission_fixture.h"
#include "resources/meshes/mesh.h"
#include "scene/entities/particle_system.h"
#include "scene/scene.h"
#include "script/items/item_kind.h"
#include "script/records/particle_system_kind.h"

namespace zyn::mission {
namespace {

// Checks what a hit shows, sounds like and sends. The first tests call plain rules for mark
// strength and particle bursts, without a mission. The fixture adds item kinds and a mission, and
// its tests then ask which agents get blood, whether marks appear at all, which players a server
// informs, which sound fits a hit and how a burst enters the scene. The network mode and the
// battle settings are shared state, so the tests set the ones they depend on before each call.
TEST(HitEffectsRuleTest, MarkStrengthFollowsTheDamageType)
{
    struct Case {
        int32_t damage_type;
        float damage;
        float mark;
    };
    // The factors behind these marks are 0.4 for type 2 (30 x 0.4 = 12), 0.7 for type 1 (21) and 1
    // for types 0 and 3.
    const Case cases[] = {{2, 30.0f, 12.0f}, {0, 30.0f, 30.0f}, {1, 30.0f, 21.0f}, {3, 10.0f, 10.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(hit_mark_factor(c.damage_type) * c.damage, c.mark) << c.damage_type;
}

TEST(HitEffectsRuleTest, FarBurstsTakeTheCheaperNextKindWithHalfTheCount)
{
    struct Case {
        const char* name;
        uint32_t flags;
        int32_t count;
        float distance;  // metres from the camera
        BurstChoice expected;
    };
    // The change of kind needs the flag and a distance beyond 25 m; exactly 25 m still keeps the
    // kind. The cheaper kind is the next index, 5 to 6, and the count is halved as a whole number,
    // so 7 becomes 3 and a single particle becomes none.
    const Case cases[] = {
        {"a fire at 30 m", kParticleCheaperNextKind, 7, 30.0f, {6, 3}},
        {"a fire at 25 m", kParticleCheaperNextKind, 7, 25.0f, {5, 7}},
        {"a fire at 10 m", kParticleCheaperNextKind, 40, 10.0f, {5, 40}},
        {"a kind without a cheaper one", 0, 7, 30.0f, {5, 7}},
        {"one particle far away", kParticleCheaperNextKind, 1, 100.0f, {6, 0}},
    };
    for (const Case& c : cases) {
        // The rule takes the squared distance, so 30 m goes in as 900; passing metres would make
        // far bursts look near.
        const BurstChoice choice = choose_burst(5, c.flags, c.count, c.distance * c.distance);
        EXPECT_EQ(choice.kind, c.expected.kind) << c.name;
        EXPECT_EQ(choice.count, c.expected.count) << c.name;
    }
}

class HitEffectsTest : public MissionTest {
protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        script::ItemText sword;
        sword.id = "itm_sword";
        sword.flags = script::kItemTypeOneHanded;
        script::ItemText spear;
        spear.id = "itm_spear";
        spear.flags = script::kItemTypePolearm;
        script::ItemText bow;
        bow.id = "itm_bow";
        bow.flags = script::kItemTypeBow;
        script::ItemText crossbow;
        crossbow.id = "itm_crossbow";
        crossbow.flags = script::kItemTypeCrossbow;
        script::ItemText club;
        club.id = "itm_club";
        // The extra bit is the one difference in flags between the club and the sword, and the
        // sound test relies on it.
        club.flags = script::kItemTypeOneHanded | 0x20000;
        load_item_kinds({sword, spear, bow, crossbow, club});
    }
    void TearDown() override
    {
        // The mission is emptied first, while the base fixture is still set up, so that scenes and
        // agents made by a test are gone before the base takes its own state down.
        the_mission().clear();
        MissionTest::TearDown();
    }

    // The positions in the list loaded by SetUp; both have to change together.
    static constexpr int32_t kSword = 0, kSpear = 1, kBow = 2, kCrossbow = 3, kClub = 4;
};

TEST_F(HitEffectsTest, BloodReachesFartherAroundAnAttackingPolearm)
{
    // One horse serves all the mounted rows, because only its id is needed as the mount.
    Agent& horse = add_agent(kAgentHorse);
    struct Case {
        const char* name;
        int32_t weapon;
        bool attacking;
        bool mounted;
        float distance;  // horizontally from the hit; the agent stands 1 below it
        bool marked;
    };
    // The rows bracket three reaches: between 1.4 and 1.6 m normally, between 1.7 and 2 m for an
    // attacking spear on foot, and between 2 and 2.3 m for one on horseback. Both the spear and
    // the attack are needed: a swinging sword at 1.6 m and a resting spear at 1.7 m stay unmarked.
    const Case cases[] = {
        {"empty-handed at 1.4 m", -1, false, false, 1.4f, true},
        {"empty-handed at 1.6 m", -1, false, false, 1.6f, false},
        {"a sword swinging at 1.6 m", kSword, true, false, 1.6f, false},
        {"a spear bearer attacking on foot at 1.7 m", kSpear, true, false, 1.7f, true},
        {"a spear bearer attacking on foot at 2 m", kSpear, true, false, 2.0f, false},
        {"a spear bearer attacking on horseback at 2 m", kSpear, true, true, 2.0f, true},
        {"a spear bearer attacking on horseback at 2.3 m", kSpear, true, true, 2.3f, false},
        {"a spear bearer at rest at 1.7 m", kSpear, false, false, 1.7f, false},
    };
    const core::Vec3 hit{10.0f, 10.0f, 1.5f};
    for (const Case& c : cases) {
        Agent& agent = add_agent();
        agent.position = core::Vec4{hit.x + c.distance, hit.y, hit.z - 1.0f, 0.0f};
        if (c.weapon >= 0) {
            agent.items[0] = script::ItemSlot(c.weapon, 0);
            // Hand 0 is pointed at item slot 0; rows with weapon -1 leave the new agent as it was
            // added.
            agent.wielded[0] = 0;
        }
        agent.attack.attack_phase = c.attacking ? 1 : 0;
        agent.mount = c.mounted ? horse.id() : -1;
        EXPECT_EQ(is_within_blood_reach(agent, hit), c.marked) << c.name;
    }
}

TEST_F(HitEffectsTest, MarksNeedBloodAndSomeoneNearToSeeThem)
{
    Mission& m = the_mission();
    Agent& player = add_agent();
    struct Case {
        const char* name;
        bool blood;
        int32_t stains;
        uint32_t template_flags;
        float camera_distance;
        int32_t player_status;  // -1: no player agent
        float player_distance;
        bool shown;
    };
    // Blood, stains and the template flag can each hide the marks alone, even at distance 0. With
    // a living player agent its own distance is enough, though the camera is 50 m off. With a dead
    // one the marks stay hidden even with the camera on the spot, so the camera stands in only
    // where there is no player agent.
    const Case cases[] = {
        {"the camera 5 m away", true, 2, 0, 5.0f, -1, 0.0f, true},
        {"the camera 9 m away", true, 2, 0, 9.0f, -1, 0.0f, false},
        {"near the player's living agent", true, 1, 0, 50.0f, kAgentAlive, 3.0f, true},
        {"near the player's dead agent, the camera too", true, 1, 0, 0.0f, kAgentKilled, 0.0f, false},
        {"no stains", true, 0, 0, 0.0f, kAgentAlive, 0.0f, false},
        {"blood off", false, 2, 0, 0.0f, kAgentAlive, 0.0f, false},
        {"a template where nobody dies", true, 2, kTemplateKnockOutOnly, 0.0f, kAgentAlive, 0.0f, false},
    };
    const core::Vec3 hit{0.0f, 0.0f, 1.0f};
    for (const Case& c : cases) {
        config::settings::battle.bBlood = c.blood;
        config::settings::battle.iBloodStains = c.stains;
        m.template_flags = c.template_flags;
        // The camera, the player and the hit share height 1, so each distance lies along a single
        // axis.
        m.camera_frame.origin = core::Vec4{c.camera_distance, 0.0f, 1.0f, 1.0f};
        m.player_agent = c.player_status < 0 ? -1 : player.id();
        // Rows without a player still keep the agent alive, so it is the missing id that makes the
        // difference and not a dead agent.
        player.status = c.player_status < 0 ? kAgentAlive : c.player_status;
        player.position = core::Vec4{0.0f, c.player_distance, 1.0f, 0.0f};
        EXPECT_EQ(m.are_hit_marks_shown(hit), c.shown) << c.name;
    }
    m.player_agent = -1;
}

TEST_F(HitEffectsTest, AServerTellsThePlayersNearAHitEvenWithoutBlood)
{
    Mission& m = the_mission();
    // The scene has to exist before the agents below can be given entities.
    m.scene = std::make_unique<scene::Scene>();
    config::settings::battle.bBlood = false;
    core::game_context().network_mode = core::NetworkMode::standalone_server;
    Agent& attacker = add_agent();
    attacker.position = core::Vec4{1.0f, 0.0f, 0.0f, 0.0f};
    attacker.entity = m.scene->add_entity();
    Agent& victim = add_agent();
    victim.position = core::Vec4{0.0f, 5.0f, 0.0f, 0.0f};  // 5 m from the hit: too far to be named
    victim.entity = m.scene->add_entity();
    // The hit is at the origin, so these three are 8, 9 and 1 m away; the second is out of range
    // and the other two are told.
    m_network.add_peer(1, -1, core::Vec3{8.0f, 0.0f, 0.0f});
    m_network.add_peer(2, -1, core::Vec3{0.0f, 9.0f, 0.0f});
    m_network.add_peer(3, -1, core::Vec3{0.0f, 1.0f, 0.0f});
    m_network.connect(4);  // not in the mission yet
    const core::Vec3 direction{0.0f, 1.0f, 0.0f};
    m.play_hit_effects(attacker.id(), victim.id(), core::Vec3{}, direction, 30.0f, 2, 0xFF660202u);
    std::vector<int32_t> players;
    for (const MissionEvent& event : m_network.events) {
        // The fields checked below belong to this kind of event, so the loop stops at the first
        // other one. An empty list would skip the loop, and the comparison of players afterwards
        // catches that.
        ASSERT_EQ(event.kind, MissionEventKind::hit_effects);
        players.push_back(event.player);
        EXPECT_EQ(event.agent, attacker.id());
        // The offset is the hit minus the attacker's position: 0 - 1 = -1.
        EXPECT_FLOAT_EQ(event.offset.x, -1.0f) << "the hit as seen from the attacker";
        EXPECT_EQ(event.other_agent, -1);
        // The strength travels as given; the factor of 0.4 for type 2 would have made it 12.
        EXPECT_FLOAT_EQ(event.strength, 30.0f);
        EXPECT_EQ(event.damage_type, 2);
        EXPECT_FLOAT_EQ(event.direction.y, 1.0f);
    }
    EXPECT_EQ(players, (std::vector<int32_t>{1, 3}));

    // The server's events are removed first, otherwise the check for an empty list would see them.
    m_network.events.clear();
    core::game_context().network_mode = core::NetworkMode::single_player;
    m.play_hit_effects(attacker.id(), victim.id(), core::Vec3{}, direction, 30.0f, 2, 0xFF660202u);
    EXPECT_TRUE(m_network.events.empty());
}

TEST_F(HitEffectsTest, AHitSoundsByWeaponArmourAndDamage)
{
    struct Case {
        const char* name;
        int32_t weapon;
        int32_t damage_type;
        int32_t soaked;
        float damage;
        bool crossbow_as_firearm;
        HitSound expected;
    };
    // Damage counts as heavy from 9.0 and armour from a soak of 14. In these rows heavy damage
    // adds 1 to the slot and heavy armour adds 2: 117 becomes 118 or 119. The club is given damage
    // type 0 but takes the blunt row that starts at 121, so with both it reaches 124. Only the
    // shot weapons have a separate own slot and the smaller spread.
    const Case cases[] = {
        {"fists", -1, 2, 0, 5.0f, false, {101, 101, 0.15f}},
        {"an arrow", kBow, 1, 0, 20.0f, false, {100, 102, 0.1f}},
        {"a bolt", kCrossbow, 1, 0, 20.0f, false, {100, 102, 0.1f}},
        {"a bolt from a firearm", kCrossbow, 1, 0, 20.0f, true, {128, 129, 0.1f}},
        {"a light cut on light armour", kSword, 0, 0, 5.0f, false, {117, 117, 0.15f}},
        {"a heavy cut on light armour", kSword, 0, 13, 9.0f, false, {118, 118, 0.15f}},
        {"a light cut on heavy armour", kSword, 0, 14, 8.9f, false, {119, 119, 0.15f}},
        {"a sword's blunt blow", kSword, 2, 0, 5.0f, false, {121, 121, 0.15f}},
        {"a heavy club on heavy armour", kClub, 0, 20, 30.0f, false, {124, 124, 0.15f}},
    };
    for (const Case& c : cases) {
        config::settings::battle.bUseCrossbowAsFirearm = c.crossbow_as_firearm;
        Hit hit;
        hit.weapon = c.weapon >= 0 ? script::ItemSlot(c.weapon, 0) : script::ItemSlot();
        hit.damage_type = c.damage_type;
        hit.soaked = c.soaked;
        const HitSound sound = choose_hit_sound(hit, c.damage);
        EXPECT_EQ(sound.slot, c.expected.slot) << c.name;
        EXPECT_EQ(sound.own_slot, c.expected.own_slot) << c.name;
        EXPECT_FLOAT_EQ(sound.spread, c.expected.spread) << c.name;
    }
}

TEST_F(HitEffectsTest, ABurstStartsInTheScenePlacedAtItsFrame)
{
    Mission& m = the_mission();
    EXPECT_EQ(m.spawn_particle_burst(0, core::Position(), 10), nullptr) << "no scene, no burst";
    m.scene = std::make_unique<scene::Scene>();
    // A copy, not a reference, because the loop below appends to the shared list and the end of
    // the test puts this copy back.
    const std::vector<script::ParticleSystemKind> saved = script::particle_system_kinds();
    resources::Mesh mesh;
    for (const char* id : {"psys_fire", "psys_fire_far"}) {
        script::ParticleSystemKind kind;
        kind.id = id;
        kind.flags = kParticleCheaperNextKind;
        kind.mesh = &mesh;
        (void)script::add_particle_system_kind(kind);
    }
    // The old size is the index of the first kind added; the far kind must directly follow it,
    // since a distant burst moves on by one.
    const int32_t fire = static_cast<int32_t>(saved.size());
    struct Case {
        float distance;
        int32_t kind;
        int32_t count;
    };
    // The frames lie about 10.6 and 30.2 m from the origin once the other two coordinates count,
    // on either side of the 25 m limit.
    const Case cases[] = {{10.0f, fire, 7}, {30.0f, fire + 1, 3}};
    for (const Case& c : cases) {
        core::Position frame;
        frame.set_identity();
        frame.origin = core::Vec4{c.distance, 2.0f, 3.0f, 1.0f};
        const scene::ParticleSystem* burst = m.spawn_particle_burst(fire, frame, 7);
        ASSERT_NE(burst, nullptr) << c.distance;
        EXPECT_EQ(burst->kind, c.kind) << c.distance;
        EXPECT_EQ(burst->emit_total, c.count) << c.distance;
        // Nothing has been emitted yet at the start, so the remaining count equals the total.
        EXPECT_EQ(burst->emit_remaining, c.count) << c.distance;
        EXPECT_FLOAT_EQ(burst->local_frame.origin.x, c.distance) << c.distance;
        EXPECT_FLOAT_EQ(burst->local_frame.origin.z, 3.0f) << c.distance;
    }
    m.clear();
    // The added kinds point to the local mesh, so they have to leave the shared list before the
    // test returns; the mission is cleared before that because its bursts refer to kinds by index.
    script::particle_system_kinds() = saved;
}

}  // namespace
}  // namespace zyn::mission
