// Agent state, equipment and AI orders run by the script machine on a
// mission's agents: hit points, scripted hits, the tests that answer
// without testing, the silent ranges, velocity, the shield mended, the
// scripted target and the edge of the field, and agents a script may not
// name.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "operations/agent_operation_fixture.h"
#include "script/items/item_kind.h"

namespace zyn::operations {

namespace {

using test_support::reg;
using test_support::TestStatement;

// No test here expects -777 as a stored result, so finding it again proves that the operation
// wrote nothing.
constexpr int64_t kAgentStateUntouched = -777;  // what a register holds until an operation stores into it
// Used as an id that names no agent: the tests add a handful of agents each, nowhere near a
// hundred.
constexpr int32_t kNoAgent = 99;

// Adds only a scan of the log to the base fixture. Agents, registers, positions and the running of
// statements come from AgentOperationTest, and each table row below usually gets fresh agents so
// that rows cannot affect one another.
class AgentStateOperationsTest : public AgentOperationTest {
protected:
    // Whether any line logged so far holds a script error.
    [[nodiscard]] bool any_script_error() const
    {
        // The search covers all the lines the log holds, so one check after a loop speaks for all
        // its rows, as long as no row clears the log. Tests that do clear it for each row ask
        // logged() inside the loop instead.
        return std::any_of(log_lines().begin(), log_lines().end(),
                           [](const std::string& line) { return line.find("SCRIPT ERROR") != std::string::npos; });
    }
};

TEST_F(AgentStateOperationsTest, HitPointsReadAsPointsOrShareOfMaximum)
{
    struct Case {
        const char* what;
        float health;
        float maximum;
        int64_t absolute;
        int64_t stored;
    };
    // Both readings truncate. 37.8 points give 37, where rounding would give 38, and 37.8 of 50 is
    // 75.6 percent, stored as 75. That third row also shows that only absolute 1 is tried as
    // points, while 2 acts like 0. A maximum of 0 must store 0 and not divide.
    const Case cases[] = {
        {"points truncated", 37.8f, 50.0f, 1, 37},
        {"share in percent", 37.5f, 50.0f, 0, 75},
        {"any other absolute is a share", 37.8f, 50.0f, 2, 75},
        {"no maximum gives no share", 10.0f, 0.0f, 0, 0},
    };
    for (const Case& c : cases) {
        mission::Agent& agent = add_fighter(c.health, c.maximum);
        // Put back before each run, so that the 0 expected in the last row has to be a stored 0
        // and not a register left alone.
        r(0) = kAgentStateUntouched;
        run_statements({{script::kOpStoreAgentHitPoints, {reg(0), agent.id(), c.absolute}}});
        EXPECT_EQ(r(0), c.stored) << c.what;
    }
}

TEST_F(AgentStateOperationsTest, HitPointsSetWithinZeroAndTheMaximum)
{
    struct Case {
        const char* what;
        float maximum;
        int64_t value;
        int64_t absolute;
        float health;
    };
    // Points are held between 0 and the whole part of the maximum, so 80 against 50.5 gives 50 and
    // not 50.5. A share is worked out first and capped after: 50 percent of 50 is 25, while 300
    // percent of 40 would be 120 and ends at 40.
    const Case cases[] = {
        {"above a whole maximum: the maximum", 50.0f, 80, 1, 50.0f},
        {"above a fractional maximum: its whole part", 50.5f, 80, 1, 50.0f},
        {"negative points: none", 50.0f, -5, 1, 0.0f},
        {"percent of the maximum", 50.0f, 50, 0, 25.0f},
        {"over a hundred percent: the maximum", 40.0f, 300, 0, 40.0f},
    };
    for (const Case& c : cases) {
        // The starting 10 points differ from every expected result, so an order that did nothing
        // would fail in each row.
        mission::Agent& agent = add_fighter(10.0f, c.maximum);
        run_statements({{script::kOpSetAgentHitPoints, {agent.id(), c.value, c.absolute}}});
        EXPECT_FLOAT_EQ(agent.health, c.health) << c.what;
        // The ceiling has to move together with the health: it is the new health rounded up to a
        // whole number. An operation that set health alone would leave the two out of step.
        EXPECT_EQ(agent.health_ceiling, static_cast<int32_t>(std::ceil(c.health))) << c.what;
    }
}

TEST_F(AgentStateOperationsTest, ScriptedHitIsCappedThenScaledByTheAttackersFactor)
{
    load_items({script::ItemText{}});  // kind 0: no weapon of the hit's own
    struct Case {
        const char* what;
        int64_t damage;
        float factor;
        float health_after;
    };
    // The order of cap and factor shows in the first row: 5000 is cut to 1000, halved to 500, and
    // 2000 - 500 leaves 1500. Scaling first would give 2500, cut to 1000, and leave 1000. In the
    // last row neither the statement nor the empty hand supplies damage, so the health stays
    // whole.
    const Case cases[] = {
        {"damage over 1000 counts as 1000", 5000, 0.5f, 1500.0f},
        {"plain damage", 300, 1.0f, 1700.0f},
        {"no damage and nothing in hand", 0, 1.0f, 2000.0f},
    };
    for (const Case& c : cases) {
        mission::Agent& attacker = add_fighter(100.0f, 100.0f);
        attacker.factors[mission::kFactorMeleeDamage] = c.factor;
        // 2000 points are more than the largest capped hit can take, so no row ends at zero health
        // and each loss can be read exactly.
        mission::Agent& victim = add_fighter(2000.0f, 2000.0f, 1);
        run_statements({{script::kOpDealAgentHit, {attacker.id(), victim.id(), c.damage, 0}}});
        EXPECT_FLOAT_EQ(victim.health, c.health_after) << c.what;
        // The hit is settled inside the operation. A flag still set would mean that a hit was left
        // waiting on the victim, even after the damage had been taken off.
        EXPECT_EQ(victim.has_pending_hit, 0) << c.what;
    }
}

TEST_F(AgentStateOperationsTest, ScriptedHitOnAFallenAgentDoesNothing)
{
    mission::Agent& attacker = add_fighter(100.0f, 100.0f);
    mission::Agent& victim = add_fighter(40.0f, 100.0f, 1);
    // Only the status is changed and the 40 points stay, so it must be the status that stops the
    // hit. Without that check the 30 points of damage would leave 10.
    victim.status = mission::kAgentWounded;
    run_statements({{script::kOpDealAgentHit, {attacker.id(), victim.id(), 30, 0}}});
    EXPECT_FLOAT_EQ(victim.health, 40.0f);
}

TEST_F(AgentStateOperationsTest, TestsAnswerForTheAgent)
{
    mission::Agent& alive = add_fighter(10.0f, 10.0f);
    mission::Agent& horse = add_agent(mission::kAgentHorse, 1);
    // The controller alone makes the horse a player's. It is set on the horse itself, and the test
    // for AI has to answer from there although the agent is not human.
    horse.controller = mission::kControllerRemotePlayer;
    mission::Agent& wounded = add_fighter(0.0f, 10.0f);
    wounded.status = mission::kAgentWounded;
    struct Case {
        const char* what;
        TestStatement statement;
        bool result;
    };
    // run_statements returns the condition left after the statement, so the last column is the
    // answer a script would branch on. The two rows without a player therefore give true for an
    // agent of team 1, which says nothing about its side.
    const Case cases[] = {
        {"alive", {script::kOpAgentIsAlive, {alive.id()}}, true},
        {"wounded is not alive", {script::kOpAgentIsAlive, {wounded.id()}}, false},
        {"wounded", {script::kOpAgentIsWounded, {wounded.id()}}, true},
        {"human", {script::kOpAgentIsHuman, {alive.id()}}, true},
        {"a horse is no human", {script::kOpAgentIsHuman, {horse.id()}}, false},
        {"AI", {script::kOpAgentIsAi, {alive.id()}}, true},
        {"a player's horse is not AI", {script::kOpAgentIsAi, {horse.id()}}, false},
        {"a live id", {script::kOpAgentIdIsLive, {alive.id()}}, true},
        {"a free id, without a word", {script::kOpAgentIdIsLive, {kNoAgent}}, false},
        // Without a player agent nothing is tested and the condition stays.
        {"ally without a player", {script::kOpAgentIsAlly, {horse.id()}}, true},
        {"player's side without a player", {script::kOpAgentIsOnPlayerSide, {horse.id()}}, true},
    };
    for (const Case& c : cases) {
        // Cleared for each row, so that an error is charged to the statement that logged it. The
        // row with the free id needs this most: it must answer false silently, where the other
        // tests report an id that is not live.
        clear_log();
        EXPECT_EQ(run_statements({c.statement}), c.result) << c.what;
        EXPECT_FALSE(logged("SCRIPT ERROR")) << c.what;
    }
}

// Allies are the player's friends; the player's side is its friends
// unless the mission's side word makes the enemies the side the test names.
TEST_F(AgentStateOperationsTest, AlliesAndThePlayersSideFollowRelationsAndTheSideWord)
{
    mission::Mission& m = the_mission();
    // Every team's relations are put to their starting state, on which the rows below rely: agents
    // of team 0 are friends of each other and team 1 is their enemy.
    for (int32_t team = 0; team < mission::kRelationTeamCount; ++team)
        m.get_team_relations(team).reset(team);
    mission::Agent& player = add_fighter(10.0f, 10.0f, 0);
    mission::Agent& friend_agent = add_fighter(10.0f, 10.0f, 0);
    mission::Agent& enemy = add_fighter(10.0f, 10.0f, 1);
    // This must be set before the rows run. With no player agent both operations leave the
    // condition true, and the rows that expect true would pass without any relation being looked
    // at.
    m.player_agent = player.id();
    struct Case {
        const char* what;
        int32_t side_mode;
        int32_t other_side;
        script::Opcode opcode;
        int32_t agent;
        bool result;
    };
    // For the player's side, word 0 picks the friends and word 1 the enemies, while word 2 leaves
    // the choice to other_side: 1 picks the friends, 0 the enemies. The same two agents thus swap
    // answers as the words change. The ally rows run with word 0.
    const Case cases[] = {
        {"a friend is an ally", 0, 0, script::kOpAgentIsAlly, friend_agent.id(), true},
        {"an enemy is no ally", 0, 0, script::kOpAgentIsAlly, enemy.id(), false},
        {"side word 0: friends", 0, 0, script::kOpAgentIsOnPlayerSide, friend_agent.id(), true},
        {"side word 0: not enemies", 0, 0, script::kOpAgentIsOnPlayerSide, enemy.id(), false},
        {"side word 2, second 1: friends", 2, 1, script::kOpAgentIsOnPlayerSide, friend_agent.id(), true},
        {"side word 1: enemies", 1, 0, script::kOpAgentIsOnPlayerSide, enemy.id(), true},
        {"side word 1: not friends", 1, 0, script::kOpAgentIsOnPlayerSide, friend_agent.id(), false},
        {"side word 2, second 0: enemies", 2, 0, script::kOpAgentIsOnPlayerSide, enemy.id(), true},
    };
    for (const Case& c : cases) {
        // Both words live on the mission and outlast a run, so each row writes both and takes
        // nothing over from the row before.
        m.side_mode = c.side_mode;
        m.other_side = c.other_side;
        EXPECT_EQ(run_statements({{c.opcode, {c.agent}}}), c.result) << c.what;
    }
}

TEST_F(AgentStateOperationsTest, SilentRangesStoreNothing)
{
    mission::Agent& agent = add_fighter(10.0f, 10.0f);
    struct Case {
        const char* what;
        TestStatement statement;
    };
    // The values lie just outside the ranges: 2 above and -1 below the hands 0 and 1, and 4 above
    // the prop slots. The agent itself is live, so the silence cannot come from a bad agent id.
    const Case cases[] = {
        {"hand 2", {script::kOpStoreAgentWieldedItem, {reg(0), agent.id(), 2}}},
        {"hand -1", {script::kOpStoreAgentWieldedItem, {reg(0), agent.id(), -1}}},
        {"attached prop slot 4", {script::kOpStoreAgentAttachedProp, {reg(0), agent.id(), 4}}},
    };
    for (const Case& c : cases) {
        clear_log();
        r(0) = kAgentStateUntouched;
        run_statements({c.statement});
        // A script that reads the register after such a call finds whatever was there before.
        // Nothing like -1 is stored to tell it that the hand or slot was refused.
        EXPECT_EQ(r(0), kAgentStateUntouched) << c.what;
        EXPECT_FALSE(logged("SCRIPT ERROR")) << c.what;
    }
}

TEST_F(AgentStateOperationsTest, ScriptedTargetSnapsToGroundOnlyInsideTheScene)
{
    mission::Agent& agent = add_fighter(10.0f, 10.0f);
    // The field spans 0 to 100 on both axes, so x 150 is outside and the point 50, 50 is inside.
    the_mission().outer_bounds = {0.0f, 0.0f, 100.0f, 100.0f};
    struct Case {
        const char* what;
        core::Vec4 origin;
        int64_t snap;
        float z;
    };
    // The ground here lies at height 0, so a snapped target drops from 7 to 0. Outside the field
    // the height stays 7 although the snap was asked for.
    const Case cases[] = {
        {"outside keeps its height", {150.0f, 50.0f, 7.0f, 0.0f}, 1, 7.0f},
        {"inside drops to the ground", {50.0f, 50.0f, 7.0f, 0.0f}, 1, 0.0f},
        {"no snap keeps its height", {50.0f, 50.0f, 7.0f, 0.0f}, 0, 7.0f},
    };
    for (const Case& c : cases) {
        // Set anew for each row, because the operation writes the snapped height back into this
        // register.
        pos(3) = core::kIdentityPosition;
        pos(3).origin = c.origin;
        // A period other than 0 is needed here, or the reset to 0 checked below could not be told
        // from a period left alone.
        agent.ai.behaviour_period = 5.0f;
        run_statements({{script::kOpSetAgentScriptedTarget, {agent.id(), 3, c.snap, 0}}});
        // The script's own position and the agent's destination must agree after the order. A
        // script that uses the register again afterwards works with the snapped point, not the one
        // it passed in.
        EXPECT_FLOAT_EQ(pos(3).origin.z, c.z) << c.what;
        EXPECT_FLOAT_EQ(agent.ai.scripted_destination.origin.z, c.z) << c.what;
        EXPECT_EQ(agent.ai.scripted_move_mode, 1) << c.what;
        EXPECT_FLOAT_EQ(agent.ai.behaviour_period, 0.0f) << c.what << ": keep 0 asks for a new choice";
    }
    // The loop left the period at 0, so it is raised again to show that the next order keeps it.
    // Position 3 still holds the last row's point, 50, 50, 7, and is the target of that order.
    agent.ai.behaviour_period = 5.0f;
    // The operands are the agent, the position register, the snap and the keep flag. The held
    // order leaves move mode 4 where the plain one leaves 1, and the second statement copies the
    // destination into register 4 in the same run.
    run_statements({{script::kOpSetAgentScriptedTargetHeld, {agent.id(), 3, 0, 1}},
                    {script::kOpStoreAgentScriptedTarget, {4, agent.id()}}});
    EXPECT_EQ(agent.ai.scripted_move_mode, 4);
    EXPECT_FLOAT_EQ(agent.ai.behaviour_period, 5.0f) << "keep 1 leaves the choice to its time";
    EXPECT_FLOAT_EQ(pos(4).origin.x, 50.0f);
    run_statements({{script::kOpClearAgentScriptedTarget, {agent.id()}}});
    EXPECT_EQ(agent.ai.scripted_move_mode, 0);
}

TEST_F(AgentStateOperationsTest, OrdersSetTheirValues)
{
    mission::Agent& agent = add_fighter(10.0f, 10.0f);
    mission::Agent& enemy = add_fighter(10.0f, 10.0f, 1);
    // The orders run as one batch on one agent, each writing fields of its own. The two progress
    // orders go to different channels, so neither overwrites the other.
    run_statements({
        {script::kOpSetAgentSpeedLimit, {agent.id(), 36}},
        {script::kOpSetAgentActionProgress, {agent.id(), 250, 1}},
        {script::kOpSetAgentActionProgress, {agent.id(), -250, 0}},
        {script::kOpSetAgentTargetAgent, {agent.id(), enemy.id()}},
        {script::kOpSetAgentRidingSpeed, {agent.id(), 150}},
        {script::kOpSetAgentAttack, {agent.id(), 2, 1}},
        {script::kOpSetAgentDefence, {agent.id(), 3, 1500}},
        {script::kOpSetAgentNoDeath, {agent.id(), 1}},
        {script::kOpSetAgentMovementCap, {agent.id(), 2500}},
    });
    // The whole numbers of a script are scaled on the way in, each order by its own measure: 36 /
    // 3.6 gives a speed limit of 10, a progress of 250 gives 0.5 with its sign kept, a riding
    // speed of 150 gives 1.5, and the 1500 and 2500 of the last orders are thousandths, 1.5 and
    // 2.5.
    EXPECT_FLOAT_EQ(agent.ai.speed_limit, 10.0f);
    EXPECT_FLOAT_EQ(agent.channels[1].progress, 0.5f);
    EXPECT_FLOAT_EQ(agent.channels[0].progress, -0.5f);
    EXPECT_EQ(agent.script_values.target_agent, enemy.id());
    // The kind is stored beside the id. Code that reads the target needs both, since the id alone
    // does not tell an agent target from another sort.
    EXPECT_EQ(agent.script_values.ai_target_kind, mission::kAiTargetAgent);
    // Naming a target also makes the decision timer look at least 10000 seconds old, so a wait of
    // ordinary length measured on it is already over.
    EXPECT_GE(agent.ai.decision_timer.get_elapsed_seconds(), 10000.0f);
    EXPECT_FLOAT_EQ(agent.action_speed, 1.5f);
    EXPECT_EQ(agent.ai.scripted_attack_direction, 2);
    EXPECT_EQ(agent.ai.scripted_attack_hold, 1);
    EXPECT_EQ(agent.ai.scripted_defence_direction, 3);
    EXPECT_FLOAT_EQ(agent.ai.scripted_defence_duration, 1.5f);
    EXPECT_EQ(agent.no_death, 1);
    EXPECT_FLOAT_EQ(agent.ai.retreat_urge_scale, 2.5f);

    // Out of their ranges, the same operations change nothing.
    run_statements({
        {script::kOpSetAgentAttack, {agent.id(), 4, 0}},
        {script::kOpSetAgentDefence, {agent.id(), -3, 100}},
        {script::kOpSetAgentDefence, {agent.id(), 1, -1}},
        {script::kOpSetAgentRidingSpeed, {agent.id(), -1}},
        {script::kOpSetAgentActionProgress, {agent.id(), 10, 2}},
    });
    // The values of the first batch must survive. Direction 1 is a valid defence, but it came with
    // a duration of -1, so the whole order is dropped and the direction stays 3. An order is thus
    // taken complete or not at all.
    EXPECT_EQ(agent.ai.scripted_attack_direction, 2);
    EXPECT_EQ(agent.ai.scripted_defence_direction, 3);
    EXPECT_FLOAT_EQ(agent.action_speed, 1.5f);

    run_statements(
        {{script::kOpClearAgentTargetAgent, {agent.id()}}, {script::kOpStoreAgentBehavior, {reg(0), agent.id()}}});
    // No target is -1 and not 0, because 0 can be the id of a real agent.
    EXPECT_EQ(agent.script_values.target_agent, -1);
    // Compared with the agent's own field, so the test holds whichever behaviour the agent is in
    // at this point.
    EXPECT_EQ(r(0), agent.ai.behaviour);
}

TEST_F(AgentStateOperationsTest, OrdersForTheAiLeaveOtherAgentsAlone)
{
    mission::Agent& player = add_fighter(10.0f, 10.0f);
    // This controller is what sets the agent apart from the fighters in the other tests, which
    // obey the same orders.
    player.controller = mission::kControllerLocalPlayer;
    mission::Agent& enemy = add_fighter(10.0f, 10.0f, 1);
    pos(2).origin = core::Vec4{5.0f, 6.0f, 0.0f, 0.0f};
    run_statements({{script::kOpSetAgentTargetAgent, {player.id(), enemy.id()}},
                    {script::kOpSetAgentTargetPoint, {player.id(), 2}},
                    {script::kOpSetAgentMovementCap, {player.id(), 1000}}});
    EXPECT_EQ(player.script_values.target_agent, -1);
    // The kind must still be none after two orders of different sorts, one naming an agent and one
    // a point. Checking target_agent alone would miss a point that was accepted.
    EXPECT_EQ(player.script_values.ai_target_kind, mission::kAiTargetNone);
    EXPECT_FLOAT_EQ(player.ai.retreat_urge_scale, 1.0f);
}

TEST_F(AgentStateOperationsTest, WieldingAKindOnlyTheHeadHoldsDoesNothing)
{
    script::ItemText helmet;
    helmet.id = "itm_helmet";
    helmet.flags = script::kItemTypeHeadArmor;
    // The helmet becomes kind 0 here, the number that other tests give to an empty item. Operand 0
    // of the wield order below therefore names a real item.
    load_items({helmet});
    mission::Agent& agent = add_fighter(10.0f, 10.0f);
    // Slot 4 is the one place where the agent has the item, so the wield order does find the kind
    // but in a slot that cannot serve a hand.
    agent.items[4] = script::ItemSlot(0);
    run_statements({{script::kOpSetAgentWieldedItem, {agent.id(), 0}}});
    // Both hands and the scripted weapon slot are checked, since an order taken halfway could
    // leave the slot set while the hands stay empty.
    EXPECT_EQ(agent.wielded[0], -1);
    EXPECT_EQ(agent.wielded[1], -1);
    EXPECT_EQ(agent.script_values.weapon_slot, -1);
    EXPECT_FALSE(logged("SCRIPT ERROR")) << ::testing::PrintToString(log_lines());
}

TEST_F(AgentStateOperationsTest, LeavingNeedsAnAgentStillInItsFight)
{
    mission::Agent& dying = add_fighter(10.0f, 10.0f);
    // Death has begun, but no fade has. If the leave order looked at fade_out alone, it would take
    // this agent too.
    dying.death_state = mission::kDeathDying;
    mission::Agent& standing = add_fighter(10.0f, 10.0f);
    run_statements({{script::kOpMakeAgentLeave, {dying.id()}}, {script::kOpMakeAgentLeave, {standing.id()}}});
    EXPECT_EQ(dying.fade_out, 0);
    // The order does two things to a standing agent: it starts the fade and moves the agent to the
    // dying state. A second order would then meet the same state that protects the first agent
    // here.
    EXPECT_EQ(standing.fade_out, 1);
    EXPECT_EQ(standing.death_state, mission::kDeathDying);
}

TEST_F(AgentStateOperationsTest, KillingClearsNoDeathAndEndsTheFight)
{
    mission::Agent& agent = add_fighter(10.0f, 10.0f);
    // The flag is raised first to show that a scripted kill overrides it. It has to be cleared as
    // well, not merely passed over.
    agent.no_death = 1;
    run_statements({{script::kOpKillAgent, {agent.id()}}});
    EXPECT_EQ(agent.no_death, 0);
    EXPECT_FALSE(agent.is_alive());
}

TEST_F(AgentStateOperationsTest, AttachedPropsNeedALiveInstance)
{
    mission::Agent& agent = add_fighter(10.0f, 10.0f);
    // One allocation makes this the single live prop instance of the test, which is why prop + 7
    // can serve below as an id that is not live.
    const int32_t prop = the_mission().mission_object_pool.allocate();
    // Attaching takes the agent, the prop, the slot, the bone and the follow flag, so the slot is
    // 2 and the bone asked for is 5. The offset orders name the slot last, after the value, and
    // change one axis each.
    run_statements({{script::kOpAttachPropToAgent, {agent.id(), prop, 2, 5, 1}},
                    {script::kOpSetAttachedPropOffsetX, {agent.id(), 12, 2}},
                    {script::kOpSetAttachedPropOffsetZ, {agent.id(), -4, 2}},
                    {script::kOpStoreAgentAttachedProp, {reg(0), agent.id(), 2}}});
    EXPECT_EQ(r(0), prop);
    EXPECT_EQ(agent.attached_props.bones[2], 0);  // no skeleton: bone 0
    EXPECT_EQ(agent.attached_props.follow_bone[2], 1);
    // Each axis keeps its own value, so the later order for z must not wipe the x set before it.
    EXPECT_FLOAT_EQ(agent.attached_props.offsets[2].x, 12.0f);
    EXPECT_FLOAT_EQ(agent.attached_props.offsets[2].z, -4.0f);

    // A slot not used so far takes the bad id, so the -1 expected in it shows that the refused
    // prop was not stored even for a moment's use.
    run_statements({{script::kOpAttachPropToAgent, {agent.id(), prop + 7, 1, 0, 0}}});
    EXPECT_TRUE(reported("Invalid Scene_prop Instance ID: " + std::to_string(prop + 7)));
    EXPECT_EQ(agent.attached_props.ids[1], -1);
    // Slot 2 still holds the prop from the first batch, so this is a real change. As a prop id, -1
    // empties the slot, unlike another id that is not live.
    run_statements({{script::kOpAttachPropToAgent, {agent.id(), -1, 2, 0, 0}}});
    EXPECT_EQ(agent.attached_props.ids[2], -1);
}

// The velocity over the ground, the horse's for a rider, with z 0 and the
// register's axes as they were.
TEST_F(AgentStateOperationsTest, VelocityIsTheRegistersOriginOverTheGround)
{
    mission::Agent& walker = add_fighter(10.0f, 10.0f);
    walker.local_speed = {1.5f, -2.0f};
    mission::Agent& horse = add_agent(mission::kAgentHorse);
    horse.local_speed = {0.25f, 9.0f};
    mission::Agent& rider = add_fighter(10.0f, 10.0f);
    rider.local_speed = {4.0f, 4.0f};  // its own legs do not count while it rides
    // The link is made on the rider's side alone, and that is enough: the operation goes from the
    // rider to its mount and reads the speed there.
    rider.mount = horse.id();
    struct Case {
        const char* what;
        int32_t agent;
        float x;
        float y;
    };
    const Case cases[] = {
        {"on foot", walker.id(), 1.5f, -2.0f},
        {"riding: the horse's", rider.id(), 0.25f, 9.0f},
    };
    for (const Case& c : cases) {
        // A reference to the script's position register, so the checks after the run see what the
        // operation stored.
        core::Position& out = pos(3);
        out.set_identity();
        // The axis is turned upward, away from its identity direction, so an operation that wrote
        // a whole fresh position would be noticed.
        out.f = core::Vec4{0.0f, 0.0f, 1.0f, 0.0f};
        // Old values in all three parts, so that each must be overwritten. The 9 in z has to
        // become 0 and not stay behind.
        out.origin = core::Vec4{7.0f, 8.0f, 9.0f, 0.0f};
        run_statements({{script::kOpStoreAgentVelocity, {3, c.agent}}});
        EXPECT_FLOAT_EQ(out.origin.x, c.x) << c.what;
        EXPECT_FLOAT_EQ(out.origin.y, c.y) << c.what;
        EXPECT_FLOAT_EQ(out.origin.z, 0.0f) << c.what;
        EXPECT_FLOAT_EQ(out.f.z, 1.0f) << c.what << ": the axes stay";
    }
    EXPECT_FALSE(any_script_error());
}

// Only a shield held in the shield hand gets its hit points back.
TEST_F(AgentStateOperationsTest, TheShieldInTheShieldHandIsMended)
{
    constexpr int32_t kShieldKind = 1;  // kind 0 is the module's empty item
    constexpr int32_t kPaviseKind = 2;  // hit points, but no shield
    constexpr int32_t kFullShield = 120;
    constexpr uint32_t kBattered = 30;
    script::ItemText shield;
    shield.id = "itm_round_shield";
    shield.flags = script::kItemTypeShield;
    shield.hit_points = kFullShield;
    script::ItemText pavise;
    pavise.id = "itm_pavise";
    pavise.flags = script::kItemTypeWithHitPoints;
    pavise.hit_points = kFullShield;
    // An item's kind is its place in this list, so the order must match the two kind constants
    // above.
    load_items({script::ItemText{}, shield, pavise});
    struct Case {
        const char* what;
        int32_t kind;
        std::array<int32_t, mission::kHandCount> wielded;  // slot 2 holds the item
        bool hand_free;
        int32_t hit_points;
    };
    // A repair needs three things together: the item is a shield, wielded[1] points at its slot,
    // and the shield hand is not marked free. The first row meets all three and goes from 30 to
    // 120. Each row after it breaks one of them and must stay at 30.
    const Case cases[] = {
        {"a shield in the shield hand", kShieldKind, {-1, 2}, false, kFullShield},
        {"a shield carried, not held", kShieldKind, {-1, -1}, false, kBattered},
        {"a shield in the weapon hand", kShieldKind, {2, -1}, false, kBattered},
        {"a shield while the shield hand is free", kShieldKind, {-1, 2}, true, kBattered},
        {"another item with hit points in the shield hand", kPaviseKind, {-1, 2}, false, kBattered},
    };
    for (const Case& c : cases) {
        mission::Agent& agent = add_fighter(10.0f, 10.0f);
        // The slot is built anew with 30 points for each row, because a shield repaired in one row
        // would hide a missing repair in the next.
        agent.items[2] = script::ItemSlot(c.kind, kBattered);
        agent.wielded = c.wielded;
        agent.shield_hand_free = c.hand_free ? 1 : 0;
        run_statements({{script::kOpRepairAgentShield, {agent.id()}}});
        EXPECT_EQ(agent.items[2].get_current_hit_points(), c.hit_points) << c.what;
        // The repair must change the points of the item in place and not swap the item for
        // another.
        EXPECT_EQ(agent.items[2].kind, c.kind) << c.what;
    }
    EXPECT_FALSE(any_script_error());
}

TEST_F(AgentStateOperationsTest, AScriptedTargetIsThereFromItsOrderUntilItIsCleared)
{
    struct Case {
        const char* what;
        std::vector<TestStatement> orders;
        bool has_target;
    };
    // The range expression builds a temporary vector, which C++ keeps alive until the loop ends,
    // so the reference c stays valid in each pass.
    for (const Case& c : std::vector<Case>{
             {"never ordered", {}, false},
             {"ordered", {{script::kOpSetAgentScriptedTarget, {0, 4, 0, 1}}}, true},
             {"ordered and held", {{script::kOpSetAgentScriptedTargetHeld, {0, 4, 0, 1}}}, true},
             {"ordered, then cleared",
              {{script::kOpSetAgentScriptedTarget, {0, 4, 0, 1}}, {script::kOpClearAgentScriptedTarget, {0}}},
              false},
         }) {
        mission::Agent& agent = add_fighter(10.0f, 10.0f);
        // Taken by copy, since the row is const and its first operand has to be replaced by the id
        // of an agent that did not exist when the table was built.
        for (TestStatement order : c.orders) {
            order.operands[0] = agent.id();
            // Each order runs by itself, so the target has to be remembered on the agent from one
            // run to the next.
            run_statements({order});
        }
        EXPECT_EQ(run_statements({{script::kOpAgentHasScriptedTarget, {agent.id()}}}), c.has_target) << c.what;
    }
    EXPECT_FALSE(any_script_error());
}

// The byte that fading at the field's edge sets; a script's leave order
// sends the agent off the same way without it.
TEST_F(AgentStateOperationsTest, OnlyAnAgentThatFadedAtTheEdgeLeftAtTheBoundary)
{
    mission::Agent& sent_off = add_fighter(10.0f, 10.0f);
    run_statements({{script::kOpMakeAgentLeave, {sent_off.id()}}});
    // An assertion that stops the test: if the leave order had not started the fade, the false
    // expected for this agent below would prove nothing.
    ASSERT_EQ(sent_off.fade_out, 1);
    mission::Agent& at_edge = add_fighter(10.0f, 10.0f);
    // Set by hand, without moving the agent to the edge, so the test covers the reading of the
    // byte and not the rule that sets it.
    at_edge.left_at_boundary = 1;
    mission::Agent& fighting = add_fighter(10.0f, 10.0f);
    struct Case {
        const char* what;
        int32_t agent;
        bool left;
    };
    const Case cases[] = {
        {"sent off by a script", sent_off.id(), false},
        {"faded at the edge", at_edge.id(), true},
        {"still fighting", fighting.id(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run_statements({{script::kOpAgentLeftAtBoundary, {c.agent}}}), c.left) << c.what;
}

// Every operation of the family that names an agent that is not live
// reports it and changes nothing; tests keep their condition.
TEST_F(AgentStateOperationsTest, AgentThatIsNotLiveIsReportedAndNothingChanges)
{
    mission::Agent& agent = add_fighter(30.0f, 50.0f);
    mission::Agent& gone = add_fighter(30.0f, 50.0f);
    // The id is copied out before the agent is freed, and only the copy is used from there on.
    const int32_t gone_id = gone.id();
    ASSERT_TRUE(the_mission().agent_pool.free(gone_id));
    // The ids fail in different ways: freed, never used, and -1. Operations that name two agents
    // appear with the bad id in either place, so a check of the first operand alone would be
    // caught.
    const std::vector<TestStatement> statements = {
        {script::kOpAgentIsAlive, {gone_id}},
        {script::kOpStoreAgentHitPoints, {reg(0), kNoAgent, 1}},
        {script::kOpSetAgentHitPoints, {gone_id, 5, 1}},
        {script::kOpDealAgentHit, {agent.id(), kNoAgent, 10, 0}},
        {script::kOpDealAgentHit, {kNoAgent, agent.id(), 10, 0}},
        {script::kOpStoreAgentTroop, {reg(0), -1}},
        {script::kOpStoreAgentWieldedItem, {reg(0), gone_id, 0}},
        {script::kOpSetAgentTargetAgent, {agent.id(), gone_id}},
        {script::kOpSetAgentSpeedLimit, {kNoAgent, 36}},
        {script::kOpKillAgent, {gone_id}},
        {script::kOpStoreAgentAttachedProp, {reg(0), kNoAgent, 0}},
        {script::kOpStoreAgentVelocity, {0, kNoAgent}},
        {script::kOpRepairAgentShield, {gone_id}},
        {script::kOpAgentHasScriptedTarget, {gone_id}},
        {script::kOpAgentLeftAtBoundary, {kNoAgent}},
    };
    for (const TestStatement& statement : statements) {
        clear_log();
        r(0) = kAgentStateUntouched;
        // Even the tests among these return true here, for the condition stays as it was. A script
        // that asks whether a freed agent is alive gets true, so it must make sure of the id
        // first.
        EXPECT_TRUE(run_statements({statement})) << statement.word;
        EXPECT_TRUE(logged("SCRIPT ERROR: Invalid Agent ID: ")) << statement.word;
        EXPECT_EQ(r(0), kAgentStateUntouched) << statement.word;
    }
    // This agent was the attacker in one refused hit, the victim in another and the holder of a
    // refused target. None of that may show on it.
    EXPECT_FLOAT_EQ(agent.health, 30.0f);
    EXPECT_EQ(agent.script_values.target_agent, -1);
}

}  // namespace

}  // namespace zyn::operations
