// The hit sweep of a released blade against a human of known shape: what
// it finds (an enemy struck, a raised shield, a friend in the way or let
// pass by the swing's progress, a neutral, nothing) and what the struck
// enemy receives; and a blow in a started mission, through the mission's
// own sweep, reaching its victim's pending hit.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <tuple>
#include <sstream>

#include "core/tasks/game_clock.h"
#include "mission/agent/combat/agent_combat_fixture.h"
#include "mission/agent/combat/combat_hooks.h"
#include "mission/agent/combat/hit.h"
#include "mission/flat_site_battle_fixture.h"
#include "mission/hits/hit_sweep.h"
#include "mission/hits/stick_figure.h"
#include "mission/missiles/missile.h"
#include "resources/bodies/body.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "scene/entities/skeleton_entity_animator.h"
#include "script/items/item_kind.h"

namespace zyn::mission {

namespace {

constexpr int32_t kHitSweepDefendLeftSwing = 339;  // the block of a swing from the right
constexpr int32_t kSwordSlot = 0;
constexpr int32_t kShieldSlot = 1;
constexpr float kBladeHeight = 1.2f;  // across the stick figure's body
constexpr int32_t kBowKind = 2;
constexpr int32_t kArrowsKind = 3;

// A swing from the right, at the height of the body: the weapon hand a
// metre in front of the victim (at the origin, facing +y) moving from
// x = 0.8 to x = -0.8 (shifted by `offset`), the blade pointing at the victim.
void swing_across(AttackState& attack, float offset)
{
    attack.direction = kDirectionRight;
    core::Position frame;
    frame.set_identity();
    frame.f = core::Vec4{0.0f, -1.0f, 0.0f, 0.0f};
    frame.s = core::Vec4{-1.0f, 0.0f, 0.0f, 0.0f};
    frame.origin = core::Vec4{0.8f + offset, 1.0f, kBladeHeight, 1.0f};
    attack.set_previous_blade_frame(frame);
    frame.origin = core::Vec4{-0.8f + offset, 1.0f, kBladeHeight, 1.0f};
    attack.set_blade_frame(frame);
}

script::ItemText sword_text()
{
    script::ItemText sword;
    sword.id = "itm_sword";
    sword.flags = script::kItemTypeOneHanded;
    sword.swing_damage = 30;
    sword.thrust_damage = 20;
    sword.speed_rating = 100;
    sword.weapon_length = 95;
    return sword;
}

script::ItemText bow_text()
{
    script::ItemText bow;
    bow.id = "itm_bow";
    bow.flags = script::kItemTypeBow;
    bow.thrust_damage = 30;
    return bow;
}

script::ItemText arrows_text()
{
    script::ItemText arrows;
    arrows.id = "itm_arrows";
    arrows.flags = script::kItemTypeArrows;
    arrows.max_ammo = 30;
    arrows.weapon_length = 90;
    return arrows;
}

class HitSweepTest : public AgentCombatTest {
protected:
    void SetUp() override
    {
        AgentCombatTest::SetUp();
        auto sequences = std::make_shared<std::vector<ActionSequence>>(1);
        (*sequences)[0].animation.duration = 1.0f;
        Action& block = action_table().actions[static_cast<size_t>(kHitSweepDefendLeftSwing)];
        block.sequences = sequences;
        block.sequence_count = 1;
        script::ItemText shield;
        shield.id = "itm_shield";
        shield.flags = script::kItemTypeShield;
        shield.hit_points = 200;
        shield.body_armor = 5;
        shield.speed_rating = 100;
        shield.weapon_length = 50;
        load_items({sword_text(), shield, bow_text(), arrows_text()});
        build_stick_figure(m_skeleton);
        pose_stick_figure(m_entity, m_skeleton);
        m_victim = &add_human(1);
        m_victim->entity = &m_entity;
        stand_at_position(*m_victim);
        m_attacker = &add_human(0, core::Vec4{0.0f, 1.0f, 0.0f, 0.0f});
        wield(*m_attacker, 0, kSwordSlot, 0);
        m_attacker->set_facing_vector(core::Vec3{0.0f, -1.0f, 0.0f});
        Mission& m = the_mission();
        for (const auto& [a, b, relation] : {std::tuple{0, 0, kRelationFriendly}, std::tuple{0, 1, kRelationHostile},
                                             std::tuple{0, 2, kRelationNeutral}}) {
            m.get_team_relations(a).relations[static_cast<size_t>(b)] = relation;
            m.get_team_relations(b).relations[static_cast<size_t>(a)] = relation;
        }
    }
    void TearDown() override
    {
        m_victim->entity = nullptr;
        AgentCombatTest::TearDown();
    }

