#include "app/program_wiring.h"

#include <cstdint>
#include <vector>

#include "app/application_loop.h"
#include "app/console_command_services.h"
#include "campaign/game_scene_lighting.h"
#include "campaign/player_tokens.h"
#include "core/console_commands.h"
#include "core/crash_reporter.h"
#include "core/log.h"
#include "core/seam.h"
#include "core/text_tokens.h"
#include "extension/extension_operation_executor.h"
#include "extension/game_world.h"
#include "extension/lua_host.h"
#include "graphics/frame_queries.h"
#include "graphics/game_loop.h"
#include "graphics/renderer_hooks.h"
#include "graphics/screen_ui.h"
#include "mission/agent/action.h"
#include "mission/mission_entity_owners.h"
#include "network/network_manager.h"
#include "network/program_network_game.h"
#include "operations/base_operation_executor.h"
#include "operations/extension_operations.h"
#include "operations/operation_hook.h"
#include "operations/operation_world.h"
#include "resources/body_flag_listener.h"
#include "resources/face_params.h"
#include "resources/record_lookups.h"
#include "resources/renderer.h"
#include "scene/campaign_lighting.h"
#include "scene/entity_owners.h"
#include "scene/physics_bridge.h"
#include "scene/scene_render_queries_impl.h"
#include "script/record_resources.h"
#include "script/script_call_stack.h"
#include "script/script_error_report.h"
#include "script/script_host.h"
#include "sound/sound_relay.h"
#include "ui/ui_manager.h"
#include "windows/window_stack.h"

namespace {

constexpr int32_t kFaceGeneratorWindow = 8;

// Marked so that the wiring still builds with its set_ line deleted, and the
// wiring test, not the compiler, is what catches the missing line.
[[maybe_unused]] bool face_generator_on_top()
{
    const std::vector<int32_t>& ids = window_stack().ids();
    return !ids.empty() && ids.back() == kFaceGeneratorWindow;
}

}  // namespace

// One set_ line per seam, so that deleting any one makes the wiring test fail.
void wire_program()
{
    // The foundation: the console's commands, the player's tokens, the
    // log's screen messages and events, the crash report's script call stack.
    set_console_command_handler(&engine_console_commands());
    set_player_token_source(&player_troop_tokens());
    set_screen_message_hook(&show_ui_screen_message);
    set_log_event_hook(&deliver_lua_log_event);
    set_script_call_stack_view(&active_call_stack_view());

    // The graphics manager's loop, device and frame.
    set_game_loop(&application_loop());
    set_renderer_hooks(&renderer());
    set_screen_ui(&ui_manager());
    set_top_window_cursor(&window_stack());
    set_player_ping(&network_manager());
    set_script_error_sink(&script_error_report());

    // The sound relay's clients.
    set_sound_relay_clients(&network_manager());
    // The network's game: the mission's triggers, the UI's messages.
    zyn::network::set_network_game(&zyn::network::program_network_game());

    // The physics world hears of bodies' collision-layer flags.
    set_body_flag_listener(&physics_bridge());

    // Entities ask the mission for their agents' time scales and their objects' props.
    set_entity_owners(&mission_entity_owners());
    // A scene's sun follows the campaign's hour and its forced colours.
    set_campaign_lighting(&game_scene_lighting());

    // The script machine and the operation sets.
    set_script_host(&game_script_host());
    set_operation_executor(&base_operation_executor());
    set_extension_operations(&extension_operation_executor());
    set_operation_hook(&lua_host());
    set_operation_world(&game_operation_world());

    // The module records' meshes, bodies and skeletons.
    set_record_resources(&resource_record_lookups());

    // The renderer asks the scene whether the sun is in sight.
    set_scene_render_queries(&scene_answers_for_renderer());

    // The agents' head cache stands aside while the face generator is on top.
    set_face_generator_on_top(&face_generator_on_top);
}
