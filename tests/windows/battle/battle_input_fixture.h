/*
 * Gives battle tests a running mission and full control over its keys and clock. SetUp saves the
 * global bindings, input globals and clock, installs the test bindings, starts the battle and runs
 * one update before it looks up the two soldiers. A test then sets a frame's keys with set_keys
 * and calls input_frame, which moves the clock and runs the input step on the shared `view`.
 * TearDown puts the saved globals back, so changes to them do not reach the next test.
 */
#pragma once
// A started two-soldier battle on the flat site whose team-0 soldier is the
// player's agent, with the game keys bound to their default keys, for the
// battle's input, camera and target steps. Keys go through the real input
// state: a frame sets this frame's and the previous frame's key arrays.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <utility>

#include "config/application_settings.h"
#include "config/battle_settings.h"
#include "config/campaign_settings.h"
#include "core/tasks/game_clock.h"
#include "input/game_keys.h"
#include "input/input_state.h"
#include "mission/flat_site_battle_fixture.h"
#include "mission/mission.h"
#include "support/settings_guard.h"
#include "windows/battle/battle_view_state.h"
#include "windows/battle/input/battle_game_keys.h"
#include "windows/battle/input/player_input.h"

namespace zyn::windows {

// Default keys (input state codes) of the game keys the tests press.
struct BattleKeyBinding {
    // Index into input::game_key_bindings.
    int32_t game_key;
    // Index into the input state's key arrays; mouse buttons share this range of codes with the
    // keyboard.
    int32_t code;
};
inline constexpr int32_t kCodeW = 17;
inline constexpr int32_t kCodeS = 31;
inline constexpr int32_t kCodeA = 30;
inline constexpr int32_t kCodeD = 32;
inline constexpr int32_t kCodeF = 33;
inline constexpr int32_t kCodeSpace = 57;
inline constexpr int32_t kCodeE = 18;
inline constexpr int32_t kCodeX = 45;
inline constexpr int32_t kCodeZ = 44;
inline constexpr int32_t kCodeLeftShift = 42;
inline constexpr int32_t kCodeLeftCtrl = 29;
inline constexpr int32_t kCodeCapsLock = 58;
inline constexpr int32_t kCodeR = 19;
inline constexpr int32_t kCodeF1 = 59;  // Order1; F2..F6 are 60..64 and F7 65 (Order7)
inline constexpr int32_t kCodeDigit0 = 11;
inline constexpr int32_t kCodeMinus = 12;
inline constexpr int32_t kCodeEquals = 13;
inline constexpr int32_t kCodeDigit1 = 2;  // ControlGroup1; digits 2..9 follow
inline constexpr int32_t kCodeLeftButton = input::InputState::kFirstMouseButtonCode;
inline constexpr int32_t kCodeRightButton = input::InputState::kFirstMouseButtonCode + 1;
inline constexpr int32_t kCodeQ = 16;
inline constexpr int32_t kCodeC = 46;

// W, S, A and D appear twice, for walking and for the spectator camera, so one press drives
// whichever of the two the battle is reading. The array's size is written out and must grow with a
// new entry.
inline constexpr std::array<BattleKeyBinding, 24> kBattleTestBindings = {{
    {kKeyMoveForward, kCodeW},
    {kKeyMoveBackward, kCodeS},
    {kKeyMoveLeft, kCodeA},
    {kKeyMoveRight, kCodeD},
    {kKeyUse, kCodeF},
    {kKeyJump, kCodeSpace},
    {kKeyAttack, kCodeLeftButton},
    {kKeyDefend, kCodeRightButton},
    {kKeyKick, kCodeE},
    {kKeyToggleWeaponMode, kCodeX},
    {kKeyZoom, kCodeLeftShift},
    {kKeyToggleCamera, kCodeR},
    {kKeyControlEveryone, kCodeDigit0},
    {kKeyControlEveryoneAround, kCodeMinus},
    {kKeyControlReverse, kCodeEquals},
    {kKeyCrouch, kCodeZ},
    {kKeyWalk, kCodeLeftCtrl},
    {kKeyWalkToggle, kCodeCapsLock},
    {kKeySpectatorForward, kCodeW},
    {kKeySpectatorBackward, kCodeS},
    {kKeySpectatorLeft, kCodeA},
    {kKeySpectatorRight, kCodeD},
    {kKeyCameraFarther, kCodeQ},
    {kKeyCameraCloser, kCodeC},
}};

class BattleInputTest : public mission::FlatSiteBattleTest {
protected:
    static constexpr float kBattleFrame = 0.05f;

