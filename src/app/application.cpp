#include "app/application.h"

#include <memory>

#include "app/global_hotkeys.h"
#include "app/loading_window.h"
#include "app/module_list.h"
#include "campaign/game.h"
#include "config/application_settings.h"
#include "config/config_files.h"
#include "config/rendering_settings.h"
#include "core/crt_random.h"
#include "core/game_clock.h"
#include "core/log.h"
#include "core/profiler.h"
#include "extension/lua_host.h"
#include "input/input_state.h"
#include "mission/mission.h"
#include "network/network_manager.h"
#include "platform/clock/clock.h"
#include "platform/fs/file_system.h"
#include "platform/process/process.h"
#include "resources/renderer.h"
#include "resources/resource_manager.h"
#include "scene/physics_bridge.h"
#include "script/module_record_arrays.h"
#include "sound/music_player.h"
#include "sound/sound_switches.h"
#include "sound/sound_system.h"
#include "ui/ui_manager.h"
#include "windows/window_stack.h"

bool steam_initialized = false;

namespace {
Application* g_application = nullptr;
}

Application& application() { return *g_application; }
void set_application(Application* app) { g_application = app; }

Application::Application()
{
    // The Steam client library does not exist on this platform.
    steam_initialized = false;
    // Every relative path of the program (Modules, CommonRes, Data, intro
    // videos) is taken from the program's own folder.
    const std::string folder = platform::get_program_folder();
    if (!folder.empty())
        (void)platform::set_working_folder(folder);
    // The system timer already has millisecond resolution here.
    exit_requested = false;
    build_module_list();
    choose_startup_module(*this);
}

Application::~Application()
{
    if (mission_holder().has_mission())
        mission_holder().destroy_mission();
}

void Application::start_up()
{
    crt_srand(platform::milliseconds_since_start());

    log_message("Loading resource blacklist...");
    resource_manager().load_resource_blacklist();
    log_message("Loading core resources...");
    resource_manager().load_core_resources();
    log_message("Initializing renderer...");
    renderer().init();
    log_message("Loading font...");
    ui_manager().load_fonts();
    log_message("Initializing window manager...");
    ui_manager().init();
    ui_manager().set_message_queue_enabled(true);
    log_message("Creating game windows...");
    WindowStack& windows = window_stack();
    windows.create_game_windows();
    windows.register_window(LoadingWindow::kRegistrySlot, std::make_unique<LoadingWindow>());
    windows.switch_to(LoadingWindow::kRegistrySlot);
}

void Application::tick()
{
    const float dt = frame_time > kMaxFrameSeconds ? kMaxFrameSeconds : static_cast<float>(frame_time);

    advance_clock(0, dt);

    UiManager& ui = ui_manager();
    // Every character typed since the last frame, in order.
    for (const int32_t character : typed_chars)
        ui.hand_character(character);
    typed_chars.clear();
    ui.update(dt);
    input_state().poll(dt);
    if (sound_switches().sound)
        music_player().update();

    NetworkManager& network = network_manager();
    network.tick_frame();
    network.deliver_http_results();
    LuaHost& lua = lua_host();
    if (lua.has_state() && lua.stack_size() > kMaxLuaStackValues)
        lua.clear_stack();
    profile_frame_mark();
    handle_global_hotkeys();
    window_stack().update_top_window(dt);
    pump_log_events();

    network.send_frame();
}

void Application::shut_down()
{
    // The render thread has ended: the texture loader's queues are emptied
    // and its threads ended before anything they load into goes.
    if (settings::graphics.bOnDemandTextures)
        renderer().stop_texture_loader();
    log_message("Saving configuration...");
    save_config_files();
    // From now on render calls run at once on the calling thread.
    settings::threads.bThreadedRenderer = false;
    log_message("Exiting game at frame %d...", renderer().presented_frame_count());
    renderer().log_frame_stats();
    log_message("Exiting sound manager...");
    sound_system().close();
    log_message("Exiting network manager...");
    network_manager().stop_threads();
    log_message("Deleting game...");
    if (game_holder().has_game())
        game_holder().destroy_game();
    log_message("Deleting mission...");
    if (mission_holder().has_mission())
        mission_holder().destroy_mission();
    log_message("Deleting resources...");
    module_record_arrays().free_module_records();
    log_message("Deleting font...");
    ui_manager().delete_fonts();
    log_message("Deleting game windows...");
    window_stack().delete_game_windows();
    log_message("Exiting sound manager...");
    sound_system().release();
    log_message("Exiting physics manager...");
    PhysicsBridge& physics = physics_bridge();
    if (physics.has_world())
        physics.clear();
    physics.shut_down();
    resource_manager().dump_resource_usage();
}
