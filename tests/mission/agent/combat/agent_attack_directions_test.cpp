// Attack and defence directions: which directions a weapon allows on foot
// and mounted, the bits of a direction, the choice when the weapon allows
// none, the attack pairs, and the searches for an attacking enemy (the
// agent grid's wrapped aliases excluded) and a horse to mount.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

#include "config/battle_settings.h"
#include "config/campaign_settings.h"
#include "input/input_state.h"
#include "scene/entities/entity.h"
#include "core/random/crt_random.h"
#include "mission/agent/animation/action_numbers.h"
#include "mission/agent/combat/agent_combat_fixture.h"

namespace zyn::mission {
namespace {

// Builds small item and troop tables, puts agents with them into the shared mission, and compares
// the direction functions with tables of expected answers. A capability mask passes through the
// item kind and the wielded slot to the allowed directions, and from those to the AI's or the
// player's choice. Mouse, pressed key, camera, control modes and random seed are process-wide
// state, so a test sets what it depends on just before the call. Kinds must be loaded before an
// agent wields them, and the generator seeded before a pick whose draws are counted.
class AgentAttackDirectionsTest : public AgentCombatTest {
protected:
    void SetUp() override
    {
        AgentCombatTest::SetUp();
        // Each team is reset with its own index. The enemy search below depends on the result:
        // teams 0 and 1 must be hostile, and team 0 must not be hostile to itself.
        for (int32_t team = 0; team < kRelationTeamCount; ++team)
            the_mission().get_team_relations(team).reset(team);
    }

    // A horse under the agent.
    Agent& mount_on_horse(Agent& rider)
    {
        // The link goes both ways by id, the horse naming its rider and the rider its mount, so
        // both fields must be set together. The rider's reference is used again after add_agent,
        // so adding an agent must not move those already there.
        Agent& horse = add_agent(kAgentHorse, rider.team);
        horse.rider = rider.id();
        rider.mount = horse.id();
        return horse;
    }

    // The player's mouse motion of the frame, put back afterwards.
    void set_mouse(float x, float y)
    {
        input::input_state().smoothed_mouse_x = x;
        input::input_state().smoothed_mouse_y = y;
    }
    void TearDown() override
    {
        // The mouse motion lives in the global input state and outlasts the fixture, so a later
        // test would read the last case's motion if it were not zeroed here.
        set_mouse(0.0f, 0.0f);
        AgentCombatTest::TearDown();
    }

