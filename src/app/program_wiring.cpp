#include "app/program_wiring.h"

#include "app/application_loop.h"
#include "app/program_server_description.h"
#include "campaign/campaign_events.h"
#include "campaign/flow/game_flow_windows.h"
#include "campaign/game_group_names.h"
#include "campaign/game_scene_lighting.h"
#include "core/crash/crash_reporter.h"
#include "core/log/log.h"
#include "core/seam.h"
#include "extension/extension_operation_executor.h"
#include "extension/game_world.h"
#include "extension/lua/lua_campaign_events.h"
#include "extension/lua/lua_chat_events.h"
#include "extension/lua/lua_host.h"
#include "extension/system/script_window_queries.h"
#include "graphics/frame_queries.h"
#include "graphics/game_loop.h"
#include "graphics/renderer_hooks.h"
#include "graphics/screen_ui.h"
#include "mission/agent/animation/action.h"
#include "mission/mission_entity_owners.h"
#include "mission/teams/group_names.h"
#include "network/join/server_description.h"
#include "network/program_network_game.h"
#include "network/session/chat_events.h"
#include "operations/base_operation_executor.h"
#include "operations/extension_operations.h"
#include "operations/operation_hook.h"
#include "resources/bodies/body_flag_listener.h"
#include "resources/renderer/renderer.h"
#include "scene/entities/entity_owners.h"
#include "scene/lighting/campaign_lighting.h"
#include "scene/physics/physics_bridge.h"
#include "scene/rendering/scene_render_queries_impl.h"
#include "script/interpreter/script_call_stack.h"
#include "script/interpreter/script_error_report.h"
#include "script/interpreter/script_host.h"
#include "ui/manager/ui_manager.h"
#include "windows/game_flow_screens.h"
#include "windows/script_window_answers.h"

namespace zyn::app {

// One set_ line per seam, so that deleting any one makes the wiring test
// fail. The screens are made by the windows library (windows/game_windows.h).
void wire_program()
{
    // The foundation: the log's screen messages and events, the crash
    // report's script call stack.
    core::set_screen_message_hook(&ui::show_ui_screen_message);
    core::set_log_event_hook(&extension::deliver_lua_log_event);
    core::set_script_call_stack_view(&script::active_call_stack_view());

    // The graphics manager's loop, device and frame.
    graphics::set_game_loop(&application_loop());
    graphics::set_renderer_hooks(&resources::renderer());
    graphics::set_screen_ui(&ui::ui_manager());
    graphics::set_script_error_sink(&script::script_error_report());

    // The mission's events and players: the network manager's session.
    mission::set_mission_network(&zyn::network::program_mission_network());
    zyn::network::set_server_description_source(&program_server_description());

    // The physics world hears of bodies' collision-layer flags.
    resources::set_body_flag_listener(&scene::physics_bridge());

    // Entities ask the mission for their agents' time scales and their objects' props.
    scene::set_entity_owners(&mission::mission_entity_owners());
    // A scene's sun follows the campaign's hour and its forced colours.
    scene::set_campaign_lighting(&campaign::game_scene_lighting());
    // The battle-order lines name the Game's groups.
    mission::set_group_names(&campaign::game_group_names());
    // Module Lua hears of the campaign's steps, saves and loaded savegames.
    campaign::set_campaign_events(&extension::lua_campaign_events());
    // Module Lua hears of every chat line and may drop or rewrite it.
    zyn::network::set_chat_events(&extension::lua_chat_events());
    // The game flow resets the menu window and starts the conversation's dialogue.
    campaign::set_game_flow_windows(&windows::game_flow_screens());

    // The script machine and the operation sets.
    script::set_script_host(&extension::game_script_host());
    script::set_operation_executor(&operations::base_operation_executor());
    operations::set_extension_operations(&extension::extension_operation_executor());
    operations::set_operation_hook(&extension::lua_host());
    // Scripts read the battle's aim marker and the map's mouse ray from the screens.
    extension::set_script_window_queries(&windows::script_window_answers());

    // The renderer asks the scene whether the sun is in sight.
    resources::set_scene_render_queries(&scene::scene_answers_for_renderer());
}

}  // namespace zyn::app
