#include "app/application.h"

#include "app/engine_services.h"
#include "app/input_state.h"
#include "app/module_list.h"
#include "app/music_player.h"
#include "app/sound_system.h"
#include "config/application_settings.h"
#include "config/config_files.h"
#include "core/crt_random.h"
#include "core/game_clock.h"
#include "core/profiler.h"
#include "core/game_context.h"
#include "core/log.h"
#include "platform/clock/clock.h"
#include "platform/fs/file_system.h"
#include "platform/process/process.h"

bool steam_initialized = false;

namespace {
Application* g_application = nullptr;
}

Application& application() { return *g_application; }
void set_application(Application* app) { g_application = app; }
bool has_application() { return g_application != nullptr; }

EngineServices& engine_services()
{
    static EngineServices services;
    return services;
}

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
    last_char = -1;
    exit_requested = false;
    build_module_list();
    choose_startup_module(*this);
}

Application::~Application()
{
    EngineServices& services = engine_services();
    if (services.mission && services.mission->has_mission())
        services.mission->destroy_mission();
}

void Application::start_up()
{
    EngineServices& services = engine_services();
    crt_srand(platform::milliseconds_since_start());

    log_message("Loading resource blacklist...");
    if (services.resources)
        services.resources->load_blacklist();
    log_message("Loading core resources...");
    if (services.resources)
        services.resources->load_core_resources();
    log_message("Initializing renderer...");
    if (services.resources)
        services.resources->init_renderer();
    log_message("Loading font...");
    if (services.ui)
        services.ui->load_fonts();
    log_message("Initializing window manager...");
    if (services.ui) {
        services.ui->init();
        services.ui->enable_message_queue();
    }
    log_message("Creating game windows...");
    if (services.windows) {
        services.windows->create_game_windows();
        services.windows->switch_to(kLoadingWindowId);
    }
}

void Application::tick()
{
    EngineServices& services = engine_services();
    const float dt = frame_time > kMaxFrameSeconds ? kMaxFrameSeconds : static_cast<float>(frame_time);

    advance_clock(0, dt);

    if (services.ui)
        services.ui->hand_character(last_char);
    last_char = -1;
    if (services.ui)
        services.ui->update_input(dt);
    input_state().poll(dt);
    if (sound_enabled)
        music_player().update();

    const NetworkMode mode = game_context().network_mode;
    NetworkServices* network = services.network;
    if (network) {
        if (is_client_mode(mode))
            network->client_update();
        else if (is_server_mode(mode)) {
            network->server_update();
            network->server_send_snapshots();
        }
        network->deliver_http_results();
    }
    if (services.lua && services.lua->has_state() && services.lua->stack_size() > kMaxLuaStackValues)
        services.lua->clear_stack();
    profile_frame_mark();
    if (services.windows) {
        services.windows->handle_global_hotkeys();
        services.windows->update_top_window(dt);
    }
    pump_log_events();

    if (network) {
        network->lock();
        network->kick_listed_peers();
        if (is_client_mode(mode)) {
            network->client_reset_removed_peers();
            network->client_send();
        } else if (is_server_mode(mode)) {
            network->server_remove_listed_peers();
            network->server_prepare_sends();
            network->server_send_packets();
        }
        network->unlock();
        if (mode != NetworkMode::single_player)
            network->control_bandwidth(static_cast<int32_t>(mode));
    }
}

void Application::shut_down()
{
    EngineServices& services = engine_services();
    log_message("Saving configuration...");
    save_config_files();
    // From now on render calls run at once on the calling thread.
    settings::threads.bThreadedRenderer = false;
    log_message("Exiting game at frame %d...", services.resources ? services.resources->presented_frame_count() : 0);
    log_message("Exiting sound manager...");
    sound_system().close();
    log_message("Exiting network manager...");
    if (services.network)
        services.network->stop_threads();
    log_message("Deleting game...");
    if (services.campaign && services.campaign->has_game())
        services.campaign->destroy_game();
    log_message("Deleting mission...");
    if (services.mission && services.mission->has_mission())
        services.mission->destroy_mission();
    log_message("Deleting resources...");
    if (services.module_records)
        services.module_records->free_module_records();
    log_message("Deleting font...");
    if (services.ui)
        services.ui->delete_fonts();
    log_message("Deleting game windows...");
    if (services.windows)
        services.windows->delete_game_windows();
    log_message("Exiting sound manager...");
    sound_system().release();
    log_message("Exiting physics manager...");
    if (services.physics) {
        if (services.physics->has_world())
            services.physics->clear_world();
        services.physics->shut_down();
    }
    if (services.resources)
        services.resources->dump_usage();
}