    // Two tests switch bAiDecideDirectionAccordingToDamage. Google Test builds a new fixture for
    // each test, so the guard is made anew each time, before SetUp runs.
    test_support::SettingsGuard<config::settings::BattleAiSettings> m_ai{config::settings::battle_ai};
};

// Both questions are put to the same agent: whether the direction is allowed, and whether an
// attack action comes back for it. They must agree, or an agent could be allowed a direction it
// has no action for.
TEST_F(AgentAttackDirectionsTest, TheCapabilityTableDecidesEachDirection)
{
    struct Case {
        const char* what;
        // A bit of H is written as its value shifted up by 32, so 0x200000ull << 32 is bit 53 of
        // the whole. The ull suffix is needed, as shifting a 32-bit value by 32 is undefined.
        uint64_t capabilities;  // low half C, high half H
        bool shield;
        bool mounted;
        // The index is the direction number used by the loop below, so the order thrust, right,
        // left, overswing must not change.
        bool allowed[4];  // thrust, right, left, overswing
    };
    // The same bit can give different answers: 0x40 allows the right swing with the second hand
    // empty, is refused beside a shield, and counts for nothing when mounted. 0x1, 0x2 and
    // 0x4000000 hold both on foot and on horseback, while the mounted swings have bits of their
    // own, 0x800000 for right and 0x1000000 for left.
    const Case cases[] = {
        {"one-handed swings without a shield", 0x40, false, false, {false, true, false, false}},
        {"one-handed swings with a shield", 0x40, true, false, {false, false, false, false}},
        {"swings that need no free hand", 0x4 | 0x8, true, false, {false, true, true, false}},
        {"thrust with a free hand", 0x10, false, false, {true, false, false, false}},
        {"thrust 0x100 needs the free hand", 0x100, true, false, {false, false, false, false}},
        {"plain thrust", 0x1, true, false, {true, false, false, false}},
        {"couched-style thrust", 0x4000000, true, false, {true, false, false, false}},
        {"high thrust bit", 0x800000ull << 32, true, false, {true, false, false, false}},
        {"overswing 0x20 free", 0x20, false, false, {false, false, false, true}},
        {"overswing 0x2", 0x2, true, false, {false, false, false, true}},
        {"high overswing needs a free hand", 0x200000ull << 32, true, false, {false, false, false, false}},
        {"high overswing 0x400000", 0x400000ull << 32, true, false, {false, false, false, true}},
        {"mounted swings", 0x800000 | 0x1000000, true, true, {false, true, true, false}},
        {"mounted ignores the foot bits", 0x40 | 0x80 | 0x10, false, true, {false, false, false, false}},
        {"mounted thrust and overswing", 0x1 | 0x2, false, true, {true, false, false, true}},
        {"mounted right swing only", 0x800000, true, true, {false, true, false, false}},
        {"mounted left swing only", 0x1000000, true, true, {false, false, true, false}},
        {"mounted couched-style thrust", 0x4000000, true, true, {true, false, false, false}},
    };
    script::ItemText shield;
    shield.flags = script::kItemTypeShield;
    // The shield takes kind 0, so the weapon of case i becomes kind i + 1. The second loop counts
    // kinds up from 1 and must walk the cases in this same order.
    std::vector<script::ItemText> kinds{shield};
    for (const Case& c : cases) {
        script::ItemText weapon;
        weapon.flags = script::kItemTypeOneHanded;
        weapon.capabilities = c.capabilities;
        kinds.push_back(weapon);
    }
    load_items(kinds);
    int32_t kind = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh agent for each case keeps the shield or horse of an earlier case from changing
        // the answer.
        Agent& agent = add_human();
        wield(agent, 0, 0, kind++);
        if (c.shield)
            wield(agent, 1, 1, 0);
        if (c.mounted)
            mount_on_horse(agent);
        for (int32_t d = 0; d < kDirectionCount; ++d) {
            EXPECT_EQ(agent.can_attack_in_direction(d), c.allowed[d]) << "direction " << d;
            // A ready action of -1 means that there is no attack in this direction.
            EXPECT_EQ(agent.choose_direction_attack_actions(d).ready != -1, c.allowed[d]) << "direction " << d;
        }
        // 4 is one past the last direction and must be refused, not looked up.
        EXPECT_FALSE(agent.can_attack_in_direction(4));
    }
}

TEST_F(AgentAttackDirectionsTest, FistsAllowEveryDirectionAndDirectionsMapToTheirBits)
{
    Agent& agent = add_human();
    // The agent wields nothing, so these are the bare-handed pairs. They don't rise with the
    // direction: thrust, direction 0, has the highest pair, 215 and 216, and right, direction 1,
    // the lowest, 200 and 201.
    const ActionPair fists[] = {{215, 216}, {200, 201}, {205, 206}, {210, 211}};
    const uint32_t attack_bits[] = {0x1000, 0x400, 0x200, 0x800};
    // Each defence bit is the attack bit of the same direction shifted left by four, as 0x400
    // becomes 0x4000 for direction 1.
    const uint32_t defend_bits[] = {0x10000, 0x4000, 0x2000, 0x8000};
    for (int32_t d = 0; d < kDirectionCount; ++d) {
        EXPECT_TRUE(agent.can_attack_in_direction(d));
        EXPECT_EQ(agent.choose_attack_actions(d), fists[d]);
        EXPECT_EQ(attack_direction_to_bit(d), attack_bits[d]);
        EXPECT_EQ(defend_direction_to_bit(d), defend_bits[d]);
        EXPECT_EQ(attack_direction_of_bits(attack_bits[d]), d);
        // Decoding the ready action must lead back to phase 0 and the same direction: 200 gives
        // {0, 1}.
        EXPECT_EQ(decode_attack_action(fists[d].ready), (ActionPhase{0, d}));
    }
    // A direction outside 0 to 3 gives no bit at all, so a failed choice can be turned into input
    // without pressing anything.
    EXPECT_EQ(attack_direction_to_bit(4), 0u);
    EXPECT_EQ(attack_direction_to_bit(kNoAttackDirection), 0u);
    EXPECT_EQ(defend_direction_to_bit(4), 0u);
}

TEST_F(AgentAttackDirectionsTest, AWeaponThatAllowsNoDirectionGivesNoAttack)
{
    script::ItemText useless;
    useless.flags = script::kItemTypeOneHanded;
    // Both damages are above zero, so the pick by damage has something to weigh. Only the
    // capabilities, left unset, can rule the directions out.
    useless.thrust_damage = 20;
    useless.swing_damage = 25;
    load_items({useless});
    for (bool by_damage : {false, true}) {
        SCOPED_TRACE(by_damage);
        config::settings::battle_ai.bAiDecideDirectionAccordingToDamage = by_damage;
        Agent& agent = add_human();
        agent.controller = kControllerAi;
        wield(agent, 0, 0, 0);
        // The failed choice is carried through the later steps too: no direction, then no input
        // bit, then an empty action pair.
        const int32_t direction = agent.choose_attack_direction();
        EXPECT_EQ(direction, kNoAttackDirection);
        EXPECT_EQ(attack_direction_to_bit(direction), 0u);
        EXPECT_EQ(agent.choose_attack_actions(direction), ActionPair{});
    }
}

TEST_F(AgentAttackDirectionsTest, ARandomPickLandsOnAnAllowedDirection)
{
    script::ItemText swinger;
    swinger.flags = script::kItemTypeOneHanded;
    swinger.capabilities = 0x4 | 0x8;  // swings only
    load_items({swinger});
    Agent& agent = add_human();
    agent.controller = kControllerAi;
    wield(agent, 0, 0, 0);
    // The fixed seed makes the 50 picks the same on each run, so a failure can be repeated.
    core::crt_srand(7);
    for (int32_t i = 0; i < 50; ++i) {
        const int32_t d = agent.choose_attack_direction();
        EXPECT_TRUE(d == kDirectionRight || d == kDirectionLeft) << d;
    }
}

TEST_F(AgentAttackDirectionsTest, TheAttackingEnemyIsFoundInsideTheSquareOnly)
{
    Agent& defender = add_human(0, core::Vec4{});
    defender.look.direction = core::Vec4{1.0f, 0.0f, 0.0f, 0.0f};
    // An enemy readying a right swing 384 m away shares the defender's grid cell.
    Agent& far = add_human(1, core::Vec4{384.0f, 0.0f, 0.0f, 0.0f});
    // Action 200 is the ready action of the right swing, which marks this agent as attacking. It
    // also faces the defender, so its distance is what must rule it out.
    far.channels[kUpperChannel].action = 200;
    far.look.direction = core::Vec4{-1.0f, 0.0f, 0.0f, 0.0f};
    EXPECT_EQ(defender.find_attacking_enemy(), -1);
    // Mode 0 takes the block from the enemy found rather than from mouse or keys. With no enemy
    // found it falls back to the thrust block.
    EXPECT_EQ(defender.choose_defend_bit(0), kInputDefendThrust);

    Agent& near = add_human(1, core::Vec4{2.0f, 0.0f, 0.0f, 0.0f});
    near.channels[kUpperChannel].action = 200;  // swing right: blocked with 0x4000
    near.look.direction = core::Vec4{-1.0f, 0.0f, 0.0f, 0.0f};
    EXPECT_EQ(defender.find_attacking_enemy(), near.id());
    EXPECT_EQ(defender.choose_defend_bit(0), kInputDefendLeft);

    // A friend attacking is no threat.
    near.team = 0;
    // The far enemy is still attacking, so -1 also shows that it does not step in once the near
    // one has become a friend.
    EXPECT_EQ(defender.find_attacking_enemy(), -1);
}

TEST_F(AgentAttackDirectionsTest, AHorseAheadIsChosenToMountUnlessTooDifficult)
{
    script::ItemText horse_kind;
    horse_kind.flags = script::kItemTypeHorse;
    horse_kind.difficulty = 3;
    load_items({horse_kind});
    Agent& rider = add_human(0, core::Vec4{});
    Agent& horse = add_agent(kAgentHorse, 0);
    horse.position = core::Vec4{0.0f, 1.0f, 0.0f, 0.0f};
    horse.horse_item = script::ItemSlot(0, 0);
    // The search goes through the agent grid, so the horse is added by hand, after its position is
    // set because add takes that position. The returned cell is kept on the agent.
    horse.grid_cell = the_mission().agent_grid.add(&horse, horse.position);
    // Without a troop the riding skill is 0: difficulty 3 is too much.
    EXPECT_EQ(rider.find_horse_to_mount(), -1);
    script::TroopText troop;
    // Skill 3 meets difficulty 3 exactly, so an equal skill is enough. Rider and horse stay as
    // they were, and only the troop changes the answer from -1 to the horse's id.
    troop.skills = {{script::kSkillRiding, 3}};
    set_all_skill_max_levels(10);
    load_troops(troop.text(), 1);
    rider.troop = 0;
    EXPECT_EQ(rider.find_horse_to_mount(), horse.id());
}

// The player's attack by the mouse (Y scaled by 1.5), the mouse with both
// axes reversed, and the direction keys; a refused pick falls back.
TEST_F(AgentAttackDirectionsTest, ThePlayerAttacksByMouseOrKeys)
{
    script::ItemText overswinger;
    overswinger.flags = script::kItemTypeOneHanded;
    // The thrust and the left swing are both refused to this weapon, which lets two mouse rows and
    // one key row reach the fallback.
    overswinger.capabilities = 0x2;  // overswing only
    load_items({overswinger});
    struct Case {
        const char* what;
        // Attack modes: 1 is the mouse, 2 the reversed mouse, 3 the keys. Blocking numbers the
        // last two the other way round.
        int32_t mode;
        float x, y;
        int32_t key;
        bool overswing_only;
        int32_t direction;
    };
    // With the motion (1, -1) the scaled Y is -1.5, larger than the 1 of X, so the vertical axis
    // wins and gives a thrust. Keys 0 to 3 are forward, backward, left and right, and another
    // value such as 7 gives a thrust. A refused thrust becomes an overswing and a refused swing a
    // thrust. That replacement is not checked again: the left swing ends as a thrust though 0x2
    // does not allow one.
    const Case cases[] = {
        {"mouse right", 1, 1.0f, 0.0f, 0, false, kDirectionLeft},
        {"mouse down", 1, 0.0f, -1.0f, 0, false, kDirectionThrust},
        {"mouse left", 1, -1.0f, 0.0f, 0, false, kDirectionRight},
        {"mouse up", 1, 0.0f, 1.0f, 0, false, kDirectionOverswing},
        {"mouse right, more down than right", 1, 1.0f, -1.0f, 0, false, kDirectionThrust},
        {"reversed mouse right", 2, 1.0f, 0.0f, 0, false, kDirectionRight},
        {"reversed mouse up", 2, 0.0f, 1.0f, 0, false, kDirectionThrust},
        {"mouse down, thrust refused: overswing", 1, 0.0f, -1.0f, 0, true, kDirectionOverswing},
        {"mouse right, left refused: thrust", 1, 1.0f, 0.0f, 0, true, kDirectionThrust},
        {"key forward", 3, 0.0f, 0.0f, 0, false, kDirectionOverswing},
        {"key backward", 3, 0.0f, 0.0f, 1, false, kDirectionThrust},
        {"key left", 3, 0.0f, 0.0f, 2, false, kDirectionLeft},
        {"key right", 3, 0.0f, 0.0f, 3, false, kDirectionRight},
        {"key backward, thrust refused", 3, 0.0f, 0.0f, 1, true, kDirectionOverswing},
        {"no key", 3, 0.0f, 0.0f, 7, false, kDirectionThrust},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Agent& agent = add_human();
        // Without the weapon the agent fights with its fists, which allow all four directions, so
        // the bare choice shows.
        if (c.overswing_only)
            wield(agent, 0, 0, 0);
        config::settings::battle.iAttackControl = c.mode;
        set_mouse(c.x, c.y);
        the_mission().direction_key = c.key;
        EXPECT_EQ(agent.choose_player_attack_direction(-1), c.direction);
        // Riding, the mounted key decides.
        Agent& rider = add_human();
        if (c.overswing_only)
            wield(rider, 0, 0, 0);
        mount_on_horse(rider);
        config::settings::battle.iMountedAttackControl = c.mode;
        // The foot setting is put to 0 before the rider is asked, so an answer that matches the
        // case can't have come from it. The next pass sets it again.
        config::settings::battle.iAttackControl = 0;
        if (!c.overswing_only) {
            EXPECT_EQ(rider.choose_player_attack_direction(-1), c.direction);
        }
    }
}

// The player's block by the mouse, the reversed mouse and the keys.
TEST_F(AgentAttackDirectionsTest, ThePlayerBlocksByMouseOrKeys)
{
    struct Case {
        // Block modes: 1 is the mouse, 3 the reversed mouse, 2 the keys.
        int32_t mode;
        float x, y;
        int32_t key;
        uint32_t bit;
    };
    // Up and down are the reverse of attacking: mouse up or the forward key attacks with an
    // overswing but blocks a thrust or an overswing according to the table here, mouse up giving
    // the thrust block and key 0 the overswing block. The motion (1, -1) again goes to the
    // vertical axis, and the unknown key 9 ends in the thrust block.
    const Case cases[] = {
        {1, 1.0f, 0.0f, 0, kInputDefendRight},      {1, 0.0f, -1.0f, 0, kInputDefendOverswing},
        {1, -1.0f, 0.0f, 0, kInputDefendLeft},      {1, 0.0f, 1.0f, 0, kInputDefendThrust},
        {1, 1.0f, -1.0f, 0, kInputDefendOverswing}, {3, 1.0f, 0.0f, 0, kInputDefendLeft},
        {3, 0.0f, -1.0f, 0, kInputDefendThrust},    {2, 0.0f, 0.0f, 0, kInputDefendOverswing},
        {2, 0.0f, 0.0f, 1, kInputDefendThrust},     {2, 0.0f, 0.0f, 2, kInputDefendLeft},
        {2, 0.0f, 0.0f, 3, kInputDefendRight},      {2, 0.0f, 0.0f, 9, kInputDefendThrust},
    };
    Agent& agent = add_human();
    for (const Case& c : cases) {
        set_mouse(c.x, c.y);
        the_mission().direction_key = c.key;
        EXPECT_EQ(agent.choose_defend_bit(c.mode), c.bit) << c.mode << " " << c.x << " " << c.y << " " << c.key;
    }
}

// The automatic attack aims at the target through the camera: aside it
// swings towards it, low it overswings, ahead it thrusts (or swings
// towards the target's side when the thrust is refused); a rider swings
// to the side it looks at.
TEST_F(AgentAttackDirectionsTest, TheAutomaticAttackAimsAtTheTargetThroughTheCamera)
{
    script::ItemText swinger;
    swinger.flags = script::kItemTypeOneHanded;
    swinger.capabilities = 0x4 | 0x8 | 0x800000 | 0x1000000;  // swings only, on foot and riding
    load_items({swinger});
    // Control mode 0 is the automatic attack. Both settings get it, as the cases contain walkers
    // and riders.
    config::settings::battle.iAttackControl = 0;
    config::settings::battle.iMountedAttackControl = 0;
    Mission& m = the_mission();
    // Turned back by the aim, the camera looks along +y with +z up.
    m.camera_frame = core::Position{};
    m.camera_frame.rotate_x(std::numbers::pi_v<float> / 2.0f);
    scene::Entity body;
    struct Case {
        const char* what;
        float x, z;  // of the point aimed at, 10 m ahead
        bool swings_only;
        bool riding;
        float look_x;  // the rider's look direction (x, 0), facing +y: negative looks left
        bool galloping;
        int32_t direction;
    };
    // On foot a target to the right asks for kDirectionLeft. The two slow riders get the opposite
    // of what that rule would give, so these rows prove that the look direction decides in the
    // saddle. An offset of 0.1 at 10 m still counts as ahead, while 3 counts as aside.
    const Case cases[] = {
        {"target to the left", -3.0f, 0.0f, false, false, 0.0f, false, kDirectionRight},
        {"target to the right", 3.0f, 0.0f, false, false, 0.0f, false, kDirectionLeft},
        {"target low", 0.0f, -2.0f, false, false, 0.0f, false, kDirectionOverswing},
        {"target ahead", 0.1f, 0.0f, false, false, 0.0f, false, kDirectionThrust},
        {"target ahead to the right, no thrust", 0.1f, 0.0f, true, false, 0.0f, false, kDirectionLeft},
        {"target ahead to the left, no thrust", -0.1f, 0.0f, true, false, 0.0f, false, kDirectionRight},
        {"galloping, looking left", 3.0f, 0.0f, true, true, -1.0f, true, kDirectionLeft},
        {"galloping, looking right", -3.0f, 0.0f, true, true, 1.0f, true, kDirectionRight},
        {"riding slowly, target right but looking right", 3.0f, 0.0f, true, true, 1.0f, false, kDirectionRight},
        {"riding slowly, target left but looking left", -3.0f, 0.0f, true, true, -1.0f, false, kDirectionLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Agent& target = add_agent(kAgentHorse, 1);
        // The height is lowered by 0.7 so that the point aimed at ends up at c.z: for the low
        // target the horse stands at -2.7 and is aimed at -2.
        target.position = core::Vec4{c.x, 10.0f, c.z - 0.7f, 0.0f};  // a horse is aimed at 0.7 m up
        target.entity = &body;
        Agent& agent = add_human();
        agent.facing = core::Vec4{0.0f, 1.0f, 0.0f, 0.0f};
        agent.look.direction = core::Vec4{c.look_x, 1.0f, 0.0f, 0.0f};
        if (c.swings_only)
            wield(agent, 0, 0, 0);
        if (c.riding) {
            Agent& horse = mount_on_horse(agent);
            if (c.galloping)
                horse.local_speed = {2.0f, 2.0f};
        }
        EXPECT_EQ(agent.choose_player_attack_direction(target.id()), c.direction);
        // The entity is a local of this test, so the target must not keep pointing at it.
        target.entity = nullptr;
    }
}

// An AI rider swings to the side it looks at; a weapon of a special style
// always thrusts; picked by damage, the swings weigh 0.75 of their damage.
TEST_F(AgentAttackDirectionsTest, AnAiRiderSwingsWhereItLooksAndDamageWeighsThePick)
{
    script::ItemText styled;
    styled.flags = script::kItemTypeOneHanded;
    // 0x4 and 0x8 allow swings only, yet 0x1000 makes the choice a thrust: the style is decided
    // before the allowed directions matter.
    styled.capabilities = 0x4 | 0x8 | 0x1000;
    script::ItemText thruster;
    thruster.flags = script::kItemTypeOneHanded;
    thruster.capabilities = 0x1 | 0x4;  // thrust and right swing
    thruster.thrust_damage = 10;
    thruster.swing_damage = 4;  // weighs max(trunc(3), 1)
    load_items({styled, thruster});
    for (const float look_x : {-1.0f, 1.0f}) {
        Agent& rider = add_human();
        rider.controller = kControllerAi;
        rider.facing = core::Vec4{0.0f, 1.0f, 0.0f, 0.0f};
        rider.look.direction = core::Vec4{look_x, 0.0f, 0.0f, 0.0f};
        mount_on_horse(rider);
        EXPECT_EQ(rider.choose_attack_direction(), look_x < 0.0f ? kDirectionLeft : kDirectionRight);
    }
    Agent& styled_agent = add_human();
    styled_agent.controller = kControllerAi;
    wield(styled_agent, 0, 0, 0);
    EXPECT_EQ(styled_agent.choose_attack_direction(), kDirectionThrust);

    config::settings::battle_ai.bAiDecideDirectionAccordingToDamage = true;
    Agent& agent = add_human();
    agent.controller = kControllerAi;
    wield(agent, 0, 0, 1);
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        core::crt_srand(seed);
        // The swing weighs 4 x 0.75 = 3, so the weights add up to 13. A remainder of 0 to 9 picks
        // the thrust, 10 to 12 the right swing.
        const int32_t m = core::crt_rand() % 13;  // weights 10 and 3
        (void)core::crt_rand();
        const int32_t expected = m < 10 ? kDirectionThrust : kDirectionRight;
        const int32_t after = core::crt_rand();
        // Seeding again rewinds the stream, so the agent sees the draws just predicted. The value
        // after them matches only if the choice took exactly two, which is why the unused second
        // draw is made above too.
        core::crt_srand(seed);
        EXPECT_EQ(agent.choose_attack_direction(), expected) << seed;
        EXPECT_EQ(core::crt_rand(), after) << "two draws, seed " << seed;
    }
}

// A random pick that draws the same direction twice takes the mirror one
// as its second, before any further draw.
TEST_F(AgentAttackDirectionsTest, ARepeatedRandomPickTakesTheMirrorDirection)
{
    script::ItemText right_or_overswing;
    right_or_overswing.flags = script::kItemTypeOneHanded;
    right_or_overswing.capabilities = 0x4 | 0x2;
    load_items({right_or_overswing});
    Agent& agent = add_human();
    agent.controller = kControllerAi;
    wield(agent, 0, 0, 0);
    const std::set<int32_t> allowed{kDirectionRight, kDirectionOverswing};
    int32_t mirrored = 0;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        core::crt_srand(seed);
        const int32_t i = core::crt_rand() % 4;
        const int32_t j = core::crt_rand() % 4;
        // Only seeds that draw left twice are of use. Left is refused to this weapon, so the
        // answer must come from its mirror, right, and a third draw would show as a shifted
        // stream.
        if (i != j || i != kDirectionLeft)
            continue;
        ++mirrored;
        const int32_t after = core::crt_rand();
        core::crt_srand(seed);
        EXPECT_EQ(agent.choose_attack_direction(), kDirectionRight) << seed;
        EXPECT_EQ(core::crt_rand(), after) << "no further draw, seed " << seed;
    }
    // Without this the test would pass even if no seed had reached the checks.
    EXPECT_GT(mirrored, 0);
}

}  // namespace
}  // namespace zyn::mission
