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
#include "resources/meshes/mesh.h"
#include "resources/renderer/render_view.h"
#include "resources/resource_manager.h"
#include "scene/scene.h"
#include "script/records/skill.h"
#include "script/records/troop.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget_container.h"
#include "ui/widget_layout.h"
#include "ui/widgets/progress_bar.h"
#include "ui/widgets/scene_view_widget.h"
#include "ui/widgets/widget_factories.h"
#include "ui/window_stack/battle_window_state.h"
#include "ui/window_stack/presentation.h"
#include "ui/window_stack/window_stack.h"
#include "windows/battle/tactical_network.h"
#include "windows/battle/tactical_values.h"

namespace zyn::windows {

namespace {

constexpr float kTacticalScreenWidth = 1.0f;
constexpr float kTacticalScreenHeight = 0.75f;
constexpr int64_t kTacticalTargetRefreshAgeTicks = 10000000;  // the target reads 100 s old when the window opens
constexpr int32_t kTacticalIronfleshSkill = 36;
constexpr int32_t kTacticalBaseHitPoints = 35;
constexpr int32_t kTacticalRenderOrderPanel = 16;
constexpr int32_t kTacticalRenderOrderBarBack = 4;
constexpr int32_t kTacticalRenderOrderBar = 8;
constexpr uint32_t kTacticalBlack = 0xFF000000;
constexpr float kTacticalAmmoReadyScale = 0.5f;
constexpr float kTacticalAmmoReadyX = 0.1520883f;
constexpr float kTacticalAmmoReadyY = 0.0884114f;
constexpr float kTacticalAmmoReadyWidth = 0.04f;
constexpr float kTacticalAmmoReadyHeight = 0.05f;
constexpr float kTacticalOrderLabelTop = 0.16f;
constexpr float kTacticalOrderLabelStep = 0.03f;
constexpr float kTacticalOrderLabelTextSize = 0.02f;
constexpr float kTacticalBarX = 0.3f;
constexpr float kTacticalBarY = 0.3f;
constexpr float kTacticalBarWidth = 0.4f;
constexpr float kTacticalBarHeight = 0.03f;
constexpr float kTacticalCameraNear = 0.1f;
constexpr float kTacticalCameraFar = 800.0f;
constexpr float kTacticalCameraHalfAngle = 0.8726646f;  // half of 100 degrees
constexpr float kTacticalOpeningCameraStep = 0.001f;
constexpr float kTacticalMountedExtraDistance = 0.1f;
constexpr float kTacticalMountedEyeScale = 1.35f;
constexpr float kTacticalMountedEyeRaise = 1.0f;
constexpr float kTacticalStandingEye = 1.6f;
constexpr float kTacticalCrouchingEye = 1.1f;
constexpr float kTacticalFirstPersonFieldOfView = 75.0f;
constexpr float kTacticalMinFieldOfView = 55.0f;
constexpr float kTacticalMaxFieldOfView = 100.0f;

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
    ui::Widget& widget = ui::create_plain_widget_at(parent, core::EngineString(text), 0.0f, 0.0f, 0.0f, 0.0f);
    ui::apply_widget_layout(widget, core::EngineString(prefix));
    return widget;
}

std::unique_ptr<resources::Mesh> copy_of_mesh(const char* name)
{
    resources::Mesh* mesh = resources::resource_manager().get_mesh(core::EngineString(name));
    return mesh ? mesh->create_copy() : std::make_unique<resources::Mesh>();
}

// The black copy drawn behind a line of text.
ui::Widget& make_shadow_copy(ui::WidgetContainer& parent, const ui::Widget& source)
{
    ui::Widget& shadow = ui::create_plain_widget_at(parent, core::EngineString("0"), source.position.x,
                                                    source.position.y, source.extent_max.x, source.extent_max.y);
    shadow.set_highlight_color(kTacticalBlack);
    shadow.set_text_color(kTacticalBlack);
    return shadow;
}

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
    return dynamic_cast<TacticalWindow*>(ui::window_stack().window(ui::WindowId::battle));
}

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
    for (core::Timer* timer : {&target_refresh_timer, &order_flag_hold_timer, &order_menu_fade_timer,
                               &forward_press_timer, &previous_forward_press_timer}) {
        timer->init(core::kApplicationClock);
    }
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

