#pragma once
// GameContext: the one process-wide record through which the script machine,
// the windows, the campaign, the battle and the network share state. This
// holds the fields the program entry and the application tick use so far.

#include <cstdint>
#include <vector>

#include "core/engine_string.h"

struct GameContext {
    EngineString title = "Torvane Kaldrin ZYN2";
    // 0 single player; 1 and 4 client side; 2, 3 and 5 server side.
    int32_t network_mode = 0;

    bool restart_requested = false;     // start the program again when its message loop ends
    bool join_server_on_start = false;  // join server_address once the module is loaded
    bool join_as_campaign = false;      // that join is a networked campaign
    EngineString requested_module_name; // --module
    EngineString server_address;        // --address
    EngineString server_password;       // --password

    static constexpr int32_t kRegisterCount = 128;
    int64_t registers[kRegisterCount] = {};           // reg0..reg127
    EngineString string_registers[kRegisterCount];    // s0..s127

    // Console lines in the order entered. The cursor is the line shown last
    // while the arrows browse, else the newest line; -1 while there is none.
    std::vector<EngineString> input_history;
    int32_t history_cursor = -1;
    bool history_browsing = false;  // an arrow has shown a line since the last line was entered

    // Runs the line's console command, if any, then appends the line to the history.
    void run_console_command(const EngineString& line);
    // The Up arrow: the newest line, then each older one (the newest again after the oldest).
    const EngineString& previous_history_line();
    // The Down arrow: the line after the one shown last (the oldest after the newest).
    const EngineString& next_history_line();

    // Music asked for by scripts; the music player takes each and sets it back to -1.
    int32_t requested_music_track = -1; // -1 for none
    int32_t requested_music_fade = 0;   // 0 after the current track, 1 after a fade-out, 2 at once
    int32_t requested_cue_track = -1;   // -1 for none
};

GameContext& game_context();

// Network-mode tests.
inline bool is_client_mode(int32_t mode) { return mode == 1 || mode == 4; }
inline bool is_server_mode(int32_t mode) { return mode == 2 || mode == 3 || mode == 5; }
