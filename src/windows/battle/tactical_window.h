#pragma once
// TacticalWindow (WindowId::battle, root "tactical"): the in-battle window.
// While a battle runs it is the window on top; its frame update runs the
// mission and the HUD's parts, turns the battle keys into the mission's
// actions and the template's key triggers, starts and ends the
// presentations scripts run over the battle, handles a multiplayer round's
// end, and leaves the battle for the window that follows once the mission
// is over. Its create builds the HUD's widget tree, the full-screen view of
// the mission's scene and the battle camera afresh each time it opens.
//
// Files: tactical_window.cpp (fields, create, close, suspend, resume,
// reset_state), tactical_frame_update.cpp (the frame up to the HUD),
// tactical_frame_keys.cpp (the action target, the battle keys, leaving,
// the round end), tactical_presentations.cpp (the presentations over the
// battle), tactical_mission_end.cpp (the next round, the windows opened
// from the battle and the end of the mission), tactical_stand_in_camera.cpp.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/camera.h"
#include "core/math/position.h"
#include "core/math/vec2.h"
#include "core/math/vec3.h"
#include "core/tasks/timer.h"
#include "core/text/engine_string.h"
#include "ui/window_stack/game_window.h"
#include "windows/battle/tactical_parts.h"

namespace zyn::resources {
class Mesh;
class RenderView;
}  // namespace zyn::resources
namespace zyn::scene {
class Entity;
}
namespace zyn::ui {
class Presentation;
class ProgressBar;
class SceneViewWidget;
class TextBox;
class Widget;
class WidgetContainer;
}  // namespace zyn::ui

namespace zyn::windows {

// The action target's kinds the frame acts on.
enum TacticalTargetKind : int32_t {
    kTacticalTargetNone = -1,
    kTacticalTargetAgent = 1,
    kTacticalTargetChest = 5,
    kTacticalTargetMenuItem = 6,
    kTacticalTargetItem = 7,
    kTacticalTargetLeaveArea = 8,
    kTacticalTargetUsableProp = 9,
    kTacticalTargetDestructibleProp = 10,
};

// The mission template's event codes the window raises.
constexpr int32_t kTriggerQuestionAnswered = -8;
constexpr int32_t kTriggerNextRound = -15;
constexpr int32_t kTriggerRoundEnded = -16;
constexpr int32_t kTriggerLeaveKey = -21;
constexpr int32_t kTriggerInventoryKey = -22;
constexpr int32_t kTriggerEscapeKey = -23;
constexpr int32_t kTriggerWindowOpened = -24;
constexpr int32_t kTriggerLeaveArea = -30;

constexpr int32_t kOrderLabelCount = 8;
constexpr int32_t kIndicatorCount = 7;

class TacticalWindow final : public ui::GameWindow {
public:
    static constexpr const char* kRootName = "tactical";
    static constexpr float kRetreatBlockDistance = 8.0f;  // an enemy this near forbids the retreat
    static constexpr float kClientNextMapSeconds = 5.0f;
    static constexpr float kServerNextMapSeconds = 3.0f;

    TacticalWindow();
    ~TacticalWindow() override;

    void close() override;
    void suspend() override;
    void create() override;
    void resume() override;
    void update(float seconds) override;
    void reset_state() override;
    [[nodiscard]] bool is_top_level() const override { return true; }
    [[nodiscard]] bool shows_cursor() const override;

    // True when a presentation over the battle takes input (its read-only bit clear).
    [[nodiscard]] bool has_blocking_presentation() const;
    // A part into its slot; null puts the slot's default back.
    void set_part(TacticalPartSlot slot, std::unique_ptr<TacticalPart> part);
    [[nodiscard]] TacticalPart& part(TacticalPartSlot slot) const;

    // Widgets: owned by the UI manager's tree, valid from create to its next reset.
    ui::WidgetContainer* root = nullptr;
    std::vector<std::unique_ptr<ui::Presentation>> running_presentations;
    ui::SceneViewWidget* scene_view = nullptr;
    ui::TextBox* chat_box = nullptr;
    ui::Widget* chat_label = nullptr;
    ui::Widget* notification_text = nullptr;
    ui::Widget* notification_shadow = nullptr;
    int32_t shown_round_countdown = -1;
    ui::Widget* watching_text = nullptr;
    ui::Widget* watching_shadow = nullptr;
    int32_t shown_watched_agent = -1;
    ui::ProgressBar* prop_use_bar = nullptr;
    ui::ProgressBar* target_health_bar = nullptr;
    std::array<float, kIndicatorCount> indicator_opacity{};
    ui::Widget* ammo_text = nullptr;
    ui::Widget* ammo_text_shadow = nullptr;
    ui::WidgetContainer* game_ui = nullptr;
    ui::WidgetContainer* presentation_container = nullptr;
    ui::WidgetContainer* status_container = nullptr;
    ui::Widget* player_panel = nullptr;
    ui::Widget* horse_panel = nullptr;
    ui::Widget* shield_panel = nullptr;
    ui::Widget* ammo_panel = nullptr;
    ui::Widget* player_health_bar = nullptr;
    ui::Widget* horse_health_bar = nullptr;
    ui::Widget* player_health_back = nullptr;
    ui::Widget* horse_health_back = nullptr;
    resources::Mesh* ammo_shadow_mesh = nullptr;
    ui::Widget* ammo_ready_icon = nullptr;
    resources::Mesh* ammo_ready_mesh = nullptr;
    ui::Widget* gold_text = nullptr;
    ui::Widget* gold_text_shadow = nullptr;
    ui::Widget* gold_icon = nullptr;
    int32_t shown_gold = 0;
    resources::Mesh* player_health_mesh = nullptr;
    resources::Mesh* horse_health_mesh = nullptr;
    resources::Mesh* health_bar_mesh = nullptr;  // the resource's, not owned
    ui::WidgetContainer* orders_container = nullptr;
    std::array<ui::Widget*, kOrderLabelCount> order_labels{};

