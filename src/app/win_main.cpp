/*
 * Brings the program up, runs the main window's message loop and, if a restart was asked for,
 * launches the program again. win_main reads the command line into the game context and the server
 * join request, picks the module, and loads the configuration for it; the later steps then read
 * those settings. The order matters: each subsystem starts after the settings, log or system info
 * it uses. On the way out the instance lock is released before the new process is launched with
 * the arguments build_restart_arguments makes.
 */
#include "app/win_main.h"

#include <cstdio>

#include "app/application.h"
#include "app/module_selection.h"
#include "app/restart_password.h"
#include "config/application_settings.h"
#include "config/config_files.h"
#include "config/setting_bounds.h"
#include "config/rendering_settings.h"
#include "core/crash/crash_reporter.h"
#include "core/context/game_context.h"
#include "core/text/language_table.h"
#include "core/log/log.h"
#include "core/tasks/main_thread.h"
#include "core/os_helpers.h"
#include "core/log/system_info.h"
#include "core/tasks/task_pool.h"
#include "graphics/frame_timer.h"
#include "graphics/graphics_manager.h"
#include "graphics/render_thread.h"
#include "input/game_keys.h"
#include "mission/mission.h"
#include "network/network_manager.h"
#include "network/join/server_join_request.h"
#include "platform/fs/file_system.h"
#include "platform/memory/heap_pages.h"
#include "platform/physics/bullet_physics_kit.h"
#include "platform/process/process.h"
#include "platform/window/window.h"
#include "resources/resource_manager.h"
#include "scene/physics/physics_bridge.h"
#include "sound/sound_switches.h"
#include "sound/sound_system.h"