    int32_t sweep(Hit& hit)
    {
        hit.reset();
        float recoil = 0.0f;
        return hit_sweep(m_attacker->id(), m_attacker->items[kSwordSlot], nullptr, hit, m_attacker->attack, recoil);
    }

    resources::Skeleton m_skeleton;
    scene::Entity m_entity;
    Agent* m_victim = nullptr;
    Agent* m_attacker = nullptr;
};

TEST_F(HitSweepTest, WhatTheBladeFinds)
{
    struct Case {
        const char* name;
        int32_t victim_team;
        float offset;          // of the blade's path from the victim, metres along x
        float progress;        // of the attacker's swing
        int32_t victim_upper;  // -1 or the block raised
        bool shield;
        bool previous_frame;
        int32_t result;
    };
    const Case cases[] = {
        {"an enemy in the path", 1, 0.0f, 0.5f, -1, false, true, kSweepAgentStruck},
        {"an enemy three metres aside", 1, 3.0f, 0.5f, -1, false, true, kSweepNothing},
        {"an enemy behind a raised shield", 1, 0.0f, 0.5f, kHitSweepDefendLeftSwing, true, true, kSweepBlocked},
        {"a friend mid-swing", 0, 0.0f, 0.5f, -1, false, true, kSweepFriendInTheWay},
        {"a friend late in the swing", 0, 0.0f, 0.7f, -1, false, true, kSweepNothing},
        {"a neutral", 2, 0.0f, 0.5f, -1, false, true, kSweepNeutralStruck},
        {"no weapon frame a frame ago", 1, 0.0f, 0.5f, -1, false, false, kSweepNothing},
    };
    for (const Case& c : cases) {
        m_victim->set_team(c.victim_team);
        m_victim->has_pending_hit = 0;
        m_victim->channels[kUpperChannel].action = c.victim_upper;
        m_victim->channels[kUpperChannel].progress = 0.95f;
        m_victim->items[kShieldSlot] = c.shield ? script::ItemSlot(1, 200) : script::ItemSlot();
        m_victim->wielded[1] = c.shield ? kShieldSlot : -1;
        m_attacker->attack.reset();
        swing_across(m_attacker->attack, c.offset);
        if (!c.previous_frame) {
            core::Position missing = m_attacker->attack.previous_blade_frame();
            missing.origin.x = kMissingBladeFrame;
            m_attacker->attack.set_previous_blade_frame(missing);
        }
        m_attacker->channels[kUpperChannel].progress = c.progress;
        Hit hit;
        EXPECT_EQ(sweep(hit), c.result) << c.name;
        EXPECT_EQ(m_victim->has_pending_hit, c.result == kSweepAgentStruck ? 1 : 0) << c.name;
        EXPECT_EQ(m_attacker->attack.hit_agent, c.result == kSweepAgentStruck ? 1 : 0) << c.name;
    }
}

TEST_F(HitSweepTest, AStruckEnemyReceivesTheBlowAtTheBoneItTouched)
{
    swing_across(m_attacker->attack, 0.0f);
    m_attacker->channels[kUpperChannel].progress = 0.5f;
    Hit hit;
    ASSERT_EQ(sweep(hit), kSweepAgentStruck);
    ASSERT_EQ(m_victim->has_pending_hit, 1);
    const Hit& pending = m_victim->pending_hit;
    EXPECT_EQ(pending.attacker, m_attacker->id());
    EXPECT_EQ(pending.bone, 1);
    EXPECT_NEAR(pending.point.z, kBladeHeight, 0.02f);
    EXPECT_LT(std::fabs(pending.point.x), 0.3f) << "on the body, not where the blade began";
    EXPECT_EQ(pending.damage_type, 0) << "a swing of a sword cuts";
    EXPECT_GT(pending.raw_damage, 0.0f);
    EXPECT_NEAR(pending.impact_direction.y, -1.0f, 1e-5f) << "from the attacker to the victim";
    EXPECT_NEAR(pending.swing_direction.x, -1.0f, 1e-5f) << "the way the tip moved";
    EXPECT_EQ(pending.weapon.kind, 0);
    EXPECT_FLOAT_EQ(hit.damage, pending.damage) << "the caller sees the damage after armour";
}

// Missiles over the same figure, which here also holds a shield bone in
// front of its chest, facing the shooter, and a body for the shield test.
class MissileSweepTest : public HitSweepTest {
protected:
    void SetUp() override
    {
        HitSweepTest::SetUp();
        m_skeleton.bones.resize(static_cast<size_t>(kMissileShieldBone) + 1);
        resources::SkeletonBone& shield = m_skeleton.bones[static_cast<size_t>(kMissileShieldBone)];
        shield.parent = 0;
        shield.model_frame.set_identity();
        shield.model_frame.s = core::Vec4{1.0f, 0.0f, 0.0f, 0.0f};
        shield.model_frame.f = core::Vec4{0.0f, 0.0f, 1.0f, 0.0f};
        shield.model_frame.u = core::Vec4{0.0f, 1.0f, 0.0f, 0.0f};  // the shield's face looks at the shooter
        shield.model_frame.origin = core::Vec4{0.0f, 0.35f, kBladeHeight - 0.2f, 1.0f};
        shield.local_frame = shield.model_frame;
        pose_stick_figure(m_entity, m_skeleton);
        m_entity.collision_body = std::make_unique<resources::CapsuleBody>(0.3f, core::Vec4{0.0f, 0.0f, 0.2f, 1.0f},
                                                                           core::Vec4{0.0f, 0.0f, 1.7f, 1.0f});
    }
    void TearDown() override { HitSweepTest::TearDown(); }

