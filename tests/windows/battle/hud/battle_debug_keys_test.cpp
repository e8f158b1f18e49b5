// The battle's cheat-mode debug keys, pressed through the main window's
// input while a battle of the Sample's soldiers (the player and an ally
// against three enemies) runs in a stand-in of the battle window: each Ctrl
// combination does its one thing, the modifiers widen or strengthen it, and
// nothing happens without Ctrl.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "campaign/game.h"
#include "mission/agent/agent.h"
#include "mission/ai/ai_sample_battle_fixture.h"
#include "mission/mission.h"
#include "platform/input/input_queue.h"
#include "support/window_harness.h"
#include "ui/window_stack/battle_window_state.h"
#include "ui/window_stack/window_stack.h"
#include "input/input_state.h"
#include "windows/battle/hud/battle_debug_keys.h"
#include "windows/battle/hud/battle_raw_keys.h"
#include "windows/battle/hud/battle_hud_test_window.h"

namespace zyn::windows {
namespace {

constexpr int32_t kDebugKeysRunAway = 15;  // the AI's running-away behaviour

// Joins a running mission from the base fixture with a window that passes the input to the debug
// keys each frame. The tests press keys, then read the effects from the agents, the campaign game
// and the battle window's state.
class BattleDebugKeysTest : public mission::SampleBattleAiTest {
protected:
    void SetUp() override
    {
        SampleBattleAiTest::SetUp();
        // A fatal failure in the base class only returns from its own SetUp, so it has to be asked
        // for here before the mission is used.
        if (HasFatalFailure())
            return;
        campaign().parties = {
            {kMainPartyId, {.stacks = {{kSoldier, 2, 0, 0, 0}}}},
            {kEnemyPartyId, {.stacks = {{kSoldier, 3, 0, 0, 0}}}},
        };
        the_mission().prepare(0, 0, 0, 0, {-1, kEnemyPartyId}, 0, 1);
        the_mission().start();
        m_ours = humans_of_team(0);
        m_theirs = humans_of_team(1);
        // The tests index these lists without further checks, so a wrong number of soldiers has to
        // stop the setup.
        ASSERT_EQ(m_ours.size(), 2u);
        ASSERT_EQ(m_theirs.size(), 3u);
        // Ours stand at x 10 and 12 on y 10, theirs at x 10, 12 and 14 on y 30, turned half round.
        // The sides are thus 20 apart, and each man has a position of his own.
        for (size_t i = 0; i < m_ours.size(); ++i)
            place_ai(*m_ours[i], 10.0f + 2.0f * static_cast<float>(i), 10.0f, 0.0f);
        for (size_t i = 0; i < m_theirs.size(); ++i)
            place_ai(*m_theirs[i], 10.0f + 2.0f * static_cast<float>(i), 30.0f, 3.14159f);
        // The player is named twice, by the controller of the agent and by the mission's
        // player_agent, and the two have to agree.
        m_player = m_ours[0];
        m_player->controller = mission::kControllerLocalPlayer;
        the_mission().player_agent = m_player->id();
        // The pause check needs a campaign game. One that already exists is used as it is, and
        // m_own_game records whether TearDown has to remove ours.
        if (!campaign::game()) {
            campaign::set_game(std::make_unique<campaign::Game>());
            m_own_game = true;
        }
        m_harness.emplace();
        ui::window_stack().register_window(ui::WindowId::battle,
                                           std::make_unique<BattleHudTestWindow>([](BattleHudTestWindow&, float) {
                                               // The mission is looked up again in each frame
                                               // instead of being captured, so the callback holds
                                               // no reference of its own to it.
                                               BattleDebugKeys::handle(*mission::mission(), input::input_state());
                                           }));
        test_support::WindowHarness::switch_to(ui::WindowId::battle);
    }
    // Harness and windows go before the base class tears down, because the window's callback
    // dereferences the mission. Slow motion is a global and would otherwise carry over into the
    // next test.
    void TearDown() override
    {
        m_harness.reset();
        ui::window_stack().delete_game_windows();
        ui::battle_window_state().slow_motion = false;
        if (m_own_game)
            campaign::set_game(nullptr);
        SampleBattleAiTest::TearDown();
    }