void TacticalWindow::set_part(TacticalPartSlot slot, std::unique_ptr<TacticalPart> part)
{
    if (!part) {
        if (slot == TacticalPartSlot::camera)
            part = std::make_unique<StandInBattleCamera>();
        else
            part = std::make_unique<TacticalPart>();
    }
    m_parts[static_cast<size_t>(slot)] = std::move(part);
}

TacticalPart& TacticalWindow::part(TacticalPartSlot slot) const { return *m_parts[static_cast<size_t>(slot)]; }

bool TacticalWindow::has_blocking_presentation() const
{
    return std::any_of(running_presentations.begin(), running_presentations.end(),
                       [](const std::unique_ptr<ui::Presentation>& p) { return (p->flags & 0x1) == 0; });
}

bool TacticalWindow::shows_cursor() const { return tactical_values().edit_mode || has_blocking_presentation(); }

void TacticalWindow::release_presentations()
{
    for (std::unique_ptr<ui::Presentation>& presentation : running_presentations) {
        if (ui::running_presentation() == presentation.get())
            ui::set_running_presentation(nullptr);
        presentation->stop();
    }
    running_presentations.clear();
    ui::battle_window_state().presentations.clear();
    ui::set_running_presentation(nullptr);
}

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
    if (scene_view)
        m_retired_view = std::move(scene_view->view);
}

void TacticalWindow::forget_widgets()
{
    root = nullptr;
    scene_view = nullptr;
    chat_box = nullptr;
    chat_label = nullptr;
    notification_text = notification_shadow = nullptr;
    watching_text = watching_shadow = nullptr;
    prop_use_bar = target_health_bar = nullptr;
    ammo_text = ammo_text_shadow = nullptr;
    game_ui = presentation_container = status_container = orders_container = nullptr;
    player_panel = horse_panel = shield_panel = ammo_panel = nullptr;
    player_health_bar = horse_health_bar = player_health_back = horse_health_back = nullptr;
    ammo_shadow_mesh = ammo_ready_mesh = player_health_mesh = horse_health_mesh = health_bar_mesh = nullptr;
    ammo_ready_icon = nullptr;
    gold_text = gold_text_shadow = gold_icon = nullptr;
    order_labels.fill(nullptr);
}

void TacticalWindow::suspend()
{
    if (in_multiplayer_battle())
        set_player_in_menu(true);
}

void TacticalWindow::resume()
{
    if (in_multiplayer_battle() && !has_blocking_presentation())
        set_player_in_menu(false);
}

void TacticalWindow::reset_state()
{
    TacticalValues& values = tactical_values();
    ui::battle_window_state().slow_motion = false;
    values.walk_toggle = false;
    values.paused = false;
    field_of_view = values.first_person ? kTacticalFirstPersonFieldOfView
                                        : std::clamp(config::settings::battle.fThirdPersonFieldOfView,
                                                     kTacticalMinFieldOfView, kTacticalMaxFieldOfView);
    camera.frame.origin = core::Vec4{0.0f, 0.0f, 10.0f, 0.0f};
    zoom = 0.0f;
    player_max_health_dirty = false;
    ghost_camera_velocity = core::Vec3();
    free_look_active = false;
    look_yaw = 0.0f;
    look_pitch = -0.2f;
    saved_look_yaw = 0.0f;
    saved_look_pitch = -0.2f;
    spectated_agent = -1;
    spectator_cycle_start = -1;
    spectator_choice = -1;
    order_menu_state = -2;
    order_menu_chosen_line = -1;
    spectator_mode = -1;
    camera_focus = core::Vec3(0.0f, 0.0f, 10.0f);
    camera_distance = values.camera_distance_setting;
    ui::ui_manager().hide_overlays = false;
    look_velocity = core::Vec2();
    head_point = core::Vec3(-1000000.0f, -1000000.0f, -1000000.0f);
    order_flag_holding = false;
    order_flag_entity = nullptr;
}

void TacticalWindow::restore_player_after_other_screens()
{
    TacticalValues& values = tactical_values();
    mission::Mission* m = mission::mission();
    mission::Agent* player = live_player_agent();
    if (values.inventory_visited) {
        if (player && m)
            m->rebuild_agent_equipment(player->id());
        values.inventory_visited = false;
        return;
    }
    if (!player_max_health_dirty)
        return;
    const int32_t now = player_troop_max_hit_points();
    if (now > player_max_health && player) {
        player->health += static_cast<float>(now - player_max_health);
        player->health_ceiling = static_cast<int32_t>(std::ceil(player->health));
        player->max_health = static_cast<float>(now);
    }
    player_max_health_dirty = false;
}

