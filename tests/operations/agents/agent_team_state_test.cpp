// An agent's fighting state, team record and division as scripts read and
// set them through the script machine: its life in whole seconds, the
// hostile men fighting it, its melee states and the direction of what its
// upper body plays, its action channels, its team record (set unchecked,
// read clamped), its division with the members counted, whether it rides,
// and the ammunition of a kind it carries.

#include <gtest/gtest.h>

#include <string>

#include "mission/agent/agent.h"
#include "mission/agent/animation/action_numbers.h"
#include "mission/mission.h"
#include "mission/teams/team.h"
#include "operations/mission_operation_fixture.h"
#include "script/items/item_kind.h"
#include "script/items/item_slot.h"

namespace zyn::operations {
namespace {

using test_support::kNeg;
using test_support::reg;

// At this scope reg() builds the operand that names register 0. Inside the fixture the same name
// means the register itself, which can be assigned and read, so the operand is made here once.
constexpr int64_t kAgentTeamStateDestination = reg(0);
constexpr int32_t kUpper = mission::kUpperChannel;

// Agents come from the base fixture. The helpers here set up what a mission would otherwise bring
// about, hostility and riding, and read one value of an agent through the script machine.
class AgentTeamStateTest : public MissionOperationTest {
protected:
    static void make_enemies(int32_t a, int32_t b)
    {
        // Each team has its own table of relations, so the -1 is written in both. With one entry
        // alone, the answer would depend on which team was asked.
        mission::Mission& m = the_mission();
        m.get_team_relations(a).relations[static_cast<size_t>(b)] = -1;
        m.get_team_relations(b).relations[static_cast<size_t>(a)] = -1;
    }
    static void mount(mission::Agent& rider, mission::Agent& horse)
    {
        // Rider and horse each hold the other's index, and both links are set so that code may
        // start from either end.
        rider.mount = horse.index;
        horse.rider = rider.index;
    }
    int64_t stored(uint32_t opcode, int32_t agent)
    {
        // If the operation stores nothing, the caller gets kUntouched back and its comparison
        // fails. This serves operations that take just a destination and an agent; those with more
        // operands are run directly.
        reg(0) = kUntouched;
        EXPECT_TRUE(run(opcode, {kAgentTeamStateDestination, agent})) << opcode;
        return reg(0);
    }
};

TEST_F(AgentTeamStateTest, LifeIsReadInWholeSecondsSinceTheSpawn)
{
    const int32_t id = add_agent().index;
    struct Case {
        float advance;
        int64_t seconds;
    };
    // The advances add up on one agent: 0.4, 0.6, 2.4 and 12.4 seconds. The result is rounded to
    // the nearest second, since 0.6 already reads as 1 while 2.4 reads as 2.
    for (const Case c : {Case{0.4f, 0}, Case{0.2f, 1}, Case{1.8f, 2}, Case{10.0f, 12}}) {
        advance_seconds(c.advance);
        EXPECT_EQ(stored(script::kOpStoreAgentLifeSeconds, id), c.seconds) << "after " << c.advance;
    }
}

// Only hostile humans whose AI fights this agent count; a rider counts twice.
TEST_F(AgentTeamStateTest, AttackersAreHostileHumansWhoseAiFightsTheAgent)
{
    make_enemies(0, 1);
    mission::Agent& target = add_agent(mission::kAgentHuman, 0);
    const int32_t id = target.index;
    // Returns the agent it was given, so that one can be added, set on the target and kept by
    // reference in one expression.
    const auto after = [id](mission::Agent& agent) -> mission::Agent& {
        agent.ai.combat_target = id;
        return agent;
    };
    after(add_agent(mission::kAgentHuman, 1));  // counts once
    mission::Agent& rider = after(add_agent(mission::kAgentHuman, 1));
    mount(rider, add_agent(mission::kAgentHorse, 1));                   // counts twice
    after(add_agent(mission::kAgentHuman, 0));                          // a friend
    after(add_agent(mission::kAgentHorse, 1));                          // no human
    add_agent(mission::kAgentHuman, 1).ai.combat_target = rider.index;  // after someone else
    // One man on foot counts 1 and the rider 2, which makes 3. The friend, the horse with a target
    // of its own and the man after someone else add nothing, and each fails one condition only.
    EXPECT_EQ(stored(script::kOpStoreAgentAttackerCount, id), 3);

    mission::Agent& horse = the_mission().get_agent(rider.mount);
    // The rider keeps the index of the freed horse in mount. The count must therefore ask whether
    // that horse is live and not just whether an index is set: 1 + 1 gives 2.
    ASSERT_TRUE(the_mission().agent_pool.free(horse.index));
    EXPECT_EQ(stored(script::kOpStoreAgentAttackerCount, id), 2) << "a rider whose horse is gone counts once";
}

// The direction comes from the attack groups while an attack runs, from the
// defence groups while a defence runs, and is -1 otherwise; the test of
// 1769 asks only what the upper body plays.
TEST_F(AgentTeamStateTest, TheUpperBodyActionReadsAsAnAttackOrADefence)
{
    mission::Agent& agent = add_agent();
    // The expected directions are read from the same table entries as the action numbers, so the
    // rows hold whatever numbers the tables contain.
    const mission::AttackGroup attack = mission::kAttackGroups[2];
    const mission::DefendGroup defence = mission::kDefendGroups[3];
    constexpr int32_t kPlainAction = 1;
    // Makes sure that action 1 belongs to no attack, or the plain row below would test something
    // else.
    ASSERT_EQ(mission::decode_attack_action(kPlainAction).phase, -1);
    struct Case {
        const char* what;
        int32_t attack_phase;
        int32_t defend_phase;
        int32_t upper_action;
        int64_t direction;
        bool attacking_or_defending;
    };
    // A direction needs the state and the action to agree. An attack state over a defence action
    // gives -1, and so does an attack action with no state. The last column ignores the states and
    // is false only for the plain action.
    const Case cases[] = {
        {"an attack", mission::kAttackReleasing, 0, attack.base + 1, attack.direction, true},
        {"a defence", 0, 1, defence.base, defence.direction, true},
        {"an attack state over a defence action", mission::kAttackReadying, 0, defence.base, -1, true},
        {"a defence state over an attack action", 0, 2, attack.base, -1, true},
        {"neither state", 0, 0, attack.base, -1, true},
        {"a plain action", mission::kAttackReadying, 0, kPlainAction, -1, false},
    };
    for (const Case& c : cases) {
        // One agent serves all the rows, so both phases and the action are written each time,
        // zeros included.
        agent.attack.attack_phase = c.attack_phase;
        agent.attack.defend_phase = c.defend_phase;
        agent.channels[kUpper].action = c.upper_action;
        EXPECT_EQ(stored(script::kOpStoreAgentAttackState, agent.index), c.attack_phase) << c.what;
        EXPECT_EQ(stored(script::kOpStoreAgentDefendState, agent.index), c.defend_phase) << c.what;
        EXPECT_EQ(stored(script::kOpStoreAgentActionDirection, agent.index), c.direction) << c.what;
        EXPECT_EQ(run(script::kOpAgentIsAttackingOrDefending, {agent.index}), c.attacking_or_defending) << c.what;
        // The negated opcode must give the opposite answer in each row, so the result has to pass
        // through the condition and not around it.
        EXPECT_EQ(run(script::kOpAgentIsAttackingOrDefending | kNeg, {agent.index}), !c.attacking_or_defending)
            << c.what;
    }
}

TEST_F(AgentTeamStateTest, EitherChannelsActionIsReadAndNoOtherChannel)
{
    mission::Agent& agent = add_agent();
    // Two different numbers, so that mixed-up channels would show.
    agent.channels[mission::kLowerChannel].action = 74;
    agent.channels[kUpper].action = 12;
    struct Case {
        int64_t channel;
        int64_t stored;
    };
    // The numbers on both sides of the range leave the register alone, yet the run still returns
    // true.
    for (const Case c : {Case{0, 74}, Case{1, 12}, Case{2, kUntouched}, Case{-1, kUntouched}}) {
        reg(0) = kUntouched;
        EXPECT_TRUE(run(script::kOpStoreAgentChannelAction, {kAgentTeamStateDestination, agent.index, c.channel}))
            << c.channel;
        EXPECT_EQ(reg(0), c.stored) << c.channel;
    }
    EXPECT_FALSE(logged("SCRIPT ERROR")) << "a channel outside 0..1 is refused silently";
}

// Set when the whole 64-bit flag is not 0, its high half included.
TEST_F(AgentTeamStateTest, TheFreeFloatingByteFollowsTheWholeFlag)
{
    mission::Agent& agent = add_agent();
    struct Case {
        int64_t flag;
        uint8_t byte;
    };
    // The third flag has nothing in its low 32 bits, so narrowing it before the comparison would
    // give 0. The zeros in between take the byte down again, so each 1 is newly set, and -1 must
    // give 1 and not 255.
    for (const Case c : {Case{1, 1}, Case{0, 0}, Case{int64_t{1} << 32, 1}, Case{0, 0}, Case{-1, 1}}) {
        ASSERT_TRUE(run(script::kOpSetAgentFreeFloating, {agent.index, c.flag}));
        EXPECT_EQ(agent.free_placement, c.byte) << c.flag;
    }
}

// The record number is kept as given; whatever it is, the agent keeps
// serving a record that exists, so changing its division stays safe.
TEST_F(AgentTeamStateTest, ATeamRecordOutsideTheRecordsIsKeptButReadClamped)
{
    mission::Agent& agent = add_agent(mission::kAgentHuman, 2);
    // One number inside the records, one above and one below. The agent is left with -4, which the
    // division change below relies on.
    for (const int64_t record : {5, 12, -4}) {
        ASSERT_TRUE(run(script::kOpSetAgentTeamRecord, {agent.index, record}));
        EXPECT_EQ(stored(script::kOpStoreAgentTeamRecord, agent.index), record);
        EXPECT_EQ(agent.team, 2) << "the team number stays";
    }
    // The division change is where a bad record number would do harm, since it counts members in
    // the record that the agent serves.
    ASSERT_TRUE(run(script::kOpSetAgentDivision, {agent.index, 3}));
    // The clamp does not go to the nearest end: -4 is served by record 7 and not by 0. The member
    // is counted there, in division 3, while the number a script reads back is still -4.
    EXPECT_EQ(agent.get_command_group_index(), 7) << "single player serves record 7 for numbers outside 0..7";
    EXPECT_EQ(the_mission().get_team(7).get_division(3).member_count, 1);
}

TEST_F(AgentTeamStateTest, ADivisionChangeMovesTheMemberCountsAndStampsTheChange)
{
    mission::Agent& agent = add_agent(mission::kAgentHuman, 1);
    const int32_t id = agent.index;
    // Looks the count up at each call, in the record of team 1 that the agent serves.
    const auto count = [](int32_t d) { return the_mission().get_team(1).get_division(d).member_count; };
    // The agent starts in division -1, so this first change adds a member without taking one from
    // anywhere. The next change does both.
    ASSERT_TRUE(run(script::kOpSetAgentDivision, {id, 4}));
    EXPECT_EQ(count(4), 1);
    EXPECT_FLOAT_EQ(agent.division_timer.get_elapsed_seconds(), -1.5f) << "the change stamp lies 1.5 s ahead";
    // 8 is the last valid division, as the refused 9 below shows.
    ASSERT_TRUE(run(script::kOpSetAgentDivision, {id, 8}));
    EXPECT_EQ(count(4), 0);
    EXPECT_EQ(count(8), 1);
    EXPECT_EQ(stored(script::kOpStoreAgentDivision, id), 8);

    for (const int64_t outside : {-1, 9, 40}) {
        // A refused division still returns true and logs nothing, so a script learns of it only by
        // reading the division back.
        EXPECT_TRUE(run(script::kOpSetAgentDivision, {id, outside})) << outside;
        EXPECT_EQ(agent.division, 8) << outside;
    }
    EXPECT_EQ(count(8), 1) << "no division outside the records gains or loses a member";
    EXPECT_FALSE(logged("SCRIPT ERROR"));
}

TEST_F(AgentTeamStateTest, TheClassIsOnFootTroopOfRidersOrRiding)
{
    script::TroopText footman;
    footman.id = "trp_footman";
    script::TroopText rider_troop;
    rider_troop.id = "trp_rider";
    // Apart from the id, this flag is all that sets the two troops apart, so class 1 below must
    // come from it.
    rider_troop.flags = 0x4000000;
    // The order of the text gives the troop numbers used in the table: 0 for the footman and 1 for
    // the rider.
    load_troops(footman.text() + rider_troop.text(), 2);
    struct Case {
        const char* what;
        int32_t troop;
        bool riding;
        int64_t agent_class;
    };
    // The checks have an order. Without a troop the class is 0 even on a horse. With one, riding
    // gives 2 whatever the troop, and the troop's flag counts only on foot.
    const Case cases[] = {
        {"no troop", -1, false, 0},           {"no troop, riding", -1, true, 0},
        {"a footman", 0, false, 0},           {"a troop of riders on foot", 1, false, 1},
        {"a footman on a horse", 0, true, 2},
    };
    for (const Case& c : cases) {
        mission::Agent& agent = add_agent();
        agent.troop = c.troop;
        if (c.riding)
            mount(agent, add_agent(mission::kAgentHorse));
        EXPECT_EQ(stored(script::kOpStoreAgentClass, agent.index), c.agent_class) << c.what;
    }
}

// The amount left of a kind over the weapon slots, filled or emptied slot
// by slot in order, never past a slot's maximum.
TEST_F(AgentTeamStateTest, TheAmountOfAKindIsSpreadOverItsWeaponSlotsInOrder)
{
    constexpr int32_t kArrows = 0;
    constexpr int32_t kSword = 1;
    script::ItemText arrows;
    arrows.id = "itm_arrows";
    arrows.flags = script::kItemTypeArrows;
    arrows.max_ammo = 30;
    script::ItemText sword;
    sword.id = "itm_sword";
    sword.flags = script::kItemTypeOneHanded;
    load_item_kinds({arrows, sword});
    // Read after the loading, so the count covers both kinds. Kind 7 at the end is refused because
    // it lies beyond them.
    script::script_record_counts().item_kinds = script::item_kind_count();

    mission::Agent& agent = add_agent();
    agent.items[0] = script::ItemSlot(kArrows);
    agent.items[1] = script::ItemSlot(kSword);
    agent.items[3] = script::ItemSlot(kArrows);
    // The byte counts what is used up, not what is left: 10 of 30 gone leaves 20 in each slot, the
    // state the first row expects.
    agent.items[0].set_amount_byte(10);
    agent.items[3].set_amount_byte(10);
    const script::ItemSlot sword_before = agent.items[1];
    struct Case {
        int64_t amount;
        int32_t first_left;
        int32_t second_left;
    };
    // Each row starts from the result of the one before. From 30 and 20, an amount of 5 means
    // taking 45: the first slot gives its 30 and the second 15. From 0 and 5, an amount of 100
    // fills both to 30, and the other 40 are dropped. A negative amount acts as 0.
    const Case cases[] = {
        {40, 20, 20},   // already so
        {50, 30, 20},   // the first slot takes it all
        {5, 0, 5},      // the first empties, the second gives the rest
        {100, 30, 30},  // both full: 60 is all they hold
        {-3, 0, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(run(script::kOpSetAgentItemAmount, {agent.index, kArrows, c.amount}));
        EXPECT_EQ(agent.items[0].get_ammo_left(), c.first_left) << c.amount;
        EXPECT_EQ(agent.items[3].get_ammo_left(), c.second_left) << c.amount;
    }
    // The sword lies in the slot between the two stacks of arrows, so the walk over the slots has
    // to step past it.
    EXPECT_EQ(agent.items[1], sword_before);

    clear_log();
    EXPECT_TRUE(run(script::kOpSetAgentItemAmount, {agent.index, 7, 10}));
    EXPECT_TRUE(logged("SCRIPT ERROR: Invalid Item Kind ID: 7"));
}

TEST_F(AgentTeamStateTest, ADeadOrOutOfRangeAgentIsAScriptErrorAndChangesNothing)
{
    mission::Agent& agent = add_agent(mission::kAgentHuman, 3);
    const int32_t gone = add_agent().index;
    ASSERT_TRUE(the_mission().agent_pool.free(gone));
    const auto bad_agent = [](int32_t id) { return "Invalid Agent ID: " + std::to_string(id); };
    // Freed, negative and far too large ids are mixed over the operations. Each row names the
    // exact message, so a report with another id would not pass.
    const RefusedCase cases[] = {
        {script::kOpStoreAgentLifeSeconds, {kAgentTeamStateDestination, gone}, bad_agent(gone)},
        {script::kOpStoreAgentAttackerCount, {kAgentTeamStateDestination, -1}, bad_agent(-1)},
        {script::kOpSetAgentFreeFloating, {gone, 1}, bad_agent(gone)},
        {script::kOpStoreAgentAttackState, {kAgentTeamStateDestination, 4096}, bad_agent(4096)},
        {script::kOpStoreAgentDefendState, {kAgentTeamStateDestination, gone}, bad_agent(gone)},
        {script::kOpStoreAgentTeamRecord, {kAgentTeamStateDestination, gone}, bad_agent(gone)},
        {script::kOpSetAgentTeamRecord, {gone, 5}, bad_agent(gone)},
        {script::kOpStoreAgentActionDirection, {kAgentTeamStateDestination, gone}, bad_agent(gone)},
        {script::kOpStoreAgentChannelAction, {kAgentTeamStateDestination, gone, 0}, bad_agent(gone)},
        {script::kOpAgentIsAttackingOrDefending, {gone}, bad_agent(gone)},
        {script::kOpStoreAgentClass, {kAgentTeamStateDestination, gone}, bad_agent(gone)},
        {script::kOpSetAgentItemAmount, {gone, 0, 5}, bad_agent(gone)},
        {script::kOpSetAgentDivision, {gone, 2}, bad_agent(gone)},
    };
    for (const RefusedCase& c : cases)
        expect_refused(c);
    // No refused statement named this agent, so its values must be those it started with: the
    // record of its team, no division and the byte at 0.
    EXPECT_EQ(agent.command_group, 3);
    EXPECT_EQ(agent.division, -1);
    EXPECT_EQ(agent.free_placement, 0);
}

}  // namespace
}  // namespace zyn::operations
