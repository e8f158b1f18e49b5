/*
 * Builds the campaign map's screen, passes control from it to other windows, and saves and
 * restores its view. create() first gives way to a pending presentation; otherwise it resets the
 * UI, builds the widgets, points the camera at the main party, prepares the scene and ends with
 * the triggers for an opened map. The widget members are plain pointers into the UI's tree, so
 * they are cleared each time this code resets the UI manager. Windows reached through
 * switch_from_map get the map as their next window.
 */
#include "windows/map/map_window.h"

#include <memory>

#include "campaign/game.h"
#include "campaign/world_map/world_map.h"
#include "core/files/file_stream.h"
#include "core/text/language_table.h"
#include "resources/meshes/mesh.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/scene_environment.h"
#include "resources/resource_manager.h"
#include "scene/physics/physics_bridge.h"
#include "scene/scene.h"
#include "script/records/post_effect.h"
#include "script/triggers/campaign_triggers.h"
#include "script/triggers/simple_trigger.h"
#include "sound/sound_system.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget.h"
#include "ui/widget_container.h"
#include "ui/widget_layout.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/scene_view_widget.h"
#include "ui/widgets/widget_factories.h"
#include "ui/window_stack/window_stack.h"
#include "windows/presentations/pending_screen_kinds.h"

namespace zyn::windows {

namespace {

// The camera as the window is built: a small perspective box 0.2 in front
// of an eye 10 above the origin.
constexpr float kMapCameraLeft = -0.1f;
constexpr float kMapCameraRight = 0.1f;
constexpr float kMapCameraTop = 0.07f;
constexpr float kMapCameraBottom = -0.07f;
// The box is measured at this distance, so it sets the field of view: 0.1 / 0.2 to each side gives
// about 53 degrees across, 0.07 / 0.2 about 39 degrees in height.
constexpr float kMapCameraNear = 0.2f;
constexpr float kMapCameraFar = 300.0f;
constexpr float kMapCameraStartHeight = 10.0f;
constexpr float kMapTargetAboveParty = 1.0f;

// The bar along the bottom and its buttons (left to right: camp, reports,
// quests, inventory, character, party).
constexpr float kMapBarHeight = 0.05f;
constexpr float kMapButtonY = 0.006f;
constexpr float kMapButtonHeight = 0.03f;
// The six buttons are spaced evenly, 0.116 apart, so moving or adding one means shifting the
// others.
constexpr float kMapCampButtonX = 0.1f;
constexpr float kMapReportsButtonX = 0.216f;
constexpr float kMapQuestsButtonX = 0.332f;
constexpr float kMapInventoryButtonX = 0.448f;
constexpr float kMapCharacterButtonX = 0.564f;
constexpr float kMapPartyButtonX = 0.68f;
constexpr const char* kMapBarMesh = "map_bar";
constexpr const char* kMapBarFallbackMesh = "track";

// The time of day above the date at the bar's right end.
constexpr float kMapClockX = 0.8f;
constexpr float kMapClockWidth = 0.2f;
constexpr float kMapClockHeight = 0.027f;
constexpr float kMapTimeOfDayY = -0.006f;
constexpr float kMapDateY = 0.015f;
constexpr uint32_t kMapClockTextFlags = 17;

// "Paused" in the middle above the bar; the hint that a click ends the rest at the right.
constexpr float kMapPausedX = 0.445f;
constexpr float kMapPausedY = 0.06f;
constexpr float kMapPausedWidth = 0.09f;
constexpr float kMapPausedHeight = 0.04f;
constexpr float kMapPausedTextScale = 0.03f;
constexpr float kMapWaitX = 0.73f;
constexpr float kMapWaitY = 0.045f;
// Starting at 0.73, this width reaches exactly to the screen's right edge at 1.0.
constexpr float kMapWaitWidth = 0.27f;
constexpr float kMapWaitHeight = 0.03f;
constexpr float kMapWaitTextScale = 0.018f;
constexpr uint32_t kMapWhite = 0xFFFFFFFF;

// The map scene's water fog, as the map draws it.
constexpr float kMapUnderwaterFogStart = -5.0f;
constexpr float kMapUnderwaterFogEnd = 100.0f;
constexpr uint32_t kMapUnderwaterFogColor = 0xFF334455;
constexpr float kMapWaterLevel = 0.0f;
constexpr float kMapUnderwaterFogDensity = 0.03f;
constexpr const char* kMapPostEffect = "pfx_map_params";

// The simple triggers that run when the map opens.
constexpr int32_t kMapOpenedTriggerCode = -75;

ui::Widget& add_map_button(ui::WidgetContainer& bar, const char* key, float x)
{
    return ui::create_medium_button(bar, core::localize(core::EngineString(key)), x, kMapButtonY, kMapButtonHeight);
}

// Gives the bar a copy of its own, since the widget takes ownership while the mesh found belongs
// to the resource manager. Returns null when neither the bar's mesh nor the fallback is found.
std::unique_ptr<resources::Mesh> copy_bar_mesh()
{
    resources::ResourceManager& resources = resources::resource_manager();
    resources::Mesh* mesh = resources.get_mesh(core::EngineString(kMapBarMesh));
    if (!mesh)
        mesh = resources.get_mesh(core::EngineString(kMapBarFallbackMesh));
    return mesh ? mesh->create_copy() : nullptr;
}

ui::Widget& add_label(ui::WidgetContainer& parent, const char* key, float x, float y, float w, float h, float scale)
{
    ui::Widget& label = ui::create_plain_widget_at(parent, core::localize(core::EngineString(key)), x, y, w, h);
    label.set_text_color(kMapWhite);
    label.set_text_scale(core::Vec2(scale, scale));
    return label;
}

}  // namespace

MapWindow::MapWindow()
{
    camera.perspective = true;
    camera.left = kMapCameraLeft;
    camera.right = kMapCameraRight;
    camera.top = kMapCameraTop;
    camera.bottom = kMapCameraBottom;
    camera.near = kMapCameraNear;
    camera.far = kMapCameraFar;
    // The identity has to be set before the origin, as it would put the eye back at zero, and the
    // frustum is updated last, from the finished values.
    camera.frame.set_identity();
    camera.frame.origin = core::Vec4{0.0f, 0.0f, kMapCameraStartHeight, 1.0f};
    camera.update_frustum();
}

MapWindow::~MapWindow() = default;

// Resets the UI and forgets the widget pointers together, since a pointer kept after the reset
// could lead to a widget that is gone.
void MapWindow::close()
{
    ui::ui_manager().reset();
    drop_widget_pointers();
    shown_hour = -1;
    shown_time_of_day.clear();
}

// Only clears the members and frees nothing, as the widgets belong to the UI's tree. A new widget
// member needs a line here.
void MapWindow::drop_widget_pointers()
{
    root = nullptr;
    view = nullptr;
    bar = nullptr;
    reports_button = party_button = inventory_button = character_button = camp_button = quests_button = nullptr;
    paused_text = wait_text = time_of_day_text = date_text = nullptr;
    command_box = nullptr;
    command_label = nullptr;
}

// Runs each time the map opens. The order matters: the widgets must exist before the command line
// or the camera is set up, and the triggers come last so that scripts meet a finished window.
void MapWindow::create()
{
    // What the last mission left: its physics and its sounds' occlusion.
    scene::physics_bridge().clear();
    sound::sound_system().release_all_sound_geometry();

    campaign::Game* game = campaign::game();
    // A presentation on top of the pending screens takes the map's place before any widget is
    // built. The map is set as its next window, which leads back here afterwards.
    if (game && !game->screen_stack.empty() && game->screen_stack.back().kind == kPendingPresentation) {
        ui::WindowStack& stack = ui::window_stack();
        if (ui::GameWindow* presentation = stack.window(ui::WindowId::presentation)) {
            // The argument is read while the entry is still on the stack; popping it first would
            // lose it.
            presentation->mode = game->get_pending_screen_argument();
            presentation->next_window = ui::window_slot(ui::WindowId::campaign_map);
        }
        // Popped even when there is no presentation window; an entry left in place would divert
        // the map again at its next opening.
        game->pop_pending_screen();
        stack.switch_to(ui::WindowId::presentation);
        return;
    }

    ui::UiManager& manager = ui::ui_manager();
    manager.reset();
    drop_widget_pointers();
    manager.scene_behind_ui = true;
    sound::stop_all_sounds(false);
    if (game) {
        game->map_window_values.edit = 0;
        game->map_flags.follow = 1;
    }
    mouse_turned = false;
    menu_kind = kMapMenuNone;

    build_widgets();

    if (game) {
        // An open command line is opened again on the new widgets, any other mode falls back to 0.
        // This has to follow build_widgets, which clears command_box and command_label.
        if (game->map_window_values.mode == kMapCommandLineOpen)
            open_command_line();
        else
            game->map_window_values.mode = 0;
        if (const campaign::Party* main = game->get_main_party())
            camera_target = core::Vec4{main->position.x, main->position.y, main->position.z + kMapTargetAboveParty,
                                       camera_target.w};
    }
    // Movement left from an earlier visit is stopped before the camera is updated, so the map does
    // not open drifting.
    pan_velocity = core::Vec2(0.0f, 0.0f);
    yaw_speed = 0.0f;
    zoom_speed = 0.0f;

    rescale_map_icons();
    update_camera(0.0f);
    prepare_map_scene();

    script::campaign_simple_triggers().process(kMapOpenedTriggerCode);
}

// Builds the tree under a new root: the bar with its buttons and clock, the scene view, and the
// two hints. Each pointer member is set from the widget just created.
void MapWindow::build_widgets()
{
    root = &ui::create_screen_root(core::EngineString(kRootName), false);
    root->set_position(core::Vec2(0.0f, 0.0f));
    root->set_extent(core::Vec2(1.0f, ui::ui_manager().ui_height));
    ui::ui_manager().stop_input = true;

    auto bar_widget = std::make_unique<ui::WidgetContainer>(core::EngineString(kBarName));
    bar_widget->set_position(core::Vec2(0.0f, 0.0f));
    bar_widget->set_extent(core::Vec2(1.0f, kMapBarHeight));
    // Without a mesh the bar is still built, and its buttons work as before.
    if (std::unique_ptr<resources::Mesh> mesh = copy_bar_mesh())
        bar_widget->set_mesh(kBarMeshSlot, std::move(mesh));
    // The buttons are added through this reference while bar_widget still owns the container. Once
    // it has been moved into the root, bar is the way to reach it.
    ui::WidgetContainer& strip = *bar_widget;
    camp_button = &add_map_button(strip, "ui_camp", kMapCampButtonX);
    reports_button = &add_map_button(strip, "ui_reports", kMapReportsButtonX);
    quests_button = &add_map_button(strip, "ui_quests", kMapQuestsButtonX);
    inventory_button = &add_map_button(strip, "ui_inventory", kMapInventoryButtonX);
    character_button = &add_map_button(strip, "ui_character", kMapCharacterButtonX);
    party_button = &add_map_button(strip, "ui_party", kMapPartyButtonX);
    bar = static_cast<ui::WidgetContainer*>(&root->add_child(std::move(bar_widget)));

    time_of_day_text = &ui::create_plain_widget_at(*bar, core::EngineString(), kMapClockX, kMapTimeOfDayY,
                                                   kMapClockWidth, kMapClockHeight);
    date_text = &ui::create_plain_widget_at(*bar, core::EngineString(), kMapClockX, kMapDateY, kMapClockWidth,
                                            kMapClockHeight);
    for (ui::Widget* clock : {time_of_day_text, date_text}) {
        clock->set_text_flags(kMapClockTextFlags);
        clock->set_text_color(kMapWhite);
    }
    // The new labels are empty, so the remembered hour and text are forgotten too; otherwise
    // update_time_texts could find nothing changed and leave them blank.
    shown_hour = -1;
    shown_time_of_day.clear();

    auto scene_view = std::make_unique<ui::SceneViewWidget>();
    scene_view->scene = campaign::map_scene();
    scene_view->set_position(core::Vec2(0.0f, 0.0f));
    scene_view->set_extent(core::Vec2(1.0f, ui::ui_manager().ui_height));
    if (scene_view->view) {
        // The view receives a copy, so a later change to the window's camera has to be copied to
        // it again.
        scene_view->view->camera = camera;
        scene_view->view->flags |= resources::kViewWaterAtZero;
    }
    view = static_cast<ui::SceneViewWidget*>(&root->add_child(std::move(scene_view)));

    // Both hints are children of the root, not of the bar, since they reach above its height of
    // 0.05.
    paused_text = &add_label(*root, "ui_paused", kMapPausedX, kMapPausedY, kMapPausedWidth, kMapPausedHeight,
                             kMapPausedTextScale);
    wait_text = &add_label(*root, "ui_click_left_button_to_cancel_wait", kMapWaitX, kMapWaitY, kMapWaitWidth,
                           kMapWaitHeight, kMapWaitTextScale);
    command_box = nullptr;
    command_label = nullptr;
}

// Applied at each opening, as the scene lives on outside this window. Without a scene there is
// nothing to prepare.
void MapWindow::prepare_map_scene()
{
    scene::Scene* scene = campaign::map_scene();
    if (!scene)
        return;
    // Shadow maps are prepared only when the scene's are not current, which spares the work on a
    // reopening.
    if (!scene->casts_current_shadows())
        scene->prepare_shadow_maps();
    (void)script::apply_post_effect(core::EngineString(kMapPostEffect));
    // Taken by reference, so the values go into the scene itself and not into a copy.
    resources::SceneEnvironment& environment = scene->environment;
    environment.fog_on = true;
    environment.underwater_fog_start = kMapUnderwaterFogStart;
    environment.underwater_fog_end = kMapUnderwaterFogEnd;
    environment.underwater_fog_color = kMapUnderwaterFogColor;
    environment.water_level = kMapWaterLevel;
    environment.underwater_fog_density = kMapUnderwaterFogDensity;
    (void)scene->request_textures();
}

void MapWindow::save_state(core::FileStreamBase& writer)
{
    // Nine floats without names or a count: load_state relies on this exact order, so both
    // functions and kSavedFloatCount must change together.
    for (const float value : {camera_target.x, camera_target.y, camera_target.z, follow_velocity.x, follow_velocity.y,
                              follow_velocity.z, yaw, pitch, zoom})
        writer.write_float(value);
}

void MapWindow::load_state(core::FileStreamBase& reader)
{
    // A stream cut short leaves the view as it was.
    float values[kSavedFloatCount] = {};
    for (float& value : values)
        reader.read_float(value);
    // One check after all the reads is enough, because no member has been touched yet.
    if (!reader.is_ok())
        return;
    // The w of the target and of the velocity is not in the stream, so each keeps its present
    // value.
    camera_target = core::Vec4{values[0], values[1], values[2], camera_target.w};
    follow_velocity = core::Vec4{values[3], values[4], values[5], follow_velocity.w};
    yaw = values[6];
    pitch = values[7];
    zoom = values[8];
}

// Sets the way back before asking for the switch. When the window does not exist yet, only the
// switch is requested.
void MapWindow::switch_from_map(ui::WindowId id)
{
    ui::WindowStack& stack = ui::window_stack();
    if (ui::GameWindow* window = stack.window(id))
        window->next_window = ui::window_slot(ui::WindowId::campaign_map);
    stack.switch_to(id);
}

void MapWindow::switch_from_map(ui::WindowId id, int32_t window_mode)
{
    // The mode is set before the switch is requested, so the window already has it when it opens.
    if (ui::GameWindow* window = ui::window_stack().window(id))
        window->mode = window_mode;
    switch_from_map(id);
}

}  // namespace zyn::windows