void TacticalWindow::build_status_widgets()
{
    status_container = &static_cast<ui::WidgetContainer&>(
        game_ui->add_child(make_container("status_container", core::Vec2(0.0f, 0.0f),
                                          core::Vec2(kTacticalScreenWidth, kTacticalScreenHeight))));
    ui::apply_widget_layout(*status_container, core::EngineString("game_ui_container"));
    ui::WidgetContainer& status = *status_container;
    player_health_back = &make_laid_out_widget(status, "game_ui_player_health");
    horse_health_back = &make_laid_out_widget(status, "game_ui_horse_health");
    player_health_bar = &make_laid_out_widget(status, "game_ui_player_health");
    horse_health_bar = &make_laid_out_widget(status, "game_ui_horse_health");
    player_panel = &make_laid_out_widget(status, "game_ui_player");
    horse_panel = &make_laid_out_widget(status, "game_ui_horse");
    for (auto [panel, mesh] :
         {std::pair{player_panel, "status_background_player"}, std::pair{horse_panel, "status_background_horse"}}) {
        std::unique_ptr<resources::Mesh> background = copy_of_mesh(mesh);
        background->render_order_base = kTacticalRenderOrderPanel;
        panel->set_mesh_fitted_to_widget(0, std::move(background));
    }
    health_bar_mesh = resources::resource_manager().get_mesh(core::EngineString("status_health_bar"));
    for (ui::Widget* back : {player_health_back, horse_health_back}) {
        std::unique_ptr<resources::Mesh> black = copy_of_mesh("status_health_bar");
        black->set_vertex_colors(kTacticalBlack);
        black->render_order_base = kTacticalRenderOrderBarBack;
        back->set_mesh_fitted_to_widget(0, std::move(black));
    }
    for (auto [bar, into] :
         {std::pair{player_health_bar, &player_health_mesh}, std::pair{horse_health_bar, &horse_health_mesh}}) {
        std::unique_ptr<resources::Mesh> mesh = copy_of_mesh("status_health_bar");
        mesh->render_order_base = kTacticalRenderOrderBar;
        *into = mesh.get();
        bar->set_mesh_fitted_to_widget(0, std::move(mesh));
    }
    ammo_panel = &make_laid_out_widget(status, "game_ui_ammo_status");
    auto shadow = std::make_unique<resources::Mesh>();
    ammo_shadow_mesh = shadow.get();
    ammo_panel->set_mesh(0, std::move(shadow));
    std::unique_ptr<resources::Mesh> ready = copy_of_mesh("status_ammo_ready");
    ready->scale(kTacticalAmmoReadyScale);
    ammo_ready_mesh = ready.get();
    ammo_ready_icon = &ui::create_plain_widget_at(status, core::EngineString(), kTacticalAmmoReadyX,
                                                  kTacticalAmmoReadyY, kTacticalAmmoReadyWidth,
                                                  kTacticalAmmoReadyHeight);
    ammo_ready_icon->set_mesh(0, std::move(ready));
    ammo_ready_icon->hide();
    shield_panel = &make_laid_out_widget(status, "game_ui_shield_status");
    ammo_text = &make_laid_out_widget(status, "game_ui_ammo", "0");
    ammo_text_shadow = &make_shadow_copy(status, *ammo_text);
    ammo_text->hide();
    ammo_text_shadow->hide();
}

