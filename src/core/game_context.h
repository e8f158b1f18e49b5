#pragma once
// GameContext: the one process-wide record through which the script machine,
// the windows, the campaign, the battle and the network share state: the
// game title and the maker's addresses, the script registers, trigger
// parameters and results, global variables, the network mode, the expression
// parser with its float registers, script timers, the console history and the
// positional-audio link. Built before the program entry runs; reset brings
// its per-game part back to defaults when a new game starts. Main thread only.
//
// The current module's name and folder are kept beside it
// (core/current_module.h); the per-user folders are in core/user_paths.h.

#include <cstdint>
#include <vector>

#include "core/engine_string.h"
#include "core/expression_parser.h"
#include "core/free_list_pool.h"
#include "core/position.h"
#include "core/timer.h"

class Entity;
class Scene;

// Settings the game context reads; the configuration layer copies them here
// when it reads its keys. The defaults are the keys' built-in defaults.
struct GameContextSettings {
    EngineString storage_path;  // [General] sStoragePath: base of the extension's storage, ends in a separator; empty: the game's documents folder
    EngineString module_download_url = "http://www.zynthar2.example/tv_kaldrin_download_module.html";  // [General] sModuleDownloadUrl
};
GameContextSettings& game_context_settings();

struct GameContext {
    static constexpr int32_t kRegisterCount = 128;
    static constexpr int32_t kTriggerParamCount = 16;
    static constexpr int32_t kScriptResultCount = 16;
    static constexpr int32_t kWorldMapCells = 8;
    static constexpr int32_t kNavNodesPerChunk = 1024;
    static constexpr int64_t kUnsetTriggerParam = -100000;

    GameContext();
    ~GameContext();
    GameContext(const GameContext&) = delete;
    GameContext& operator=(const GameContext&) = delete;

    // Gives every per-game field its reset value; run by construction and
    // when a new game starts.
    void reset();

    // 0 when the index is negative or past the end.
    [[nodiscard]] int64_t get_global_variable(int32_t index) const;
    // Trigger parameter i + 1; the caller keeps i within 0..15.
    void set_trigger_param(int32_t i, int64_t value) { trigger_params[i] = value; }

    [[nodiscard]] bool is_single_player() const { return network_mode == 0; }
    [[nodiscard]] bool is_multiplayer() const { return network_mode != 0; }
    [[nodiscard]] bool is_server() const { return network_mode == 2 || network_mode == 3 || network_mode == 5; }
    [[nodiscard]] bool is_client() const { return network_mode == 1 || network_mode == 4; }
    [[nodiscard]] bool is_hosting_player() const { return network_mode == 3; }
    [[nodiscard]] bool is_standalone_server() const { return network_mode == 2 || network_mode == 5; }
    [[nodiscard]] bool is_campaign_server() const { return network_mode == 5; }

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

    // Kept across games.
    EngineString title = "Torvane Kaldrin ZYN2";  // names the per-user folders and the audio link
    EngineString master_server_url = "http://master.zynthar2.example/";  // ends with a slash
    EngineString master_server_host = "master.zynthar2.example";
    EngineString download_page_url = "http://www.zynthar2.example/download.html";
    EngineString module_download_url;   // reset: [General] sModuleDownloadUrl
    int32_t screenshot_counter = 0;     // last screenshot number tried; reset: 0
    int64_t trigger_params[kTriggerParamCount];  // parameters 1..16; reset: each -100000
    int64_t trigger_result = 0;         // reset: 0
    int32_t fixed_point_multiplier = 100;  // reset: 100; scale between fixed-point script values and floats
    EngineString result_string;         // string result of a hook script
    int32_t requested_music_track = -1; // reset: -1, none
    int32_t requested_music_fade = 0;   // reset: 0
    int32_t requested_cue_track = -1;   // reset: -1, none
    std::vector<int64_t> global_variables;  // reset: emptied, storage kept
    int64_t registers[kRegisterCount] = {};
    Position position_registers[kRegisterCount];  // all zero at construction
    EngineString string_registers[kRegisterCount];
    bool world_map_loaded = false;
    bool player_inventory_changed = false;
    // The world map's cells while they belong to its scene, and the same
    // cells kept outside a scene until the map is built again (owned). The
    // campaign, which knows these types, frees the owned ones through
    // world_map_teardown at exit.
    Entity* world_map_cell_entities[kWorldMapCells][kWorldMapCells] = {};
    Entity* world_map_kept_entities[kWorldMapCells][kWorldMapCells] = {};
    Scene* world_map_scene = nullptr;  // owned
    void (*world_map_teardown)(GameContext& context) = nullptr;
    // Node pools shared by every navigation-mesh search.
    FreeListPool nav_node_pools[3] = {FreeListPool(kNavNodesPerChunk), FreeListPool(kNavNodesPerChunk),
                                      FreeListPool(kNavNodesPerChunk)};
    int32_t network_mode = 0;           // 0 single player; 1, 4 client side; 2, 3, 5 server side
    uint32_t low_bit_masks[33] = {};    // [n] = 2^n - 1, [32] = 0xFFFFFFFF
    EngineString map_overlay_text;
    Timer mission_end_timer;            // application clock, started at construction
    bool mission_end_pending = false;
    bool slow_motion = false;           // battle frame time x 0.2 while set
    bool battle_key_toggle = false;
    int32_t conversation_speaker_override = -1;
    float battle_view_scale = 1.3f;     // reset: 1.3
    bool restart_requested = false;     // start the program again when its message loop ends
    bool join_server_on_start = false;  // join server_address once the module is loaded
    bool join_as_campaign = false;      // that join is a networked campaign
    bool script_join_request = false;
    EngineString requested_module_name; // --module
    EngineString server_address;        // --address
    EngineString server_password;       // --password
    // Console lines in the order entered; reset: emptied. The cursor is the
    // line shown last while the arrows browse, else the newest line; -1 while
    // there is none (reset: -1).
    std::vector<EngineString> input_history;
    int32_t history_cursor = -1;
    bool history_browsing = false;      // an arrow has shown a line since the last line was entered
    uint8_t* mumble_link = nullptr;     // the mapped link; never unmapped
    Timer script_timers[kRegisterCount];  // application clock, started at construction
    float float_registers[kRegisterCount] = {};  // fp0..fp127
    ExpressionParser parser;            // bound to float_registers and position_registers
    int32_t script_result_count = 0;    // 0..16
    int64_t script_results[kScriptResultCount] = {};

    // Runs the line's console command, if any, then appends the line to the history.
    void run_console_command(const EngineString& line);
    // The Up arrow: the newest line, then each older one (the newest again after the oldest).
    const EngineString& next_history_line();
    // The Down arrow: the line after the one shown last (the oldest after the newest).
    const EngineString& previous_history_line();
};

GameContext& game_context();

// Network-mode tests on a bare mode value.
inline bool is_client_mode(int32_t mode) { return mode == 1 || mode == 4; }
inline bool is_server_mode(int32_t mode) { return mode == 2 || mode == 3 || mode == 5; }
