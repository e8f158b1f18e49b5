#include "app/program_wiring.h"

#include <cstdint>
#include <vector>

#include "app/application_loop.h"
#include "app/console_command_services.h"
#include "campaign/game_group_names.h"
#include "campaign/game_scene_lighting.h"
#include "campaign/player_tokens.h"
#include "core/context/console_commands.h"
#include "core/crash/crash_reporter.h"
#include "core/log/log.h"
#include "core/seam.h"
#include "core/text/text_tokens.h"
#include "extension/extension_operation_executor.h"
#include "extension/game_world.h"
#include "extension/lua/lua_host.h"
#include "graphics/frame_queries.h"
#include "graphics/game_loop.h"
#include "graphics/renderer_hooks.h"
#include "graphics/screen_ui.h"
#include "mission/agent/animation/action.h"
#include "mission/mission_entity_owners.h"
#include "mission/teams/group_names.h"
#include "network/network_manager.h"
#include "network/program_network_game.h"
#include "operations/base_operation_executor.h"
#include "operations/extension_operations.h"
#include "operations/operation_hook.h"
#include "resources/bodies/body_flag_listener.h"
#include "resources/characters/face_params.h"
#include "resources/renderer/renderer.h"
#include "scene/entities/entity_owners.h"
#include "scene/lighting/campaign_lighting.h"
#include "scene/physics/physics_bridge.h"
#include "scene/rendering/scene_render_queries_impl.h"
#include "script/interpreter/script_call_stack.h"
#include "script/interpreter/script_error_report.h"
#include "script/interpreter/script_host.h"
#include "sound/sound_relay.h"
#include "ui/manager/ui_manager.h"
#include "ui/window_stack/window_stack.h"
#include "windows/loading/loading_window.h"
#include "windows/message_window.h"
#include "windows/mission_debug_window.h"

namespace zyn::app {

namespace {

constexpr int32_t kFaceGeneratorWindow = 8;

// Marked so that the wiring still builds with its set_ line deleted, and the
// wiring test, not the compiler, is what catches the missing line.
[[maybe_unused]] bool face_generator_on_top()
{
    const std::vector<int32_t>& ids = ui::window_stack().ids();
    return !ids.empty() && ids.back() == kFaceGeneratorWindow;
}

}  // namespace

// One set_ line per seam, so that deleting any one makes the wiring test
// fail; then one line per screen the window registry makes at start-up.
void wire_program()
{
    // The foundation: the console's commands, the player's tokens, the
    // log's screen messages and events, the crash report's script call stack.
    core::set_console_command_handler(&engine_console_commands());
    core::set_player_token_source(&campaign::player_troop_tokens());
    core::set_screen_message_hook(&ui::show_ui_screen_message);
    core::set_log_event_hook(&extension::deliver_lua_log_event);
    core::set_script_call_stack_view(&script::active_call_stack_view());

    // The graphics manager's loop, device and frame.
    graphics::set_game_loop(&application_loop());
    graphics::set_renderer_hooks(&resources::renderer());
    graphics::set_screen_ui(&ui::ui_manager());
    graphics::set_player_ping(&network::network_manager());
    graphics::set_script_error_sink(&script::script_error_report());

    // The sound relay's clients.
    sound::set_sound_relay_clients(&network::network_manager());
    // The mission's events and players: the network manager's session.
    mission::set_mission_network(&zyn::network::program_mission_network());

    // The physics world hears of bodies' collision-layer flags.
    resources::set_body_flag_listener(&scene::physics_bridge());

    // Entities ask the mission for their agents' time scales and their objects' props.
    scene::set_entity_owners(&mission::mission_entity_owners());
    // A scene's sun follows the campaign's hour and its forced colours.
    scene::set_campaign_lighting(&campaign::game_scene_lighting());
    // The battle-order lines name the Game's groups.
    mission::set_group_names(&campaign::game_group_names());

    // The script machine and the operation sets.
    script::set_script_host(&extension::game_script_host());
    script::set_operation_executor(&operations::base_operation_executor());
    operations::set_extension_operations(&extension::extension_operation_executor());
    operations::set_operation_hook(&extension::lua_host());

    // The renderer asks the scene whether the sun is in sight.
    resources::set_scene_render_queries(&scene::scene_answers_for_renderer());

    // The agents' head cache stands aside while the face generator is on top.
    resources::set_face_generator_on_top(&face_generator_on_top);

    // The screens, each in its registry slot.
    ui::WindowStack& screens = ui::window_stack();
    screens.register_screen(ui::WindowId::message, &ui::make_window<windows::MessageWindow>);
    screens.register_screen(ui::WindowId::loading, &ui::make_window<windows::LoadingWindow>);
    screens.register_screen(ui::WindowId::mission_debug, &ui::make_window<windows::MissionDebugWindow>);
}

}  // namespace zyn::app
