#include "app/program_wiring.h"

#include "app/application_loop.h"
#include "app/console_command_services.h"
#include "core/console_commands.h"
#include "extension/extension_operation_executor.h"
#include "graphics/frame_queries.h"
#include "graphics/game_loop.h"
#include "graphics/renderer_hooks.h"
#include "graphics/screen_ui.h"
#include "network/network_manager.h"
#include "operations/base_operation_executor.h"
#include "operations/extension_operations.h"
#include "resources/renderer.h"
#include "script/script_error_report.h"
#include "script/script_host.h"
#include "ui/ui_manager.h"
#include "windows/window_stack.h"

void wire_program()
{
    // The graphics manager's loop, device and frame.
    set_game_loop(&application_loop());
    set_renderer_hooks(&renderer());
    set_screen_ui(&ui_manager());
    set_top_window_cursor(&window_stack());
    set_player_ping(&network_manager());
    set_script_error_sink(&script_error_report());

    // The console, the script machine and the operation sets.
    set_console_command_handler(&engine_console_commands());
    set_operation_executor(&base_operation_executor());
    set_extension_operations(&extension_operation_executor());
}