void TacticalWindow::build_multiplayer_widgets()
{
    ui::WidgetContainer& hud = *game_ui;
    if (config::settings::battle.bShowMultiplayerGold) {
        gold_text = &make_laid_out_widget(hud, "game_ui_gold", "0");
        shown_gold = 0;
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
    target_refresh_timer.start = core::clock_ticks[core::kApplicationClock] - kTacticalTargetRefreshAgeTicks;
    target_kind = kTacticalTargetNone;
    target_usable = 0;
    target_id = -1;
    shown_watched_agent = -1;
    leave_answer = -1;
    shown_player_health = -1.0f;
    shown_horse_health = -1.0f;
    shown_ammo_count = -2;
    shown_shield_hit_points = -2;
    shown_ammo_item = -1;
    shown_shield_level = -1;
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
    presentation_container = presentations.get();
    auto hud = make_container("tactical_game_ui", origin, screen);
    game_ui = hud.get();

    auto orders = make_container("orders_container", origin, screen);
    orders_container = orders.get();
    game_ui->add_child(std::move(orders));
    ui::apply_widget_layout(*orders_container, core::EngineString("game_ui_orders_container"));
    for (int32_t i = 0; i < kOrderLabelCount; ++i) {
        order_labels[static_cast<size_t>(i)] = &ui::create_order_button(
            *orders_container, core::EngineString("order_label"), core::EngineString(), 0.0f,
            kTacticalOrderLabelTop - kTacticalOrderLabelStep * static_cast<float>(i), kTacticalOrderLabelTextSize);
        order_labels[static_cast<size_t>(i)]->hide();
    }
    orders_container->hide();
    if (in_multiplayer_battle())
        build_multiplayer_widgets();
    build_status_widgets();

    root->add_child(std::move(presentations));
    root->add_child(std::move(hud));
    prop_use_bar = &ui::create_progress_bar(*game_ui, kTacticalBarX, kTacticalBarY, kTacticalBarWidth,
                                            kTacticalBarHeight);
    target_health_bar = &ui::create_progress_bar(*game_ui, kTacticalBarX, kTacticalBarY, kTacticalBarWidth,
                                                 kTacticalBarHeight);
    for (ui::ProgressBar* bar : {prop_use_bar, target_health_bar}) {
        bar->set_float_value(0.0f);
        bar->hide();
    }
    values.target_health_fraction = -1.0f;
    chat_box = nullptr;
    chat_label = nullptr;
    if (values.chat_input_mode != kChatClosed) {
        if (values.chat_input_mode == kChatCommandLine || in_multiplayer_battle())
            part(TacticalPartSlot::chat_line).update(*this, 0.0f);
        else
            values.chat_input_mode = kChatClosed;
    }

    auto view = std::make_unique<ui::SceneViewWidget>();
    mission::Mission* m = mission::mission();
    view->scene = m ? m->scene.get() : nullptr;
    view->set_position(origin);
    view->set_extent(screen);
    // The battle is the screen's main view; where no sky is drawn the air's colour shows.
    view->view->is_main_view = true;
    if (m && m->scene) {
        view->view->flags |= resources::kViewClearColor;
        view->view->clear_color = m->scene->environment.fog_color | kTacticalBlack;
    }
    camera.perspective = true;
    camera.near = kTacticalCameraNear;
    camera.far = kTacticalCameraFar;
    const float w = kTacticalCameraNear * std::tan(kTacticalCameraHalfAngle);
    camera.left = -w;
    camera.right = w;
    camera.bottom = -kTacticalScreenHeight * w;
    camera.top = kTacticalScreenHeight * w;
    camera.update_frustum();
    view->view->camera = camera;
    scene_view = view.get();
    root->add_child(std::move(view));

    part(TacticalPartSlot::status_panels).update(*this, 0.0f);
    mission::Agent* player = live_player_agent();
    extra_camera_distance = 0.0f;
    eye_height = kTacticalStandingEye;
    if (player) {
        if (player->has_mount()) {
            extra_camera_distance = kTacticalMountedExtraDistance;
            eye_height = player->get_mount().scale * kTacticalMountedEyeScale + kTacticalMountedEyeRaise;
        } else {
            eye_height = player->scale * (player->crouching ? kTacticalCrouchingEye : kTacticalStandingEye);
        }
    }
    zoom = 0.0f;
    look_velocity = core::Vec2();
    look_yaw = player ? player->facing_yaw : 0.0f;
    part(TacticalPartSlot::camera).update(*this, kTacticalOpeningCameraStep);
    if (m && m->player_agent >= 0 && m->is_live_agent(m->player_agent)) {
        mission::Agent& agent = m->get_agent(m->player_agent);
        agent.attach_item_meshes();
        if (values.first_person)
            agent.restrict_armour_meshes();
        else
            agent.show_armour_meshes();
    }
    if (m)
        m->run_template_triggers(kTriggerWindowOpened);
    if (config::settings::graphics.bOnDemandTextures) {
        (void)root->load_pending_textures();
        (void)game_ui->load_pending_textures();
        (void)status_container->load_pending_textures();
        if (m && m->scene)
            (void)m->scene->request_textures();
    }
    if (in_multiplayer_battle())
        set_player_in_menu(false);
}

}  // namespace zyn::windows