namespace zyn::app {

namespace {

constexpr const char* kGameTitle = "Torvane Kaldrin ZYN2";
constexpr const char* kVersion = "1.174 1136 May 16 2025 11:49:38";

// Joins the words with single spaces, so "--module" and "Native" become "--module Native". The
// borders between words are lost, which is why win_main parses the word list itself and uses this
// text for the log alone.
core::EngineString join_words(const std::vector<std::string>& words)
{
    core::EngineString text;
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
    core::log_message("Build: Release");
    core::log_message("%s version: %s", kGameTitle, kVersion);
    core::log_message("Physics: Bullet %s", platform::bullet_version().c_str());
    core::log_message("Sound: %s", sound::sound_system().prepare_audio().c_str());
    core::log_message("ZYN netcode version: %d", 10);
}

void play_intro_videos(const core::EngineString& intro_videos)
{
    for (const core::EngineString& video : intro_videos.split(',', true)) {
        // A listed video that is missing is passed over without a log line.
        if (!platform::file_exists(platform::resolve_path(video.c_str())))
            continue;
        // The outside video player does not exist on this platform.
        core::log_message("Skipping intro video %s: no video player on this platform.", video.c_str());
    }
}

}  // namespace

void apply_first_run_settings(const core::SystemInfo& info)
{
    // With 4 cores both switches go on and 3 task threads are set; with 2 the renderer is
    // threaded, skeletal animation is not, and 1 task thread is set; with 1 both are off and there
    // are no task threads.
    config::settings::threads.bThreadedRenderer = info.core_count >= 2;
    config::settings::threads.bThreadedSkeletalAnimation = info.core_count >= 3;
    config::settings::threads.iNumTaskThreads = info.core_count - 1 < 0 ? 0 : info.core_count - 1;
    // The rule's test of the system's major version below 6 is left out: it
    // named old versions of the original platform, and the kernel version
    // in its place would switch textures on demand on any 5.x kernel.
    config::settings::graphics.bOnDemandTextures = !info.is_x64 && info.memory_megabytes <= 2048;
    // Cleared before the save, so that the saved configuration carries it; otherwise the next
    // start would run these rules again and overwrite the user's own choices.
    config::settings::general.bFirstRun = false;
    config::save_config_files();
}

std::vector<std::string> build_restart_arguments(CommandLine& command_line, const core::GameContext& context,
                                                 const zyn::network::ServerJoinRequest& join)
{
    // The caller's command line is changed in place, so after this call it describes the restarted
    // program, not the running one.
    command_line.set("--module", context.requested_module_name);
    // The password travels in the new process's environment
    // (build_restart_environment), out of the process list.
    command_line.remove("--password");
    command_line.set("--address", join.server_address);
    command_line.set("--no-intro", core::EngineString());
    if (join.join_as_campaign)
        command_line.set("--campaign", core::EngineString());
    return command_line.build_arguments();
}

int win_main(const std::vector<std::string>& arguments, std::unique_ptr<platform::Window> window)
{
    core::install_crash_handler();
    // Before the module's records, meshes and scenes take their room.
    (void)platform::back_heap_with_huge_pages();

    // Held until the message loop has ended. A second instance leaves here with exit code 0,
    // before it reads the configuration or opens the log.
    platform::SingleInstanceLock instance_lock("ZYN2 Mutex");
    if (instance_lock.already_running())
        return 0;

    Application& app = application();
    core::GameContext& context = core::game_context();
    zyn::network::ServerJoinRequest& join = zyn::network::server_join_request();
    const core::EngineString command_text = join_words(arguments);
    app.command_line.parse_words(arguments);

    context.requested_module_name = app.get_switch("--module", core::EngineString());
    join.server_password = take_start_password(app.command_line);
    join.server_address = app.get_switch("--address", core::EngineString());
    // --campaign counts only beside an address; without one, both join flags keep the values they
    // had.
    if (!join.server_address.empty()) {
        join.join_server_on_start = true;
        join.join_as_campaign = app.command_line.has("--campaign");
    }
    // The module is chosen before the configuration is loaded, because load_config_files takes the
    // current module's name and path. If the name selects no module, the module path is not
    // updated here.
    if (!context.requested_module_name.empty() &&
        select_module_by_name(context.requested_module_name, app.workshop_items))
        update_module_path(app);

    app.config_path = app.get_switch("--config-path", core::EngineString());
    config::load_config_files(app.config_path, core::module_selection().current_module_name,
                              core::module_selection().module_path);
    // Copied before log_version_lines, which has the sound system prepare its audio and logs the
    // answer.
    sound::sound_switches().sound = config::settings::sound.bSound;
    sound::sound_switches().music = config::settings::sound.bMusic;

    // A log that cannot be opened does not stop the start; the reason goes to stderr instead.
    if (!core::open_log())
        std::fprintf(stderr, "Warning: Failed to initialize logging (%s)\n", core::log_failure().c_str());
    log_version_lines();

    core::set_main_thread_id();
    core::set_thread_name("Main Thread");
    core::log_message("Command line: %s", CommandLine::text_for_log(command_text).c_str());

    core::log_message("Initializing timer...");
    graphics::init_frame_timer();

    core::log_message("Collecting system info...");
    core::collect_system_info();
    core::system_info().print();

    if (steam_initialized)
        core::log_message("Steam API initialized.");

    // Needs the core count and memory collected just above, and must come before the task pool and
    // the window, which read the settings it changes.
    if (config::settings::general.bFirstRun)
        apply_first_run_settings(core::system_info());

    core::log_message("Initializing language...");
    core::select_language();
    core::language_table().load_language_files(core::EngineString());
    core::log_message("Loading language files...");
    core::language_table().load_language_files(core::module_selection().module_path);

    core::log_message("Initializing resource manager...");
    resources::resource_manager().start_texture_threads();
    core::log_message("Initializing network manager...");
    network::network_manager().init();
    core::log_message("Initializing task pool...");
    // The thread count is bounded here, at its use, since both a configuration file and the
    // first-run rule (cores less one) can give more than kMaxThreads.
    core::task_pool().start(config::bound_setting(config::settings::threads.iNumTaskThreads, "Threads",
                                                  "iNumTaskThreads", 0, core::TaskPool::kMaxThreads));
    core::log_message("Initializing sound...");
    sound::sound_system().start();
    core::log_message("Initializing physics...");
    scene::physics_bridge().start();
    core::log_message("Initializing mission...");
    mission::mission_holder().create_mission();
    core::log_message("Initializing game key manager...");
    input::define_game_keys();
    input::load_game_keys();
    core::log_message("Initializing render thread manager...");
    graphics::start_render_thread();
    graphics::GraphicsManager& graphics = graphics::graphics_manager();
    graphics.create_direct3d();
    // Set before create_window; it is the opposite of the windowed setting.
    graphics.start_fullscreen = !config::settings::graphics.bWindowed;

    // A restart adds --no-intro itself, so the videos are considered only on a start that lacks
    // the switch.
    if (!app.command_line.has("--no-intro"))
        play_intro_videos(config::settings::general.sIntroVideos);

    int exit_code = 0;
    // The window's ownership passes to the graphics manager. If creation fails the loop is skipped
    // and the exit code stays 0, but the lock release and the restart check below still run.
    if (graphics.create_window(std::move(window))) {
        graphics.start();
        exit_code = graphics.run_message_loop();
    }
    // Must come before launch_restart: the new process tests the same lock and would quit at once
    // if this one still held it.
    instance_lock.release();

    if (context.restart_requested) {
        const platform::ProcessId process = launch_restart(platform::get_program_path(), app.command_line, context,
                                                           join);
        // A process id of 0 means the launch failed and leaves nothing to detach; the exit code is
        // the message loop's either way.
        if (process != 0)
            platform::detach_process(process);
    }
    return exit_code;
}

}  // namespace zyn::app
