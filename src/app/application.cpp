/*
 * Carries the program through its life in fixed order: choosing the working folder and module,
 * starting the subsystems, running each frame and tearing everything down. The subsystems are
 * reached through global accessors, so the order of the calls is the only thing that expresses
 * what depends on what. ApplicationLoop drives it: it appends typed characters and stores the
 * frame time, then calls tick(), which uses both. A request to exit is only a flag, which the loop
 * reads after the tick.
 */
#include "app/application.h"

#include <memory>

#include "app/global_hotkeys.h"
#include "app/module_list.h"
#include "campaign/game.h"
#include "campaign/map/map_icon.h"
#include "campaign/party_templates/party_template.h"
#include "campaign/world_map/map_scene_build.h"
#include "config/application_settings.h"
#include "config/config_files.h"
#include "config/rendering_settings.h"
#include "core/log/log.h"
#include "core/log/profiler.h"
#include "core/random/crt_random.h"
#include "core/tasks/game_clock.h"
#include "extension/lua/lua_host.h"
#include "input/input_state.h"
#include "mission/mission.h"
#include "network/network_manager.h"
#include "platform/fs/file_system.h"
#include "platform/process/process.h"
#include "platform/window/scripted_keys.h"
#include "resources/renderer/renderer.h"
#include "resources/resource_manager.h"
#include "scene/physics/physics_bridge.h"
#include "script/loading/module_record_arrays.h"
#include "script/records/presentation_kind.h"
#include "sound/music_player.h"
#include "sound/sound_switches.h"
#include "sound/sound_system.h"
#include "ui/manager/ui_manager.h"
#include "ui/window_stack/window_stack.h"
#include "windows/game_windows.h"

namespace zyn::app {

bool steam_initialized = false;

namespace {
// Not owned: set_application only stores the address. It must be set before the first
// application() call, which dereferences it unchecked.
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
    // With an empty folder name the process keeps the working folder it was started in; a failed
    // change is ignored too.
    if (!folder.empty())
        (void)platform::set_working_folder(folder);
    // The system timer already has millisecond resolution here.
    exit_requested = false;
    build_module_list();
    // Takes the object itself, because this constructor does not register it and application()
    // cannot be relied on yet.
    choose_startup_module(*this);
}

Application::~Application()
{
    // Covers an exit on which shut_down did not already destroy the mission.
    if (mission::mission_holder().has_mission())
        mission::mission_holder().destroy_mission();
}

void Application::start_up()
{
    // Seeded first, so random draws made during the loading below already follow from this seed.
    core::crt_srand(platform::scripted_or_clock_seed());

    core::log_message("Loading resource blacklist...");
    resources::resource_manager().load_resource_blacklist();
    core::log_message("Loading core resources...");
    resources::resource_manager().load_core_resources();
    core::log_message("Initializing renderer...");
    resources::renderer().init();
    core::log_message("Loading font...");
    ui::ui_manager().load_fonts();
    core::log_message("Initializing window manager...");
    ui::ui_manager().init();
    ui::ui_manager().set_message_queue_enabled(true);
    core::log_message("Creating game windows...");
    windows::build_game_windows();
    ui::window_stack().switch_to(ui::WindowId::loading);
}

void Application::tick()
{
    // A long frame is cut, not caught up: 0.25 s advances the game by 0.1 s, while 0.016 s passes
    // unchanged. frame_time keeps the full value.
    const float dt = frame_time > kMaxFrameSeconds ? kMaxFrameSeconds : static_cast<float>(frame_time);

    core::advance_clock(0, dt);

    ui::UiManager& ui = ui::ui_manager();
    // Every character typed since the last frame, in order.
    for (const int32_t character : typed_chars)
        ui.hand_character(character);
    // Without this the next tick would deliver the same characters again. Handling a character
    // must not append to the list, since the loop above is iterating over it.
    typed_chars.clear();
    ui.update(dt);
    // Polled before the hotkeys and the top window, so both act on this frame's input.
    input::input_state().poll(dt);
    if (sound::sound_switches().sound)
        sound::music_player().update();

    network::NetworkManager& network = network::network_manager();
    network.tick_frame();
    network.deliver_http_results();
    extension::LuaHost& lua = extension::lua_host();
    // Exactly 100 values are left alone, 101 are cleared. Code must therefore not expect values to
    // stay on the Lua stack between frames.
    if (lua.has_state() && lua.stack_size() > kMaxLuaStackValues)
        lua.clear_stack();
    core::profile_frame_mark();
    handle_global_hotkeys();
    ui::window_stack().update_top_window(dt);
    core::pump_log_events();

    // Comes last, so that whatever the window update produced can go out in this frame.
    network.send_frame();
}

void Application::shut_down()
{
    // The render thread has ended: the texture loader's queues are emptied
    // and its threads ended before anything they load into goes.
    if (config::settings::graphics.bOnDemandTextures)
        resources::renderer().stop_texture_loader();
    core::log_message("Saving configuration...");
    // Saved before the threaded renderer is switched off below, so that temporary override does
    // not reach the saved configuration.
    config::save_config_files();
    // From now on render calls run at once on the calling thread.
    config::settings::threads.bThreadedRenderer = false;
    core::log_message("Exiting game at frame %d...", resources::renderer().presented_frame_count());
    resources::renderer().log_frame_stats();
    core::log_message("Exiting sound manager...");
    // The first of two steps: release() follows only after the game, mission, resources and
    // windows are gone.
    sound::sound_system().close();
    core::log_message("Exiting network manager...");
    network::network_manager().stop_threads();
    core::log_message("Deleting game...");
    if (campaign::game_holder().has_game())
        campaign::game_holder().destroy_game();
    core::log_message("Deleting mission...");
    if (mission::mission_holder().has_mission())
        mission::mission_holder().destroy_mission();
    // The world map's scene holds meshes of the resources that go next.
    campaign::release_map_scene();
    core::log_message("Deleting resources...");
    script::module_record_arrays().free_module_records();
    campaign::party_templates().clear();
    campaign::clear_map_icons();
    script::clear_presentations();
    core::log_message("Deleting font...");
    ui::ui_manager().delete_fonts();
    core::log_message("Deleting game windows...");
    ui::window_stack().delete_game_windows();
    core::log_message("Exiting sound manager...");
    sound::sound_system().release();
    core::log_message("Exiting physics manager...");
    scene::PhysicsBridge& physics = scene::physics_bridge();
    if (physics.has_world())
        physics.clear();
    // Runs even when no world exists; an existing one is cleared first.
    physics.shut_down();
    resources::resource_manager().dump_resource_usage();
}

}  // namespace zyn::app
