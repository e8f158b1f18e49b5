#pragma once
// What loading a module asks of the subsystems built above the application
// shell: the resource files and textures, the module's data files, the
// campaign game, the widgets of the loading window, the window registry and
// the network's bit widths. Each subsystem implements its own interface; the
// executable wires them into engine_services(). A null entry is skipped.

#include <cstdint>
#include <memory>

class EngineString;
class Mesh;
class Widget;

// Resource manager.
class ResourceLoadServices {
public:
    virtual ~ResourceLoadServices() = default;
    // "<module_path>Resource\<name>.brf" when not shared or module first, else
    // "CommonRes\<name>.brf"; a missing module-first file falls back to the
    // shared one; a missing file is a warning and false.
    virtual bool load_resource_file(const EngineString& name, bool shared, bool module_first) = 0;
    virtual void bind_mesh_materials() = 0;        // every mesh its material, "default" for a missing one
    virtual void bind_material_textures() = 0;     // every material its textures, "cursor" for a missing one
    virtual void linearize_vertex_colors() = 0;    // meshes that ask for it, once
    virtual void build_mesh_index(bool lower_case_names) = 0;  // the sorted index of mesh names
    virtual int32_t texture_count() const = 0;     // size of the texture list
    // Loads texture `index` (the finishing steps after the last one); a
    // negative index loads every texture and runs the finishing steps.
    virtual void load_texture_step(int32_t index) = 0;
    virtual std::shared_ptr<Mesh> find_mesh(const EngineString& name) = 0;  // null when missing
    virtual std::shared_ptr<Mesh> copy_mesh(const std::shared_ptr<Mesh>& mesh) = 0;  // shares the geometry
    // A new mesh with the default material and one quad of the given colour
    // (packed ARGB) at (x, y), size (w, h), texture coordinates (0,0)..(1,1).
    virtual std::shared_ptr<Mesh> create_quad_mesh(float x, float y, float w, float h, uint32_t argb) = 0;
    // Rescales the mesh so that its x/y extent fills the rectangle.
    virtual void fit_mesh_to_rect(Mesh& mesh, float min_x, float min_y, float max_x, float max_y) = 0;
    virtual void linearize_mesh_vertex_colors(Mesh& mesh) = 0;  // once per mesh that asks for it
    // Saves the back buffer to the file in the screenshot format 0..3; false on failure.
    virtual bool save_back_buffer_to_file(const EngineString& path, int32_t format) = 0;
};

// Script machine and module database.
class ModuleDataLoadServices {
public:
    virtual ~ModuleDataLoadServices() = default;
    virtual void load_engine_data() = 0;     // the engine's Data files, each with its log line
    virtual void load_module_data() = 0;     // the module's data files, Lua start-up, profiling
    virtual void load_campaign_data() = 0;   // factions .. simple triggers into the campaign game
    virtual void set_player_troop_name(const EngineString& name) = 0;  // the game's player troop
};

// Campaign.
class CampaignLoadServices {
public:
    virtual ~CampaignLoadServices() = default;
    // Builds the campaign game into the global game pointer, resets it,
    // begins the session with this slot and mode, marks it as holding loaded
    // campaign data and sets the game index that scripts read to -1.
    virtual void create_game(int32_t save_slot, int32_t mode) = 0;
    virtual void start_new_game() = 0;          // Game::start_new_game(0)
    virtual void read_map_file() = 0;           // Game::read_map_file
    virtual void reequip_regular_troops() = 0;
    virtual void reset_game_flow() = 0;         // GameFlow::reset
};

// UI toolkit: the widgets the loading window builds. Widgets belong to the
// UI manager; reset deletes every top-level widget with its children, so a
// window keeps its pointers only until then.
class WidgetServices {
public:
    virtual ~WidgetServices() = default;
    virtual void reset() = 0;  // UiManager::reset
    virtual Widget* create_screen_root(const char* name, bool with_background) = 0;
    virtual Widget* create_progress_bar(Widget* parent, float x, float y, float width, float height) = 0;
    virtual Widget* create_plain_widget() = 0;  // owned by the parent it is added to
    // Layout from the game variables under the layout name.
    virtual Widget* create_image_widget(Widget* parent, const char* layout_name, const char* mesh_name) = 0;
    virtual void add_child(Widget* parent, Widget* child) = 0;
    virtual void set_position(Widget* widget, float x, float y) = 0;
    virtual void set_extent(Widget* widget, float width, float height) = 0;
    virtual void set_text_scale(Widget* widget, float x, float y) = 0;
    virtual void set_text(Widget* widget, const EngineString& text) = 0;
    virtual void set_text_flags(Widget* widget, uint32_t flags) = 0;
    virtual void set_text_color(Widget* widget, uint32_t argb) = 0;
    virtual void set_value(Widget* widget, float value) = 0;  // 0..1 for a progress bar
    virtual void set_mesh(Widget* widget, int32_t slot, std::shared_ptr<Mesh> mesh) = 0;
    virtual std::shared_ptr<Mesh> get_mesh(Widget* widget, int32_t slot) = 0;
    virtual void build_frame_meshes() = 0;  // once: translucent quad and frame corners
    virtual void build_black_quad() = 0;    // once
    virtual void display_message(const EngineString& text, uint32_t argb) = 0;  // -1 (0xFFFFFFFF): default colour
};

// Game windows.
class WindowLoadServices {
public:
    virtual ~WindowLoadServices() = default;
    virtual void reset_windows() = 0;  // WindowStack::reset_windows
    // Registry window 3, which creates or loads a game and joins servers:
    // its mode (4 join a server, 6 join a networked campaign), the window it
    // opens when done and its save slot.
    virtual void prepare_game_starter(int32_t mode, int32_t next_window, int32_t save_slot) = 0;
};

// Multiplayer.
class NetworkLoadServices {
public:
    virtual ~NetworkLoadServices() = default;
    virtual void compute_network_bit_widths() = 0;  // from the module's record counts
};

struct ModuleLoadServices {
    ResourceLoadServices* resources = nullptr;
    ModuleDataLoadServices* module_data = nullptr;
    CampaignLoadServices* campaign = nullptr;
    WidgetServices* widgets = nullptr;
    WindowLoadServices* windows = nullptr;
    NetworkLoadServices* network = nullptr;
};

// The services the executable wired in; all null until then.
ModuleLoadServices& module_load_services();
