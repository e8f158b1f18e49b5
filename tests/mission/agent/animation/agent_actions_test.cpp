// Action requests on an agent's two channels: the priority a request must
// reach, channel clears and their flags, playback speed, the echo to
// network clients, the player's history and the lower body taking the
// upper channel.

#include <gtest/gtest.h>

#include "config/battle_settings.h"
#include "mission/agent/animation/action_numbers.h"
#include "mission/mission_fixture.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "script/items/item_kind.h"

namespace zyn::mission {
namespace {

// Large enough for the fixed numbers used below, such as 200 and 474. The value itself is the
// first number past the table and serves as a request that must be refused.
constexpr int32_t kTableSize = 500;
constexpr int32_t kPriority10 = 1;
constexpr int32_t kPriority20 = 2;
constexpr int32_t kPriority50Lower = 3;  // action flag 0x400
constexpr int32_t kUnmarkedAction = 4;   // channel flag 0x1000000
constexpr int32_t kRestartAction = 6;
constexpr int32_t kHiddenWeaponAction = 7;
constexpr int32_t kHistoryAction = 8;
// The negative of flag 0x20000000 plus 100: a clear at priority 100 with the history flag.
constexpr int32_t kClearAt100WithFlag = static_cast<int32_t>(0xdfffff9cu);

class AgentActionsTest : public MissionTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since add_agent needs the mission it prepares.
        MissionTest::SetUp();
        table.actions.resize(kTableSize);
        // Gives each action not named below a priority of 30. That covers the fixed numbers used
        // by the tests, such as reload action 196.
        for (Action& action : table.actions)
            action.channel_flags = 30;
        table.actions[kPriority10].channel_flags = 10;
        table.actions[kPriority20].channel_flags = 20;
        table.actions[kPriority50Lower].channel_flags = 50;
        table.actions[kPriority50Lower].flags = kActionBoneMask3;
        // Channel flags carry the priority in their low bits and the behaviour flags above them,
        // so this action still has priority 20.
        table.actions[kUnmarkedAction].channel_flags = 20 | kChannelReplicateUnmarked;
        table.actions[kRestartAction].channel_flags = 20 | kChannelRestart;
        table.actions[kHiddenWeaponAction].channel_flags = 20 | kChannelHideWieldedItem;
        table.actions[kHistoryAction].channel_flags = 20 | kChannelHistoryMark;
        agent = &add_agent();
        agent->actions = &table;
    }

    // The channel as if `action` played with `priority` held.
    void hold(int32_t channel, int32_t action, uint32_t priority)
    {
        // Writes the channel directly and does not go through set_action, so no priority is
        // tested, nothing is sent to clients and the player's history gets no entry.
        ActionChannel& c = agent->channels[static_cast<size_t>(channel)];
        c.action = action;
        c.requested = action;
        c.priority_word = priority;
        c.request_flags = priority;
    }

    ActionTable table;
    Agent* agent = nullptr;
    test_support::SettingsGuard<config::settings::BattleSettings> m_battle{config::settings::battle};
};

TEST_F(AgentActionsTest, ARequestMustReachThePriorityTheChannelHolds)
{
    struct Case {
        const char* what;
        int32_t held_action;  // -1: an idle channel
        uint32_t held_priority;
        int32_t request;
        bool accepted;
        int32_t requested;       // afterwards
        uint32_t priority_word;  // afterwards
    };
    // A request passes when its priority is at least the one held. An action brings the priority
    // from its channel flags. A negative request is a clear and carries its priority in the
    // number: -12 stands for 12, so it passes a channel at 12 but not one at 20, while -1 counts
    // as 0. An accepted clear leaves the channel at -1 with priority 0, not with the priority of
    // the clear.
    const Case cases[] = {
        {"equal priority replaces", kPriority20, 20, kPriority20, true, kPriority20, 20},
        {"lower is refused", kPriority20, 20, kPriority10, false, kPriority20, 20},
        {"an idle channel takes anything", -1, 0, kPriority10, true, kPriority10, 10},
        {"higher replaces", kPriority10, 10, kPriority50Lower, true, kPriority50Lower, 50},
        {"-1 passes a channel at 0", 0, 0, -1, true, -1, 0},
        {"-12 on priority 20 is refused", kPriority20, 20, -12, false, kPriority20, 20},
        {"-12 on priority 12 clears to 0", kPriority10, 12, -12, true, -1, 0},
        {"0xdfffff9c clears at priority 100", kPriority20, 100, kClearAt100WithFlag, true, -1, 0},
        {"0xdfffff9c is refused above 100", kPriority20, 150, kClearAt100WithFlag, false, kPriority20, 150},
        {"an action past the table is refused", -1, 0, kTableSize, false, -1, 0},
    };
    for (const Case& c : cases) {
        // Without the reset, a case marked as idle would meet the action and priority left by the
        // case before it.
        agent->channels[kUpperChannel].reset();
        if (c.held_action >= 0 || c.held_priority != 0)
            hold(kUpperChannel, c.held_action, c.held_priority);
        EXPECT_EQ(agent->set_action(kUpperChannel, c.request), c.accepted) << c.what;
        // A refused request has to leave both the requested action and the priority as they were,
        // so these two checks matter for refusals as much as for acceptances.
        EXPECT_EQ(agent->channels[kUpperChannel].requested, c.requested) << c.what;
        EXPECT_EQ(agent->channels[kUpperChannel].priority_word, c.priority_word) << c.what;
    }
    EXPECT_FALSE(agent->set_action(2, kPriority10)) << "only channels 0 and 1";
}

