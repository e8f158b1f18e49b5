#include "windows/battle/tactical_window_fixture.h"

#include "campaign/flow/game_flow.h"
#include "campaign/game.h"
#include "core/context/game_context.h"
#include "core/context/script_registers.h"
#include "mission/mission.h"
#include "script/script_fixture.h"
#include "support/test_statements.h"
#include "ui/window_stack/battle_window_state.h"
#include "ui/window_stack/window_stack.h"
#include "windows/battle/tactical_values.h"
#include "windows/battle/tactical_window.h"
#include "windows/dialogs/message_window.h"

namespace zyn::windows {

namespace {

// The trigger count in the template comes from this array's size, so a code added here needs no
// other change.
constexpr int32_t kFixtureKeyCodes[] = {-8, -15, -16, -21, -22, -23, -24, -30};

// The battle template with one trigger per key code: each notes its code
// and leaves the result global variable 0 holds.
std::string tactical_battle_templates()
{
    std::string triggers = std::to_string(std::size(kFixtureKeyCodes)) + "\n";
    for (const int32_t code : kFixtureKeyCodes) {
        // The code becomes the trigger's first number: -8 gives the line "-8.000000 0.000000
        // 0.000000".
        triggers += std::to_string(code) + ".000000 0.000000 0.000000\n0\n";
        triggers += script::block_text(
            {{script::kTestTrace, {code}}, {script::kTestSetResult, {test_support::gvar(0)}}});
    }
    return "1\nmt_battle Battle 0 0 Battle\n2\n0 4098 0 0 2 0\n1 8193 0 0 1 0\n" + triggers;
}

}  // namespace

void TacticalWindowTest::SetUp()
{
    FlatSiteBattleTest::SetUp();
    // The bindings are process-wide, so they are copied before the loop below wipes them; TearDown
    // writes this copy back.
    for (int32_t key = 0; key < input::kGameKeyCount; ++key)
        for (int32_t slot = 0; slot < input::kGameKeySlots; ++slot)
            m_saved_keys[static_cast<size_t>(key)][static_cast<size_t>(slot)] = input::game_key_bindings[key][slot];
    // The battle keys on their default keys, nothing else bound.
    for (auto& key : input::game_key_bindings)
        for (input::GameKey& slot : key)
            slot = input::GameKey{};
    for (const auto& [key, code] :
         {std::pair{4, 0x21}, std::pair{18, 0x0F}, std::pair{44, 0x17}, std::pair{43, 0x2E}, std::pair{47, 0x26}})
        input::game_key_bindings[key][0].key = code;
    reset_tactical_values();
    ui::battle_window_state().slow_motion = false;
    // The triggers read global variable 0 when they run, so it has to exist before a battle
    // starts.
    core::game_context().script.global_variables.assign(8, 0);
    ui::WindowStack& stack = ui::window_stack();
    for (int32_t id = 0; id < ui::kWindowIdCount; ++id)
        stack.register_window(id, std::make_unique<TacticalStandInWindow>(id, openings));
    stack.register_window(ui::WindowId::message, std::make_unique<MessageWindow>());
    stack.register_window(ui::WindowId::battle, std::make_unique<TacticalWindow>());
    campaign::game_flow().reset();
    campaign::game_flow().requests = 0;
    load_flat_site_battle(tactical_battle_templates());
}

void TacticalWindowTest::TearDown()
{
    ui::WindowStack& stack = ui::window_stack();
    while (!stack.ids().empty())
        stack.pop();
    stack.delete_game_windows();
    set_tactical_network(nullptr);
    campaign::set_game(nullptr);
    campaign::game_flow().reset();
    campaign::game_flow().requests = 0;
    reset_tactical_values();
    ui::battle_window_state().slow_motion = false;
    core::game_context().script.global_variables.clear();
    core::game_context().network_mode = core::NetworkMode::single_player;
    for (int32_t key = 0; key < input::kGameKeyCount; ++key)
        for (int32_t slot = 0; slot < input::kGameKeySlots; ++slot)
            input::game_key_bindings[key][slot] = m_saved_keys[static_cast<size_t>(key)][static_cast<size_t>(slot)];
    FlatSiteBattleTest::TearDown();
}

void TacticalWindowTest::start_battle()
{
    mission::Mission& m = the_mission();
    campaign().main_party = kMainPartyId;
    campaign().parties = {
        {kMainPartyId, {.stacks = {{kCaptain, 1, 0, 0, 0}, {kSoldier, 1, 0, 0, 0}}}},
        {kEnemyPartyId, {.stacks = {{kSoldier, 1, 0, 0, 0}}}},
    };
    m.prepare(0, 0, 0, 0, {kMainPartyId, kEnemyPartyId}, 0, 1);
    m.start();
    // next_live_index moves `id` on by itself, which is why the loop has no increment.
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id))
        m.get_agent(id).scale = 1.0f;
    // next_window is set after reset_state and before the window opens, so the value a test sees
    // is the one given here.
    window().reset_state();
    window().next_window = kNextWindow;
    harness.switch_to(ui::WindowId::battle);
    (void)take_trigger_codes();
    // Triggers and openings noted while the battle was being opened are dropped, so a test sees
    // what happens from here on.
    openings.clear();
}

TacticalWindow& TacticalWindowTest::window() { return *get_tactical_window(); }

void TacticalWindowTest::record_parts()
{
    // The names stand in the order of TacticalPartSlot, because the loop turns the index into the
    // slot. A new slot needs a name here, or its part would be built from a null pointer.
    static constexpr const char* kNames[kTacticalPartSlots] = {"player_input",  "order_menu", "action_target",
                                                               "camera",        "crosshair",  "status_panels",
                                                               "progress_bars", "chat_line"};
    for (int32_t slot = 0; slot < kTacticalPartSlots; ++slot)
        window().set_part(static_cast<TacticalPartSlot>(slot), std::make_unique<RecordingPart>(kNames[slot], calls));
}

void TacticalWindowTest::set_trigger_decision(int64_t result)
{
    // The triggers read the variable at run time, so a test can change the decision between frames
    // without loading the template again.
    core::game_context().script.global_variables[kResultVariable] = result;
}

std::vector<int64_t> TacticalWindowTest::take_trigger_codes()
{
    std::vector<int64_t> codes;
    // The swap leaves the executor's trace empty, so the next call returns just the codes noted
    // after this one.
    codes.swap(m_executor.trace);
    return codes;
}

}  // namespace zyn::windows
