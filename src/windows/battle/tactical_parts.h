#pragma once
// The parts of the battle's HUD and input that the tactical window's frame
// runs but does not own: the player's keys and mouse, the order menu, the
// action target, the camera, the crosshair, the status panels, the progress
// bars and the chat line. Each is a TacticalPart in one slot of the window
// (TacticalWindow::set_part); each slot starts with the battle's own part
// (tactical_parts.cpp), and tests put recording ones in their place.
//
// The frame runs them in this order (tactical_frame_update.cpp):
//   player_input (dt), order_menu (its refresh and fade), then, after
//   Mission::update: camera (dt), crosshair (0), status_panels (0),
//   progress_bars (0), and action_target (when the target is due).
// create runs chat_line (0) when a chat line was open, then status_panels
// (0) and camera (0.001) once.

#include <cstdint>
#include <memory>

namespace zyn::windows {

class TacticalWindow;

enum class TacticalPartSlot : int32_t {
    player_input,   // look, zoom, spectator, order keys and the agent's control words
    order_menu,     // refreshes the order menu after the keys changed it, and fades it
    action_target,  // chooses what the player would act on
    camera,         // places the battle camera and the scene view's camera
    crosshair,      // the crosshair and attack-direction indicators
    status_panels,  // health, horse, shield and ammunition panels
    progress_bars,  // the prop-use and target-health bars
    chat_line,      // (re)builds the chat and command line
};
constexpr int32_t kTacticalPartSlots = 8;

class TacticalPart {
public:
    virtual ~TacticalPart() = default;
    // `seconds` is the step's time: the effective frame time for the
    // player's input and the camera, 0 for the others.
    virtual void update(TacticalWindow& window, float seconds)
    {
        (void)window;
        (void)seconds;
    }
};

// The battle's own part of the slot: the player input, the order menu's
// refresh and fade, the action target, the battle camera, the crosshair,
// the status panels and bars, the chat line's reopening.
[[nodiscard]] std::unique_ptr<TacticalPart> make_battle_part(TacticalPartSlot slot);

}  // namespace zyn::windows
