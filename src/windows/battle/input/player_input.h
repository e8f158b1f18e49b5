#pragma once
// The battle's player input, once per frame before the mission steps: the
// mouse look, the camera distance, zoom and field of view, the spectator
// keys, the order and division keys, and the two control words of the
// player's agent, which the agent's own step reads in the same frame.

#include <cstdint>
#include <functional>

#include "windows/battle/battle_view_state.h"
#include "windows/battle/camera/spectator_rules.h"

namespace zyn::mission {
class Agent;
class Mission;
}  // namespace zyn::mission

namespace zyn::windows {

// What the window and the Game tell the step about this frame.
struct BattleInputFrame {
    bool shows_cursor = false;              // the window shows the mouse cursor
    bool presentation_takes_input = false;  // a running presentation is not read-only
    bool edit_mode = false;                 // scene edit mode
    int32_t chat_input_mode = 0;            // 0 none, 1 all, 2 team, 3 command line
    bool text_entry = false;                // another text box has the focus
    float cursor_x = 0.5f;                  // 0..1
    float cursor_y = 0.375f;                // 0..0.75
    float forced_zoom = 0.0f;               // the mission's zoom while the player may not zoom
    SpectatorRules spectator;
};

// The steps other parts of the battle window own; each does nothing unless set.
struct BattleInputHooks {
    std::function<void()> debug_keys;  // cheat mode, single player
    std::function<void()> chat_line;   // the open chat line takes the keys
    std::function<void()> chat_keys;   // the keys that open the chat line
};

// Values that outlive a battle.
struct BattleInputGlobals {
    float camera_distance_setting = 1.3f;  // 0.7..1.6
    bool walk_toggle = false;
    bool reset_look = false;  // set when the player's agent is placed anew: the look takes its heading
};
BattleInputGlobals& battle_input_globals();

void handle_player_input(mission::Mission& mission, BattleViewState& view, const BattleInputFrame& frame,
                         const BattleInputHooks& hooks, float dt);

// The order flag, the menu keys and the order they choose (into the
// command word's order code); the division keys (into its division field).
void read_order_keys(mission::Mission& mission, BattleViewState& view, uint32_t& command_word);
void read_division_keys(const mission::Mission& mission, BattleViewState& view, uint32_t& command_word);
// The player's agent's control words from the movement, combat, use and weapon keys.
void read_agent_keys(mission::Mission& mission, mission::Agent& agent, BattleViewState& view, bool shows_cursor);
// Whether a division the agent commands is set to fire at will.
[[nodiscard]] bool commands_division_firing_at_will(const mission::Mission& mission, int32_t agent);

}  // namespace zyn::windows
