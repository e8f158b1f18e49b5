// The agent record: its reset values, the AI's leftovers a reused slot must
// not keep, and the small queries and setters other code relies on.

#include "core/math/math_constants.h"
#include "mission/agent/agent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "config/battle_settings.h"
#include "config/campaign_settings.h"
#include "core/tasks/game_clock.h"
#include "mission/mission_fixture.h"
#include "mission/mission_pools.h"
#include "script/items/item_kind.h"
#include "script/records/troop.h"

namespace zyn::mission {
namespace {

using core::kPi;

// Checks the agent record against hand-written values: what a reset restores or keeps, and what
// the queries and setters answer for ordinary, missing and out-of-range input. Most tests take an
// agent from the mission's pool, set the shared state the call depends on (network mode, mission
// clock, settings, loaded troops and items), then call one method and read fields or recorded
// network events. The order of those steps matters, because the calls read the shared state at the
// moment they run. The last test fills a pool of its own and measures where fields lie in memory.
// The fixture guards the two settings groups that tests change.
class AgentTest : public MissionTest {
protected:
    test_support::SettingsGuard<config::settings::BattleSettings> m_battle{config::settings::battle};
    test_support::SettingsGuard<config::settings::PhysicsSettings> m_physics{config::settings::physics};
};

// Everything a battle leaves in a record.
void scramble(Agent& agent)
{
    // Each value here has to differ from the one a reset gives, otherwise a field the reset
    // skipped would still pass. That is why facing points along x, grounded is 0 and the channel
    // numbers are 1 to 3.
    agent.facing = core::Vec4{1.0f, 0.0f, 0.0f, 0.0f};
    agent.facing_yaw = 2.0f;
    agent.used_prop = 4;
    agent.kind = kAgentHorse;
    agent.skin = 2;
    agent.status = kAgentKilled;
    agent.network_player = 3;
    agent.position = core::Vec4{5.0f, 6.0f, 7.0f, 0.0f};
    agent.turn_offsets = {1.0f, 2.0f, 3.0f};
    agent.frame.origin = core::Vec4{1.0f, 1.0f, 1.0f, 0.0f};
    agent.mount = 7;
    agent.rider = 8;
    agent.idle_action = 12;
    agent.walk_action = 13;
    agent.grounded = 0;
    agent.relation_override_agents = {1, 2};
    agent.relation_override_values = {1, -1};
    agent.relations_changed = 1;
    agent.controller = kControllerAi;
    agent.scale = 1.3f;
    agent.troop = 4;
    agent.movement_flags = 0x10;
    agent.lance_readiness = 0.2f;
    agent.contact_smoothing = 3.0f;
    // Zeros are the disturbed state here, since a reset gives 1e5, 1e4, 1e5 and 0.
    agent.nav_values = {};
    agent.channels[kUpperChannel].action = 200;
    agent.channels[kUpperChannel].priority_word = 40;
    // Points into the record itself, so the later check for null shows that the reset drops the
    // pointer.
    agent.actions = &agent.own_actions;
    agent.team = 2;
    agent.command_group = 2;
    agent.division = 3;
    agent.formation_slot = 9;
    agent.wielded = {0, 1};
    // The item and the weight below are set for the opposite reason: a reset must leave them
    // alone.
    agent.items[0] = script::ItemSlot(3, 0);
    agent.equipment_weight = 12.0f;
    agent.has_pending_hit = 1;
    agent.pending_hit.attacker = 5;
    agent.factors.fill(2.0f);
    agent.lower_progress = {0.0f, 0.0f};
    agent.health = 12.0f;
    agent.death_state = kDeathCorpse;
    agent.fade_out = 1;
    agent.left_at_boundary = 1;
    for (int32_t c = 0; c < 3; ++c)
        agent.sound_channels[static_cast<size_t>(c)].set(c + 1);
    agent.marker_dirty = 0;
    agent.grid_cell.cell_x = 4;
    agent.look.yaw = 1.0f;
    agent.action_controls = 0x1000;
    agent.footstep_values = {};
    agent.time_factor = 0.5f;
    agent.attack.attack_phase = kAttackReleasing;
    agent.ai.combat_target = 9;
    agent.ai.behaviour = 5;
    agent.ai.decision_word = 0x1000;
}

TEST_F(AgentTest, AResetGivesEveryFieldItsValueBeforeSpawning)
{
    // Set before the reset, which copies both times into the agent. The two values differ, so
    // mixing them up would show.
    config::settings::battle.fDroppedItemPruneTime = 60.0f;
    config::settings::battle.fMissileItemPruneTime = 90.0f;
    Agent& agent = add_agent();
    const int32_t id = agent.id();
    scramble(agent);
    agent.reset();
    // A label and a predicate per field, so one table can check floats, arrays, pointers and
    // nested records alike.
    struct Case {
        const char* field;
        std::function<bool(const Agent&)> holds;
    };
    // Zero is not the neutral value for many fields: references to other agents, teams and troops
    // go to -1, scale and factors to 1, and death_state to kDeathAnimated. Items and equipment
    // weight are the two rows that expect the scrambled value to survive.
    const Case cases[] = {
        {"facing (0, 1, 0)",
         [](const Agent& a) {
             return a.facing == core::Vec4{0.0f, 1.0f, 0.0f, 0.0f};
         }},
        {"facing_yaw 0", [](const Agent& a) { return a.facing_yaw == 0.0f; }},
        {"used_prop -1", [](const Agent& a) { return a.used_prop == -1; }},
        {"kind -1", [](const Agent& a) { return a.kind == -1; }},
        {"skin -1", [](const Agent& a) { return a.skin == -1; }},
        {"status 0", [](const Agent& a) { return a.status == kAgentNotSpawned; }},
        {"fade_out 0", [](const Agent& a) { return a.fade_out == 0; }},
        {"left_at_boundary 0", [](const Agent& a) { return a.left_at_boundary == 0; }},
        {"network_player -1", [](const Agent& a) { return a.network_player == -1; }},
        {"position 0", [](const Agent& a) { return a.position == core::Vec4{}; }},
        {"turn_offsets 0", [](const Agent& a) { return a.turn_offsets == std::array<float, 3>{}; }},
        {"frame identity", [](const Agent& a) { return a.frame.equals(core::Position{}); }},
        {"mount, rider -1", [](const Agent& a) { return a.mount == -1 && a.rider == -1 && a.spawn_rider == -1; }},
        {"idle 1, walk 74", [](const Agent& a) { return a.idle_action == 1 && a.walk_action == 74; }},
        {"grounded", [](const Agent& a) { return a.grounded == 1 && a.crouching == 0; }},
        {"no relation overrides",
         [](const Agent& a) { return a.relation_override_agents.empty() && a.relations_changed == 0; }},
        {"controller 0", [](const Agent& a) { return a.controller == kControllerRemotePlayer; }},
        {"scale 1", [](const Agent& a) { return a.scale == 1.0f; }},
        {"troop -1", [](const Agent& a) { return a.troop == -1; }},
        {"movement_flags 1", [](const Agent& a) { return a.movement_flags == 1u; }},
        {"lance_readiness 1", [](const Agent& a) { return a.lance_readiness == 1.0f; }},
        {"contact_smoothing 100", [](const Agent& a) { return a.contact_smoothing == 100.0f; }},
        {"nav_values",
         [](const Agent& a) {
             return a.nav_values == std::array<float, 4>{1e5f, 1e4f, 1e5f, 0.0f};
         }},
        {"channels idle",
         [](const Agent& a) {
             return a.channels[1].action == -1 && a.channels[1].requested == -1 && a.channels[1].priority_word == 0 &&
                    a.channels[1].speed == 1.0f && a.channels[1].start_progress == -1.0f &&
                    a.channels[1].aim_frame_offset == 100;
         }},
        {"actions null", [](const Agent& a) { return a.actions == nullptr; }},
        {"team, group, division -1",
         [](const Agent& a) { return a.team == -1 && a.command_group == -1 && a.division == -1; }},
        {"formation_slot -1", [](const Agent& a) { return a.formation_slot == -1; }},
        {"wielded -1",
         [](const Agent& a) {
             return a.wielded == std::array<int32_t, 2>{-1, -1};
         }},
        {"items kept", [](const Agent& a) { return a.items[0] == script::ItemSlot(3, 0); }},
        {"equipment weight kept", [](const Agent& a) { return a.equipment_weight == 12.0f; }},
        {"no pending hit", [](const Agent& a) { return a.has_pending_hit == 0; }},
        {"factors 1", [](const Agent& a) { return a.factors == std::array<float, 7>{1, 1, 1, 1, 1, 1, 1}; }},
        {"lower_progress 1",
         [](const Agent& a) {
             return a.lower_progress == std::array<float, 2>{1.0f, 1.0f};
         }},
        {"health 0", [](const Agent& a) { return a.health == 0.0f && a.health_ceiling == 0; }},
        {"death_state 2", [](const Agent& a) { return a.death_state == kDeathAnimated; }},
        {"sound channels -1",
         [](const Agent& a) {
             return a.sound_channels[0].get() == -1 && a.sound_channels[1].get() == -1 &&
                    a.sound_channels[2].get() == -1;
         }},
        {"marker dirty", [](const Agent& a) { return a.marker_dirty == 1; }},
        {"out of the grid", [](const Agent& a) { return a.grid_cell.node == nullptr && a.grid_cell.cell_x == 0; }},
        {"look ahead", [](const Agent& a) { return a.look.yaw == 0.0f && a.look.direction.y == 1.0f; }},
        {"controls 0", [](const Agent& a) { return a.action_controls == 0u && a.movement_controls == 0u; }},
        {"footsteps -2",
         [](const Agent& a) {
             // Unset footstep values are -2, not -1 as for the indices above.
             return a.footstep_values == std::array<int32_t, 5>{-2, -2, -2, -2, -2};
         }},
        {"time_factor 1", [](const Agent& a) { return a.time_factor == 1.0f; }},
        {"prune times from the settings",
         [](const Agent& a) { return a.dropped_item_prune_time == 60.0f && a.missile_prune_time == 90.0f; }},
        {"attack idle", [](const Agent& a) { return a.attack.attack_phase == kAttackIdle && a.attack.power == 1.0f; }},
        {"AI reset", [](const Agent& a) { return a.ai.combat_target == -1 && a.ai.behaviour == 0; }},
    };
    // Uses EXPECT rather than ASSERT, so one run names every field that is wrong.
    for (const Case& c : cases)
        EXPECT_TRUE(c.holds(agent)) << c.field;
    EXPECT_EQ(agent.id(), id) << "the id stays";
    // The record still belongs to a live agent: a reset clears its contents but does not give the
    // slot back to the pool.
    EXPECT_EQ(agent.live, 1);
}

// Moves the clock on after the agent was made, so each timer tells by its reading whether the
// reset touched it: 0 s if restarted, 3 s if left alone.
TEST_F(AgentTest, AResetRestartsItsTimersButTheItemToggleAndMeleeOnes)
{
    Agent& agent = add_agent();
    // The mission clock runs at 100000 ticks a second, so 300000 ticks are the 3 s expected below.
    core::clock_ticks[core::kMissionClock] += 300000;  // 3 s later
    agent.reset();
    EXPECT_FLOAT_EQ(agent.control_timer.get_elapsed_seconds(), 0.0f);
    EXPECT_FLOAT_EQ(agent.ragdoll_timer.get_elapsed_seconds(), 0.0f);
    EXPECT_FLOAT_EQ(agent.state_timers[kTimerDeath].get_elapsed_seconds(), 0.0f);
    EXPECT_FLOAT_EQ(agent.state_timers[kTimerItemModeToggle].get_elapsed_seconds(), 3.0f);
    EXPECT_FLOAT_EQ(agent.state_timers[kTimerMelee].get_elapsed_seconds(), 3.0f);
    EXPECT_FLOAT_EQ(agent.weapon_timer.get_elapsed_seconds(), 3.0f) << "ctor only";
    EXPECT_EQ(agent.control_timer.clock, core::kMissionClock);
}

// A slot reused by a new agent must not press the decisions its last
// holder queued, nor the controls that holder last applied.
TEST_F(AgentTest, AResetEmptiesTheAisDelayedActionsAndLastControls)
{
    Agent& agent = add_agent();
    // Two queued actions, so that removing only the first would not be enough.
    agent.ai.delayed_actions.push_back({0x1000, 12345});
    agent.ai.delayed_actions.push_back({0x20000, 23456});
    agent.ai.last_applied.input_word = 0x400;
    agent.ai.last_applied.command_word = 0x1;
    agent.ai.last_applied.look.yaw = 2.0f;
    const int32_t id = agent.id();
    // Frees the slot and takes one again to get the same record back, as happens when a new agent
    // follows a dead one.
    ASSERT_TRUE(the_mission().agent_pool.free(id));
    Agent& reused = the_mission().get_agent(the_mission().agent_pool.allocate());
    // The rest only means something if the pool handed out the same slot, so the test stops here
    // if it did not.
    ASSERT_EQ(reused.id(), id);
    reused.reset();
    EXPECT_TRUE(reused.ai.delayed_actions.empty());
    EXPECT_EQ(reused.ai.last_applied.input_word, 0u);
    EXPECT_EQ(reused.ai.last_applied.command_word, 0u);
    EXPECT_EQ(reused.ai.last_applied.look.yaw, 0.0f);
    // The cleared look still points ahead along y; an all-zero direction would not be a direction.
    EXPECT_EQ(reused.ai.last_applied.look.direction.y, 1.0f);
}

// The ceiling is the whole number at or above the health: 10.2 gives 11, 7 stays 7 and -0.5 gives
// 0. The health itself is stored as given, even below zero.
TEST_F(AgentTest, HealthRoundsItsCeilingUp)
{
    Agent& agent = add_agent();
    struct Case {
        float value;
        int32_t ceiling;
    };
    for (const Case& c : {Case{10.2f, 11}, Case{-0.5f, 0}, Case{7.0f, 7}}) {
        agent.set_health(c.value);
        EXPECT_FLOAT_EQ(agent.health, c.value);
        EXPECT_EQ(agent.health_ceiling, c.ceiling) << c.value;
    }
}

TEST_F(AgentTest, FacingFollowsAYawOrAVector)
{
    Agent& agent = add_agent();
    // A yaw of 7 is more than a full turn, so one turn is taken off: 7 - 6.2832 is about 0.7168.
    // The vector follows as (-sin, cos), which makes yaw 0 look along +y.
    agent.set_facing_yaw(7.0f);
    EXPECT_FLOAT_EQ(agent.facing_yaw, 7.0f - 2.0f * kPi);
    EXPECT_NEAR(agent.facing.x, -std::sin(7.0f), 1e-5f);
    EXPECT_NEAR(agent.facing.y, std::cos(7.0f), 1e-5f);
    // At this size a float cannot show the loss of a single turn, so taking turns off one at a
    // time would never get anywhere; the setter must still finish with a yaw within half a turn.
    agent.set_facing_yaw(1e30f);  // a wild value still ends in range
    EXPECT_LE(std::fabs(agent.facing_yaw), kPi + 1e-5f);
    // Height is dropped and the rest scaled to length 1, so (-3, 0, 5) becomes (-1, 0, 0). The yaw
    // is then a quarter turn, as -sin(pi / 2) is -1.
    agent.set_facing_vector(core::Vec3{-3.0f, 0.0f, 5.0f});
    EXPECT_EQ(agent.facing, (core::Vec4{-1.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_FLOAT_EQ(agent.facing_yaw, kPi / 2.0f);
    // A vertical vector has no heading once its height is dropped, and the facing falls back to +y
    // instead of dividing by a zero length.
    agent.set_facing_vector(core::Vec3{0.0f, 0.0f, 1.0f});
    EXPECT_EQ(agent.facing, (core::Vec4{0.0f, 1.0f, 0.0f, 0.0f}));
    // The look stops just short of straight up. With z at 0.999 a horizontal length of about
    // 0.0447 remains, so the direction keeps length 1 and still has a heading.
    agent.set_look_pitch(2.0f);
    EXPECT_FLOAT_EQ(agent.look.direction.z, 0.999f);
    EXPECT_NEAR(std::hypot(agent.look.direction.x, agent.look.direction.y), std::sqrt(1.0f - 0.999f * 0.999f), 1e-5f);
}

// The getters turn any stored number into a usable index, while set_team refuses numbers out of
// range.
TEST_F(AgentTest, TeamsAndCommandGroupsOutsideTheirRangeUseTheLastRecord)
{
    Agent& agent = add_agent();
    struct Case {
        core::NetworkMode mode;
        int32_t team;
        int32_t group;
        int32_t team_index;
        int32_t group_index;
    };
    // Teams outside 0..7 use record 7. Command groups do the same in single player, so 12 and -3
    // both give 7, but in multiplayer the last record is 250: 40 stays 40, while 300 and -1 give
    // 250.
    const Case cases[] = {
        {core::NetworkMode::single_player, 3, 3, 3, 3},     {core::NetworkMode::single_player, -1, 12, 7, 7},
        {core::NetworkMode::single_player, 9, -3, 7, 7},    {core::NetworkMode::hosted_server, 2, 40, 2, 40},
        {core::NetworkMode::hosted_server, 2, 300, 2, 250}, {core::NetworkMode::client, 2, -1, 2, 250},
    };
    for (const Case& c : cases) {
        core::game_context().network_mode = c.mode;
        // Written straight into the field, because set_team would refuse a value such as 9.
        agent.team = c.team;
        agent.command_group = c.group;
        EXPECT_EQ(agent.get_team_index(), c.team_index) << c.team;
        EXPECT_EQ(agent.get_command_group_index(), c.group_index) << c.group;
        // Compares addresses, so it must be the very record of that index and not an equal one.
        EXPECT_EQ(&agent.get_team_relations(), &the_mission().get_team_relations(c.team_index));
    }
    agent.team = 2;
    agent.set_team(9);
    EXPECT_EQ(agent.team, 2) << "values outside -1..7 change nothing";
    agent.set_team(-1);
    // -1 is accepted by the setter: it is the value for an agent without a team.
    EXPECT_EQ(agent.team, -1);
}

TEST_F(AgentTest, DivisionsComeFromTheAgentOrItsTroop)
{
    script::TroopText troop;
    load_troops(troop.text(), 1);
    // Changed after loading, as the troop's class is the division its agents fall back on.
    script::get_troop(0).troop_class = 2;
    the_mission().prepare(0, 0, 0, 0, {-1, -1}, 0, 0);
    Agent& agent = add_agent(kAgentHuman, 1);
    EXPECT_EQ(agent.get_division(), 0) << "no troop, no division of its own";
    // From here the agent has a troop but still no division of its own, so the answer changes from
    // 0 to the troop's class 2.
    agent.troop = 0;
    EXPECT_EQ(agent.get_division(), 2);
    EXPECT_EQ(&agent.get_division_record(), &the_mission().get_team(1).get_division(2));
    // Two moves in a row show that the member counts follow: the first division must drop back to
    // 0 members when the agent leaves it for the second.
    agent.set_division(4);
    agent.set_division(5);
    EXPECT_EQ(agent.division, 5);
    EXPECT_EQ(the_mission().get_team(1).get_division(4).member_count, 0);
    EXPECT_EQ(the_mission().get_team(1).get_division(5).member_count, 1);
    // A negative reading means the timer was set ahead: it will pass zero 1.5 s after the change
    // of division.
    EXPECT_FLOAT_EQ(agent.division_timer.get_elapsed_seconds(), -1.5f);
    // With a link set, the formation comes from the linked division, here 1, although the agent
    // remains a member of 5.
    the_mission().get_team(1).get_division(5).link = 1;
    EXPECT_EQ(&agent.get_formation_division(), &the_mission().get_team(1).get_division(1));
    script::get_troop(0).troop_class = 40;  // a default division the record lacks
    // Clearing the field makes the agent fall back on the troop's class again. That class is now
    // 40, for which the team has no division, so record 0 is used.
    agent.division = -1;
    EXPECT_EQ(&agent.get_division_record(), &the_mission().get_team(1).get_division(0));
}

// Asks about four item kinds while only the contents of equipment slot 3 change, so the difference
// between the answers comes from what the agent carries.
TEST_F(AgentTest, ArrowsNeedABowAndEveryItemItsDifficulty)
{
    script::ItemText bow;
    bow.flags = script::kItemTypeBow;
    script::ItemText arrows;
    arrows.flags = script::kItemTypeArrows;
    script::ItemText bolts;
    bolts.flags = script::kItemTypeBolts;
    script::ItemText unusable;
    unusable.flags = script::kItemTypeOneHanded;
    // This flag alone is enough for a refusal; the item is otherwise an ordinary one-handed
    // weapon.
    unusable.capabilities = 0x20;
    // The position in this list is the kind number used in the ItemSlots below: 0 bow, 1 arrows, 2
    // bolts, 3 the unusable weapon.
    load_item_kinds({bow, arrows, bolts, unusable});
    Agent& agent = add_agent();
    agent.items[3] = script::ItemSlot(0, 0);
    EXPECT_TRUE(agent.can_use_item(script::ItemSlot(1, 0))) << "arrows with a bow in slot 3";
    EXPECT_FALSE(agent.can_use_item(script::ItemSlot(2, 0))) << "bolts without a crossbow";
    EXPECT_FALSE(agent.can_use_item(script::ItemSlot(3, 0))) << "capability 0x20";
    EXPECT_TRUE(agent.can_use_item(script::ItemSlot(0, 0)));
    // With the bow gone, the same arrows that were accepted above are refused.
    agent.items[3] = script::ItemSlot();
    EXPECT_FALSE(agent.can_use_item(script::ItemSlot(1, 0)));
    // Kind -1 stands for no item and is refused before any kind could be looked up.
    EXPECT_FALSE(agent.can_use_item(script::ItemSlot(-1, 0)));
}

// Adds the sources from weakest to strongest without removing the earlier ones, so each new name
// also proves that its source goes before those already set: horse item, then troop, then network
// player.
TEST_F(AgentTest, NamesComeFromThePlayerTheTroopTheHorseOrNobody)
{
    script::ItemText horse;
    // The underscore is how a space is written in the item data; the name comes back as "Grey
    // Mare".
    horse.name = "Grey_Mare";
    horse.flags = script::kItemTypeHorse;
    load_item_kinds({horse});
    script::TroopText troop;
    troop.name = "Spearman";
    load_troops(troop.text(), 1);
    Agent& agent = add_agent(kAgentHorse);
    // A horse without a horse item, troop or player has nothing to be named after and gets the
    // fixed fallback.
    EXPECT_EQ(agent.get_name(), "unknown agent");
    agent.horse_item = script::ItemSlot(0, 0);
    EXPECT_EQ(agent.get_name(), "Grey Mare");
    agent.troop = 0;
    EXPECT_EQ(agent.get_name(), "Spearman");
    agent.network_player = 4;
    // The player has to be connected for the network to know a name for number 4.
    m_network.connect(4);
    EXPECT_EQ(agent.get_name(), "player 4");
}

// A delay sets a timer ahead, shown as a negative elapsed time, and a server also passes it on to
// the agent's player.
TEST_F(AgentTest, AttackDelaysOnlyMoveTheNextAttackLaterAndReachThePlayer)
{
    Agent& agent = add_agent();
    agent.network_player = 2;
    core::game_context().network_mode = core::NetworkMode::standalone_server;
    agent.delay_attacks(1.0f);
    EXPECT_FLOAT_EQ(agent.melee_timers[2].get_elapsed_seconds(), -1.0f);
    // Taking this shorter delay would move the next attack from 1 s away to 0.2 s away, so the
    // timer keeps its -1.
    agent.delay_attacks(0.2f);
    EXPECT_FLOAT_EQ(agent.melee_timers[2].get_elapsed_seconds(), -1.0f) << "already later";
    ASSERT_EQ(m_network.events.size(), 2u) << "both sent";
    EXPECT_EQ(m_network.events[1].player, 2);
    EXPECT_EQ(m_network.events[1].agent, agent.id());
    // The message carries the 0.2 s that was asked for, not the 1 s still in force on the server.
    EXPECT_FLOAT_EQ(m_network.events[1].seconds, 0.2f);
    core::game_context().network_mode = core::NetworkMode::single_player;
    // Single player sends nothing, so the count stays at the two messages from before.
    agent.delay_attacks(3.0f);
    EXPECT_EQ(m_network.events.size(), 2u);
}

// Follows one agent from alive to old corpse, with the soak setting switched on halfway.
TEST_F(AgentTest, RagdollSoakKeepsFreshCorpsesPhysical)
{
    Agent& agent = add_agent();
    EXPECT_TRUE(agent.is_physical());
    agent.status = kAgentKilled;
    agent.death_state = kDeathDying;
    // Without the setting a dying agent is no longer physical; the next lines change only the
    // setting and the answer turns round.
    EXPECT_FALSE(agent.is_physical());
    config::settings::physics.bRagdollSoak = true;
    EXPECT_TRUE(agent.is_physical());
    agent.death_state = kDeathCorpse;
    // Starts the time since death at zero, which makes the corpse a fresh one.
    agent.state_timers[kTimerDeath].reset();
    EXPECT_TRUE(agent.is_physical());
    // The cut-off lies somewhere between 0 and 3.5 s after death; the test does not pin it closer.
    agent.state_timers[kTimerDeath].set_elapsed(3.5f);
    EXPECT_FALSE(agent.is_physical());
}

// Without a scene no ground is found: the agent stands at z = 10, jittered
// from where it was, and joins the agent grid.
TEST_F(AgentTest, PlacingWithoutGroundStandsTheAgentAtTenAndEntersTheGrid)
{
    Agent& agent = add_agent();
    agent.skin = 0;
    // The starting height of 3 is there to show that it is replaced, not kept, when no ground is
    // found.
    agent.position = core::Vec4{30.0f, 40.0f, 3.0f, 0.0f};
    agent.snap_to_ground(true);
    EXPECT_FLOAT_EQ(agent.position.z, 10.0f);
    // The jitter is up to 0.2 on each axis; the extra hundredth leaves room for rounding.
    EXPECT_NEAR(agent.position.x, 30.0f, 0.21f);
    EXPECT_NEAR(agent.position.y, 40.0f, 0.21f);
    EXPECT_EQ(agent.ground_face, nullptr);
    EXPECT_EQ(agent.idle_action, 1);
    EXPECT_EQ(agent.walk_action, 74);
    // Placing also fills the AI's random values, each from -1 up to but not including 1.
    for (float value : agent.ai.random_values) {
        EXPECT_GE(value, -1.0f);
        EXPECT_LT(value, 1.0f);
    }
    ASSERT_NE(agent.grid_cell.node, nullptr);
    AgentGridQuery query;
    // A query of radius 0 at the agent's own position finds it only if it was entered in the right
    // cell.
    ASSERT_TRUE(the_mission().agent_grid.begin_query(agent.position, 0.0f, query));
    EXPECT_EQ(query.agent(), &agent);
    agent.position.x += 5.0f;
    // After a move of 5 the second call must carry the agent over to its new place in the grid, or
    // the query there would not find it.
    agent.snap_to_ground(false);
    ASSERT_TRUE(the_mission().agent_grid.begin_query(agent.position, 0.0f, query));
    EXPECT_EQ(query.agent(), &agent) << "moved with it";
}

TEST_F(AgentTest, SightChecksRelationKindDistanceAndFront)
{
    the_mission().prepare(0, 0, 0, 0, {-1, -1}, 0, 0);
    // The viewer stays at the origin looking along +y. The enemy is 10 ahead, the friend 10
    // behind, and the horse, whose team -1 makes it neutral, is at (3, 4), a distance of 5.
    Agent& viewer = add_agent(kAgentHuman, 0);
    Agent& enemy = add_agent(kAgentHuman, 1);
    Agent& friend_agent = add_agent(kAgentHuman, 0);
    Agent& horse = add_agent(kAgentHorse, -1);
    enemy.position = core::Vec4{0.0f, 10.0f, 0.0f, 0.0f};
    friend_agent.position = core::Vec4{0.0f, -10.0f, 0.0f, 0.0f};
    horse.position = core::Vec4{3.0f, 4.0f, 0.0f, 0.0f};
    struct Case {
        const Agent* other;
        float limit;
        uint32_t flags;
        bool valid;
    };
    // Each refused row has one reason: the agent is within the limit of 20 unless the row is about
    // distance. The first row is the same enemy with no flags, to show that it can be seen at all.
    // The last row asks about the viewer itself, which is never seen.
    const Case cases[] = {
        {&enemy, 20.0f, 0, true},
        {&enemy, 20.0f, kSeeNotEnemies, false},
        {&enemy, 5.0f, 0, false},
        {&friend_agent, 20.0f, kSeeNotFriends, false},
        {&friend_agent, 20.0f, kSeeInFront, false},  // behind the look direction
        {&horse, 20.0f, kSeeNotNeutrals, false},
        {&horse, 20.0f, kSeeHumansOnly, false},
        {&enemy, 20.0f, kSeeHorsesOnly, false},
        {&viewer, 20.0f, 0, false},
    };
    for (const Case& c : cases) {
        float distance = -1.0f;
        EXPECT_EQ(viewer.can_see(*c.other, c.limit, c.flags, distance), c.valid) << c.other->id() << " " << c.flags;
    }
    float distance = 0.0f;
    // The distance is written before the limit is tested, so callers can read 10 here even though
    // the answer is no.
    EXPECT_FALSE(viewer.can_see(enemy, 5.0f, 0, distance));
    EXPECT_FLOAT_EQ(distance, 10.0f) << "the distance is given even when too far";
    // Only the status changes from the row that succeeded, so the refusal comes from the enemy
    // being dead.
    enemy.status = kAgentKilled;
    EXPECT_FALSE(viewer.can_see(enemy, 20.0f, 0, distance));
}

// The passes over other men (the contact pass, the searches) read a few
// fields of each man they meet and ask for the head of his record ahead of
// reading it: those fields must lie on its first two cache lines, and every
// record of a pool block must start a line, or half the men's heads would
// straddle a third line nobody asked for.
TEST_F(AgentTest, WhatOtherMensPassesReadLiesOnTheFirstTwoCacheLinesOfEveryRecord)
{
    // The line size the layout is built for; the checks below are in multiples of it.
    constexpr std::ptrdiff_t kLine = 64;
    // A pool of its own with one fresh block, so the records measured do not depend on what the
    // mission allocated.
    AgentPool pool;
    pool.add_block();
    // Checking the first record alone would not do: if the record size were not a multiple of 64,
    // record 0 could start a line and record 1 miss it.
    for (int32_t id = 0; id < AgentPool::kBlockSize; ++id) {
        const Agent& agent = pool.get(id);
        // Viewed as bytes, so that the subtraction below gives a distance in bytes and not in
        // records.
        const auto* head = reinterpret_cast<const char*>(&agent);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(head) % kLine, 0u) << "record " << id;
        // Where each field ends, and the lines it must end within: the
        // contact pass's first test reads only the first line.
        struct Field {
            const char* name;
            // The address one past the field, so its distance from the head is the number of bytes
            // needed to read the field whole.
            const void* end;
            std::ptrdiff_t lines;
        };
        // The fields marked 1 must end within 64 bytes, those marked 2 within 128. A new member
        // placed ahead of them in Agent can push one over its limit, and this table then names it.
        const Field fields[] = {
            {"live", &agent.live + 1, 1},
            {"kind", &agent.kind + 1, 1},
            {"team", &agent.team + 1, 1},
            {"status", &agent.status + 1, 1},
            {"mount", &agent.mount + 1, 1},
            {"rider", &agent.rider + 1, 1},
            {"look", &agent.look + 1, 1},
            {"control_timer", &agent.control_timer + 1, 2},
            {"position", &agent.position + 1, 2},
            {"facing", &agent.facing + 1, 2},
            {"smoothed_velocity", &agent.smoothed_velocity + 1, 2},
        };
        // An end exactly on the limit passes, because the field's last byte still lies on the line
        // before it.
        for (const Field& field : fields)
            EXPECT_LE(static_cast<const char*>(field.end) - head, field.lines * kLine)
                << field.name << " of record " << id;
    }
}

}  // namespace
}  // namespace zyn::mission