    // The key pressed (a frame down, a frame up) while the others are held.
    static void press_with(const std::vector<int32_t>& held, int32_t key)
    {
        // The held keys go down one frame earlier, so they already count as held when the key is
        // newly pressed. They are released last, so the whole press happens under them.
        platform::InputQueue& input = platform::main_window_input();
        for (int32_t code : held)
            input.push_key(code, true);
        test_support::WindowHarness::frame();
        test_support::WindowHarness::press_key(key);
        for (int32_t code : held)
            input.push_key(code, false);
        test_support::WindowHarness::frame();
    }
    // Returns to the starting state all that the table's keys can change, so that the rows do not
    // depend on one another. The player is m_ours[0], so the loop over our side clears his hit as
    // well.
    void forget_what_the_keys_did()
    {
        ui::battle_window_state().slow_motion = false;
        campaign::game()->paused = 0;
        m_player->controller = mission::kControllerLocalPlayer;
        for (mission::Agent* agent : m_ours) {
            agent->has_pending_hit = 0;
            agent->ai.behaviour = 0;
        }
        for (mission::Agent* agent : m_theirs) {
            agent->has_pending_hit = 0;
            agent->ai.behaviour = 0;
        }
    }
    // Counts the pending hits and checks the content of each one it finds. The damage is compared
    // only for agents that were hit, which is why rows without hits can give 0. The player does
    // not belong in the list: a hit on him has another kind.
    static int32_t count_hits(const std::vector<mission::Agent*>& agents, float damage)
    {
        int32_t n = 0;
        for (const mission::Agent* agent : agents)
            if (agent->has_pending_hit) {
                EXPECT_FLOAT_EQ(agent->pending_hit.raw_damage, damage);
                EXPECT_EQ(agent->pending_hit.kind, DebugHit::kOnOtherAgent);
                EXPECT_EQ(agent->pending_hit.damage_type, DebugHit::kBluntDamage);
                ++n;
            }
        return n;
    }
    static int32_t count_fleeing(const std::vector<mission::Agent*>& agents)
    {
        int32_t n = 0;
        for (const mission::Agent* agent : agents)
            n += agent->ai.behaviour == kDebugKeysRunAway ? 1 : 0;
        return n;
    }

