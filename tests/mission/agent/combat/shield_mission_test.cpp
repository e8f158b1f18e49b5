// Blocks and shields through the mission's own frame, on the flat site
// with the Sample's skeletons, animations and items: a scripted swordsman
// swings from the right at a shield bearer who holds the matching block,
// and the blade's sweep meets the block. The defender answers the blow
// with its block reaction and waits before its next attack; a shield worn
// down to its last hit point breaks off as a loose piece; the player's own
// shield of a campaign mission keeps its wear in the troop's equipment.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log/log.h"
#include "core/math/math_constants.h"
#include "core/random/crt_random.h"
#include "core/seam.h"
#include "mission/agent/animation/action_numbers.h"
#include "mission/agent/combat/combat_controls.h"
#include "mission/agent/combat/combat_hooks.h"
#include "mission/ai/ai_sample_battle_fixture.h"
#include "mission/hits/hit_sweep.h"
#include "mission/mission.h"
#include "mission/objects/mission_object.h"
#include "mission/teams/team_relations.h"
#include "platform/physics/physics_world.h"
#include "scene/entities/entity.h"
#include "scene/physics/physics_bridge.h"
#include "script/items/item_kind.h"
#include "script/records/troop.h"

namespace zyn::mission {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int32_t kMaxFrames = 60 * 20;
constexpr uint32_t kSwingRightBit = 0x400;
constexpr uint32_t kBlockSwingRightBit = 0x4000;
constexpr int32_t kClearUpper = -100;

// What the defender did in the frame its block stopped the blade.
struct BlockSeen {
    bool seen = false;
    platform::PhysicsVector piece_velocity;  // of a piece that broke off then
    int32_t defend_ready = -1;               // the block in progress
    int32_t upper_requested = -1;            // the defender's upper-body request right after
    float next_attack_in = 0.0f;             // the attack-allowed stamp's elapsed time then
};
BlockSeen g_block;
int32_t g_defender = -1;

int32_t watch_for_block(Agent& agent, const script::ItemSlot& weapon, Hit& hit, AttackState& attack, float& recoil)
{
    const int32_t result = hit_sweep(agent.id(), weapon, nullptr, hit, attack, recoil);
    if (result == kSweepBlocked && !g_block.seen) {
        const Agent& defender = mission()->get_agent(g_defender);
        g_block = {true,
                   {},
                   defender.melee.current_defend.ready,
                   defender.channels[kUpperChannel].requested,
                   defender.melee_timers[2].get_elapsed_seconds()};
        const Mission& m = *mission();
        for (int32_t id = 0; id < m.mission_object_pool.capacity(); ++id) {
            if (!m.is_live_mission_object(id) || m.get_mission_object(id).type != kObjectBrokenShield)
                continue;
            const scene::Entity* piece = m.get_mission_object(id).entity;
            if (piece && piece->rigid_body)
                g_block.piece_velocity = piece->rigid_body->linear_velocity();
        }
    }
    return result;
}

std::vector<std::string> g_messages;
void record_message(const core::EngineString& text, uint32_t argb)
{
    g_messages.push_back(std::string(text.c_str()) + " " + std::to_string(argb));
}

class ShieldMissionTest : public SampleBattleAiTest {
protected:
    void SetUp() override
    {
        SampleBattleAiTest::SetUp();
        if (HasFatalFailure())
            return;
        prepare_soldier_on_each_side();
        Mission& m = the_mission();
        m.start();
        m.get_team_relations(0).relations[1] = kRelationHostile;
        m.get_team_relations(1).relations[0] = kRelationHostile;
        const std::vector<Agent*> first = humans_of_team(0);
        const std::vector<Agent*> second = humans_of_team(1);
        ASSERT_EQ(first.size(), 1u);
        ASSERT_EQ(second.size(), 1u);
        attacker = first[0];
        defender = second[0];
        m_sword = script::find_item_kind_by_id("itm_arming_sword");
        m_shield = script::find_item_kind_by_id("itm_round_shield");
        ASSERT_GE(m_sword, 0);
        ASSERT_GE(m_shield, 0);
        arm(*attacker, false);
        arm(*defender, true);
        place_ai(*attacker, 10.0f, 0.0f, 0.0f);
        place_ai(*defender, 10.0f, 1.0f, core::kPi);
        for (Agent* agent : {attacker, defender}) {
            agent->controller = kControllerRemotePlayer;  // scripted below, not the AI
            (void)agent->set_action(kUpperChannel, kClearUpper);
        }
        g_block = BlockSeen{};
        g_defender = defender->id();
        g_messages.clear();
        core::set_screen_message_hook(&record_message);
    }
    void TearDown() override
    {
        core::set_screen_message_hook(nullptr);
        SampleBattleAiTest::TearDown();
    }

