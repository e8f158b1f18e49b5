#pragma once
// GameContext: the one process-wide record through which the script machine,
// the windows, the campaign, the battle and the network share state. This
// holds the fields the program entry and the application tick use so far.

#include <cstdint>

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

    // Music asked for by scripts; the music player takes each and sets it back to -1.
    int32_t requested_music_track = -1; // -1 for none
    int32_t requested_music_fade = 0;   // 0 after the current track, 1 after a fade-out, 2 at once
    int32_t requested_cue_track = -1;   // -1 for none
};

GameContext& game_context();

// Network-mode tests.
inline bool is_client_mode(int32_t mode) { return mode == 1 || mode == 4; }
inline bool is_server_mode(int32_t mode) { return mode == 2 || mode == 3 || mode == 5; }