    // Values the HUD shows, each set by create to one it can never show so
    // that the first frame draws everything.
    float shown_player_health = -1.0f;
    float shown_horse_health = -1.0f;
    int32_t shown_ammo_count = -2;
    int32_t shown_ammo_item = -1;
    int32_t shown_ammo_item_word = 0;
    int32_t shown_shield_hit_points = -2;
    int32_t shown_shield_level = -1;

    // The battle camera and the player's look.
    core::Camera camera;
    core::Vec3 camera_focus{0.0f, 0.0f, 10.0f};
    core::Vec3 head_point{-1000000.0f, -1000000.0f, -1000000.0f};
    core::Position camera_frame;
    float look_yaw = 0.0f;
    float look_pitch = -0.2f;
    core::Vec2 look_velocity;
    float saved_look_yaw = 0.0f;
    float saved_look_pitch = -0.2f;
    bool free_look_active = false;
    float extra_camera_distance = 0.0f;
    float eye_height = 1.6f;
    float field_of_view = 75.0f;  // degrees
    float zoom = 0.0f;
    int32_t spectator_mode = -1;
    int32_t spectated_agent = -1;
    int32_t spectator_cycle_start = -1;
    int32_t spectator_choice = -1;

    // The action target and the answers of the battle's questions.
    core::Timer target_refresh_timer;
    int32_t target_kind = kTacticalTargetNone;
    int32_t target_id = -1;
    int32_t target_usable = 0;
    int32_t leave_answer = -1;
    float camera_distance = 1.3f;
    bool player_max_health_dirty = false;
    int32_t player_max_health = 0;
    core::Vec3 ghost_camera_velocity;
    core::EngineString chat_text;

    // The order flag and the order menu.
    core::Timer order_flag_hold_timer;
    bool order_flag_holding = false;
    scene::Entity* order_flag_entity = nullptr;
    int32_t order_menu_state = -2;
    int32_t order_menu_chosen_line = -1;
    bool order_menu_refresh = false;
    core::Timer order_menu_fade_timer;
    core::Timer forward_press_timer;
    core::Timer previous_forward_press_timer;

private:
    // The frame's steps (tactical_frame_update.cpp and the files after it).
    struct Frame;
    void update_prop_use_progress();
    void update_multiplayer_texts();
    [[nodiscard]] float effective_time_step(float dt) const;
    void refresh_order_menu();
    void fade_order_menu();
    void update_hud(float dt);
    void update_gold();
    void update_screen_tint();
    // False when the key opened or left edit mode and the frame stops.
    [[nodiscard]] bool handle_edit_mode_key();
    void update_target(Frame& frame);
    void handle_action_keys(Frame& frame);
    void handle_leave_keys(Frame& frame);
    void handle_leave_area_target();
    void end_multiplayer_round();
    void handle_screen_requests(Frame& frame);
    void update_presentations();
    void start_presentation(int32_t id);
    void start_next_round(Frame& frame);
    // False when a window opened and the frame stops.
    [[nodiscard]] bool open_windows_from_battle(const Frame& frame);
    void end_mission(const Frame& frame);

    void build_status_widgets();
    void build_multiplayer_widgets();
    void restore_player_after_other_screens();
    void release_presentations();
    // Every widget and mesh pointer to null.
    void forget_widgets();
    // The scene view's render view, kept past the widget's end.
    void retire_scene_view();

    std::array<std::unique_ptr<TacticalPart>, kTacticalPartSlots> m_parts;
    std::unique_ptr<resources::RenderView> m_retired_view;
};

// The window of the registry's battle slot; null when the slot holds another.
[[nodiscard]] TacticalWindow* get_tactical_window();
// Tells the multiplayer server whether the local player is in a menu.
void set_player_in_menu(bool in_menu);
// The player troop's maximum hit points: 35 + strength + 2 x its ironflesh level (capped by the skill's maximum).
[[nodiscard]] int32_t player_troop_max_hit_points();

}  // namespace zyn::windows
