#pragma once
// Application: the one object that holds what the shell keeps about the
// program's run: the frame time of the current frame, the last typed
// character, the module list and the command line. Built before the program
// entry runs, destroyed at exit. start_up runs the services that need the
// main window, tick everything that runs once per frame up to the top game
// window, shut_down the teardown at the close; each calls the subsystems
// directly, in its fixed order.

#include <cstdint>
#include <vector>

#include "app/command_line.h"
#include "app/module_list.h"
#include "core/text/engine_string.h"

namespace zyn::app {

class Application {
public:
    static constexpr int32_t kMaxModules = 32;
    static constexpr int32_t kMaxWorkshopItems = 255;
    static constexpr float kMaxFrameSeconds = 0.1f;
    static constexpr int32_t kMaxLuaStackValues = 100;

    Application();  // working folder, timer resolution, module list
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    void parse_command_line(const core::EngineString& text) { command_line.parse(text); }
    [[nodiscard]] core::EngineString get_switch(const char* key, const core::EngineString& default_value) const
    {
        return command_line.get_switch(key, default_value);
    }
    [[nodiscard]] core::EngineString build_command_line() const { return command_line.build(); }

    void build_module_list();
    void start_up();
    void tick();
    void shut_down();

    double frame_time = 0.0;           // seconds of the current frame, before clamping
    std::vector<int32_t> typed_chars;  // delivered to the main window since the last tick, in order
    int32_t module_count = 0;          // used entries of module_names, 0..32
    core::EngineString module_names[kMaxModules];
    core::EngineString config_path;  // the --config-path value
    CommandLine command_line;
    bool exit_requested = false;               // the next game frame ends the message loop
    std::vector<WorkshopItem> workshop_items;  // in Steam's order, at most 255; none on this platform
    int32_t workshop_item_count = 0;
};

// The one application; created by the executable before the program entry.
Application& application();
void set_application(Application* app);

// Whether the Steam client started; it never does on this platform.
extern bool steam_initialized;

}  // namespace zyn::app