    void arm(Agent& agent, bool shield)
    {
        for (script::ItemSlot& slot : agent.items)
            slot = script::ItemSlot();
        agent.items[0] = script::ItemSlot(m_sword);
        agent.wielded = {0, -1};
        if (shield) {
            agent.items[1] = script::ItemSlot(m_shield);
            agent.wielded[1] = 1;
        }
    }

    // The attacker swings from the right, let go once fully ready; the
    // defender holds the block that answers it. Actions that played out
    // (a reaction, a flinch) are let go of, as the duel runner does.
    void script_frame()
    {
        for (Agent* agent : {attacker, defender}) {
            const ActionChannel& upper = agent->channels[kUpperChannel];
            const bool played_out = upper.action >= 0 && upper.progress >= 1.0f && upper.requested == upper.action;
            const bool kept = upper.action == agent->melee.current_attack.ready ||
                              upper.action == agent->melee.current_attack.release ||
                              decode_defend_action(upper.action).phase >= 0;
            if (played_out && !kept)
                (void)agent->set_action(kUpperChannel, kClearUpper);
        }
        const AttackState& attack = attacker->attack;
        const bool readying = attack.attack_phase == kAttackReadying;
        const bool hold = attack.attack_phase == kAttackIdle ||
                          (readying && attacker->channels[kUpperChannel].progress < 0.99f);
        attacker->action_controls = hold ? kSwingRightBit : 0u;
        defender->action_controls = kBlockSwingRightBit;
        attacker->movement_controls = 0;
        defender->movement_controls = 0;
    }

    // Frames of the duel until the first blocked blow (true) or the limit.
    bool fight_until_blocked()
    {
        HitSweepStep* const held = hit_sweep_seam().current();
        hit_sweep_seam().set(watch_for_block);
        for (int32_t frame = 0; frame < kMaxFrames && !g_block.seen; ++frame) {
            script_frame();
            the_mission().update(kFrame, false);
        }
        hit_sweep_seam().set(held);
        return g_block.seen;
    }

    // The live broken-off shields of the mission.
    static std::vector<const MissionObject*> broken_shields()
    {
        std::vector<const MissionObject*> found;
        const Mission& m = the_mission();
        for (int32_t id = 0; id < m.mission_object_pool.capacity(); ++id)
            if (m.is_live_mission_object(id) && m.get_mission_object(id).type == kObjectBrokenShield)
                found.push_back(&m.get_mission_object(id));
        return found;
    }