// Follows eight requests, of which five reach the network. The refused one and the two repeats
// send nothing, although the repeats return true.
TEST_F(AgentActionsTest, TheServerEchoesRequestsOnceAndClearsByTheirPriority)
{
    core::game_context().network_mode = core::NetworkMode::hosted_server;
    using R = RecordingNetwork::Replicated;
    const int32_t id = agent->id();
    EXPECT_TRUE(agent->set_action(kLowerChannel, kPriority20));
    EXPECT_TRUE(agent->set_action(kLowerChannel, kPriority20));  // a repeat: nothing sent
    EXPECT_TRUE(agent->set_action(kUpperChannel, kUnmarkedAction));
    EXPECT_FALSE(agent->set_action(kUpperChannel, -1)) << "priority 0 below the 20 held";
    // Puts the priority at 0, as a clear with -1 would otherwise be refused just as on the line
    // above.
    hold(kUpperChannel, kUnmarkedAction, 0);  // its sequence ended
    EXPECT_TRUE(agent->set_action(kUpperChannel, -1));
    // The channel needs an action again, or the next clear would only repeat the one before it.
    hold(kUpperChannel, kPriority20, 100);
    EXPECT_TRUE(agent->set_action(kUpperChannel, kClearAt100WithFlag));
    EXPECT_TRUE(agent->set_action(kUpperChannel, -12)) << "a clear after a clear is a repeat: not sent";
    hold(kUpperChannel, kPriority20, 12);
    EXPECT_TRUE(agent->set_action(kUpperChannel, -12));
    // Actions go out as their own number, clears as a negative number that is twice the clear's
    // priority, plus 1 when it has the history flag: 2 x 100 + 1 gives -201 and 2 x 12 gives -24.
    // The last member is false for the action flagged as unmarked and for the plain -1.
    const std::vector<R> expected = {
        {id, kReplicatedLowerAction, kPriority20, true}, {id, kReplicatedUpperAction, kUnmarkedAction, false},
        {id, kReplicatedUpperAction, -2, false},   // -1: priority 0, not marked
        {id, kReplicatedUpperAction, -201, true},  // -(2 x 100 + the flag)
        {id, kReplicatedUpperAction, -24, true},
    };
    EXPECT_EQ(m_network.replicated, expected);
    core::game_context().network_mode = core::NetworkMode::client;
    EXPECT_TRUE(agent->set_action(kLowerChannel, kPriority50Lower));
    EXPECT_EQ(m_network.replicated.size(), expected.size()) << "clients send nothing";
}

