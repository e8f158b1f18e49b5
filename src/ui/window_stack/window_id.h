#pragma once
// The ids of the game windows: one line per slot of the window registry,
// with what the window is for. The ids are fixed: game flow, the script
// operations and the windows themselves name the next screen by them. A
// window opens over the stack only where its line says so; every other one
// is a full-screen window.

#include <cstdint>

namespace zyn::ui {

enum class WindowId : int32_t {
    message = 0,               // a message or a yes/no question; opens over the stack
    selection = 1,             // a choice from a list; opens over the stack
    loading = 2,               // loads the module stage by stage; the first window at start-up
    game_starter = 3,          // creates or loads a game and joins servers (GameStarterRequest)
    main_menu = 4,             // the main menu; hosts "prsnt_game_start"
    escape_menu = 5,           // the escape menu; hosts "prsnt_game_escape"
    campaign_map = 6,          // the campaign world map; keeps its view in savegames
    inventory = 7,             // a troop's inventory and trade
    party = 8,                 // the party screen and exchanges with another party
    credits = 9,               // the credits; hosts "prsnt_game_credits"
    battle = 10,               // the in-battle window: runs the mission and its camera
    character = 11,            // a troop's attributes, skills and proficiencies
    conversation = 12,         // a dialogue with its partner
    battle_options = 13,       // options tab: battles
    screen_options = 14,       // options tab: video
    controls_options = 15,     // options tab: game keys
    save_load = 16,            // saving and loading games
    terrain_generator = 17,    // the terrain generator (edit mode)
    game_menu = 18,            // one game menu with its options
    character_export = 19,     // a troop's statistics and export
    game_log = 20,             // the game log
    notes = 21,                // the notes
    presentation = 22,         // a module presentation whose id is the window's mode
    second_credits = 23,       // a second credits window, the class of credits
    third_credits = 24,        // a third credits window, the class of credits
    profile = 25,              // the player profiles
    multiplayer_client = 26,   // the server list and joining
    multiplayer_server = 27,   // hosting a server
    banner_selection = 28,     // the profile's banner; hosts its presentation
    quick_battle = 29,         // a quick battle's set-up
    group = 30,                // a group of troops; opens over the stack
    face_generator = 31,       // a troop's face
    campaign_options = 32,     // options tab: the campaign
    multiplayer_options = 33,  // options tab: multiplayer
    sound_options = 34,        // options tab: sound
    input_options = 35,        // options tab: input
    mission_debug = 36,        // looks into a running battle (edit mode)
    edit_mode_options = 37,    // options tab: edit mode and its tools
};

// The registry has one slot per id, 0 to 37.
constexpr int32_t kWindowIdCount = 38;

constexpr int32_t window_slot(WindowId id) { return static_cast<int32_t>(id); }

}  // namespace zyn::ui