    Agent* attacker = nullptr;
    Agent* defender = nullptr;
    int32_t m_sword = -1;
    int32_t m_shield = -1;
};

TEST_F(ShieldMissionTest, ABlockedSwingPlaysTheDefendersLightReactionAndDelaysItsNextAttack)
{
    ASSERT_TRUE(fight_until_blocked()) << "the blade met the raised shield";
    ASSERT_GE(defend_group_base(g_block.defend_ready), 0) << "the defender was holding a block";
    // A swing of a sword on a plain block: far below twice the round shield's resistance.
    EXPECT_EQ(g_block.upper_requested, defend_reaction_action(g_block.defend_ready, 0));
    EXPECT_NEAR(g_block.next_attack_in, -0.02f, 1e-3f);
    EXPECT_GT(defender->items[1].get_current_hit_points(), 0) << "the shield held";
    EXPECT_TRUE(broken_shields().empty());
}

TEST_F(ShieldMissionTest, AShieldAtItsLastHitPointBreaksOffAsALoosePiecePushedByTheBlow)
{
    // A physics world for the piece to fall in.
    scene::physics_bridge().start();
    ASSERT_TRUE(scene::physics_bridge().create_world(core::Vec4{-200, -200, -200, 0}, core::Vec4{200, 200, 200, 0}));
    defender->items[1].set_hit_points(1);
    const bool blocked = fight_until_blocked();
    const std::vector<const MissionObject*> pieces = broken_shields();
    const size_t piece_count = pieces.size();
    const int32_t piece_kind = piece_count > 0 ? pieces[0]->kind : -1;
    const bool piece_timed = piece_count > 0 && pieces[0]->timed;
    const float piece_expiry = piece_count > 0 ? pieces[0]->expiry.get_elapsed_seconds() : 0.0f;
    const bool has_body = piece_count == 1u && pieces[0]->entity && pieces[0]->entity->rigid_body;
    const platform::PhysicsVector v = g_block.piece_velocity;  // as the blow left it
    const int32_t wielded_shield = defender->wielded[1];
    const bool slot_empty = defender->items[1].is_empty();
    const int32_t upper = defender->channels[kUpperChannel].requested;
    the_mission().clear();  // the piece's body leaves the world before the world goes
    scene::physics_bridge().shut_down();
    ASSERT_TRUE(blocked);
    EXPECT_EQ(wielded_shield, -1) << "the shield hand is empty";
    EXPECT_TRUE(slot_empty) << "the slot lost the shield";
    EXPECT_EQ(upper, 390) << "the broken-shield action";
    ASSERT_EQ(piece_count, 1u);
    EXPECT_EQ(piece_kind, m_shield);
    EXPECT_TRUE(piece_timed);
    EXPECT_NEAR(piece_expiry, -180.0f, 1.0f);
    ASSERT_TRUE(has_body) << "the piece falls on its own body";
    EXPECT_GT(v.x * v.x + v.y * v.y, 0.0f) << "the blow pushed the piece aside, not only down";
}

TEST_F(ShieldMissionTest, ThePlayersOwnShieldKeepsItsCampaignWearByItsModifier)
{
    Mission& m = the_mission();
    m.player_agent = defender->id();
    m.template_flags |= kTemplateHorsesHittable | kTemplateCopiesPlayerItems;
    script::Troop& troop = script::get_troop(defender->troop);
    struct Case {
        int32_t modifier;
        const char* message;
        int32_t kept_modifier;  // -1: the troop lost the shield
    };
    const Case cases[] = {
        {1, "ui_shield_broken", -1},
        {5, "ui_shield_cracked", 1},
        {0, "ui_shield_deformed", 5},
        {7, "ui_shield_deformed", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        script::ItemSlot own(m_shield);
        own.set_modifier(c.modifier);
        troop.equipment[1] = own;
        m.player_equipment[1] = own;
        g_messages.clear();
        // One break in five wears the shield: break fresh ones until it does.
        int32_t breaks = 0;
        for (; breaks < 100 && g_messages.empty(); ++breaks) {
            EXPECT_EQ(troop.equipment[1], own) << "no wear without its message";
            defender->items[1] = own;
            defender->item_from_troop[1] = 1;
            defender->wielded[1] = 1;
            defender->take_shield_damage(100000, defender->position, core::Vec4{0.0f, -1.0f, 0.0f, 0.0f});
            EXPECT_TRUE(defender->items[1].is_empty());
        }
        ASSERT_EQ(g_messages.size(), 1u);
        EXPECT_NE(g_messages[0].find(c.message), std::string::npos) << g_messages[0];
        EXPECT_NE(g_messages[0].find(std::to_string(0xFFDDBBBBu)), std::string::npos) << "in its colour";
        if (c.kept_modifier < 0) {
            EXPECT_TRUE(troop.equipment[1].is_empty());
            EXPECT_TRUE(m.player_equipment[1].is_empty());
        } else {
            EXPECT_EQ(troop.equipment[1].kind, m_shield);
            EXPECT_EQ(troop.equipment[1].get_modifier(), c.kept_modifier);
            EXPECT_EQ(troop.equipment[1].get_current_hit_points(), troop.equipment[1].get_hit_points());
            EXPECT_EQ(m.player_equipment[1].get_modifier(), c.kept_modifier);
        }
    }

    // Another agent's shield, or one the troop does not own, never wears the campaign's.
    script::ItemSlot own(m_shield);
    troop.equipment[1] = own;
    g_messages.clear();
    for (int32_t i = 0; i < 30; ++i) {
        defender->items[1] = own;
        defender->item_from_troop[1] = 0;
        defender->wielded[1] = 1;
        defender->take_shield_damage(100000, defender->position, core::Vec4{0.0f, -1.0f, 0.0f, 0.0f});
    }
    EXPECT_TRUE(g_messages.empty());
    EXPECT_EQ(troop.equipment[1], own);
}

}  // namespace
}  // namespace zyn::mission

