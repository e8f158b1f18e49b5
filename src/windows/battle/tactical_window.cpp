/*
 * Opens, closes and resets the in-battle window and builds its widget tree. The tree belongs to
 * the UI manager, so the window keeps plain pointers that hold only until the next UI reset; close
 * and create both set them to null around that reset. The running presentations and the render
 * view of the last scene are owned here and must be dealt with before the widgets go. In a
 * multiplayer battle, opening, closing, suspending and resuming also report whether the local
 * player is in a menu.
 */
#include "windows/battle/tactical_window.h"

#include <algorithm>
#include <cmath>

#include "campaign/game.h"
#include "config/battle_settings.h"
#include "config/rendering_settings.h"
#include "core/context/game_context.h"
#include "core/tasks/game_clock.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "resources/renderer/render_view.h"
#include "scene/scene.h"
#include "script/records/skill.h"
#include "script/records/troop.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget_container.h"
#include "ui/widget_layout.h"
#include "ui/widgets/scene_view_widget.h"
#include "ui/widgets/widget_factories.h"
#include "ui/window_stack/battle_window_state.h"
#include "ui/window_stack/presentation.h"
#include "ui/window_stack/window_stack.h"
#include "windows/battle/camera/battle_camera.h"
#include "windows/battle/input/player_input.h"
#include "windows/battle/tactical_network.h"
#include "windows/battle/tactical_values.h"

