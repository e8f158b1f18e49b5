/*
 * Drives a terrain editor screen around one TerrainGenFields record. Widget events change the
 * record, show_code writes it into the shared terrain generator's code and prints that code as
 * text, and generate_preview builds ground from it into a scene the window owns. Typed seeds and
 * pasted codes travel the other way: they go into the generator's code first, then read_code
 * copies them to the fields and refresh_controls to the widgets. build has to run before update,
 * because update uses the widgets and the preview scene without checking them. Each update handles
 * edits first, then generation, then the camera and the scene.
 */
#include "windows/edit/terrain_gen_window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/math/camera.h"
#include "core/math/light.h"
#include "core/random/crt_random.h"
#include "core/text/engine_string.h"
#include "input/game_keys.h"
#include "input/input_state.h"
#include "platform/window/clipboard.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/renderer/render_view.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"
#include "scene/terrain/terrain_generator.h"
#include "scene/terrain/terrain_scene_target.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_flags.h"
#include "ui/widget.h"
#include "ui/widget_layout.h"
#include "ui/widget_mesh_slots.h"
#include "ui/widgets/check_box.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/focus_widget.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/scene_view_widget.h"
#include "ui/widgets/slider.h"
#include "ui/widgets/value_widget_factories.h"
#include "ui/widgets/widget_factories.h"
#include "ui/window_stack/window_stack.h"

