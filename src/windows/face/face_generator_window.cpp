/*
 * Runs the screen on which a troop's face is shaped, keeping three forms of the face in step:
 * slider positions, the choices struct and the packed face key. create() decodes the troop's key
 * into choices, pushes them to freshly built widgets and reads them back into a key. update() then
 * polls the widgets and, on a change, stores the key again and remakes the preview figure.
 * finish() hands the key to the troop or the selected profile and switches screens. The class
 * holds bare pointers into the UI tree, usable only between create() and close().
 */
#include "windows/face/face_generator_window.h"

#include <algorithm>

#include "config/application_settings.h"
#include "config/campaign_settings.h"
#include "config/game_variables.h"
#include "core/text/language_table.h"
#include "input/input_state.h"
#include "network/profiles/player_profile.h"
#include "network/profiles/profiles_file.h"
#include "resources/characters/agent_visual.h"
#include "resources/gfx_device.h"
#include "resources/characters/face_params.h"
#include "resources/characters/skin.h"
#include "resources/meshes/mesh.h"
#include "scene/scene.h"
#include "script/records/troop.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_flags.h"
#include "ui/widget_container.h"
#include "ui/widget_layout.h"
#include "ui/widget_mesh_slots.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/scene_view_widget.h"
#include "ui/widgets/scroll_bar.h"
#include "ui/widgets/scroll_panel.h"
#include "ui/widgets/slider.h"
#include "ui/widgets/value_widget_factories.h"
#include "ui/widgets/widget_factories.h"
#include "ui/window_stack/window_stack.h"
#include "windows/dialogs/message_window.h"