namespace zyn::windows {

namespace {

constexpr float kTacticalScreenWidth = 1.0f;
constexpr float kTacticalScreenHeight = 0.75f;
constexpr int64_t kTacticalTargetRefreshAgeTicks = 10000000;  // the target reads 100 s old when the window opens
constexpr int32_t kTacticalIronfleshSkill = 36;
constexpr int32_t kTacticalBaseHitPoints = 35;
constexpr uint32_t kTacticalBlack = 0xFF000000;
constexpr float kTacticalOrderLabelTop = 0.16f;
constexpr float kTacticalOrderLabelStep = 0.03f;
constexpr float kTacticalOrderLabelTextSize = 0.02f;
constexpr float kTacticalOpeningCameraStep = 0.001f;

// The caller owns the container until it hands it to a parent with add_child, so children can be
// added while it still stands alone.
std::unique_ptr<ui::WidgetContainer> make_container(const char* name, core::Vec2 position, core::Vec2 size)
{
    auto container = std::make_unique<ui::WidgetContainer>(core::EngineString(name));
    container->set_position(position);
    container->set_extent(size);
    return container;
}

// A plain widget with its geometry from the module's layout keys of the prefix.
ui::Widget& make_laid_out_widget(ui::WidgetContainer& parent, const char* prefix, const char* text = "")
{
    // The zero geometry is a placeholder; the layout applied next supplies the real one.
    ui::Widget& widget = ui::create_plain_widget_at(parent, core::EngineString(text), 0.0f, 0.0f, 0.0f, 0.0f);
    ui::apply_widget_layout(widget, core::EngineString(prefix));
    return widget;
}

// The black copy drawn behind a line of text.
ui::Widget& make_shadow_copy(ui::WidgetContainer& parent, const ui::Widget& source)
{
    // Position and extent are copied once, so the source needs its layout before this call and a
    // later move of it does not carry over.
    ui::Widget& shadow = ui::create_plain_widget_at(parent, core::EngineString("0"), source.position.x,
                                                    source.position.y, source.extent_max.x, source.extent_max.y);
    shadow.set_highlight_color(kTacticalBlack);
    shadow.set_text_color(kTacticalBlack);
    return shadow;
}

// Null without a mission or when the player's agent is not live, so a non-null result also proves
// that a mission exists.
mission::Agent* live_player_agent()
{
    mission::Mission* m = mission::mission();
    if (!m || !m->is_live_agent(m->player_agent))
        return nullptr;
    return &m->get_agent(m->player_agent);
}

bool in_multiplayer_battle()
{
    const mission::Mission* m = mission::mission();
    return m && m->multiplayer_mission;
}

}  // namespace

// Strength 15 with ironflesh 4 gives 35 + 15 + 2 * 4 = 58. Without a game or a player troop the
// result is 0, which restore_player_after_other_screens never takes for a rise.
int32_t player_troop_max_hit_points()
{
    const campaign::Game* game = campaign::game();
    const script::Troop* troop = game ? script::find_troop(game->player_troop) : nullptr;
    if (!troop)
        return 0;
    const int32_t ironflesh = std::min(troop->get_skill_level(kTacticalIronfleshSkill),
                                       script::skills()[kTacticalIronfleshSkill].max_level);
    return kTacticalBaseHitPoints + troop->attributes[script::kAttributeStrength] + 2 * ironflesh;
}

TacticalWindow* get_tactical_window()
{
    // The cast gives null both for an empty slot and for a window of another type.
    return dynamic_cast<TacticalWindow*>(ui::window_stack().window(ui::WindowId::battle));
}

// Does nothing until this machine has a peer index. A client has to send the state to the server;
// otherwise it is stored directly.
void set_player_in_menu(bool in_menu)
{
    TacticalNetwork& network = tactical_network();
    if (network.own_peer_index() < 0)
        return;
    if (core::game_context().is_client())
        network.send_player_in_menu(in_menu);
    else
        network.store_own_player_in_menu(in_menu);
}

TacticalWindow::TacticalWindow()
{
    init_view_timers();
    // Passing null fills each slot with the battle's own part, which lets part() dereference a
    // slot without a check.
    for (int32_t slot = 0; slot < kTacticalPartSlots; ++slot)
        set_part(static_cast<TacticalPartSlot>(slot), nullptr);
}

TacticalWindow::~TacticalWindow()
{
    // Only at shutdown: the overlays went with the UI, which the window
    // does not outlive, so the presentations' roots are not touched.
    for (std::unique_ptr<ui::Presentation>& presentation : running_presentations)
        presentation->root = nullptr;
    running_presentations.clear();
    ui::battle_window_state().presentations.clear();
}

// The part that held the slot is destroyed here, so a reference obtained from part() must not be
// kept across this call.
void TacticalWindow::set_part(TacticalPartSlot slot, std::unique_ptr<TacticalPart> part)
{
    if (!part)
        part = make_battle_part(slot);
    m_parts[static_cast<size_t>(slot)] = std::move(part);
}

TacticalPart& TacticalWindow::part(TacticalPartSlot slot) const { return *m_parts[static_cast<size_t>(slot)]; }

bool TacticalWindow::has_blocking_presentation() const
{
    return std::any_of(running_presentations.begin(), running_presentations.end(),
                       [](const std::unique_ptr<ui::Presentation>& p) { return (p->flags & 0x1) == 0; });
}

// The cursor is needed in edit mode and while a presentation takes input; read-only presentations
// leave it hidden.
bool TacticalWindow::shows_cursor() const { return tactical_values().edit_mode || has_blocking_presentation(); }

void TacticalWindow::release_presentations()
{
    for (std::unique_ptr<ui::Presentation>& presentation : running_presentations) {
        // The global pointer may name the presentation about to be destroyed, so it is cleared
        // before the stop.
        if (ui::running_presentation() == presentation.get())
            ui::set_running_presentation(nullptr);
        presentation->stop();
    }
    running_presentations.clear();
    // The shared window state has its own list of presentations, which must not outlast the
    // objects destroyed just above.
    ui::battle_window_state().presentations.clear();
    ui::set_running_presentation(nullptr);
}

// The order matters: presentations stop while their widgets still exist, the render view is taken
// out of its widget before the reset destroys it, and the pointers are cleared last because the
// reset leaves them dangling.
void TacticalWindow::close()
{
    if (in_multiplayer_battle())
        set_player_in_menu(true);
    release_presentations();
    retire_scene_view();
    ui::ui_manager().reset();
    forget_widgets();
}

void TacticalWindow::retire_scene_view()
{
    // The render thread may still draw the frame that queued the view: the
    // view outlives its widget until the window closes again.
    m_retired_view.reset();
    // Without a scene view nothing replaces the view released above, so at most one retired view
    // is held at a time.
    if (scene_view)
        m_retired_view = std::move(scene_view->view);
}

void TacticalWindow::forget_widgets()
{
    root = nullptr;
    scene_view = nullptr;
    notification_text = notification_shadow = nullptr;
    watching_text = watching_shadow = nullptr;
    game_ui = presentation_container = nullptr;
    gold_text = gold_text_shadow = gold_icon = nullptr;
    // A fresh OrderMenuWidgets drops the container and all label pointers together.
    order_menu = OrderMenuWidgets{};
    chat.forget_widgets();
}

// Has to run again whenever view is replaced as a whole, because a fresh BattleViewState brings
// fresh timers.
void TacticalWindow::init_view_timers()
{
    for (core::Timer* timer : {&view.target_refresh_timer, &view.order_flag_hold_timer, &view.order_menu_fade_timer,
                               &view.forward_press_timer, &view.previous_forward_press_timer}) {
        timer->init(core::kApplicationClock);
    }
}

void TacticalWindow::suspend()
{
    if (in_multiplayer_battle())
        set_player_in_menu(true);
}

// A blocking presentation still counts as a menu, so the player stays marked as in one until it is
// gone.
void TacticalWindow::resume()
{
    if (in_multiplayer_battle() && !has_blocking_presentation())
        set_player_in_menu(false);
}

void TacticalWindow::reset_state()
{
    ui::battle_window_state().slow_motion = false;
    if (campaign::Game* game = campaign::game())
        game->paused = 0;
    // Drops a pending health comparison, so a rise noted before the reset is not applied to the
    // next battle's player.
    player_max_health_dirty = false;
    player_trace.reset();
    ui::ui_manager().hide_overlays = false;
    BattleInputGlobals& globals = battle_input_globals();
    // Everything set on view below must come after this assignment, which returns all its fields
    // to their defaults.
    view = BattleViewState{};
    init_view_timers();
    view.camera_distance = globals.camera_distance_setting;
    globals.walk_toggle = false;
    camera.frame.origin = core::Vec4{0.0f, 0.0f, 10.0f, 0.0f};
    // Without a mission the free camera and the field of view keep the defaults of the fresh
    // state.
    if (const mission::Mission* m = mission::mission()) {
        reset_free_camera(*m, view);
        view.field_of_view = m->first_person_view ? first_person_field_of_view(*m)
                                                  : config::settings::battle.fThirdPersonFieldOfView;
    }
    view.order_flag_entity = nullptr;
}

// Brings the player's agent up to date with what changed while another screen was open. create
// calls it before the status panels get their first update, so they start from the corrected
// values.
void TacticalWindow::restore_player_after_other_screens()
{
    TacticalValues& values = tactical_values();
    mission::Mission* m = mission::mission();
    mission::Agent* player = live_player_agent();
    // After an inventory visit the agent's equipment is rebuilt from scratch. The flag is cleared
    // even when no live player is left to rebuild.
    if (values.inventory_visited) {
        if (player && m)
            m->rebuild_agent_equipment(player->id());
        values.inventory_visited = false;
        return;
    }
    if (!player_max_health_dirty)
        return;
    const int32_t now = player_troop_max_hit_points();
    // The player gains only the difference, so wounds remain: with a maximum of 50 raised to 54,
    // health 30.4 becomes 34.4, the ceiling rounds up to 35 and the maximum becomes 54. An
    // unchanged or lower maximum alters nothing.
    if (now > player_max_health && player) {
        player->health += static_cast<float>(now - player_max_health);
        player->health_ceiling = static_cast<int32_t>(std::ceil(player->health));
        player->max_health = static_cast<float>(now);
    }
    player_max_health_dirty = false;
}

// Needs game_ui to be set, since the container becomes its child. The container and its labels are
// owned by the tree; order_menu only refers to them.
void TacticalWindow::build_order_menu()
{
    auto orders = make_container("orders_container", core::Vec2(0.0f, 0.0f),
                                 core::Vec2(kTacticalScreenWidth, kTacticalScreenHeight));
    auto& container = static_cast<ui::WidgetContainer&>(game_ui->add_child(std::move(orders)));
    ui::apply_widget_layout(container, core::EngineString("game_ui_orders_container"));
    order_menu.container = &container;
    // Labels are spaced 0.03 apart going down from 0.16, so the first three sit at 0.16, 0.13 and
    // 0.10.
    for (int32_t i = 0; i < kOrderLabelCount; ++i) {
        ui::Widget& label = ui::create_order_button(container, core::EngineString("order_label"), core::EngineString(),
                                                    0.0f,
                                                    kTacticalOrderLabelTop -
                                                        kTacticalOrderLabelStep * static_cast<float>(i),
                                                    kTacticalOrderLabelTextSize);
        label.hide();
        order_menu.labels[static_cast<size_t>(i)] = &label;
    }
    // The labels are hidden one by one as well, so showing the container alone brings up no empty
    // lines.
    container.hide();
}

void TacticalWindow::build_multiplayer_widgets()
{
    ui::WidgetContainer& hud = *game_ui;
    if (config::settings::battle.bShowMultiplayerGold) {
        gold_text = &make_laid_out_widget(hud, "game_ui_gold", "0");
        // Matches the "0" the text was just created with, so the remembered amount and the display
        // agree.
        shown_gold = 0;
        // Made after the gold text has its layout, because the shadow copies the geometry it
        // finds.
        gold_text_shadow = &make_shadow_copy(hud, *gold_text);
        gold_icon = &ui::create_image_widget(hud, core::EngineString("gold_mesh"), core::EngineString("mp_ico_gold"),
                                             0.0f, 0.0f, 0.0f, 0.0f);
        ui::apply_widget_layout(*gold_icon, ui::layout_prefix(hud, core::EngineString("gold_mesh")));
    }
    notification_text = &ui::create_text_widget(hud, core::EngineString("notification"), core::EngineString(), 0.0f,
                                                0.0f, 0.0f);
    ui::apply_widget_layout(*notification_text, ui::layout_prefix(hud, core::EngineString("notification")));
    notification_shadow = &make_shadow_copy(hud, *notification_text);
    watching_text = &ui::create_text_widget(hud, core::EngineString("watching"), core::EngineString(), 0.0f, 0.0f,
                                            0.0f);
    ui::apply_widget_layout(*watching_text, ui::layout_prefix(hud, core::EngineString("watching")));
    watching_shadow = &make_shadow_copy(hud, *watching_text);
}

// Builds everything afresh in a fixed order: old widgets go, the player is corrected, the tree is
// assembled, and only then do the parts, the camera and the template's triggers run, since they
// work on the finished window.
void TacticalWindow::create()
{
    ui::UiManager& ui = ui::ui_manager();
    retire_scene_view();
    ui.reset();
    // The widgets of an earlier opening went with the reset; a battle
    // without the multiplayer lines builds none of theirs again.
    forget_widgets();
    ui.scene_behind_ui = true;
    restore_player_after_other_screens();

    TacticalValues& values = tactical_values();
    view.target_refresh_timer.start = core::clock_ticks[core::kApplicationClock] - kTacticalTargetRefreshAgeTicks;
    view.target_kind = kTargetNone;
    view.target_usable = false;
    view.target_id = -1;
    // -1 stands for no agent and no answer, so nothing from an earlier opening is taken as
    // current.
    shown_watched_agent = -1;
    leave_answer = -1;
    values.edit_mode = false;
    values.edit_changes = false;
    values.edit_answer = -1;

    const core::Vec2 origin(0.0f, 0.0f);
    const core::Vec2 screen(kTacticalScreenWidth, kTacticalScreenHeight);
    ui::ScreenRoot& screen_root = ui::create_screen_root(core::EngineString(kRootName), false);
    screen_root.set_position(origin);
    screen_root.set_extent(screen);
    root = &screen_root;
    auto presentations = make_container("game_presentation", origin, screen);
    // The raw pointer stays good after the move into root below, because only ownership changes
    // hands and the container stays where it is.
    presentation_container = presentations.get();
    // The HUD container has the screen's extent: containers clip their children.
    auto hud = make_container("tactical_game_ui", origin, screen);
    game_ui = hud.get();

    build_order_menu();
    if (in_multiplayer_battle())
        build_multiplayer_widgets();
    status_panels.create(*game_ui);

    root->add_child(std::move(presentations));
    root->add_child(std::move(hud));
    values.target_health_fraction = -1.0f;
    // The chat's mode survives a reopening but its widgets do not, so an open chat line gets an
    // update at once, with no time passing.
    if (chat.is_open())
        part(TacticalPartSlot::chat_line).update(*this, 0.0f);

    auto scene = std::make_unique<ui::SceneViewWidget>();
    mission::Mission* m = mission::mission();
    // Without a mission the view is still created, with no scene to show.
    scene->scene = m ? m->scene.get() : nullptr;
    scene->set_position(origin);
    scene->set_extent(screen);
    // The battle is the screen's main view; where no sky is drawn the air's colour shows.
    scene->view->is_main_view = true;
    if (m && m->scene) {
        scene->view->flags |= resources::kViewClearColor;
        // The OR forces the alpha byte to full: a fog colour of 0x00A0B0C0 becomes 0xFFA0B0C0.
        scene->view->clear_color = m->scene->environment.fog_color | kTacticalBlack;
    }
    scene_view = scene.get();
    root->add_child(std::move(scene));

    part(TacticalPartSlot::status_panels).update(*this, 0.0f);
    mission::Agent* player = live_player_agent();
    view.zoom = 0.0f;
    view.look_velocity = core::Vec2();
    // The look starts along the player's facing and must be set before the camera update that
    // follows.
    view.look_yaw = player ? player->facing_yaw : 0.0f;
    part(TacticalPartSlot::camera).update(*this, kTacticalOpeningCameraStep);
    // A live player implies a mission, so m needs no check of its own inside this block. First
    // person shows a restricted set of armour meshes, and the other branch brings the full set
    // back.
    if (player) {
        player->attach_item_meshes();
        if (m->first_person_view)
            player->restrict_armour_meshes();
        else
            player->show_armour_meshes();
    }
    // Raised after the widgets and the camera are in place, so scripts that react to the opening
    // find a complete window.
    if (m)
        m->run_template_triggers(kTriggerWindowOpened);
    if (config::settings::graphics.bOnDemandTextures) {
        (void)root->load_pending_textures();
        (void)game_ui->load_pending_textures();
        if (ui::WidgetContainer* status = status_panels.status_container())
            (void)status->load_pending_textures();
        if (m && m->scene)
            (void)m->scene->request_textures();
    }
    // Comes last, so the player counts as being in a menu until the window is ready; close sets
    // the opposite.
    if (in_multiplayer_battle())
        set_player_in_menu(false);
}

}  // namespace zyn::windows
