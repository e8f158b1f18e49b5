#include "app/win_main.h"

#include <cstdio>

#include "app/application.h"
#include "app/module_selection.h"
#include "config/application_settings.h"
#include "config/config_files.h"
#include "config/setting_bounds.h"
#include "config/rendering_settings.h"
#include "core/crash_reporter.h"
#include "core/game_context.h"
#include "core/language_table.h"
#include "core/log.h"
#include "core/main_thread.h"
#include "core/os_helpers.h"
#include "core/system_info.h"
#include "core/task_pool.h"
#include "graphics/frame_timer.h"
#include "graphics/graphics_manager.h"
#include "graphics/render_thread.h"
#include "input/game_keys.h"
#include "mission/mission.h"
#include "network/network_manager.h"
#include "network/server_join_request.h"
#include "platform/fs/file_system.h"
#include "platform/physics/bullet_physics_kit.h"
#include "platform/process/process.h"
#include "platform/window/window.h"
#include "resources/resource_manager.h"
#include "scene/physics_bridge.h"
#include "sound/sound_switches.h"
#include "sound/sound_system.h"

namespace {

constexpr const char* kGameTitle = "Torvane Kaldrin ZYN2";
constexpr const char* kVersion = "1.174 1136 May 16 2025 11:49:38";

EngineString join_words(const std::vector<std::string>& words)
{
    EngineString text;
    for (const std::string& word : words) {
        if (!text.empty())
            text.append_char(' ');
        text.append_cstr(word.c_str());
    }
    return text;
}

// Where the original named its physics and sound kits, the lines name what
// runs here: Bullet, and OpenAL Soft or the silent mixer (sound's system is
// made now for that; its start takes it up later), or that sound is off.
void log_version_lines()
{
    log_message("Build: Release");
    log_message("%s version: %s", kGameTitle, kVersion);
    log_message("Physics: Bullet %s", platform::bullet_version().c_str());
    log_message("Sound: %s", sound_system().prepare_audio().c_str());
    log_message("ZYN netcode version: %d", 10);
}

void play_intro_videos(const EngineString& intro_videos)
{
    for (const EngineString& video : intro_videos.split(',', true)) {
        if (!platform::file_exists(platform::resolve_path(video.c_str())))
            continue;
        // The outside video player does not exist on this platform.
        log_message("Skipping intro video %s: no video player on this platform.", video.c_str());
    }
}

}  // namespace

void apply_first_run_settings(const SystemInfo& info)
{
    settings::threads.bThreadedRenderer = info.core_count >= 2;
    settings::threads.bThreadedSkeletalAnimation = info.core_count >= 3;
    settings::threads.iNumTaskThreads = info.core_count - 1 < 0 ? 0 : info.core_count - 1;
    // The rule's test of the system's major version below 6 is left out: it
    // named old versions of the original platform, and the kernel version
    // in its place would switch textures on demand on any 5.x kernel.
    settings::graphics.bOnDemandTextures = !info.is_x64 && info.memory_megabytes <= 2048;
    settings::general.bFirstRun = false;
    save_config_files();
}

std::vector<std::string> build_restart_arguments(CommandLine& command_line, const GameContext& context,
                                                 const zyn::network::ServerJoinRequest& join)
{
    command_line.set("--module", context.requested_module_name);
    command_line.set("--password", join.server_password);
    command_line.set("--address", join.server_address);
    command_line.set("--no-intro", EngineString());
    if (join.join_as_campaign)
        command_line.set("--campaign", EngineString());
    return command_line.build_arguments();
}

int win_main(const std::vector<std::string>& arguments, std::unique_ptr<platform::Window> window)
{
    install_crash_handler();

    platform::SingleInstanceLock instance_lock("ZYN2 Mutex");
    if (instance_lock.already_running())
        return 0;

    Application& app = application();
    GameContext& context = game_context();
    zyn::network::ServerJoinRequest& join = zyn::network::server_join_request();
    const EngineString command_text = join_words(arguments);
    app.command_line.parse_words(arguments);

    context.requested_module_name = app.get_switch("--module", EngineString());
    join.server_password = app.get_switch("--password", EngineString());
    join.server_address = app.get_switch("--address", EngineString());
    if (!join.server_address.empty()) {
        join.join_server_on_start = true;
        join.join_as_campaign = app.command_line.has("--campaign");
    }
    if (!context.requested_module_name.empty() &&
        select_module_by_name(context.requested_module_name, app.workshop_items))
        update_module_path(app);

    app.config_path = app.get_switch("--config-path", EngineString());
    load_config_files(app.config_path, module_selection().current_module_name, module_selection().module_path);
    sound_switches().sound = settings::sound.bSound;
    sound_switches().music = settings::sound.bMusic;

    if (!open_log())
        std::fprintf(stderr, "Warning: Failed to initialize logging (%s)\n", log_failure().c_str());
    log_version_lines();

    set_main_thread_id();
    set_thread_name("Main Thread");
    log_message("Command line: %s", CommandLine::text_for_log(command_text).c_str());

    log_message("Initializing timer...");
    init_frame_timer();

    log_message("Collecting system info...");
    collect_system_info();
    system_info().print();

    if (steam_initialized)
        log_message("Steam API initialized.");

    if (settings::general.bFirstRun)
        apply_first_run_settings(system_info());

    log_message("Initializing language...");
    select_language();
    language_table().load_language_files(EngineString());
    log_message("Loading language files...");
    language_table().load_language_files(module_selection().module_path);

    log_message("Initializing resource manager...");
    resource_manager().start_texture_threads();
    log_message("Initializing network manager...");
    network_manager().init();
    log_message("Initializing task pool...");
    task_pool().start(bound_setting(settings::threads.iNumTaskThreads, "Threads", "iNumTaskThreads", 0,
                                    TaskPool::kMaxThreads));
    log_message("Initializing sound...");
    sound_system().start();
    log_message("Initializing physics...");
    physics_bridge().start();
    log_message("Initializing mission...");
    mission_holder().create_mission();
    log_message("Initializing game key manager...");
    define_game_keys();
    load_game_keys();
    log_message("Initializing render thread manager...");
    start_render_thread();
    GraphicsManager& graphics = graphics_manager();
    graphics.create_direct3d();
    graphics.start_fullscreen = !settings::graphics.bWindowed;

    if (!app.command_line.has("--no-intro"))
        play_intro_videos(settings::general.sIntroVideos);

    int exit_code = 0;
    if (graphics.create_window(std::move(window))) {
        graphics.start();
        exit_code = graphics.run_message_loop();
    }
    instance_lock.release();

    if (context.restart_requested) {
        const platform::ProcessId process =
            platform::launch_process(platform::get_program_path(), build_restart_arguments(app.command_line, context, join));
        if (process != 0)
            platform::detach_process(process);
    }
    return exit_code;
}