namespace zyn::windows {

namespace {

constexpr float kTerrainGenScale = 0.02f;
// The board ends at 0.39, just left of the view at 0.4, and the code board ends at 0.1, just below
// the view's lower edge at 0.12. Widening either would put it over the preview.
constexpr float kTerrainGenBoardWidth = 0.39f;
constexpr float kTerrainGenBoardHeight = 0.75f;
constexpr float kTerrainGenCodeBoardHeight = 0.1f;
constexpr float kTerrainGenLabelX = 0.02f;
constexpr float kTerrainGenControlX = 0.15f;
constexpr float kTerrainGenRandomizeX = 0.29f;
constexpr float kTerrainGenTopRow = 0.69f;
constexpr float kTerrainGenRowStep = 0.034f;
constexpr float kTerrainGenBoxWidth = 0.13f;
constexpr float kTerrainGenCodeWidth = 0.5f;
constexpr float kTerrainGenButtonHeight = 0.03f;
constexpr float kTerrainGenButtonAspect = 4.0f;
constexpr float kTerrainGenButtonMeshHeight = 0.08f;
constexpr float kTerrainGenButtonMargin = 0.05f;
const core::Vec2 kTerrainGenViewAt{0.4f, 0.12f};
const core::Vec2 kTerrainGenViewExtent{0.58f, 0.6f};
constexpr uint32_t kTerrainGenTextColor = 0xFF000000;
constexpr uint32_t kTerrainGenClearColor = 0xFF304050;

// The preview.
const core::Vec2 kTerrainPreviewMin{-200.0f, -200.0f};
const core::Vec2 kTerrainPreviewMax{200.0f, 200.0f};
constexpr int32_t kTerrainPreviewGridLog2 = 6;  // 64 x 64 cells
constexpr float kTerrainPreviewFieldOfView = 0.698f;
constexpr float kTerrainPreviewNear = 0.5f;
constexpr float kTerrainPreviewFar = 2000.0f;
const core::Color kTerrainPreviewAmbient{0.2f, 0.2f, 0.3f, 1.0f};
const core::Color kTerrainPreviewSun{0.9f, 0.9f, 0.9f, 1.0f};
constexpr float kTerrainPreviewSunRange = 20.0f;

// The camera.
constexpr float kTerrainPitchSpeed = 1.1f;
constexpr float kTerrainZoomSpeed = 2.1f;
constexpr float kTerrainMoveSpeed = 50.0f;
constexpr float kTerrainMouseTurn = 1.7f;
constexpr float kTerrainMouseZoom = 0.5f;
constexpr float kTerrainTargetMost = 250.0f;
// Pitch 0 looks straight down and about 1.571 is level, so 0.1 to 1.5 keeps the camera tilted but
// always above the target.
constexpr float kTerrainPitchLeast = 0.1f;
constexpr float kTerrainPitchMost = 1.5f;
constexpr float kTerrainDistanceLeast = 1.5f;
constexpr float kTerrainDistanceMost = 400.5f;
// These two are raw key codes for is_key_down, while the values 61 to 66 below are game key
// numbers for is_game_key_down; the two sets are not interchangeable.
constexpr int32_t kTerrainPitchUpKey = 201;    // Page Up
constexpr int32_t kTerrainPitchDownKey = 209;  // Page Down
constexpr int32_t kTerrainTurnButton = input::InputState::kFirstMouseButtonCode + 1;
constexpr int32_t kTerrainZoomButton = input::InputState::kFirstMouseButtonCode + 2;
constexpr int32_t kTerrainCameraCloserKey = 61;
constexpr int32_t kTerrainCameraFartherKey = 62;
constexpr int32_t kTerrainForwardKey = 63;
constexpr int32_t kTerrainBackwardKey = 64;
constexpr int32_t kTerrainLeftKey = 65;
constexpr int32_t kTerrainRightKey = 66;

// Ties a caption to a field through a member pointer, so building, refreshing and reading a switch
// all work from the same row index.
struct TerrainSwitchRow {
    const char* label;
    int32_t TerrainGenFields::*field;
};
// Row i belongs to switches[i] and switch_labels[i].
const TerrainSwitchRow kTerrainSwitchRows[TerrainGenWindow::kSwitchCount] = {
    {"Place river:", &TerrainGenFields::place_river},
    {"Disable grass:", &TerrainGenFields::disable_grass},
    {"Deep water:", &TerrainGenFields::deep_water},
};
// The index is also the seed's place in fields.seeds and the number given to the code's set_seed.
const char* const kTerrainSeedLabels[TerrainGenWindow::kSeedCount] = {"terrain seed", "river seed", "flora seed"};
// The order is repeated in the places array of refresh_controls and in the switch of
// take_control_change; a slider moved here must move in both.
const char* const kTerrainSliderLabels[TerrainGenWindow::kSliderCount] = {"Size x", "Size y",     "Hill height",
                                                                          "Valley", "Ruggedness", "Vegetation"};

core::EngineString terrain_text(const char* text) { return core::EngineString(text); }

core::EngineString switch_state_text(int32_t value) { return terrain_text(value != 0 ? "Enabled" : "Disabled"); }

// The remainder keeps a draw below kTerrainSeedRange.
int32_t draw_terrain_seed() { return core::crt_rand() % kTerrainSeedRange; }

// A seed box's decimal number; what does not read as one counts as 0.
int32_t read_seed_text(const core::EngineString& text)
{
    // strtol stops at the first character that is not a digit, so "12ab" gives 12 and "ab" gives
    // 0.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    // Clamping comes before the narrowing cast: "-5" becomes 0, and a number too large for int32_t
    // becomes 2147483647 instead of wrapping.
    return static_cast<int32_t>(std::clamp<long>(value, 0, 0x7FFFFFFF));
}

}  // namespace

// Constructor and destructor are defaulted here because the header only forward-declares the scene
// and its target, and unique_ptr needs the complete types to delete them.
TerrainGenWindow::TerrainGenWindow() = default;

TerrainGenWindow::~TerrainGenWindow() = default;

// Starts from default fields with fresh random seeds, so nothing of an earlier visit survives in
// the window or in the shared generator. The root must exist before the two build steps, which add
// children to it, and the controls must exist before show_code and refresh_controls fill them.
void TerrainGenWindow::build()
{
    fields = TerrainGenFields();
    for (int32_t& seed : fields.seeds)
        seed = draw_terrain_seed();
    // The generator outlives the window, so its old code is dropped here; show_code below fills it
    // from the new fields.
    scene::terrain_generator().code = scene::TerrainCode();
    outer_terrain_name.clear();
    leave_requested = false;
    ui::ui_manager().reset();
    root = &ui::create_screen_root(terrain_text(kRootName), false);
    // The board lies under the controls only: the preview's view is drawn before the UI.
    ui::create_image_widget(*root, terrain_text("board"), terrain_text("facegen_board"), 0.0f, 0.0f,
                            kTerrainGenBoardWidth, kTerrainGenBoardHeight);
    ui::create_image_widget(*root, terrain_text("code_board"), terrain_text("facegen_board"), 0.0f, 0.0f, 1.0f,
                            kTerrainGenCodeBoardHeight);
    build_controls();
    build_preview();
    show_code();
    refresh_controls();
}

// Lays the controls out from the top down, one row per step of y. Values set here are placeholders
// until refresh_controls runs.
void TerrainGenWindow::build_controls()
{
    float y = kTerrainGenTopRow;
    // y is captured by reference, so a label lands on whichever row is current when it is called.
    const auto label = [&](const char* text) {
        ui::Widget& widget = ui::create_text_widget(*root, terrain_text(text), terrain_text(text), kTerrainGenLabelX, y,
                                                    kTerrainGenScale);
        widget.set_text_color(kTerrainGenTextColor);
        return &widget;
    };
    // Takes its own height instead of y, since the buttons of the bottom strip lie outside the
    // rows.
    const auto button = [&](const char* text, float x, float at) {
        return &ui::create_two_state_button(*root, terrain_text(text), x, at, kTerrainGenButtonHeight,
                                            terrain_text("party_button"), terrain_text("party_button_down"),
                                            kTerrainGenButtonAspect, kTerrainGenButtonMeshHeight,
                                            kTerrainGenButtonMargin);
    };
    for (int32_t i = 0; i < kSwitchCount; ++i) {
        switches[i] = &ui::create_check_box(*root, terrain_text(kTerrainSwitchRows[i].label),
                                            terrain_text(kTerrainSwitchRows[i].label), kTerrainGenLabelX, y,
                                            kTerrainGenScale);
        switches[i]->set_text_color(kTerrainGenTextColor);
        // The state text stands apart from the check box, in the column of the randomize buttons,
        // and has to be set again whenever the switch changes.
        switch_labels[i] = &ui::create_text_widget(*root, terrain_text("switch_state"), switch_state_text(0),
                                                   kTerrainGenRandomizeX, y, kTerrainGenScale);
        switch_labels[i]->set_text_color(kTerrainGenTextColor);
        y -= kTerrainGenRowStep;
    }
    for (int32_t i = 0; i < kSeedCount; ++i) {
        label(kTerrainSeedLabels[i]);
        seed_boxes[i] = &ui::create_text_box(*root, terrain_text(kTerrainSeedLabels[i]), core::EngineString(),
                                             kTerrainGenControlX, y, kTerrainGenBoxWidth, kTerrainGenScale,
                                             ui::kTextAutoOffset);
        seed_boxes[i]->set_text_color(kTerrainGenTextColor);
        randomize_buttons[i] = button("randomize", kTerrainGenRandomizeX, y);
        y -= kTerrainGenRowStep;
    }
    for (int32_t i = 0; i < kSliderCount; ++i) {
        label(kTerrainSliderLabels[i]);
        sliders[i] = &ui::create_slider(*root, terrain_text(kTerrainSliderLabels[i]), kTerrainGenControlX, y,
                                        kTerrainGenScale);
        // The sliders share the range 0..1; the conversion functions used in refresh_controls and
        // take_control_change map it to the units of the fields that need it.
        sliders[i]->float_min = 0.0f;
        sliders[i]->float_max = 1.0f;
        y -= kTerrainGenRowStep;
    }
    label("region type");
    region_list = &ui::create_combo_box(*root, terrain_text("region type"), kTerrainGenControlX, y, kTerrainGenScale);
    // Entries follow kTerrainGenRegions, so the list yields an index into that array and not a
    // region value.
    for (const scene::TerrainRegion region : kTerrainGenRegions)
        region_list->add_item(terrain_text(scene::terrain_region_name(static_cast<int32_t>(region))));
    y -= kTerrainGenRowStep;
    label("Polygon Size:");
    polygon_list = &ui::create_combo_box(*root, terrain_text("Polygon Size:"), kTerrainGenControlX, y,
                                         kTerrainGenScale);
    // Here the entry index itself is what fields.polygon_size stores.
    for (const char* size : kTerrainGenPolygonSizes)
        polygon_list->add_item(terrain_text(size));
    y -= kTerrainGenRowStep;
    label("outer terrain");
    outer_terrain_box = &ui::create_text_box(*root, terrain_text("outer_terrain_textbox"), core::EngineString(),
                                             kTerrainGenControlX, y, kTerrainGenBoxWidth, kTerrainGenScale,
                                             ui::kTextAutoOffset);
    use_button = button("Use", kTerrainGenRandomizeX, y);
    y -= kTerrainGenRowStep;
    // This is the 16th row: 0.69 - 15 * 0.034 = 0.18, which still clears the code board's top at
    // 0.1. Each further row lowers it by 0.034.
    generate_button = button("Generate Terrain", kTerrainGenControlX, y);

    // The strip at this height sits on the code board, below the preview.
    const float bottom = 0.05f;
    ui::create_text_widget(*root, terrain_text("Terrain:"), terrain_text("Terrain:"), kTerrainGenViewAt.x, bottom,
                           kTerrainGenScale)
        .set_text_color(kTerrainGenTextColor);
    code_box = &ui::create_text_box(*root, terrain_text("terrain_code"), core::EngineString(),
                                    kTerrainGenViewAt.x + 0.08f, bottom, kTerrainGenCodeWidth, kTerrainGenScale,
                                    ui::kTextAutoOffset);
    // Limits the box to the length of a code's text.
    code_box->max_length = scene::kTerrainCodeTextLength;
    code_box->set_text_color(kTerrainGenTextColor);
    outer_terrain_box->set_text_color(kTerrainGenTextColor);
    copy_button = button("Copy", kTerrainGenLabelX, bottom);
    paste_button = button("Paste", kTerrainGenLabelX + 0.13f, bottom);
    close_button = button("Close", kTerrainGenRandomizeX - 0.02f, bottom);
}

// Creates the scene first, since both the terrain target and the view refer to it. The window owns
// scene and target, while the view is handed to the root and kept here only as a plain pointer.
void TerrainGenWindow::build_preview()
{
    preview_scene = std::make_unique<scene::Scene>(kTerrainPreviewMin, kTerrainPreviewMax, kTerrainPreviewGridLog2,
                                                   kTerrainPreviewGridLog2, 0);
    preview_target = std::make_unique<scene::SceneTerrainTarget>(*preview_scene);
    // add_entity may yield null, in which case the mesh is left out.
    if (scene::Entity* drop = preview_scene->add_entity())
        drop->add_meta_mesh(resources::create_meta_mesh(terrain_text("prtcl_drop"), false));
    auto view = std::make_unique<ui::SceneViewWidget>();
    view->scene = preview_scene.get();
    view->set_position(kTerrainGenViewAt);
    view->set_extent(kTerrainGenViewExtent);
    view->view->flags |= resources::kViewClearColor | resources::kViewClearDepth;
    view->view->clear_color = kTerrainGenClearColor;
    // The aspect is height over width, here 0.6 / 0.58, about 1.03; it has to follow the view's
    // extent if that changes.
    view->view->camera.set_perspective(kTerrainPreviewFieldOfView, kTerrainGenViewExtent.y / kTerrainGenViewExtent.x,
                                       kTerrainPreviewNear, kTerrainPreviewFar);
    // The cast is sound because the child returned is the view just moved in.
    preview_view = static_cast<ui::SceneViewWidget*>(&root->add_child(std::move(view)));
    // Set again rather than left to the member defaults, so that a rebuilt window starts from the
    // same view. The target stays at the origin until terrain is generated.
    camera_heading = 0.0f;
    camera_pitch = 1.0f;
    camera_distance = 250.0f;
    camera_target = core::Vec3(0.0f, 0.0f, 0.0f);
    // Must come after preview_view is set, as place_camera does nothing without it.
    place_camera();
}

// Takes the UI down first because the view holds a plain pointer to the scene, then drops the
// target before the scene it was built on.
void TerrainGenWindow::close()
{
    ui::ui_manager().reset();
    root = nullptr;
    preview_view = nullptr;
    preview_target.reset();
    preview_scene.reset();
}

// Copies the fields into the generator's code. The outer terrain name is handed over separately,
// since it is a member of the generator and not of the code.
void TerrainGenWindow::write_code()
{
    scene::TerrainGenerator& generator = scene::terrain_generator();
    fields.write_code(generator.code);
    generator.outer_terrain_name = outer_terrain_name;
}

// The reverse of write_code for the fields alone; outer_terrain_name keeps its value.
void TerrainGenWindow::read_code() { fields.read_code(scene::terrain_generator().code); }

// Writes the fields to the generator before printing, so it must follow a change of the fields.
// After a change made to the generator's code itself it would overwrite that change with the old
// fields; those paths call read_code instead.
void TerrainGenWindow::show_code()
{
    write_code();
    if (code_box)
        code_box->set_text(scene::terrain_generator().code.to_text());
}

// Pushes the fields into switches, lists, sliders and seed boxes. It leaves the code box and the
// outer terrain box alone.
void TerrainGenWindow::refresh_controls()
{
    for (int32_t i = 0; i < kSwitchCount; ++i) {
        const int32_t value = fields.*kTerrainSwitchRows[i].field;
        switches[i]->set_bool_value(value != 0);
        switch_labels[i]->set_text(switch_state_text(value));
    }
    const int32_t region = terrain_gen_region_entry(fields.region_type);
    // A code can name a region that the list does not offer. The list then shows blank with entry
    // -1, while fields.region_type keeps the region, so the code is not altered just by being
    // shown.
    if (region >= 0) {
        region_list->set_int_value(region);
    } else {
        region_list->int_value = -1;
        region_list->set_text(core::EngineString());
    }
    polygon_list->set_int_value(fields.polygon_size);
    // Same order as kTerrainSliderLabels. Valley and vegetation already use the slider's 0..1 and
    // need no conversion.
    const float places[kSliderCount] = {terrain_size_slider(fields.size_x),
                                        terrain_size_slider(fields.size_y),
                                        terrain_hill_slider(fields.hill_height),
                                        fields.valley,
                                        terrain_ruggedness_slider(fields.ruggedness),
                                        fields.vegetation};
    for (int32_t i = 0; i < kSliderCount; ++i)
        sliders[i]->set_float_value(places[i]);
    for (int32_t i = 0; i < kSeedCount; ++i)
        seed_boxes[i]->set_text(core::EngineString::format("%d", fields.seeds[i]));
}

// Asks the controls in a fixed order and stores the first change it finds, leaving the rest
// unasked in that call. It changes only the fields and the switch's state text; the caller must
// follow with show_code to update the code.
bool TerrainGenWindow::take_control_change()
{
    for (int32_t i = 0; i < kSwitchCount; ++i) {
        if (switches[i]->take_event(ui::kEventActivated)) {
            fields.*kTerrainSwitchRows[i].field = switches[i]->get_bool_value() ? 1 : 0;
            switch_labels[i]->set_text(switch_state_text(fields.*kTerrainSwitchRows[i].field));
            return true;
        }
    }
    for (int32_t i = 0; i < kSliderCount; ++i) {
        if (!sliders[i]->take_event(ui::kEventActivated))
            continue;
        const float place = sliders[i]->get_float_value();
        // The cases are indices into kTerrainSliderLabels; the default is the last one,
        // vegetation.
        switch (i) {
        case 0:
            fields.size_x = terrain_size_from_slider(place);
            break;
        case 1:
            fields.size_y = terrain_size_from_slider(place);
            break;
        case 2:
            fields.hill_height = terrain_hill_from_slider(place);
            break;
        case 3:
            fields.valley = place;
            break;
        case 4:
            fields.ruggedness = terrain_ruggedness_from_slider(place);
            break;
        default:
            fields.vegetation = place;
            break;
        }
        return true;
    }
    if (region_list->take_event(ui::kEventActivated)) {
        const int32_t entry = region_list->get_int_value();
        // The range test guards the array access: with entry -1, the blank state set by
        // refresh_controls, the region stays as it was.
        if (entry >= 0 && entry < kTerrainGenRegionCount)
            fields.region_type = static_cast<int32_t>(kTerrainGenRegions[entry]);
        return true;
    }
    if (polygon_list->take_event(ui::kEventActivated)) {
        // With nothing chosen, -1 becomes 0, so the stored size is a valid entry of the list.
        fields.polygon_size = std::clamp(polygon_list->get_int_value(), 0, kTerrainGenPolygonSizeCount - 1);
        return true;
    }
    return false;
}

// Replaces the preview's content with ground made from the current fields. The scene is emptied
// and lit first, then the generator runs its steps in order: ground, flora and meshes, flora
// lighting, and last the release of its layers.
void TerrainGenWindow::generate_preview()
{
    scene::Scene& preview = *preview_scene;
    preview.clear();
    preview.ambient_color = kTerrainPreviewAmbient;
    auto sun = std::make_unique<core::Light>();
    sun->kind = core::kLightDirectional;
    sun->color = sun->second_color = kTerrainPreviewSun;
    // Points down and diagonally, about (0.577, 0.577, -0.577); the w of 0 below marks a direction
    // rather than a point.
    const core::Vec3 direction = core::Vec3(1.0f, 1.0f, -1.0f).normalized();
    sun->direction = core::Vec4(direction.x, direction.y, direction.z, 0.0f);
    sun->radius = kTerrainPreviewSunRange;
    preview.add_light(std::move(sun));
    // Brings the shared generator's code and outer terrain name up to date before it runs.
    show_code();
    scene::TerrainGenerator& generator = scene::terrain_generator();
    generator.generate(*preview_target, nullptr, false);
    generator.build_flora_and_meshes(false);
    generator.refresh_flora_lighting();
    generator.free_layers();
    // Aims at the middle of the terrain: sizes of 200 and 120 give (100, 60). The move_camera call
    // later in the same update limits the result to 250 on each axis.
    camera_target = core::Vec3(fields.size_x * 0.5f, fields.size_y * 0.5f, 0.0f);
}

// Changes only the camera's target, angles and distance; place_camera turns them into a frame.
// Rates are multiplied by the frame time, and the limits are applied once at the end, after keys
// and mouse.
void TerrainGenWindow::move_camera(float seconds)
{
    const input::InputState& input = input::input_state();
    // Keys are ignored while a widget has the focus, so typing a seed or a name does not move the
    // camera. The mouse still works then.
    if (ui::ui_manager().focus == nullptr) {
        if (input.is_key_down(kTerrainPitchUpKey))
            camera_pitch += kTerrainPitchSpeed * seconds;
        if (input.is_key_down(kTerrainPitchDownKey))
            camera_pitch -= kTerrainPitchSpeed * seconds;
        // Zoom scales the distance, so it slows down close to the target. A frame of 0.02 s gives
        // a factor of 0.958, or 250 to 239.5; a frame longer than about 0.48 s would make the
        // factor negative, which the clamp below turns into the least distance.
        if (input::is_game_key_down(kTerrainCameraCloserKey))
            camera_distance *= 1.0f - kTerrainZoomSpeed * seconds;
        if (input::is_game_key_down(kTerrainCameraFartherKey))
            camera_distance *= 1.0f + kTerrainZoomSpeed * seconds;
        const float step = kTerrainMoveSpeed * seconds;
        // Both vectors are level, so pitch does not affect the pace. Heading 0 gives ahead (0, 1)
        // and across (1, 0); a quarter turn gives (-1, 0) and (0, 1).
        const core::Vec3 ahead(-std::sin(camera_heading), std::cos(camera_heading), 0.0f);
        const core::Vec3 across(ahead.y, -ahead.x, 0.0f);
        if (input::is_game_key_down(kTerrainForwardKey))
            camera_target = camera_target + ahead * step;
        if (input::is_game_key_down(kTerrainBackwardKey))
            camera_target = camera_target - ahead * step;
        if (input::is_game_key_down(kTerrainRightKey))
            camera_target = camera_target + across * step;
        if (input::is_game_key_down(kTerrainLeftKey))
            camera_target = camera_target - across * step;
    }
    const core::Vec2 mouse = ui::ui_manager().mouse_position;
    // Edges count as inside. Without a view the test is false and the mouse does nothing.
    const bool over_view = preview_view && mouse.x >= preview_view->position.x &&
                           mouse.x <= preview_view->position.x + preview_view->extent_max.x &&
                           mouse.y >= preview_view->position.y &&
                           mouse.y <= preview_view->position.y + preview_view->extent_max.y;
    // Turning takes precedence when both buttons are held.
    if (over_view && input.is_key_down(kTerrainTurnButton)) {
        // Ten counts in a 0.02 s frame turn 10 * 0.02 * 1.7 = 0.34. Heading is not limited, as the
        // sine and cosine repeat.
        camera_heading += static_cast<float>(input.mouse_dx) * seconds * kTerrainMouseTurn;
        camera_pitch += static_cast<float>(input.mouse_dy) * seconds * kTerrainMouseTurn;
    } else if (over_view && input.is_key_down(kTerrainZoomButton)) {
        camera_distance *= 1.0f + static_cast<float>(input.mouse_dy) * seconds * kTerrainMouseZoom;
    }
    camera_target.x = std::clamp(camera_target.x, 0.0f, kTerrainTargetMost);
    camera_target.y = std::clamp(camera_target.y, 0.0f, kTerrainTargetMost);
    camera_pitch = std::clamp(camera_pitch, kTerrainPitchLeast, kTerrainPitchMost);
    camera_distance = std::clamp(camera_distance, kTerrainDistanceLeast, kTerrainDistanceMost);
}

// The camera looks along its -u axis: from straight down, the pitch tilts it
// toward the horizon and the heading turns it about the vertical.
void TerrainGenWindow::place_camera()
{
    // Without a view there is no camera to place, and the grass is not updated either.
    if (!preview_view)
        return;
    core::Camera& camera = preview_view->view->camera;
    core::Position frame;
    // Heading has to come before pitch, so that the tilt is made about the axis the heading has
    // already turned.
    frame.rotate_z(camera_heading);
    frame.rotate_x(camera_pitch);
    // Since the camera looks along -u, moving back along u keeps the target in the centre. At
    // pitch 1 and distance 250 it stands 250 * cos(1), about 135, above the target.
    const core::Vec3 back(frame.u.x, frame.u.y, frame.u.z);
    const core::Vec3 origin = camera_target + back * camera_distance;
    frame.origin = core::Vec4(origin.x, origin.y, origin.z, 1.0f);
    camera.frame = frame;
    // Follows the assignment of the frame, so the frustum matches the new position.
    camera.update_frustum();
    // Grass cells are updated from the same frame the view is drawn with.
    scene::terrain_generator().update_grass_cells(frame);
}

void TerrainGenWindow::update(float seconds)
{
    // Handles every seed row each frame; within a row the randomize button goes before the box.
    for (int32_t i = 0; i < kSeedCount; ++i) {
        if (randomize_buttons[i]->take_event(ui::kEventActivated)) {
            fields.seeds[i] = draw_terrain_seed();
            seed_boxes[i]->set_text(core::EngineString::format("%d", fields.seeds[i]));
            show_code();
        } else if (seed_boxes[i]->take_event(ui::kEventActivated)) {
            // A typed seed goes through the code and back, so the box ends up showing the number
            // the code holds, and bad text is replaced by a number.
            scene::terrain_generator().code.set_seed(i, read_seed_text(seed_boxes[i]->get_text()));
            read_code();
            refresh_controls();
        }
    }
    // This chain handles one kind of event per update, in the order use, controls, copy, paste.
    if (use_button->take_event(ui::kEventActivated)) {
        const core::EngineString name = outer_terrain_box->get_text();
        // The mesh is created only to test the name and is released at the end of this branch. An
        // empty name, no mesh or an empty first detail list clears the outer terrain.
        const std::unique_ptr<resources::MetaMesh> trial = resources::create_meta_mesh(name, true);
        const bool found = !name.empty() && trial && !trial->lod_lists[0].empty();
        outer_terrain_name = found ? name : core::EngineString();
        show_code();
    } else if (take_control_change()) {
        show_code();
    } else if (copy_button->take_event(ui::kEventActivated)) {
        (void)platform::set_clipboard_text(code_box->get_text().c_str());
    } else if (paste_button->take_event(ui::kEventActivated)) {
        // An empty clipboard leaves the code and the controls untouched.
        const std::string pasted = platform::get_clipboard_text();
        if (!pasted.empty()) {
            scene::terrain_generator().code.parse(core::EngineString(pasted.c_str()));
            // Prints the code as parsed, not the raw clipboard text. show_code would be wrong
            // here, because it writes the old fields over the pasted code.
            code_box->set_text(scene::terrain_generator().code.to_text());
            read_code();
            refresh_controls();
        }
    }
    // Comes after the edits, so a change taken in this update is already part of the generated
    // terrain.
    if (generate_button->take_event(ui::kEventActivated))
        generate_preview();
    move_camera(seconds);
    preview_scene->update(seconds);
    // Placed last, so the frame uses this update's movement and any new target from
    // generate_preview.
    place_camera();
    if (close_button->take_event(ui::kEventActivated) || leave_requested) {
        // Cleared before the switch, so one request leaves the window only once. Nothing in update
        // runs after the switch.
        leave_requested = false;
        ui::window_stack().switch_to(next_window);
    }
}

}  // namespace zyn::windows
