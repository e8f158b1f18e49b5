#pragma once
// FaceGeneratorWindow (WindowId::face_generator, root "face_gen"): shapes a
// troop's face. A slider for every deform key of the troop's skin but the
// last, arrows through its hair styles, beards and face textures, sliders
// for age and hair colour, Randomize and Reset, and a lit 3D preview of the
// troop that the mouse (left drag turns, right drag and the wheel zoom) and
// the keypad (5 and 2 tilt, + and - zoom) move round. Done is the only way
// out: mode 0 (the campaign character) keeps the face and goes on to
// next_window, or at the first character creation to the game menu; modes 1
// and 2 (a new or edited multiplayer profile) give the face to the selected
// profile, write profiles.dat, put the troop's own face back and go on to
// the banner selection.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/camera.h"
#include "core/text/engine_string.h"
#include "resources/characters/face_key.h"
#include "ui/window_stack/game_window.h"
#include "windows/face/face_choices.h"

namespace zyn::resources {
struct VisualSlots;
}
namespace zyn::scene {
class Entity;
class Scene;
}  // namespace zyn::scene
namespace zyn::ui {
class ImageButton;
class SceneViewWidget;
class ScrollPanel;
class ScreenRoot;
class Slider;
class Widget;
class WidgetContainer;
}  // namespace zyn::ui

namespace zyn::windows {

enum class FaceGeneratorMode : int32_t { character = 0, new_profile = 1, edit_profile = 2 };

class FaceGeneratorWindow final : public ui::GameWindow {
public:
    static constexpr const char* kRootName = "face_gen";
    // stage in mode 0: the first character creation before its tutorial.
    static constexpr int32_t kFirstCreationStage = 0;
    static constexpr int32_t kFirstCreationShownStage = 1;
    static constexpr int32_t kFirstCreationDoneStage = -1;

    FaceGeneratorWindow();
    ~FaceGeneratorWindow() override;

    void close() override;
    void create() override;
    void update(float seconds) override;
    [[nodiscard]] bool is_top_level() const override { return true; }

    // The sliders into the choices and the choices into face_key.
    void store_face_key();
    // The preview figure made again for the current face.
    void rebuild_character();

    // The preview's orbit: radians, radians, metres from the head.
    float yaw = 0.0f;
    float pitch = 0.0f;
    float distance = 0.0f;
    bool rotating = false;
    bool zooming = false;
    int32_t skin = 0;
    FaceChoices choices;
    resources::FaceKey face_key;
    resources::FaceKey opening_face_key;
    core::EngineString key_text;  // face_key as 64 hexadecimal digits
    bool showing_key = false;
    core::Camera camera;

    ui::ScreenRoot* root = nullptr;
    ui::ScrollPanel* deform_panel = nullptr;  // shows deform_container
    ui::WidgetContainer* deform_container = nullptr;
    ui::WidgetContainer* button_container = nullptr;
    std::vector<ui::Slider*> deform_sliders;
    std::vector<ui::Widget*> deform_labels;
    ui::ImageButton* next_beard_button = nullptr;
    ui::ImageButton* next_hair_button = nullptr;
    ui::ImageButton* next_face_button = nullptr;
    ui::ImageButton* prev_beard_button = nullptr;
    ui::ImageButton* prev_hair_button = nullptr;
    ui::ImageButton* prev_face_button = nullptr;
    ui::Widget* beard_label = nullptr;
    ui::Widget* hair_label = nullptr;
    ui::Widget* face_label = nullptr;
    ui::Slider* age_slider = nullptr;
    ui::Slider* hair_colour_slider = nullptr;
    ui::Widget* age_label = nullptr;
    ui::Widget* hair_colour_label = nullptr;
    ui::ImageButton* key_button = nullptr;  // edit mode only: the face key as text, Ctrl+E shows it
    ui::ImageButton* done_button = nullptr;
    ui::ImageButton* reset_button = nullptr;
    ui::ImageButton* randomize_button = nullptr;
    ui::SceneViewWidget* scene_view = nullptr;
    std::unique_ptr<scene::Scene> scene;
    scene::Entity* character = nullptr;

private:
    void forget_widgets();
    void build_deform_sliders(int32_t count);
    void build_buttons();
    void build_preview();
    void show_choices();
    // Sliders, arrows, Randomize and Reset of this frame; true when the face changed.
    bool read_controls();
    void handle_camera_input(float seconds);
    // Edit mode: Ctrl+E shows or hides the key, a click copies it.
    void handle_key_button();
    void update_camera();
    void finish();

    std::unique_ptr<resources::VisualSlots> m_slots;
};

}  // namespace zyn::windows