    void SetUp() override
    {
        // The base builds the battle's surroundings first; the saves that follow must come before
        // the bindings are cleared, or TearDown would restore empty ones.
        FlatSiteBattleTest::SetUp();
        std::memcpy(m_saved_bindings, input::game_key_bindings, sizeof(m_saved_bindings));
        m_saved_globals = battle_input_globals();
        m_saved_clock = core::clock_ticks[core::kApplicationClock];
        // Clears both slots of each game key, so a binding that is not set below cannot react to a
        // key the test presses.
        for (auto& slots : input::game_key_bindings)
            slots[0] = slots[1] = input::GameKey{};
        for (const BattleKeyBinding& binding : kBattleTestBindings)
            input::game_key_bindings[binding.game_key][0].key = binding.code;
        // Order keys take consecutive codes from F1, and control groups do the same from digit 1.
        for (int32_t line = 0; line < kOrderKeyCount; ++line)
            input::game_key_bindings[order_key(line)][0].key = kCodeF1 + line;
        for (int32_t g = 0; g < kControlGroupKeyCount; ++g)
            input::game_key_bindings[kKeyControlGroup1 + g][0].key = kCodeDigit1 + g;
        release_all_keys();
        prepare_soldier_against_soldier();
        mission::Mission& m = the_mission();
        m.start();
        // Gives each live agent the scale 1, so heights and reaches in the tests do not depend on
        // the scale an agent spawned with.
        for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
             m.agent_pool.next_live_index(id))
            m.get_agent(id).scale = 1.0f;
        m.update(kBattleFrame, true);
        player = human_of_team(0);
        enemy = human_of_team(1);
        // A failed ASSERT ends this SetUp, and the test body is then skipped. A derived SetUp
        // still runs on after the call, so it has to check HasFatalFailure before using the
        // pointers.
        ASSERT_NE(player, nullptr);
        ASSERT_NE(enemy, nullptr);
        m.player_agent = player->id();
    }
    // Runs even after a failed SetUp. The clock is put back last, after the base has taken its
    // battle down.
    void TearDown() override
    {
        release_all_keys();
        the_mission().player_agent = -1;
        battle_input_globals() = m_saved_globals;
        std::memcpy(input::game_key_bindings, m_saved_bindings, sizeof(m_saved_bindings));
        FlatSiteBattleTest::TearDown();
        core::clock_ticks[core::kApplicationClock] = m_saved_clock;
    }

    static void release_all_keys()
    {
        input::InputState& keys = input::input_state();
        std::fill(std::begin(keys.keys), std::end(keys.keys), 0);
        std::fill(std::begin(keys.previous_keys), std::end(keys.previous_keys), 0);
        keys.mouse_dx = keys.mouse_dy = keys.mouse_dz = 0;
    }
    // Key states of one frame: held keys are down in both frames, pressed
    // ones only in this one, released ones only in the previous one.
    static void set_keys(std::initializer_list<int32_t> held, std::initializer_list<int32_t> pressed = {},
                         std::initializer_list<int32_t> released = {})
    {
        // Starting from released keys makes each call describe the whole frame; nothing carries
        // over from the call before.
        release_all_keys();
        input::InputState& keys = input::input_state();
        // Down in both arrays reads as held. The same code in `keys` alone is a fresh press, and
        // in `previous_keys` alone a release.
        for (int32_t code : held)
            keys.keys[code] = keys.previous_keys[code] = 0x80;
        for (int32_t code : pressed)
            keys.keys[code] = 0x80;
        for (int32_t code : released)
            keys.previous_keys[code] = 0x80;
    }
    // One input step with the keys set, advancing the application clock by the frame.
    void input_frame(float dt = kBattleFrame)
    {
        // The clock moves first, so hold times measured on it already include this frame when the
        // input step reads them.
        core::clock_ticks[core::kApplicationClock] += static_cast<uint64_t>(
            dt * static_cast<float>(core::kClockTicksPerUnit));
        handle_player_input(the_mission(), view, frame, hooks, dt);
    }

    // A new fixture object is made for each test, so view, frame and hooks start from their
    // defaults every time.
    BattleViewState view;
    BattleInputFrame frame;
    BattleInputHooks hooks;
    mission::Agent* player = nullptr;
    mission::Agent* enemy = nullptr;
    test_support::SettingsGuard<config::settings::BattleSettings> battle_guard{config::settings::battle};
    test_support::SettingsGuard<config::settings::BattleAiSettings> battle_ai_guard{config::settings::battle_ai};
    test_support::SettingsGuard<config::settings::InputSettings> input_guard{config::settings::input};

private:
    input::GameKey m_saved_bindings[input::kGameKeyCount][input::kGameKeySlots];
    BattleInputGlobals m_saved_globals;
    uint64_t m_saved_clock = 0;
};

}  // namespace zyn::windows
