/*
 * Each class here implements one or more service interfaces and turns the calls it records into
 * plain strings in its own `calls` vector, so a test can compare a whole sequence with an expected
 * list. Calls that are not recorded do nothing or return a fixed answer. Public fields serve as
 * both results to inspect and switches that a test sets beforehand. Since each object has its own
 * log, order is visible within one fake but not between two. Nothing here empties a log, so
 * entries add up for as long as the object lives.
 */
#pragma once
// Recording fakes of the services that module loading calls in the
// subsystems above the application shell.

#include <memory>
#include <string>
#include <vector>

#include "app/engine_services.h"
#include "app/module_load_services.h"
#include "core/engine_string.h"

// A test steers this fake through `textures` and `save_succeeds`. Mesh lookups and quad creation
// answer null, so code run against it gets no mesh from either.
class RecordingResources final : public ResourceLoadServices {
public:
    bool load_resource_file(const EngineString& name, bool shared, bool module_first) override
    {
        // The words are appended in a fixed order: name "a" with both flags true gives "load a
        // shared first", with both false "load a module".
        calls.push_back(std::string("load ") + name.c_str() + (shared ? " shared" : " module") +
                        (module_first ? " first" : ""));
        return true;
    }
    void bind_mesh_materials() override { calls.emplace_back("bind_mesh_materials"); }
    void bind_material_textures() override { calls.emplace_back("bind_material_textures"); }
    void linearize_vertex_colors() override { calls.emplace_back("linearize_vertex_colors"); }
    void build_mesh_index(bool lower) override { calls.push_back(lower ? "build_mesh_index lower" : "build_mesh_index"); }
    // Not logged. With the default of 0, a caller that steps through this count makes no texture
    // calls; set `textures` to 2 to see "texture 0" and "texture 1" from such a loop.
    int32_t texture_count() const override { return textures; }
    void load_texture_step(int32_t index) override { calls.push_back("texture " + std::to_string(index)); }
    std::shared_ptr<Mesh> find_mesh(const EngineString&) override { return nullptr; }
    // Returns the same shared pointer, so the copy and the source are one object.
    std::shared_ptr<Mesh> copy_mesh(const std::shared_ptr<Mesh>& mesh) override { return mesh; }
    std::shared_ptr<Mesh> create_quad_mesh(float, float, float, float, uint32_t) override { return nullptr; }
    void fit_mesh_to_rect(Mesh&, float, float, float, float) override {}
    void linearize_mesh_vertex_colors(Mesh&) override {}
    bool save_back_buffer_to_file(const EngineString& path, int32_t format) override
    {
        // Logged before the result is returned, so a failing save still leaves its entry.
        calls.push_back(std::string("save ") + path.c_str() + " " + std::to_string(format));
        return save_succeeds;
    }

    std::vector<std::string> calls;
    int32_t textures = 0;
    bool save_succeeds = false;
};

class RecordingWidgets final : public WidgetServices {
public:
    // Adds a log entry only: the remembered widgets, texts, values and messages stay as they were.
    void reset() override { calls.emplace_back("reset"); }
    Widget* create_screen_root(const char*, bool) override { return widget(); }
    // Remembers the newest bar; `set_value` compares against it, so values set on an earlier bar
    // are no longer recorded.
    Widget* create_progress_bar(Widget*, float, float, float, float) override { return bar = widget(); }
    // The plain widget made last counts as the text widget, which is how `set_text` and
    // `set_text_color` know which calls to keep.
    Widget* create_plain_widget() override { return text_widget = widget(); }
    Widget* create_image_widget(Widget*, const char*, const char*) override { return widget(); }
    void add_child(Widget*, Widget*) override {}
    void set_position(Widget*, float, float) override {}
    void set_extent(Widget*, float, float) override {}
    void set_text_scale(Widget*, float, float) override {}
    void set_text(Widget* w, const EngineString& text) override
    {
        if (w == text_widget)
            texts.emplace_back(text.c_str());
    }
    void set_text_flags(Widget*, uint32_t) override {}
    void set_text_color(Widget* w, uint32_t argb) override
    {
        if (w == text_widget)
            text_color = argb;
    }
    void set_value(Widget* w, float value) override
    {
        if (w == bar)
            values.push_back(value);
    }
    void set_mesh(Widget*, int32_t, std::shared_ptr<Mesh>) override {}
    std::shared_ptr<Mesh> get_mesh(Widget*, int32_t) override { return nullptr; }
    void build_frame_meshes() override { calls.emplace_back("build_frame_meshes"); }
    void build_black_quad() override { calls.emplace_back("build_black_quad"); }
    void display_message(const EngineString& text, uint32_t argb) override
    {
        // The colour is written in decimal, so opaque white 0xFFFFFFFF appears as 4294967295 after
        // the text.
        messages.push_back(std::string(text.c_str()) + " " + std::to_string(argb));
    }

    std::vector<std::string> calls;
    std::vector<std::string> texts;     // the progress text, as set
    std::vector<float> values;          // the progress bar, as set
    std::vector<std::string> messages;
    uint32_t text_color = 0;
    Widget* bar = nullptr;
    Widget* text_widget = nullptr;

private:
    // Distinct addresses that are never dereferenced.
    Widget* widget() { return reinterpret_cast<Widget*>(&m_cells[m_next++ % 8]); }
    // Handed out in rotation: the ninth widget gets the first one's address again. The comparisons
    // with `bar` and `text_widget` therefore tell widgets apart only among eight consecutive
    // creations.
    long m_cells[8] = {};
    int m_next = 0;
};

// Implements both window interfaces in one object, so calls made through either land in the same
// log in the order they happened.
class RecordingWindows final : public WindowServices, public WindowLoadServices {
public:
    void create_game_windows() override {}
    void switch_to(int32_t id) override { calls.push_back("switch_to " + std::to_string(id)); }
    void handle_global_hotkeys() override {}
    void update_top_window(float) override {}
    void delete_game_windows() override {}
    void reset_windows() override { calls.emplace_back("reset_windows"); }
    void prepare_game_starter(int32_t mode, int32_t next_window, int32_t save_slot) override
    {
        // Mode, next window and save slot in that order: 1, 2 and 3 give "prepare 1 2 3".
        calls.push_back("prepare " + std::to_string(mode) + " " + std::to_string(next_window) + " " +
                        std::to_string(save_slot));
    }
    std::vector<std::string> calls;
};

// Three interfaces share one log, which lets a test check how campaign, module data and network
// steps are interleaved.
class RecordingCampaign final : public CampaignLoadServices, public ModuleDataLoadServices,
                                public NetworkLoadServices {
public:
    void create_game(int32_t slot, int32_t mode) override
    {
        calls.push_back("create_game " + std::to_string(slot) + " " + std::to_string(mode));
    }
    void start_new_game() override { calls.emplace_back("start_new_game"); }
    void read_map_file() override { calls.emplace_back("read_map_file"); }
    void reequip_regular_troops() override { calls.emplace_back("reequip_regular_troops"); }
    void reset_game_flow() override { calls.emplace_back("reset_game_flow"); }
    void load_engine_data() override { calls.emplace_back("load_engine_data"); }
    void load_module_data() override { calls.emplace_back("load_module_data"); }
    void load_campaign_data() override { calls.emplace_back("load_campaign_data"); }
    void set_player_troop_name(const EngineString& name) override
    {
        calls.push_back(std::string("player ") + name.c_str());
    }
    void compute_network_bit_widths() override { calls.emplace_back("compute_network_bit_widths"); }
    std::vector<std::string> calls;
};