TEST_F(AgentActionsTest, SpeedIsTheAgentsFactorWithinATenthAndTen)
{
    struct Case {
        int32_t action;
        int32_t factor;
        float value;
        float speed;
    };
    // The factor is held between 0.1 and 10, so 0.05 becomes 0.1 and 12 becomes 10. In the last
    // row the action speed factor is 3 but reload action 196 ignores it and plays at 1, the reload
    // factor.
    const Case cases[] = {
        {kPriority50Lower, kFactorActionSpeed, 0.05f, 0.1f},
        {kPriority50Lower, kFactorActionSpeed, 12.0f, 10.0f},
        {kPriority50Lower, kFactorActionSpeed, 1.5f, 1.5f},
        {196, kFactorReloadSpeed, 0.5f, 0.5f},  // a reload action takes the reload factor
        {196, kFactorActionSpeed, 3.0f, 1.0f},
    };
    for (const Case& c : cases) {
        // With the other factors at 1, a speed that differs from 1 can only come from the factor
        // under test.
        agent->factors.fill(1.0f);
        agent->factors[static_cast<size_t>(c.factor)] = c.value;
        // The rows before leave priority 50 on the channel, which would refuse action 196 with its
        // priority of 30.
        agent->channels[kLowerChannel].reset();
        ASSERT_TRUE(agent->set_action(kLowerChannel, c.action));
        EXPECT_FLOAT_EQ(agent->channels[kLowerChannel].speed, c.speed) << c.action << " " << c.value;
    }
}

TEST_F(AgentActionsTest, ALowerBodyActionOfHigherPriorityTakesTheUpperChannel)
{
    core::game_context().network_mode = core::NetworkMode::standalone_server;
    struct Case {
        uint32_t upper_priority;
        bool cleared;
    };
    // The lower action has priority 50 and has to be strictly higher to take the upper channel: it
    // clears an action held at 40 and leaves one held at 50.
    for (const Case& c : {Case{40, true}, Case{50, false}}) {
        // Empties the lower channel so that the second case is a new request and not a repeat of
        // the first.
        agent->channels[kLowerChannel].reset();
        hold(kUpperChannel, 200, c.upper_priority);
        m_network.replicated.clear();
        EXPECT_TRUE(agent->set_action(kLowerChannel, kPriority50Lower));
        const ActionChannel& upper = agent->channels[kUpperChannel];
        EXPECT_EQ(upper.requested == -1 && upper.priority_word == 0, c.cleared) << c.upper_priority;
        if (c.cleared) {
            // The lower action is sent first and the clear of the upper channel after it, so the
            // clear is entry 1. Its value comes from the priority of the lower action, not from
            // the 40 that the upper channel held.
            ASSERT_EQ(m_network.replicated.size(), 2u);
            EXPECT_EQ(m_network.replicated[1].field, kReplicatedUpperAction);
            EXPECT_EQ(m_network.replicated[1].value, -100) << "-(2 x 50)";
        }
    }
}

// An upper action that hides the wielded item hides it each time it is
// asked for, even when something else showed the item's meshes in between;
// one that does not hide it shows it again.
TEST_F(AgentActionsTest, HidingTheWieldedItemHoldsOverOtherChangesToItsMeshes)
{
    // Two detail levels with one mesh each, so the test can tell whether hiding reaches both
    // levels or just the first.
    resources::MetaMesh item;
    item.add_mesh(0, std::make_unique<resources::Mesh>());
    item.add_mesh(1, std::make_unique<resources::Mesh>());
    // The first hand holds item slot 0, whose meshes are the local item above.
    agent->wielded[0] = 0;
    agent->item_meshes[0] = &item;
    // Looks only at the first mesh of each level, which is enough for an item built with one mesh
    // per level.
    const auto shown_levels = [&item] {
        int shown = 0;
        for (int level = 0; level < item.lod_count; ++level)
            shown += item.lod_lists[static_cast<size_t>(level)][0]->visibility_mask() != 0 ? 1 : 0;
        return shown;
    };
    EXPECT_TRUE(agent->set_action(kUpperChannel, kHiddenWeaponAction));
    EXPECT_EQ(shown_levels(), 0);
    // Shows the mesh of level 1 only. If a repeated request returned early because the action is
    // already playing, this mesh would stay visible.
    item.lod_lists[1][0]->set_visibility_mask(0xFFFFu);  // as a script showing a body mesh would
    EXPECT_TRUE(agent->set_action(kUpperChannel, kHiddenWeaponAction));
    EXPECT_EQ(shown_levels(), 0) << "the repeat hides the mesh shown since";
    agent->channels[kUpperChannel].reset();
    EXPECT_TRUE(agent->set_action(kUpperChannel, kPriority20));
    EXPECT_EQ(shown_levels(), 2);
    // The agent belongs to the fixture and outlives the local item, so the pointer is taken back
    // before the item is destroyed.
    agent->item_meshes[0] = nullptr;
}