    std::optional<test_support::WindowHarness> m_harness;
    std::vector<mission::Agent*> m_ours;
    std::vector<mission::Agent*> m_theirs;
    mission::Agent* m_player = nullptr;
    bool m_own_game = false;
};

TEST_F(BattleDebugKeysTest, EachCtrlKeyDoesItsOneThing)
{
    struct Case {
        const char* what;
        std::vector<int32_t> held;
        int32_t pressed;
        bool slow_motion;
        bool paused;
        bool player_by_ai;
        int32_t enemies_hit;  // with damage `damage`
        int32_t allies_hit;   // other than the player
        float damage;
        int32_t enemies_fleeing;
        int32_t allies_fleeing;
        bool player_hit;  // 200 as kind 9
    };
    const int32_t ctrl = kRawKeyLeftCtrl;
    const int32_t shift = kRawKeyLeftShift;
    const int32_t alt = kRawKeyLeftAlt;
    // Shift and Alt act differently from key to key. On F4, Shift raises the damage and still hits
    // one enemy, while Alt keeps the damage and hits all 3; on F8, Shift widens the flight from 1
    // enemy to 3. F6 and F7 do to the ally what F4 and F8 do to an enemy.
    const Case cases[] = {
        {"F9 without Ctrl", {}, kRawKeyF9, false, false, false, 0, 0, 0.0f, 0, 0, false},
        {"F4 without Ctrl", {shift, alt}, kRawKeyF4, false, false, false, 0, 0, 0.0f, 0, 0, false},
        {"Ctrl+F9", {ctrl}, kRawKeyF9, true, false, false, 0, 0, 0.0f, 0, 0, false},
        {"Ctrl+F11", {ctrl}, kRawKeyF11, false, true, false, 0, 0, 0.0f, 0, 0, false},
        {"Ctrl+F5", {ctrl}, kRawKeyF5, false, false, true, 0, 0, 0.0f, 0, 0, false},
        {"Ctrl+F4", {ctrl}, kRawKeyF4, false, false, false, 1, 0, DebugHit::kWound, 0, 0, false},
        {"Ctrl+Shift+F4", {ctrl, shift}, kRawKeyF4, false, false, false, 1, 0, DebugHit::kHeavyWound, 0, 0, false},
        {"Ctrl+Alt+F4", {ctrl, alt}, kRawKeyF4, false, false, false, 3, 0, DebugHit::kWound, 0, 0, false},
        {"Ctrl+F6", {ctrl}, kRawKeyF6, false, false, false, 0, 1, DebugHit::kWound, 0, 0, false},
        {"Ctrl+F7", {ctrl}, kRawKeyF7, false, false, false, 0, 0, 0.0f, 0, 1, false},
        {"Ctrl+F8", {ctrl}, kRawKeyF8, false, false, false, 0, 0, 0.0f, 1, 0, false},
        {"Ctrl+Shift+F8", {ctrl, shift}, kRawKeyF8, false, false, false, 0, 0, 0.0f, 3, 0, false},
        {"Ctrl+F3", {ctrl}, kRawKeyF3, false, false, false, 0, 0, 0.0f, 0, 0, true},
        {"Ctrl+Shift+F3 on foot", {ctrl, shift}, kRawKeyF3, false, false, false, 0, 0, 0.0f, 0, 0, false},
    };
    // Leaves out the player, m_ours[0], whose hit is checked on its own below.
    const std::vector<mission::Agent*> allies{m_ours[1]};
    for (const Case& c : cases) {
        // Done before the press and not after it, so the first row starts from the same state as
        // the others.
        forget_what_the_keys_did();
        press_with(c.held, c.pressed);
        EXPECT_EQ(ui::battle_window_state().slow_motion, c.slow_motion) << c.what;
        EXPECT_EQ(campaign::game()->paused != 0, c.paused) << c.what;
        EXPECT_EQ(m_player->controller == mission::kControllerAi, c.player_by_ai) << c.what;
        EXPECT_EQ(count_hits(m_theirs, c.damage), c.enemies_hit) << c.what;
        EXPECT_EQ(count_hits(allies, c.damage), c.allies_hit) << c.what;
        EXPECT_EQ(count_fleeing(m_theirs), c.enemies_fleeing) << c.what;
        EXPECT_EQ(count_fleeing(allies), c.allies_fleeing) << c.what;
        EXPECT_EQ(m_player->has_pending_hit != 0, c.player_hit) << c.what;
        if (c.player_hit) {
            EXPECT_EQ(m_player->pending_hit.kind, DebugHit::kOnPlayer) << c.what;
            EXPECT_FLOAT_EQ(m_player->pending_hit.raw_damage, DebugHit::kHeavyWound) << c.what;
            // The debug hit names the player as his own attacker.
            EXPECT_EQ(m_player->pending_hit.attacker, m_player->id()) << c.what;
        }
    }
}

TEST_F(BattleDebugKeysTest, TheFirstEnemyInPoolOrderIsWoundedAndAStrongerPendingHitStays)
{
    mission::Hit stronger;
    // Resets the whole hit first, so that the damage is the only field set on purpose.
    stronger.reset();
    stronger.damage = 500.0f;
    m_theirs[0]->pending_hit = stronger;
    m_theirs[0]->has_pending_hit = 1;
    press_with({kRawKeyLeftCtrl}, kRawKeyF4);
    // The first enemy stays the target even though his hit is not replaced: the key does not move
    // on to the second one.
    EXPECT_FLOAT_EQ(m_theirs[0]->pending_hit.damage, 500.0f) << "the stronger hit stays";
    EXPECT_FALSE(m_theirs[1]->has_pending_hit) << "only the first enemy";

    // Only the flag is cleared, and the old hit with its 500 is still stored. The new, weaker hit
    // must replace it all the same, so the flag decides whether there is a hit to compare with.
    m_theirs[0]->has_pending_hit = 0;
    press_with({kRawKeyLeftCtrl}, kRawKeyF4);
    ASSERT_TRUE(m_theirs[0]->has_pending_hit);
    EXPECT_EQ(m_theirs[0]->pending_hit.attacker, m_player->id());
    EXPECT_FLOAT_EQ(m_theirs[0]->pending_hit.point.x, m_theirs[0]->position.x);
}

TEST_F(BattleDebugKeysTest, CtrlFiveHandsThePlayerToTheAiAndBack)
{
    // One key does both directions, so the second press must undo the first.
    press_with({kRawKeyLeftCtrl}, kRawKeyF5);
    EXPECT_EQ(m_player->controller, mission::kControllerAi);
    press_with({kRawKeyLeftCtrl}, kRawKeyF5);
    EXPECT_EQ(m_player->controller, mission::kControllerLocalPlayer);
}

TEST_F(BattleDebugKeysTest, CtrlHHealsThePlayerOrTheHorseAndShiftOnFootHealsThePlayer)
{
    // A maximum of 60 and a health of 12.5 lie well apart, so a heal that reaches the maximum
    // cannot be mistaken for no change.
    m_player->max_health = 60.0f;
    m_player->set_health(12.5f);
    press_with({kRawKeyLeftCtrl, kRawKeyLeftShift}, kRawKeyH);
    EXPECT_FLOAT_EQ(m_player->health, 60.0f) << "on foot Shift heals the player";
    EXPECT_EQ(m_player->health_ceiling, 60);

    core::Position frame;
    frame.set_identity();
    frame.origin = m_player->position;
    const int32_t horse = the_mission().spawn_horse_agent(frame, script::ItemSlot(
                                                                     script::find_item_kind_by_id("itm_pack_horse")));
    // A negative index would mean that no horse was spawned, and get_agent below needs a real one.
    ASSERT_GE(horse, 0);
    mission::Agent& mount = the_mission().get_agent(horse);
    mount.max_health = 90.0f;
    mount.set_health(30.2f);
    // From here on the player counts as mounted, and the same Ctrl+Shift keys turn from him to the
    // horse.
    m_player->mount = horse;
    // The first half healed him to 60, so he is wounded again; still having 12.5 afterwards shows
    // that he was passed over.
    m_player->set_health(12.5f);
    press_with({kRawKeyLeftCtrl, kRawKeyLeftShift}, kRawKeyH);
    EXPECT_FLOAT_EQ(mount.health, 90.0f);
    EXPECT_FLOAT_EQ(m_player->health, 12.5f) << "Shift heals the horse alone";

    // The combination that did nothing on foot in the table now wounds the horse, and only the
    // horse.
    press_with({kRawKeyLeftCtrl, kRawKeyLeftShift}, kRawKeyF3);
    ASSERT_TRUE(mount.has_pending_hit);
    EXPECT_EQ(mount.pending_hit.kind, DebugHit::kOnPlayerHorse);
    EXPECT_FLOAT_EQ(mount.pending_hit.raw_damage, DebugHit::kHorseWound);
    EXPECT_FALSE(m_player->has_pending_hit);
}

TEST_F(BattleDebugKeysTest, TwoKeysInOneFrameDoOnlyTheFirstOfTheList)
{
    platform::InputQueue& input = platform::main_window_input();
    // Ctrl goes down a frame ahead, then both function keys are queued before a single frame runs,
    // so both are new presses in it. press_with cannot do this, as it takes one key.
    input.push_key(kRawKeyLeftCtrl, true);
    test_support::WindowHarness::frame();
    // F5 is queued before F9, yet F9 wins, so the order comes from the handler's own list and not
    // from the order of the presses.
    input.push_key(kRawKeyF5, true);
    input.push_key(kRawKeyF9, true);
    test_support::WindowHarness::frame();
    input.push_key(kRawKeyF5, false);
    input.push_key(kRawKeyF9, false);
    input.push_key(kRawKeyLeftCtrl, false);
    test_support::WindowHarness::frame();
    EXPECT_TRUE(ui::battle_window_state().slow_motion) << "F9 comes first";
    // Read after the release frame as well, so the F5 press has not taken effect in the following
    // frame either.
    EXPECT_EQ(m_player->controller, mission::kControllerLocalPlayer) << "F5 waits";
}

}  // namespace
}  // namespace zyn::windows
