#pragma once
// The services that start-up, the application tick and shutdown call in the
// subsystems built above the application shell. The shell is a lower library
// than those subsystems, so it reaches them through these interfaces; each
// subsystem implements its own, and the executable wires them together.
// An entry left null is skipped, as if that subsystem did nothing.

#include <cstdint>

class EngineString;

// Script machine and module database.
class ModuleRecordServices {
public:
    virtual ~ModuleRecordServices() = default;
    // Frees the module record arrays at shutdown, in this order: item kinds,
    // game menus, skyboxes, mission templates, scene prop kinds, flora kinds,
    // map icons, party templates, post-effect settings.
    virtual void free_module_records() = 0;
};

// Resource manager and renderer.
class ResourceServices {
public:
    virtual ~ResourceServices() = default;
    virtual void start() = 0;                     // ResourceManager::start
    virtual void load_blacklist() = 0;            // ResourceManager::load_blacklist
    virtual void load_core_resources() = 0;       // ResourceManager::load_core_resources
    virtual void init_renderer() = 0;             // Renderer::init
    virtual int32_t presented_frame_count() const = 0;
    virtual void dump_usage() = 0;                // ResourceManager::dump_usage
    // Console "flush_ondemand": every on-demand texture unloaded and its list emptied.
    virtual void flush_on_demand_textures() {}
};

// Scene and physics.
class PhysicsServices {
public:
    virtual ~PhysicsServices() = default;
    virtual void start() = 0;                     // the physics kit's memory and base systems
    virtual bool has_world() const = 0;
    virtual void clear_world() = 0;               // PhysicsBridge::clear
    virtual void shut_down() = 0;                 // the kit's base and memory systems
};

// Mission core.
class MissionServices {
public:
    virtual ~MissionServices() = default;
    virtual void create_mission() = 0;            // Mission::Mission into the global mission pointer
    virtual bool has_mission() const = 0;
    virtual void destroy_mission() = 0;           // Mission::~Mission, pointer cleared
};

// Campaign.
class CampaignServices {
public:
    virtual ~CampaignServices() = default;
    virtual bool has_game() const = 0;
    virtual void destroy_game() = 0;              // Game::~Game, pointer cleared
    // Runs the module script bound to an engine hook with two arguments;
    // false when the module has none.
    virtual bool run_engine_script(int32_t hook, int32_t first, int32_t second) { return false; }
};

// UI toolkit.
class UiServices {
public:
    virtual ~UiServices() = default;
    virtual void load_fonts() = 0;                // main_font then message_font
    virtual void init() = 0;                      // UiManager::init
    virtual void enable_message_queue() = 0;
    virtual void hand_character(int32_t character) = 0;
    virtual void update_input(float seconds) = 0; // UiManager::update_input
    virtual void delete_fonts() = 0;              // main_font then message_font
    // The console's display switches: ping samples, and the mouse position
    // (toggling it also refreshes its text).
    virtual void toggle_ping_samples() {}
    virtual void set_ping_samples(bool on) {}
    virtual void toggle_mouse_position() {}
};

// Game windows and the window stack.
class WindowServices {
public:
    virtual ~WindowServices() = default;
    virtual void create_game_windows() = 0;
    virtual void switch_to(int32_t window_id) = 0; // WindowStack::switch_to
    virtual void handle_global_hotkeys() = 0;
    virtual void update_top_window(float seconds) = 0;
    virtual void delete_game_windows() = 0;       // all 38 registry slots
};

// Multiplayer.
class NetworkServices {
public:
    virtual ~NetworkServices() = default;
    virtual void init() = 0;                      // NetworkManager::init
    virtual void stop_threads() = 0;              // NetworkManager::stop_threads and the socket layer's cleanup
    virtual void lock() = 0;                      // the network lock
    virtual void unlock() = 0;
    virtual void kick_listed_peers() = 0;         // under the lock: kick each listed peer that is not free, empty the list
    virtual void client_update() = 0;             // NetworkClient::update(1)
    virtual void client_reset_removed_peers() = 0;// under the lock: Peer::reset each listed peer that is not free, empty the list
    virtual void client_send() = 0;               // NetworkClient::send
    virtual void server_update() = 0;             // NetworkServer::update
    virtual void server_send_snapshots() = 0;     // NetworkServer::send_snapshots
    virtual void server_remove_listed_peers() = 0;// under the lock: remove_player for each listed peer that is not free, empty the list
    virtual void server_prepare_sends() = 0;
    virtual void server_send_packets() = 0;
    virtual void control_bandwidth(int32_t network_mode) = 0;
    virtual void deliver_http_results() = 0;      // HttpRequestQueue::deliver_results
};

// Lua.
class LuaServices {
public:
    virtual ~LuaServices() = default;
    virtual bool has_state() const = 0;
    virtual int32_t stack_size() const = 0;
    virtual void clear_stack() = 0;
};

struct EngineServices {
    ModuleRecordServices* module_records = nullptr;
    ResourceServices* resources = nullptr;
    PhysicsServices* physics = nullptr;
    MissionServices* mission = nullptr;
    CampaignServices* campaign = nullptr;
    UiServices* ui = nullptr;
    WindowServices* windows = nullptr;
    NetworkServices* network = nullptr;
    LuaServices* lua = nullptr;
};

// The services the executable wired in; all null until then.
EngineServices& engine_services();