namespace zyn::windows {

namespace {

// The angles are in radians: the view opens turned by about 17 degrees (0.3) and tilted by about 3
// (-0.05).
constexpr float kFaceOpeningYaw = 0.3f;
constexpr float kFaceOpeningPitch = -0.05f;
constexpr float kFaceOpeningDistance = 0.97f;
// A deform slider moved by less than this waits until the mouse leaves it.
constexpr float kFaceSliderStep = 0.05f;
constexpr int32_t kFaceRootMeshSlot = 0;
const core::Vec2 kFaceKeyButtonPosition(0.0f, 0.72f);
const core::Vec2 kFaceKeyButtonExtent(0.5f, 0.028f);
constexpr int32_t kFaceKeyLeftCtrl = 0x1D;
constexpr int32_t kFaceKeyRightCtrl = 0x9D;
constexpr int32_t kFaceKeyE = 0x12;

// A variable that is not defined reads as 0, which collapses what it sizes: without
// face_deform_key_h, for instance, the deform sliders would all sit on one spot.
float face_layout_value(const char* key) { return config::get_game_variable_float(key, 0.0f); }

core::EngineString face_text(const char* key) { return ui::text_by_key(core::EngineString(key)); }

// The troop a subject names, or null (negative subject or no such troop).
script::Troop* face_troop(int32_t subject) { return subject >= 0 ? script::find_troop(subject) : nullptr; }

resources::FaceKey troop_face_key(const script::Troop& troop) { return resources::FaceKey(troop.face_key_1); }

// Takes the event as it reports it, so a click is acted on once; a null widget counts as not
// clicked.
bool face_clicked(ui::Widget* button) { return button != nullptr && button->take_event(ui::kEventActivated); }

// Size and aspect come from variables shared by all six arrows, while the position starts at zero
// and is set by the named layout.
ui::ImageButton& face_arrow(ui::WidgetContainer& parent, bool right, const char* layout)
{
    const float height = face_layout_value("face_button_arrow_h");
    const float mesh_height = face_layout_value("arrow_button_height");
    const float aspect = face_layout_value("arrow_button_width_ratio");
    ui::ImageButton& button = right ? ui::create_right_arrow_button(parent, 0.0f, 0.0f, height, aspect, mesh_height)
                                    : ui::create_left_arrow_button(parent, 0.0f, 0.0f, height, aspect, mesh_height);
    ui::apply_widget_layout(button, core::EngineString(layout));
    return button;
}

ui::Widget& face_label_widget(ui::WidgetContainer& parent, const char* layout, const core::EngineString& text)
{
    // Laid out first: the text takes the layout's scale when it is set.
    ui::Widget& label = ui::create_plain_widget_at(parent, core::EngineString(), 0.0f, 0.0f, 0.0f, 0.0f);
    ui::apply_widget_layout(label, core::EngineString(layout));
    label.set_text(text);
    return label;
}

// A deform key's label: its language text when the language has one, else
// the key's own text with blanks for underscores.
core::EngineString deform_label_text(const resources::FaceKeyDef& key)
{
    // Works on a copy, so the skin's own key text keeps its underscores: "chin_size" would show as
    // "chin size".
    core::EngineString text = key.text;
    text.underscores_to_spaces();
    return text;
}

}  // namespace

// Defaulted here because the header only forward-declares Scene and VisualSlots, and the
// unique_ptr members need the complete types to destroy them.
FaceGeneratorWindow::FaceGeneratorWindow() = default;
FaceGeneratorWindow::~FaceGeneratorWindow() = default;

// Only clears pointers and frees nothing. It follows each reset of the UI manager, so that no
// member is left pointing at a widget of the old tree.
void FaceGeneratorWindow::forget_widgets()
{
    root = nullptr;
    deform_container = button_container = nullptr;
    deform_panel = nullptr;
    deform_sliders.clear();
    deform_labels.clear();
    next_beard_button = next_hair_button = next_face_button = nullptr;
    prev_beard_button = prev_hair_button = prev_face_button = nullptr;
    beard_label = hair_label = face_label = age_label = hair_colour_label = nullptr;
    age_slider = hair_colour_slider = nullptr;
    done_button = reset_button = randomize_button = key_button = nullptr;
    scene_view = nullptr;
}

void FaceGeneratorWindow::close()
{
    ui::ui_manager().reset();
    forget_widgets();
    // A bare pointer to an entity of the scene, dropped before the scene is destroyed below.
    character = nullptr;
    {
        // The render thread may still be drawing the last frame's view of
        // the preview, which reads the scene's environment: it goes after.
        const resources::RenderThreadPause drawing_done;
        m_slots.reset();
        scene.reset();
    }
    resources::face_generator_on_top() = false;
}

void FaceGeneratorWindow::create()
{
    // Clears what an earlier visit left behind; with no troop, these defaults and skin 0 are what
    // the screen opens with.
    choices = FaceChoices();
    skin = 0;
    script::Troop* troop = face_troop(subject);
    if (troop != nullptr) {
        skin = troop->get_skin();
        // Must be read before the profile's face is written over the troop's key below: finish()
        // puts this copy back when a profile was being shaped.
        opening_face_key = troop_face_key(*troop);
        if (mode == static_cast<int32_t>(FaceGeneratorMode::edit_profile))
            if (const network::PlayerProfile* profile = network::player_profiles().selected())
                troop->face_key_1 = profile->face_key.words;
    }
    // Comes before the counts are read, since they and the deform labels are taken from the
    // current skin.
    resources::face_params().set_skin(skin);
    const FaceSkinCounts counts = face_skin_counts(resources::face_params().current_skin());

    ui::ui_manager().reset();
    forget_widgets();
    root = &ui::create_screen_root(core::EngineString(kRootName), false);
    root->set_mesh(kFaceRootMeshSlot, ui::copy_ui_mesh(core::EngineString("face_gen_window")));
    build_deform_sliders(face_slider_count(counts));
    build_buttons();
    if (config::settings::general.bEditMode) {
        key_button = &ui::create_button5(*root, core::EngineString("key"), kFaceKeyButtonPosition.x,
                                         kFaceKeyButtonPosition.y, kFaceKeyButtonExtent.x, kFaceKeyButtonExtent.y);
        // showing_key is not reset here, so the choice made with Ctrl+E lasts from one visit to
        // the next.
        if (!showing_key)
            key_button->hide();
    }
    // A skin without beards hides these controls but still builds them, so read_controls() can
    // poll the buttons without a special case.
    if (counts.beards == 0) {
        next_beard_button->hide();
        prev_beard_button->hide();
        beard_label->hide();
    }
    yaw = kFaceOpeningYaw;
    pitch = kFaceOpeningPitch;
    distance = kFaceOpeningDistance;
    rotating = zooming = false;
    build_preview();

    // Reads the troop's key again rather than using opening_face_key, because in edit_profile mode
    // it now holds the profile's face.
    if (troop != nullptr)
        choices = decode_face_choices(troop_face_key(*troop), skin);
    // The order matters: store_face_key() reads the sliders back into choices, so without this
    // call the decoded deforms, age and hair colour would be overwritten by the positions of newly
    // built sliders.
    show_choices();
    store_face_key();
    rebuild_character();
    resources::face_generator_on_top() = true;
    update_camera();
}

// Lays out one slider and label per deform key in a container taller than its panel, then hands
// that container to a scroll panel under the root. count must not exceed the current skin's number
// of face keys, which are indexed directly.
void FaceGeneratorWindow::build_deform_sliders(int32_t count)
{
    const resources::Skin* record = resources::face_params().current_skin();
    const float row = face_layout_value("face_deform_key_h");
    // The content grows by a row a slider over its laid-out box; the panel
    // shows the laid-out box's height of it and the wheel scrolls the rest.
    auto container = std::make_unique<ui::WidgetContainer>(core::EngineString("face_gen_deform"));
    ui::apply_widget_layout(*container, core::EngineString("face_bo_deform"));
    // With a row height of 0.04 and 10 sliders, the content becomes 0.4 taller than its laid-out
    // box.
    container->set_extent(
        core::Vec2(container->extent_max.x, container->extent_max.y + row * static_cast<float>(count)));
    // Taken before the container is moved into the panel; the move passes on ownership but not the
    // object, so the pointer stays good.
    deform_container = container.get();
    for (int32_t i = 0; i < count; ++i) {
        ui::Slider& slider = ui::create_slider_from_prefix(*deform_container,
                                                           core::EngineString("face_sl_deform_key_base"));
        // The layout gives every slider the same base position, so slider i is shifted by i rows:
        // with a row of 0.04, the fourth (i = 3) moves by 0.12.
        slider.set_position(slider.relative_position + core::Vec2(0.0f, row * static_cast<float>(i)));
        ui::Widget& label = face_label_widget(*deform_container, "face_t_deform_key_base",
                                              deform_label_text(record->face_keys[static_cast<size_t>(i)]));
        label.set_position(label.relative_position + core::Vec2(0.0f, row * static_cast<float>(i)));
        deform_sliders.push_back(&slider);
        deform_labels.push_back(&label);
    }
    ui::ScrollBar& bar = ui::create_scroll_bar(*root, core::EngineString("face_s_deform"));
    std::unique_ptr<ui::ScrollPanel> panel = ui::create_scroll_panel(std::move(container),
                                                                     core::EngineString("face_sc_deform"), &bar);
    // Done once the content has its final height, which decides how far the bar can scroll.
    panel->update_scroll_bars();
    deform_panel = static_cast<ui::ScrollPanel*>(&root->add_child(std::move(panel)));
}

void FaceGeneratorWindow::build_buttons()
{
    auto container = std::make_unique<ui::WidgetContainer>(core::EngineString("face_gen_buttons"));
    ui::apply_widget_layout(*container, core::EngineString("face_bo_button"));
    button_container = static_cast<ui::WidgetContainer*>(&root->add_child(std::move(container)));
    ui::WidgetContainer& parent = *button_container;
    next_face_button = &face_arrow(parent, true, "face_b_next_face");
    next_beard_button = &face_arrow(parent, true, "face_b_next_beard");
    next_hair_button = &face_arrow(parent, true, "face_b_next_hair");
    prev_face_button = &face_arrow(parent, false, "face_b_prev_face");
    prev_beard_button = &face_arrow(parent, false, "face_b_prev_beard");
    prev_hair_button = &face_arrow(parent, false, "face_b_prev_hair");
    beard_label = &face_label_widget(parent, "face_t_change_beard", face_text("ui_change_beard"));
    face_label = &face_label_widget(parent, "face_t_change_face", face_text("ui_change_skin"));
    hair_label = &face_label_widget(parent, "face_t_change_hair", face_text("ui_change_hair"));
    age_slider = &ui::create_slider_from_prefix(parent, core::EngineString("face_sl_age"));
    age_label = &face_label_widget(parent, "face_t_age", face_text("ui_age"));
    hair_colour_slider = &ui::create_slider_from_prefix(parent, core::EngineString("face_sl_hair_color"));
    hair_colour_label = &face_label_widget(parent, "face_t_hair_color", face_text("ui_change_hair_color"));
    const float height = face_layout_value("face_button_h");
    // Returns the address of a button that the parent container holds, so it outlives the lambda.
    const auto medium = [&](const char* text, const char* layout) {
        ui::ImageButton& button = ui::create_medium_button(parent, face_text(text), 0.0f, 0.0f, height);
        ui::apply_widget_layout(button, core::EngineString(layout));
        return &button;
    };
    randomize_button = medium("ui_randomize", "face_b_randomize");
    reset_button = medium("ui_reset", "face_b_reset");
    done_button = medium("ui_done", "face_b_done");
}

// Copies choices to the sliders, the reverse of store_face_key(). Call it after changing choices
// in code, or the next store puts the old slider values back.
void FaceGeneratorWindow::show_choices()
{
    for (size_t i = 0; i < deform_sliders.size(); ++i)
        deform_sliders[i]->set_float_value(choices.deforms[i]);
    age_slider->set_float_value(choices.age);
    hair_colour_slider->set_float_value(choices.hair_colour);
}

// The sliders win over choices for deforms, age and hair colour, while hair, beard and face
// texture have no slider and go into the key as choices holds them.
void FaceGeneratorWindow::store_face_key()
{
    for (size_t i = 0; i < deform_sliders.size(); ++i)
        choices.deforms[i] = deform_sliders[i]->get_float_value();
    choices.age = age_slider->get_float_value();
    choices.hair_colour = hair_colour_slider->get_float_value();
    face_key = encode_face_choices(choices, skin);
    key_text = face_key.to_hex_string();
    if (key_button != nullptr)
        key_button->set_text(key_text);
}

void FaceGeneratorWindow::handle_key_button()
{
    // The button is created only in edit mode, so elsewhere neither the shortcut nor the copy does
    // anything.
    if (key_button == nullptr)
        return;
    const input::InputState& input = input::input_state();
    // Ctrl is tested as held and E as newly pressed, so holding both down toggles the key once
    // rather than every frame.
    const bool control = input.is_key_down(kFaceKeyLeftCtrl) || input.is_key_down(kFaceKeyRightCtrl);
    if (control && input.is_key_pressed(kFaceKeyE)) {
        showing_key = !showing_key;
        if (showing_key)
            key_button->show();
        else
            key_button->hide();
    }
    if (face_clicked(key_button))
        key_text.copy_to_clipboard();
}

// Brings this frame's input into choices, except that moves of the age and hair colour sliders are
// only reported: the caller must follow a true result with store_face_key(), which reads them.
bool FaceGeneratorWindow::read_controls()
{
    const FaceSkinCounts counts = face_skin_counts(resources::face_params().current_skin());
    bool changed = false;
    for (size_t i = 0; i < deform_sliders.size(); ++i) {
        ui::Slider& slider = *deform_sliders[i];
        if (!slider.has_event(ui::kEventActivated))
            continue;
        const float value = slider.get_float_value();
        const bool left = slider.has_event(ui::kInputMouseLeave);
        // From a stored 0.40, a slider at 0.43 has moved 0.03 and is not taken, while one at 0.46
        // is. Its events are cleared only when the move is taken, so a smaller one is left
        // pending.
        if (std::abs(choices.deforms[i] - value) >= kFaceSliderStep || left) {
            slider.clear_events();
            choices.deforms[i] = value;
            changed = true;
        }
    }
    // Small moves not yet taken snap back until the mouse leaves the slider.
    for (size_t i = 0; i < deform_sliders.size(); ++i)
        deform_sliders[i]->set_float_value(choices.deforms[i]);
    const std::pair<ui::ImageButton*, FaceArrow> arrows[] = {
        {next_beard_button, FaceArrow::next_beard}, {next_hair_button, FaceArrow::next_hair},
        {next_face_button, FaceArrow::next_face},   {prev_beard_button, FaceArrow::prev_beard},
        {prev_hair_button, FaceArrow::prev_hair},   {prev_face_button, FaceArrow::prev_face},
    };
    for (const auto& [button, arrow] : arrows)
        if (face_clicked(button)) {
            step_face_choice(choices, arrow, counts);
            changed = true;
        }
    // The single | is deliberate: || would skip the second call when the first is true and leave
    // the hair colour event untaken.
    if (face_clicked(age_slider) | face_clicked(hair_colour_slider))
        changed = true;
    if (face_clicked(randomize_button)) {
        // choices.age is otherwise refreshed only by store_face_key(), so an age moved in this
        // same frame would be lost when show_choices() writes it back to the slider.
        choices.age = age_slider->get_float_value();
        randomize_face_choices(choices, skin);
        // The caller stores the key from the sliders, so the random face has to reach them first
        // or the old one would replace it.
        show_choices();
        changed = true;
    }
    if (face_clicked(reset_button)) {
        reset_face_deforms(choices, skin);
        show_choices();
        changed = true;
    }
    wrap_face_choices(choices, counts);
    return changed;
}

void FaceGeneratorWindow::update(float seconds)
{
    // root is null before create() and after close(), when the widgets polled below do not exist.
    if (!root)
        return;
    handle_key_button();
    // The key is stored first because the figure is rebuilt from the current face; remaking it
    // only on a change spares the work on idle frames.
    if (read_controls()) {
        store_face_key();
        rebuild_character();
    }
    handle_camera_input(seconds);
    if (scene)
        scene->update(seconds);
    update_camera();

    if (mode == static_cast<int32_t>(FaceGeneratorMode::character) && stage == kFirstCreationStage) {
        // Advanced before the message is looked up, so the tutorial is offered once even if it is
        // skipped or no message window is found.
        stage = kFirstCreationShownStage;
        auto* message = config::settings::campaign.bSkipTutorial
                            ? nullptr
                            : dynamic_cast<MessageWindow*>(ui::window_stack().window(ui::WindowId::message));
        if (message != nullptr) {
            message->setup_message(face_text("ui_tutorial"), face_text("ui_tutorial_face_generator"));
            ui::window_stack().push(ui::WindowId::message);
        }
        // Done is not polled in this frame, so the screen cannot be left in the same update that
        // opens the tutorial.
        return;
    }
    if (face_clicked(done_button))
        finish();
}

// Leaves the screen by one of three ways: to the game menu at first creation, to next_window for a
// later campaign edit, or to the banner selection for a profile.
void FaceGeneratorWindow::finish()
{
    store_face_key();
    script::Troop* troop = face_troop(subject);
    if (troop != nullptr)
        troop->face_key_1 = face_key.words;
    ui::WindowStack& stack = ui::window_stack();
    if (mode == static_cast<int32_t>(FaceGeneratorMode::character)) {
        // At first creation the stage runs 0, then 1 after the first update, then -1 here, so
        // later visits with stage -1 take the next_window path.
        if (stage == kFirstCreationShownStage) {
            stage = kFirstCreationDoneStage;
            // The menu is told where to go next before the switch, so that it leads on to the
            // campaign map.
            if (ui::GameWindow* menu = stack.window(ui::WindowId::game_menu))
                menu->next_window = ui::window_slot(ui::WindowId::campaign_map);
            stack.switch_to(ui::WindowId::game_menu);
            return;
        }
        stack.switch_to(next_window);
        return;
    }
    // Reached only in the two profile modes. With no profile selected nothing is assigned, yet the
    // file is still written and the switch still happens.
    if (network::PlayerProfile* profile = network::player_profiles().selected())
        profile->face_key = face_key;
    (void)network::write_profiles_file();
    // The troop only served as the model for the profile's face, so it gets back the key it had
    // before create().
    if (troop != nullptr)
        troop->face_key_1 = opening_face_key.words;
    stack.switch_to(ui::WindowId::banner_selection);
}

}  // namespace zyn::windows
