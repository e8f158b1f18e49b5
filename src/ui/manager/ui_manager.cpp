// The UI manager's life, the reset every game window starts with, the
// screen-aspect correction, the cursor item and the click sound.

#include "ui/manager/ui_manager.h"

#include "config/rendering_settings.h"
#include "core/tasks/game_clock.h"
#include "graphics/graphics_manager.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/renderer/render_view.h"
#include "resources/resource_manager.h"
#include "sound/sound_system.h"
#include "ui/text/ui_font.h"
#include "ui/widget.h"

namespace zyn::ui {

namespace {

constexpr float kUiHeight = 0.75f;
constexpr float kWideTarget = 1.3333f;  // 16:9 over 4:3

// The resource manager is made before the UI manager, so that it outlives
// the UI's meshes (they let go of their materials when deleted at exit).
std::unique_ptr<resources::RenderView> make_first_view()
{
    (void)resources::resource_manager();
    return std::make_unique<resources::RenderView>();
}

}  // namespace

UiManager::UiManager()
    : m_ui_view(make_first_view())
    , m_text_view(std::make_unique<resources::RenderView>())
    , m_overlay_view(std::make_unique<resources::RenderView>())
{
    // One second is beyond kDoubleClickSeconds (0.4), so the first click after start-up cannot
    // pass for the second half of a double click.
    for (core::Timer& timer : button_timers) {
        timer.init(core::kApplicationClock);
        timer.set_elapsed(1.0f);
    }
    tooltip_reset_timer.init(core::kApplicationClock);
    tooltip_reset_timer.set_elapsed(1.0f);
    notice_timer.init(core::kApplicationClock);
    m_mouse_records.reserve(kMaxMouseRecords);
}

// Members are destroyed in reverse order of declaration, and top_levels is declared first. Without
// the reset the widgets would be deleted last, after the manager's other fields had gone.
UiManager::~UiManager() { reset(); }

UiManager& ui_manager()
{
    // Built at the first call and destroyed at exit. The constructor has the resource manager
    // finished before this object is, so that one is destroyed later.
    static UiManager manager;
    return manager;
}

void UiManager::load_fonts() { zyn::ui::load_ui_fonts(); }
void UiManager::delete_fonts() { zyn::ui::delete_ui_fonts(); }
void UiManager::init() { reset_messages(); }

void UiManager::set_cursor_visible(bool visible) { graphics::graphics_manager().set_cursor_visible(visible); }

void UiManager::reset()
{
    messages_enabled = true;
    ui_height = kUiHeight;
    scene_behind_ui = ui_view_variant = false;
    // A plain pointer that owns nothing; it must not outlive the widgets deleted below.
    focus = nullptr;
    // No double click and no instant tooltip across screens.
    for (core::Timer& timer : button_timers)
        timer.set_elapsed(1.0f);
    tooltip_reset_timer.set_elapsed(1.0f);
    // Widgets deleted here see an empty list.
    std::vector<std::unique_ptr<Widget>> closing = std::move(top_levels);
    top_levels.clear();
    // Deleted before the cursor item, tooltip and request flags are reset, so whatever a widget's
    // destructor changes in those is put back too.
    closing.clear();
    cursor_item.reset();
    reset_tooltip(nullptr, true);
    floating_text_mesh.reset();
    floating_y_cursor = 0.0f;
    close_top_request = false;
    m_notice_visible = false;
    aspect_adjust_requested = false;
    graphics::ScreenState& screen = graphics::graphics_manager().screen;
    screen.forced_wide_screen = false;
    screen.auto_adjust_aspect = config::settings::graphics.bAutoAdjustAspectRatio;
    scene_view_aspect_fit = true;
    screen.recentre_cursor = true;
    if (fps_mesh)
        fps_mesh->clear_geometry();
    // No frame rate equals -1, so the next update_fps_text fills the emptied mesh even when the
    // number is the same as before.
    last_fps = -1;
    hide_overlays = hide_messages = false;
}

// The slots stay usable afterwards: overlay_text_mesh and update_debug_graph make a new mesh when
// they find theirs null.
void UiManager::release_meshes()
{
    reset();
    for (MessageSlot& slot : message_slots) {
        slot.text.reset();
        slot.background.reset();
    }
    for (std::unique_ptr<resources::Mesh>* mesh :
         {&tooltip_mesh, &tooltip_background, &floating_text_mesh, &floating_background, &notice_background,
          &notice_text_mesh, &ping_graph_mesh, &fps_mesh, &mouse_position_mesh})
        mesh->reset();
    for (std::unique_ptr<resources::Mesh>& corner : tooltip_corners)
        corner.reset();
    // The remembered text and scale described the notice mesh just deleted, so they go back to
    // their starting values.
    notice_text = core::EngineString();
    notice_laid_scale = core::Vec2(-1.0f, -1.0f);
}

// The widget must not be null. The reference is to the widget itself, not to its place in the
// list, so it survives later additions and ends when the widget is closed or the UI is reset.
Widget& UiManager::add_top_level(std::unique_ptr<Widget> widget)
{
    top_levels.push_back(std::move(widget));
    return *top_levels.back();
}

void UiManager::close_top_level()
{
    stop_input = true;
    // Sent while the closing widget is still on the list, so it can still be the one that receives
    // it.
    dispatch_input(zyn::ui::kInputBroadcast);
    if (!top_levels.empty()) {
        // Taken off the list before it is deleted, so that during its destructor topmost() already
        // gives the widget beneath, or null.
        std::unique_ptr<Widget> closing = std::move(top_levels.back());
        top_levels.pop_back();
        closing.reset();
    }
    // Cleared last, so a request raised during the broadcast or the deletion does not close the
    // next widget as well.
    close_top_request = false;
}

// The automatic setting must be on in either case; a request then extends the correction to
// screens wider than kWideScreenAspect.
bool UiManager::is_aspect_adjusted() const
{
    const graphics::ScreenState& screen = graphics::graphics_manager().screen;
    return screen.auto_adjust_aspect &&
           (aspect_adjust_requested || screen.aspect_ratio <= graphics::ScreenState::kWideScreenAspect);
}

// The lower bound of 1 keeps the aspect divisions defined when the screen has no size.
core::Vec2 UiManager::client_extent() const
{
    const graphics::ScreenState& screen = graphics::graphics_manager().screen;
    return {static_cast<float>(screen.width > 0 ? screen.width : 1),
            static_cast<float>(screen.height > 0 ? screen.height : 1)};
}

// Scales only the axis on which the screen exceeds the target shape, so the other factor stays 1.
// Here r is the screen's shape relative to 4:3. Without forced wide screen, 1920x1080 gives r =
// 1.333 and the scale (1.333, 1); 1280x1024 gives r = 0.9375 and (1, 1.067). With it, 1024x768
// gives r = 1, below the wide target, and (1, 1.3333).
core::Vec2 UiManager::get_aspect_scale() const
{
    const bool wide = graphics::graphics_manager().screen.forced_wide_screen;
    const core::Vec2 client = client_extent();
    const float r = client.x * ui_height / client.y;
    const float target = wide ? kWideTarget : 1.0f;
    if (r >= target)
        return {wide ? r / kWideTarget : r, 1.0f};
    const float y = client.y / (ui_height * client.x);
    return {1.0f, wide ? y * kWideTarget : y};
}

// Ignores forced_wide_screen, unlike get_aspect_scale, and does not go below 1: screens narrower
// than 4:3 are left unstretched.
float UiManager::get_horizontal_stretch() const
{
    const core::Vec2 client = client_extent();
    const float r = client.x * ui_height / client.y;
    return r >= 1.0f ? r : 1.0f;
}

core::Vec2 UiManager::adjust_x(core::Vec2 point) const
{
    if (is_aspect_adjusted())
        point.x = (point.x - 0.5f) * get_horizontal_stretch() + 0.5f;
    return point;
}

void UiManager::set_cursor_item(std::unique_ptr<resources::MetaMesh> item) { cursor_item = std::move(item); }

void UiManager::play_click_sound()
{
    sound::SoundSystem& sounds = sound::sound_system();
    sound::SoundPlayRequest request;
    // Placed at the listener, so a sample played in 3D loses no volume to distance.
    request.position = sounds.listener_frame.origin.to_vec3();
    sounds.play_sound(click_sound, request, 0);
}

}  // namespace zyn::ui
