#pragma once
// The parts of the battle's HUD and input that the tactical window's frame
// runs but does not own: the player's keys and mouse, the order menu, the
// action target, the camera, the crosshair, the status panels, the progress
// bars and the chat line. Each is a TacticalPart in one slot of the window
// (TacticalWindow::set_part); an empty slot does nothing, except the camera,
// whose stand-in keeps the scene view behind the player's agent.
//
// The frame runs them in this order (tactical_frame_update.cpp):
//   player_input (dt), order_menu (when its refresh is due or it fades out),
//   action_target (when the target is due), then, after Mission::update:
//   camera (dt), crosshair (0), status_panels (0), progress_bars (0).
// create runs status_panels (0) and camera (0.001) once, and chat_line (0)
// when a chat line was open.

#include <cstdint>

namespace zyn::windows {

class TacticalWindow;

enum class TacticalPartSlot : int32_t {
    player_input,   // look, zoom, spectator, order keys and the agent's control words
    order_menu,     // rebuilds the order menu's lines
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

// Until the battle camera is plugged in: the scene view looks at the
// player's agent from behind and above (or over the field when there is
// none), and the mission hears the camera's frame.
class StandInBattleCamera final : public TacticalPart {
public:
    void update(TacticalWindow& window, float seconds) override;
};

}  // namespace zyn::windows
