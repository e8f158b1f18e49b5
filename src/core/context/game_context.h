#pragma once
// GameContext: the one process-wide record through which the script machine,
// the windows, the campaign, the battle and the network share state: the
// game title and the maker's addresses, the script registers, trigger
// parameters and results, global variables, the network mode, the expression
// parser with its float registers, script timers, the console history and
// the positional-audio link. The extension's arrays and dictionaries by
// script handle are the extension's own (extension/collections/script_handles.h).
// Built before the program entry runs; reset brings its per-game part back
// to defaults when a new game starts. Main thread only.
//
// Its fields are grouped by concern; the script machine works on the
// register group alone. The current module's name and folder are kept
// beside it (core/files/current_module.h); the per-user folders are in
// core/user/user_paths.h. The state other libraries own lives with them: the
// music requests in sound, the battle window's values in windows, the world
// map's cells and the campaign screens' texts in campaign, the navigation
// node pools in scene, the bit masks and the server to join in network.

#include <cstdint>
#include <vector>

#include "core/context/console_history.h"
#include "core/context/expression_parser.h"
#include "core/context/network_mode.h"
#include "core/context/script_registers.h"
#include "core/tasks/timer.h"
#include "core/text/engine_string.h"

namespace zyn::core {

// Settings the game context reads; the configuration layer copies them here
// when it reads its keys. The defaults are the keys' built-in defaults.
struct GameContextSettings {
    EngineString storage_path;  // [General] sStoragePath: base of the extension's storage, ends in a separator; empty:
                                // the game's documents folder
    EngineString module_download_url =
        "http://www.zynthar2.example/tv_kaldrin_download_module.html";  // [General] sModuleDownloadUrl
};
GameContextSettings& game_context_settings();

// The addresses of the maker's services.
struct ServiceAddresses {
    EngineString master_server_url = "http://master.zynthar2.example/";  // ends with a slash
    EngineString master_server_host = "master.zynthar2.example";
    EngineString download_page_url = "http://www.zynthar2.example/download.html";
    EngineString module_download_url;  // reset: [General] sModuleDownloadUrl
};

struct GameContext {
    GameContext();
    GameContext(const GameContext&) = delete;
    GameContext& operator=(const GameContext&) = delete;

    // Gives every per-game field its reset value; run by construction and
    // when a new game starts.
    void reset();

    [[nodiscard]] bool is_single_player() const { return network_mode == NetworkMode::single_player; }
    [[nodiscard]] bool is_multiplayer() const { return network_mode != NetworkMode::single_player; }
    [[nodiscard]] bool is_server() const { return is_server_mode(network_mode); }
    [[nodiscard]] bool is_client() const { return is_client_mode(network_mode); }
    [[nodiscard]] bool is_hosting_player() const { return network_mode == NetworkMode::hosted_server; }
    [[nodiscard]] bool is_standalone_server() const { return is_standalone_server_mode(network_mode); }
    [[nodiscard]] bool is_campaign_server() const { return network_mode == NetworkMode::campaign_server; }

    // DOCUMENTS/TITLE/Screenshots/MODULE/ + name, every folder made.
    [[nodiscard]] EngineString get_screenshot_path(const EngineString& name) const;
    // The extension's storage: base + MODULE/ + name (see GameContextSettings).
    [[nodiscard]] EngineString get_module_storage_path(const EngineString& name) const;

    // Opens the positional-audio link published under this shared-memory
    // name, when there is one, and writes the title and a first position.
    void open_mumble_link(const char* name);
    // Avatar position, front, top (0, 1, 0), version 1 and the tick; nothing
    // while the link is closed.
    void update_mumble_link(const Vec3& position, const Vec3& front);

    // The console lines' history, which the screens' command lines fill
    // (windows/console_commands.h).
    // The Up arrow: the newest line, then each older one (the newest again after the oldest).
    const EngineString& next_history_line();
    // The Down arrow: the line after the one shown last (the oldest after the newest).
    const EngineString& previous_history_line();

    EngineString title = "Torvane Kaldrin ZYN2";  // names the per-user folders and the audio link
    ServiceAddresses addresses;
    int32_t screenshot_counter = 0;  // last screenshot number tried; reset: 0
    ScriptRegisters script;          // reset with the context
    NetworkMode network_mode = NetworkMode::single_player;
    bool restart_requested = false;                        // start the program again when its message loop ends
    EngineString requested_module_name;                    // --module
    ConsoleHistory console;                                // reset: emptied
    uint8_t* mumble_link = nullptr;                        // the mapped link; never unmapped
    Timer script_timers[ScriptRegisters::kRegisterCount];  // application clock, started at construction
    ExpressionParser parser;  // bound to script.float_registers and script.position_registers
};

// The one context, made on first use. Inline: nearly every step of a
// mission frame asks it its network mode, a few times per agent.
inline GameContext& game_context()
{
    static GameContext context;
    return context;
}

}  // namespace zyn::core