    // An arrow of the attacker flying along -y at the body's height, `offset`
    // aside, that flew from 0.8 m to 0.3 m in front of the victim this frame.
    Missile& arrow(float offset)
    {
        Mission& m = the_mission();
        const core::Vec4 from{offset, 1.0f, kBladeHeight, 1.0f};
        const int32_t id = m.launch_missile(false, from, core::Vec4{0.0f, -1.0f, 0.0f, 0.0f},
                                            script::ItemSlot(kBowKind, 0), script::ItemSlot(kArrowsKind, 0),
                                            m_attacker->id(), 50.0f, 50.0f, -1);
        Missile& missile = m.get_missile(id);
        missile.previous_position = core::Vec4{offset, 0.8f, kBladeHeight, 1.0f};
        missile.position = core::Vec4{offset, 0.3f, kBladeHeight, 1.0f};
        return missile;
    }
};

TEST_F(MissileSweepTest, WhatAnArrowFinds)
{
    struct Case {
        const char* name;
        int32_t victim_team;
        float offset;  // of the arrow's path from the victim, metres along x
        bool shield;
        int32_t result;
        int32_t state;  // of the missile after the sweep
        bool pending_hit;
    };
    const Case cases[] = {
        {"an enemy's body", 1, 0.0f, false, kSweepAgentStruck, kMissileFlying, true},
        {"an enemy's raised shield", 1, 0.0f, true, kSweepBlocked, kMissileInShield, false},
        {"past everyone", 1, 3.0f, false, kSweepNothing, kMissileFlying, false},
        {"a friend of an AI shooter", 0, 0.0f, false, kSweepFriendMissile, kMissileEnded, false},
        {"a neutral", 2, 0.0f, false, kSweepNeutralStruck, kMissileEnded, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_victim->set_team(c.victim_team);
        m_victim->has_pending_hit = 0;
        m_victim->items[kShieldSlot] = c.shield ? script::ItemSlot(1, 200) : script::ItemSlot();
        m_victim->wielded[1] = c.shield ? kShieldSlot : -1;
        Missile& missile = arrow(c.offset);
        Hit hit;
        hit.reset();
        float recoil = 0.0f;
        EXPECT_EQ(missile_sweep(*m_attacker, missile, hit, recoil), c.result);
        EXPECT_FLOAT_EQ(recoil, 1.0f);
        EXPECT_EQ(missile.state, c.state);
        EXPECT_EQ(m_victim->has_pending_hit, c.pending_hit ? 1 : 0);
        if (c.shield) {
            EXPECT_EQ(missile.stuck_agent, m_victim->id());
        }
        if (!c.pending_hit)
            continue;
        const Hit& pending = m_victim->pending_hit;
        EXPECT_EQ(pending.attacker, m_attacker->id());
        EXPECT_EQ(pending.bone, 1) << "the body's bone, which the arrow crossed";
        EXPECT_NEAR(pending.point.z, kBladeHeight, 0.02f);
        EXPECT_NEAR(pending.point.y, 0.15f, 0.03f) << "where the arrow entered the body";
        EXPECT_EQ(pending.missile, &missile);
        EXPECT_NE(pending.flags & kHitFlagMissile, 0u);
        EXPECT_EQ(pending.weapon.kind, kBowKind);
        EXPECT_LT(pending.impact_direction.y, -0.9f) << "along the flight";
        EXPECT_GT(pending.raw_damage, 0.0f);
        EXPECT_EQ(missile.attack.hit_agent, 1);
    }
}

class HitSweepMissionTest : public FlatSiteBattleTest {
protected:
    void SetUp() override
    {
        FlatSiteBattleTest::SetUp();
        load_item_kinds({sword_text(), bow_text(), arrows_text()});
        std::ostringstream text;
        text << "1\nmt_battle Battle 0 0 Battle\n2\n"
             << "0 4098 0 0 1 0\n"
             << "1 8193 0 0 1 0\n"
             << "0\n";
        load_flat_site_battle(text.str());
        campaign().parties = {{3, {.stacks = {{kSoldier, 1, 0, 0, 0}}}}, {5, {.stacks = {{kSoldier, 1, 0, 0, 0}}}}};
        the_mission().prepare(0, 0, 0, 0, {-1, 5}, 0, 1);
        build_stick_figure(m_skeleton);
    }

    // Starts the mission and poses the defending side's soldier as the
    // stick figure; the two sides are enemies. False when a side is missing.
    bool start_with_sides(Agent*& attacker, Agent*& victim)
    {
        Mission& m = the_mission();
        m.start();
        m.get_team_relations(0).relations[1] = kRelationHostile;
        m.get_team_relations(1).relations[0] = kRelationHostile;
        Agent* sides[2] = {nullptr, nullptr};
        for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
             m.agent_pool.next_live_index(id))
            if (m.get_agent(id).is_human() && m.get_agent(id).team >= 0 && m.get_agent(id).team < 2)
                sides[m.get_agent(id).team] = &m.get_agent(id);
        attacker = sides[0];
        victim = sides[1];
        if (!attacker || !victim || !victim->entity)
            return false;
        pose_stick_figure(*victim->entity, m_skeleton);
        victim->scale = 1.0f;  // the test's troops have no skin to give a scale
        stand_at_position(*victim);
        return true;
    }

    // The attacker, a metre in front of the victim with a sword, releases a swing across its body.
    static void release_swing_at(Agent& attacker, const Agent& victim)
    {
        attacker.items[0] = script::ItemSlot(0, 0);
        attacker.wielded[0] = 0;
        attacker.attack.reset();
        attacker.attack.attack_phase = kAttackReleasing;
        attacker.melee.current_attack = ActionPair{200, 201};
        ActionChannel& upper = attacker.channels[kUpperChannel];
        upper.action = 201;
        upper.requested = 201;
        upper.progress = 0.5f;
        swing_across(attacker.attack, 0.0f);
        const core::Vec4 shift{victim.position.x, victim.position.y, victim.position.z, 0.0f};
        core::Position previous = attacker.attack.previous_blade_frame();
        core::Position current = attacker.attack.blade_frame();
        previous.origin = previous.origin + shift;
        current.origin = current.origin + shift;
        attacker.attack.set_previous_blade_frame(previous);
        attacker.attack.set_blade_frame(current);
    }

    resources::Skeleton m_skeleton;
};

TEST_F(HitSweepMissionTest, ABlowInAStartedMissionReachesItsVictimsPendingHit)
{
    Agent* attacker_of = nullptr;
    Agent* victim_of = nullptr;
    ASSERT_TRUE(start_with_sides(attacker_of, victim_of));
    Agent& attacker = *attacker_of;
    Agent& victim = *victim_of;
    release_swing_at(attacker, victim);
    victim.has_pending_hit = 0;
    attacker.update_melee_attack(0.01f);
    EXPECT_EQ(victim.has_pending_hit, 1);
    EXPECT_EQ(victim.pending_hit.attacker, attacker.id());
    EXPECT_EQ(victim.pending_hit.bone, 1);
    EXPECT_EQ(attacker.attack.hit_agent, 1);
}

// The blow's visible side in a started mission: applying the hit the
// sweep queued stains the meshes the victim's skeleton carries, at the
// point struck, in the victim's blood colour.
TEST_F(HitSweepMissionTest, ABlowInAStartedMissionStainsTheVictimsMeshes)
{
    Mission& m = the_mission();
    Agent* attacker_of = nullptr;
    Agent* victim_of = nullptr;
    ASSERT_TRUE(start_with_sides(attacker_of, victim_of));
    Agent& attacker = *attacker_of;
    Agent& victim = *victim_of;
    auto tunic = std::make_unique<resources::MetaMesh>();
    tunic->add_mesh(0, std::make_unique<resources::Mesh>());
    resources::Mesh& cloth = *tunic->get_mesh(0, 0);
    static_cast<scene::SkeletonEntityAnimator&>(*victim.entity->animator)
        .animator()
        .add_whole_body_mesh(std::move(tunic));
    m.camera_frame.origin = victim.position + core::Vec4{0.0f, 3.0f, 1.5f, 0.0f};  // someone sees it
    // Face to face, so that the swing lands with its full weight.
    attacker.position = victim.position + core::Vec4{0.0f, 1.0f, 0.0f, 0.0f};
    attacker.set_facing_vector(core::Vec3{0.0f, -1.0f, 0.0f});

    release_swing_at(attacker, victim);
    victim.has_pending_hit = 0;
    attacker.update_melee_attack(0.01f);
    ASSERT_EQ(victim.has_pending_hit, 1);
    const core::Vec4 struck = victim.pending_hit.point;
    EXPECT_TRUE(cloth.marks.empty());
    victim.apply_pending_hit();
    ASSERT_EQ(cloth.marks.size(), 1u);
    const resources::MeshMark& mark = cloth.marks[0];
    EXPECT_NEAR(mark.point.x, struck.x, 1e-5f);
    EXPECT_NEAR(mark.point.z, struck.z, 1e-5f);
    EXPECT_EQ(mark.color, 0xFF660202u) << "no skin: the default blood";
    EXPECT_GT(mark.radius, 0.0f);
    EXPECT_GT(mark.intensity, 0.0f);
}

TEST_F(HitSweepMissionTest, AnArrowInAStartedMissionReachesItsVictimsPendingHit)
{
    Mission& m = the_mission();
    Agent* shooter = nullptr;
    Agent* victim = nullptr;
    ASSERT_TRUE(start_with_sides(shooter, victim));
    constexpr int32_t kBow = 1;
    constexpr int32_t kArrows = 2;
    // Two metres in front of the victim at its chest, flying straight at it.
    const core::Vec4 from = victim->position + core::Vec4{0.0f, 2.0f, kBladeHeight, 0.0f};
    const int32_t id = m.launch_missile(false, from, core::Vec4{0.0f, -1.0f, 0.0f, 0.0f}, script::ItemSlot(kBow, 0),
                                        script::ItemSlot(kArrows, 0), shooter->id(), 50.0f, 50.0f, -1);
    ASSERT_GE(id, 0);
    victim->has_pending_hit = 0;
    for (int32_t frame = 0; frame < 10 && victim->has_pending_hit == 0; ++frame) {
        core::advance_clock(core::kMissionClock, 0.02f);
        m.update_missiles(0.02f);
    }
    EXPECT_EQ(victim->has_pending_hit, 1);
    EXPECT_EQ(victim->pending_hit.attacker, shooter->id());
    EXPECT_EQ(victim->pending_hit.bone, 1);
    EXPECT_NE(victim->pending_hit.flags & kHitFlagMissile, 0u);
    EXPECT_EQ(victim->pending_hit.weapon.kind, kBow);
}

}  // namespace

}  // namespace zyn::mission

