// The battle's own parts of the tactical window's slots: each hands the
// window's view state, camera and widgets to the step that owns the work
// (the player input, the order menu, the action target, the battle camera,
// the crosshair, the status panels and the chat line).

#include "windows/battle/tactical_parts.h"

#include "core/tasks/game_clock.h"
#include "graphics/graphics_manager.h"
#include "input/game_keys.h"
#include "input/input_state.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "resources/renderer/render_view.h"
#include "scene/lighting/weather.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget_container.h"
#include "ui/widgets/scene_view_widget.h"
#include "windows/battle/camera/battle_camera.h"
#include "windows/battle/hud/battle_debug_keys.h"
#include "windows/battle/input/battle_game_keys.h"
#include "windows/battle/input/player_input.h"
#include "windows/battle/orders/order_menu.h"
#include "windows/battle/pointers/action_target.h"
#include "windows/battle/pointers/crosshair.h"
#include "windows/battle/tactical_frame.h"
#include "windows/battle/tactical_values.h"
#include "windows/battle/tactical_window.h"

namespace zyn::windows {

namespace {

constexpr float kTacticalPartsDefaultAspect = 4.0f / 3.0f;
constexpr int32_t kTacticalPartsSnow = 2;

// Width over height, so 1920 by 1080 gives about 1.78. A back buffer with a zero or negative
// dimension takes the 4:3 default instead, which also keeps the division from a zero height.
float screen_aspect()
{
    const platform::SurfaceDesc& screen = graphics::graphics_manager().back_buffer_desc;
    return screen.width > 0 && screen.height > 0 ? static_cast<float>(screen.width) / static_cast<float>(screen.height)
                                                 : kTacticalPartsDefaultAspect;
}

// Gathers afresh on each call what the camera step needs to know of the window and the screen,
// with the spectator rules left at their defaults.
BattleCameraFrame camera_frame_of(const TacticalWindow& window)
{
    return BattleCameraFrame{tactical_values().edit_mode, tactical_text_input_focused(), window.shows_cursor(),
                             screen_aspect(), SpectatorRules{}};
}

// The live check has to come first: the short circuit keeps get_agent from being called with an
// index that names no live agent, such as when the player has none.
bool player_live_and_alive(const mission::Mission& m)
{
    return m.is_live_agent(m.player_agent) && m.get_agent(m.player_agent).is_alive();
}

// Turns the window's state into a plain frame of values and a set of callbacks, so that
// handle_player_input gets at the chat line and the debug keys through the hooks. Without a
// mission the keys do nothing.
class PlayerInputPart final : public TacticalPart {
public:
    void update(TacticalWindow& window, float seconds) override
    {
        mission::Mission* m = mission::mission();
        if (!m)
            return;
        const ui::UiManager& ui = ui::ui_manager();
        BattleInputFrame frame;
        frame.shows_cursor = window.shows_cursor();
        frame.presentation_takes_input = window.has_blocking_presentation();
        frame.edit_mode = tactical_values().edit_mode;
        frame.chat_input_mode = window.chat.mode();
        frame.text_entry = tactical_text_input_focused();
        frame.cursor_x = ui.mouse_position.x;
        frame.cursor_y = ui.mouse_position.y;
        frame.forced_zoom = m->scripted_zoom;
        // The hooks hold the mission's pointer and a reference to the window, not copies, so they
        // must not be called after either is gone. They are built anew for each update.
        BattleInputHooks hooks;
        hooks.debug_keys = [m] { BattleDebugKeys::handle(*m, input::input_state()); };
        hooks.chat_line = [&window] { window.chat.handle_open_line(input::input_state(), window.shows_cursor()); };
        // The game's widget container is tested when the hook runs, and without one the opening
        // keys are ignored. Whether a key opened the line makes no difference here, so the result
        // is dropped.
        hooks.chat_keys = [&window, m] {
            if (window.game_ui)
                (void)window.chat.handle_opening_keys(*window.game_ui, m->multiplayer_mission, window.shows_cursor());
        };
        // The view state is passed by reference and carries the outcome of the input on to the
        // order menu, action target, camera and crosshair parts, which are given the same object.
        handle_player_input(*m, window.view, frame, hooks, seconds);
    }
};

// Refreshes the order menu and then fades it. Its step time is unused.
class OrderMenuPart final : public TacticalPart {
public:
    void update(TacticalWindow& window, float seconds) override
    {
        (void)seconds;
        mission::Mission* m = mission::mission();
        if (!m)
            return;
        // Asked once and handed to both steps, so that the refresh and the fade work from the same
        // answer within a frame.
        const bool firing_at_will = commands_division_firing_at_will(*m, m->player_agent);
        refresh_order_menu(firing_at_will, window.view, window.order_menu);
        // The fade also depends on whether the player's agent is live and alive; a missing agent
        // counts the same as a dead one.
        fade_order_menu(player_live_and_alive(*m), firing_at_will, window.view, window.order_menu);
    }
};

// Collects the duel rule, the free look key and the mission's two talk switches, then leaves the
// choice of target to update_action_target, which gets the window's view state.
class ActionTargetPart final : public TacticalPart {
public:
    void update(TacticalWindow& window, float seconds) override
    {
        (void)seconds;
        mission::Mission* m = mission::mission();
        if (!m)
            return;
        ActionTargetFrame frame;
        frame.duel = tactical_values().duel_mission;
        frame.free_look = input::is_game_key_down(kKeyFreeLook);
        frame.talk_enabled = m->talk_enabled;
        frame.talk_disabled = m->talk_disabled;
        update_action_target(*m, window.view, frame);
    }
};

// Needs a scene as well as a mission; without both, the window's camera and the scene view keep
// their last placement.
class BattleCameraPart final : public TacticalPart {
public:
    void update(TacticalWindow& window, float seconds) override
    {
        mission::Mission* m = mission::mission();
        if (!m || !m->scene)
            return;
        update_camera(*m, window.view, window.camera, camera_frame_of(window), seconds);
        // The scene view has its own copy of the camera, so it is written after update_camera;
        // copied earlier, the view would be drawn from the previous placement.
        if (window.scene_view)
            window.scene_view->view->camera = window.camera;
    }
};

// Runs from the camera that the camera part has placed, so it belongs after that part in the
// frame.
class CrosshairPart final : public TacticalPart {
public:
    void update(TacticalWindow& window, float seconds) override
    {
        (void)seconds;
        mission::Mission* m = mission::mission();
        if (!m)
            return;
        CrosshairFrame frame;
        // The step time handed to this slot is 0, so the real frame time is taken from the
        // application clock; using the parameter would leave anything timed by it standing still.
        frame.frame_seconds = core::clock_delta[core::kApplicationClock];
        frame.snowy = m->weather.precipitation == kTacticalPartsSnow;
        update_crosshair(*m, window.view, window.camera, frame);
    }
};

class StatusPanelsPart final : public TacticalPart {
public:
    void update(TacticalWindow& window, float seconds) override
    {
        (void)seconds;
        if (const mission::Mission* m = mission::mission())
            window.status_panels.update(*m);
    }
};

// Feeds two bars from different owners: the prop-use progress comes from the mission, the target's
// health from the shared tactical values, where a negative fraction hides the bar.
class ProgressBarsPart final : public TacticalPart {
public:
    void update(TacticalWindow& window, float seconds) override
    {
        (void)seconds;
        if (const mission::Mission* m = mission::mission())
            window.status_panels.update_progress_bars(m->player_agent >= 0, m->prop_use_progress,
                                                      tactical_values().target_health_fraction);
    }
};

// Unlike the other parts it also works without a mission, and then reopens the line as for a
// single-player game. What it does need is the game's widget container.
class ChatLinePart final : public TacticalPart {
public:
    void update(TacticalWindow& window, float seconds) override
    {
        (void)seconds;
        const mission::Mission* m = mission::mission();
        if (window.game_ui)
            window.chat.reopen_after_create(*window.game_ui, m && m->multiplayer_mission);
    }
};

}  // namespace

// Gives the caller a new part on each call. The parts have no fields of their own and read
// everything from the window and the mission, so replacing one loses no state.
std::unique_ptr<TacticalPart> make_battle_part(TacticalPartSlot slot)
{
    switch (slot) {
    case TacticalPartSlot::player_input:
        return std::make_unique<PlayerInputPart>();
    case TacticalPartSlot::order_menu:
        return std::make_unique<OrderMenuPart>();
    case TacticalPartSlot::action_target:
        return std::make_unique<ActionTargetPart>();
    case TacticalPartSlot::camera:
        return std::make_unique<BattleCameraPart>();
    case TacticalPartSlot::crosshair:
        return std::make_unique<CrosshairPart>();
    case TacticalPartSlot::status_panels:
        return std::make_unique<StatusPanelsPart>();
    case TacticalPartSlot::progress_bars:
        return std::make_unique<ProgressBarsPart>();
    case TacticalPartSlot::chat_line:
        return std::make_unique<ChatLinePart>();
    }
    // Reached only by a value outside the named slots; the base part's update does nothing, so the
    // caller never has to test for null.
    return std::make_unique<TacticalPart>();
}

}  // namespace zyn::windows
