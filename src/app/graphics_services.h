#pragma once
// The services the graphics manager and the render-call queue call in the
// subsystems above the application shell: the renderer and resource manager
// (objects they keep on the device), the UI manager (frame submission,
// messages, cursor, screen size), the script machine (module data reloads
// and script errors), the window stack (the cursor of the top window), the
// network (the local player's ping) and the input devices. Each subsystem
// implements its own interface and the executable wires them together; an
// entry left null is skipped, as if that subsystem did nothing.

#include <cstdint>
#include <optional>

class EngineString;
class Texture;
struct RenderCall;

namespace platform {
class Window;
}

// Renderer and resource manager: what they keep on the device.
class RendererServices {
public:
    virtual ~RendererServices() = default;
    // After creation and after every reset.
    virtual void init_after_create() = 0;           // RenderDevice::init_after_create
    virtual void check_format_support() = 0;        // RenderDevice::check_format_support
    virtual void compute_post_effect_flags() = 0;   // sets RenderDevice::post_effect_flags
    virtual void apply_post_effect_state() = 0;     // multisample type and force_reset of the graphics manager
    virtual void create_effect_state_manager() = 0; // a new EffectStateManager becomes the global one
    virtual void load_main_effect() = 0;
    virtual void create_vertex_declarations() = 0;
    virtual void load_textures() = 0;               // ResourceManager::load_textures
    virtual void link_material_objects() = 0;
    virtual void resolve_shader_techniques() = 0;
    virtual void resolve_texture_shaders() = 0;
    virtual void resolve_material_shaders() = 0;
    virtual void load_post_effect_shaders() = 0;
    virtual void restore_gpu_buffers() = 0;
    virtual void recreate_render_target_textures() = 0;
    // Before a reset or release.
    virtual void free_unused_render_targets(bool all) = 0;
    virtual void release_shadow_map_readback() = 0;
    virtual void release_gpu_buffers() = 0;
    virtual void free_render_state_objects() = 0;
    virtual void release_default_pool_textures(bool also_unmanaged) = 0;
    virtual void effects_on_lost_device() = 0;      // the main effect and the two post-effect effects
    virtual void effects_on_reset_device() = 0;
    // Device deletion.
    virtual void release_all_textures() = 0;
    virtual void release_renderer_device_objects() = 0;
    virtual void release_effect_state_manager_and_main_effect() = 0;
    // The frame.
    virtual void reset_render_lists() = 0;
    // Draws the queued views; true when something was drawn and should be
    // presented. On the render thread it copies the frame's views under the
    // render-buffer lock and sets the frame-start event before drawing.
    virtual bool render_frame() = 0;
    [[nodiscard]] virtual int32_t clear_target_counter() const = 0;
    virtual void count_presented_frame() = 0;
    // Render calls.
    virtual void load_texture(Texture* texture) = 0;                 // Texture::load_from_file
    virtual void create_texture_device_resources(Texture* texture) = 0;
    virtual void release_texture(Texture* texture) = 0;
    virtual bool save_screenshot(const EngineString& file_name, int32_t image_format) = 0;
    // Sets a main-effect parameter from a call of kind 9 to 12; false when the effect has no such parameter.
    virtual bool set_main_effect_parameter(const RenderCall& call) = 0;
    // At close: empties the texture loader's queues and wakes its threads.
    virtual void stop_texture_loader() = 0;
};

// UI manager: the frame's UI, messages, the cursor, the screen.
class FrameUiServices {
public:
    virtual ~FrameUiServices() = default;
    virtual void submit_frame() = 0;                                          // UiManager::submit_frame
    virtual void display_message(const EngineString& text, uint32_t argb) = 0; // UiManager::display_message
    virtual void display_localized_message(const char* key, uint32_t argb) = 0;
    virtual void show_frame_rate(int32_t frames_per_second) = 0;
    virtual void draw_ping_graph(const int16_t* samples, int32_t count) = 0;   // the 25 ping samples
    [[nodiscard]] virtual bool cursor_visible() const = 0;
    virtual void set_cursor_visible_flag(bool visible) = 0;  // the flag only
    virtual void set_cursor_visible(bool visible) = 0;       // UiManager::set_cursor_visible
    [[nodiscard]] virtual bool recentre_cursor() const = 0;
    // Fills the composition buffer (at most kCompositionBytes bytes of UTF-16); empty clears it.
    virtual void set_composition(const char16_t* text, int32_t count) = 0;
    virtual void load_mouse_cursor() = 0;
    virtual void set_screen_size(int32_t width, int32_t height) = 0;
    virtual void set_aspect_values(float sqrt_aspect, float inverse_sqrt_aspect, float aspect_over_0_75) = 0;
    [[nodiscard]] virtual bool auto_adjust_aspect() const = 0;
    [[nodiscard]] virtual bool forced_wide_screen() const = 0;
    static constexpr int32_t kCompositionBytes = 100;
};

// Script machine and module database.
class ModuleDataServices {
public:
    virtual ~ModuleDataServices() = default;
    virtual void load_engine_data() = 0;
    virtual void load_module_data() = 0;
    virtual void reload_actions() = 0;
    virtual void report_script_error(const EngineString& text) = 0;
    virtual void load_game_variables() = 0;
};

// Window stack: what the top game window says about the cursor.
class WindowCursorServices {
public:
    virtual ~WindowCursorServices() = default;
    // The top window's cursor-visible query; nothing when the stack is empty.
    [[nodiscard]] virtual std::optional<bool> top_window_cursor_visible() const = 0;
};

// Network: the local player's ping.
class PingServices {
public:
    virtual ~PingServices() = default;
    // The local player's peer's ping; nothing when there is no local player.
    [[nodiscard]] virtual std::optional<int16_t> local_player_ping() const = 0;
};

// Input devices: created for the window after each device creation, and the
// key states the edit-mode reloads read (keyboard codes).
class InputDeviceServices {
public:
    virtual ~InputDeviceServices() = default;
    virtual void init(platform::Window* window) = 0;  // InputState::init
    [[nodiscard]] virtual bool is_key_down(int32_t code) const = 0;
    [[nodiscard]] virtual bool is_key_pressed(int32_t code) const = 0;
};

struct GraphicsServices {
    RendererServices* renderer = nullptr;
    FrameUiServices* ui = nullptr;
    ModuleDataServices* module_data = nullptr;
    WindowCursorServices* windows = nullptr;
    PingServices* network = nullptr;
    InputDeviceServices* input = nullptr;
};

// The services the executable wired in; all null until then.
GraphicsServices& graphics_services();