namespace zyn::mission {
namespace {

// A horse without armour in the blade's path: it takes the blow, the blade
// cuts through with 0.4 to 0.6 of its power and goes on, and no further
// horse is tested in the same attack.
TEST_F(HitSweepTest, ABladeCutsThroughAnUnarmouredHorseAndGoesOn)
{
    m_victim->kind = kAgentHorse;
    // A riderless horse belongs to no side: the template lets it be hurt.
    the_mission().template_flags |= kTemplateHorsesHittable;
    swing_across(m_attacker->attack, 0.0f);
    m_attacker->channels[kUpperChannel].progress = 0.5f;
    Hit hit;
    EXPECT_EQ(sweep(hit), kSweepNothing);
    EXPECT_EQ(m_victim->has_pending_hit, 1);
    EXPECT_EQ(m_victim->pending_hit.attacker, m_attacker->id());
    EXPECT_EQ(m_attacker->attack.hit_horse, 1);
    EXPECT_GE(m_attacker->attack.power, 0.4f);
    EXPECT_LE(m_attacker->attack.power, 0.6f);
    m_victim->has_pending_hit = 0;
    EXPECT_EQ(sweep(hit), kSweepNothing);
    EXPECT_EQ(m_victim->has_pending_hit, 0) << "one horse per attack";
}

}  // namespace
}  // namespace zyn::mission