namespace zyn::mission {
namespace {

TEST_F(ShieldMissionTest, AMissileIntoTheBackMeetsTheShieldCarriedThere)
{
    Mission& m = the_mission();
    m.player_agent = defender->id();
    // The shield on the back, the sword in hand; nothing else worn.
    defender->wielded = {0, -1};
    defender->refresh_wielded_items();
    defender->controller = kControllerAi;
    m.update(kFrame, false);  // the body's pose where he stands
    ASSERT_EQ(defender->find_back_shield().kind, m_shield);
    const int32_t shield_armour = defender->items[1].get_body_armor();
    // Where the shield hangs on him, and the way its face looks.
    const script::ItemCarryFrame carry = script::get_item_kind(m_shield).get_carry_frame();
    core::Position shield = defender->get_bone_frame(carry.bone).transform_to_global(carry.frame);
    shield.normalize_axes();
    const core::Vec4 into_face = shield.u * -1.0f;
    const core::Vec4 beside = shield.s * 0.45f;  // past the edge of a shield 0.4 m across
    struct Case {
        const char* what;
        core::Vec4 direction;
        core::Vec4 offset;  // of the missile's path from the shield's centre
        bool missile;
        bool wielded;
        int32_t hit_points;
        bool stopped;
    };
    const Case cases[] = {
        {"an arrow flying into the shield's face", into_face, {}, true, false, 100, true},
        {"an arrow along the shield's face", shield.f, {}, true, false, 100, false},
        {"an arrow from the other side", shield.u, {}, true, false, 100, false},
        {"an arrow passing beside the shield", into_face, beside, true, false, 100, false},
        {"a blade's blow on the shield", into_face, {}, false, false, 100, false},
        {"the shield held in hand", into_face, {}, true, true, 100, false},
        {"a shield of 10 hit points", into_face, {}, true, false, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_messages.clear();
        defender->items[1] = script::ItemSlot(m_shield);
        defender->items[1].set_hit_points(c.hit_points);
        defender->wielded[1] = c.wielded ? 1 : -1;
        Hit hit;
        hit.flags = c.missile ? kHitFlagMissile : 0u;
        hit.missile_direction = c.direction;
        hit.missile_position = shield.origin + c.offset - c.direction * 0.3f;
        hit.raw_damage = 40.0f;
        hit.damage_type = 1;
        hit.bone = 0;
        EXPECT_EQ(defender->back_shield_armour(hit), c.stopped ? shield_armour + 10 : 0);
        EXPECT_EQ(g_messages.size(), c.stopped ? 1u : 0u);
        if (c.stopped) {
            EXPECT_NE(g_messages[0].find("ui_hit_shield_on_back"), std::string::npos) << g_messages[0];
            EXPECT_NE(g_messages[0].find(std::to_string(0xFFFFFFFFu)), std::string::npos) << "in white";
        }
        // With nothing worn, only the back shield soaks anything.
        g_messages.clear();
        defender->apply_armour(hit);
        EXPECT_EQ(hit.soaked > 0, c.stopped);
    }
}

}  // namespace
}  // namespace zyn::mission