TEST_F(AgentActionsTest, ThePlayersRequestsGoToItsHistory)
{
    Mission& m = the_mission();
    m.player_agent = agent->id();
    // The value expected as the time stamp of the records below.
    m.previous_clock = 777;
    core::game_context().network_mode = core::NetworkMode::client;
    EXPECT_TRUE(agent->set_action(kUpperChannel, kHistoryAction));
    EXPECT_TRUE(agent->set_action(kLowerChannel, kPriority20));
    core::game_context().network_mode = core::NetworkMode::single_player;
    // The channel still has kHistoryAction from the client part; another action is put there so
    // that the next request is not a repeat.
    hold(kUpperChannel, kPriority20, 20);
    EXPECT_TRUE(agent->set_action(kUpperChannel, kHistoryAction));
    // Entries are in the order of the requests, entry 0 being the oldest. The mark needs both the
    // action's history flag and client mode: entry 1 lacks the flag, and entry 2 has it but was
    // made in single player.
    ASSERT_EQ(m.player_action_ring.count, 3);
    const PlayerActionRecord& first = m.player_action_ring.entry(0);
    EXPECT_EQ(first.request, kHistoryAction);
    EXPECT_EQ(first.channel, kUpperChannel);
    EXPECT_EQ(first.mark, 1) << "the history flag, on a client";
    EXPECT_EQ(first.stamp, 777u);
    EXPECT_EQ(m.player_action_ring.entry(1).mark, 0);
    EXPECT_EQ(m.player_action_ring.entry(2).mark, 0) << "not a client";
    // A second agent makes the same flagged request, and the count has to stay at 3.
    Agent& other = add_agent();
    other.actions = &table;
    EXPECT_TRUE(other.set_action(kUpperChannel, kHistoryAction));
    EXPECT_EQ(m.player_action_ring.count, 3) << "only the player's agent";
}

TEST_F(AgentActionsTest, DismountingFacesTheWayTheHorseFaces)
{
    Agent& horse = add_agent(kAgentHorse);
    // Only the rider's side of the link is set; the dismount finds the horse through the rider's
    // mount id.
    agent->mount = horse.id();
    horse.set_facing_yaw(1.25f);
    horse.turn_offsets[0] = 0.3f;
    // The rider takes over the horse's yaw and its first turn offset as part of the request
    // itself, with no mission tick in between.
    EXPECT_TRUE(agent->set_action(kLowerChannel, kActionDismount));
    EXPECT_FLOAT_EQ(agent->facing_yaw, 1.25f);
    EXPECT_FLOAT_EQ(agent->turn_offsets[0], 0.3f);
}

TEST_F(AgentActionsTest, AnInterruptedCrossbowReloadKeepsTheStageItReached)
{
    script::ItemText crossbow;
    crossbow.flags = script::kItemTypeCrossbow;
    load_item_kinds({crossbow});
    config::settings::battle.bUsePhasedReload = true;
    // Item kind 0 is the crossbow just loaded. The stage is kept in bits 0xf00 of the slot's word,
    // and the low bits hold a 3 that must come through unchanged.
    agent->items[0] = script::ItemSlot(0, 0xf00u | 3u);
    agent->wielded[0] = 0;
    // The agent has to be in the reload phase for the request to count as breaking off a reload.
    agent->attack.attack_phase = kAttackReloading;
    struct Case {
        int32_t playing;
        float progress;
        uint32_t stage_bits;
    };
    // The stage depends on the reload action playing and on its progress: 196 at 0.6 and 473 at
    // 0.5 give 0x100, 473 at 0.9 and 474 at 0.8 give 0x200. 474 at 0.5 leaves the word alone. The
    // starting 0xf00 differs from both stages, so an untouched word can be told from a written
    // one.
    for (const Case& c : {Case{196, 0.6f, 0x100}, Case{473, 0.5f, 0x100}, Case{473, 0.9f, 0x200},
                          Case{474, 0.8f, 0x200}, Case{474, 0.5f, 0xf00}}) {
        // The case before may have written its stage into the word, so the starting value is put
        // back.
        agent->items[0].word = 0xf00u | 3u;
        // Held at priority 0, so that the request below with priority 10 is accepted and
        // interrupts the reload.
        hold(kUpperChannel, c.playing, 0);
        agent->channels[kUpperChannel].progress = c.progress;
        EXPECT_TRUE(agent->set_action(kUpperChannel, kPriority10));
        EXPECT_EQ(agent->items[0].word, c.stage_bits | 3u) << c.playing << " at " << c.progress;
    }
}

}  // namespace
}  // namespace zyn::mission
