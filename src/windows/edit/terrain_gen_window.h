#pragma once
// TerrainGenWindow (WindowId::terrain_generator, root "terrain_gen"): the
// edit-mode tool in which a module maker composes a terrain code with
// sliders, switches, lists and seed boxes, reads it as text, copies it to or
// pastes it from the clipboard, and previews the ground it generates in a
// 3-D view with a free camera (the spectator camera keys move it, the right
// mouse button held over the view turns it, the middle one zooms). It drives
// the one terrain generator and owns its preview scene.

#include <cstdint>
#include <memory>

#include "core/math/vec3.h"
#include "ui/window_stack/game_window.h"
#include "windows/edit/terrain_gen_fields.h"

namespace zyn::scene {
class Scene;
class SceneTerrainTarget;
}  // namespace zyn::scene
namespace zyn::ui {
class CheckBox;
class ComboBox;
class ImageButton;
class ScreenRoot;
class SceneViewWidget;
class Slider;
class TextBox;
class Widget;
}  // namespace zyn::ui

namespace zyn::windows {

class TerrainGenWindow final : public ui::GameWindow {
public:
    static constexpr const char* kRootName = "terrain_gen";
    static constexpr int32_t kSeedCount = 3;
    static constexpr int32_t kSwitchCount = 3;
    static constexpr int32_t kSliderCount = 6;

    TerrainGenWindow();
    ~TerrainGenWindow() override;

    void create() override { build(); }
    void close() override;
    void update(float seconds) override;
    [[nodiscard]] bool is_top_level() const override { return true; }

    void build();
    void write_code();
    void read_code();
    void show_code();
    void refresh_controls();
    // The preview: the scene cleared, lit and given the generated ground.
    void generate_preview();

    TerrainGenFields fields;
    core::EngineString outer_terrain_name;
    std::unique_ptr<scene::Scene> preview_scene;
    std::unique_ptr<scene::SceneTerrainTarget> preview_target;
    core::Vec3 camera_target;
    float camera_heading = 0.0f;
    float camera_pitch = 1.0f;
    float camera_distance = 250.0f;
    bool leave_requested = false;

    ui::ScreenRoot* root = nullptr;
    ui::CheckBox* switches[kSwitchCount] = {};  // place river, disable grass, deep water
    ui::Widget* switch_labels[kSwitchCount] = {};
    ui::TextBox* seed_boxes[kSeedCount] = {};
    ui::ImageButton* randomize_buttons[kSeedCount] = {};
    ui::Slider* sliders[kSliderCount] = {};  // size x, size y, hill height, valley, ruggedness, vegetation
    ui::ComboBox* region_list = nullptr;
    ui::ComboBox* polygon_list = nullptr;
    ui::TextBox* code_box = nullptr;
    ui::TextBox* outer_terrain_box = nullptr;
    ui::ImageButton* use_button = nullptr;
    ui::ImageButton* generate_button = nullptr;
    ui::ImageButton* close_button = nullptr;
    ui::ImageButton* copy_button = nullptr;
    ui::ImageButton* paste_button = nullptr;
    ui::SceneViewWidget* preview_view = nullptr;

private:
    void build_controls();
    void build_preview();
    // The first control changed this frame; false when none was.
    bool take_control_change();
    void move_camera(float seconds);
    void place_camera();
};

}  // namespace zyn::windows
