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
// from the battle and the end of the mission).

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/camera.h"
#include "ui/window_stack/game_window.h"
#include "windows/battle/battle_view_state.h"
#include "windows/battle/hud/battle_chat.h"
#include "windows/battle/hud/battle_status_panels.h"
#include "windows/battle/orders/order_menu.h"
#include "windows/battle/tactical_parts.h"
#include "windows/battle/tactical_player_trace.h"

namespace zyn::resources {
class RenderView;
}
namespace zyn::ui {
class Presentation;
class SceneViewWidget;
class Widget;
class WidgetContainer;
}  // namespace zyn::ui

namespace zyn::windows {

// The mission template's event codes the window raises.
constexpr int32_t kTriggerQuestionAnswered = -8;
constexpr int32_t kTriggerNextRound = -15;
constexpr int32_t kTriggerRoundEnded = -16;
constexpr int32_t kTriggerLeaveKey = -21;
constexpr int32_t kTriggerInventoryKey = -22;
constexpr int32_t kTriggerEscapeKey = -23;
constexpr int32_t kTriggerWindowOpened = -24;
constexpr int32_t kTriggerLeaveArea = -30;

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
    // A part into its slot; null puts the battle's own part back.
    void set_part(TacticalPartSlot slot, std::unique_ptr<TacticalPart> part);
    [[nodiscard]] TacticalPart& part(TacticalPartSlot slot) const;

    // Widgets: owned by the UI manager's tree, valid from create to its next reset.
    ui::WidgetContainer* root = nullptr;
    std::vector<std::unique_ptr<ui::Presentation>> running_presentations;
    ui::SceneViewWidget* scene_view = nullptr;
    ui::Widget* notification_text = nullptr;
    ui::Widget* notification_shadow = nullptr;
    int32_t shown_round_countdown = -1;
    ui::Widget* watching_text = nullptr;
    ui::Widget* watching_shadow = nullptr;
    int32_t shown_watched_agent = -1;
    ui::WidgetContainer* game_ui = nullptr;
    ui::WidgetContainer* presentation_container = nullptr;
    ui::Widget* gold_text = nullptr;
    ui::Widget* gold_text_shadow = nullptr;
    ui::Widget* gold_icon = nullptr;
    int32_t shown_gold = 0;

    // The camera, the look, the spectator, the action target and the order
    // menu, shared by the frame's input, camera, order-menu and target steps.
    BattleViewState view;
    core::Camera camera;
    OrderMenuWidgets order_menu;
    // The health, horse, shield and ammunition panels and the two bars.
    BattleStatusPanels status_panels;
    // The chat and command line; its mode and text outlive the widgets.
    BattleChat chat;

    // The answer to the leave question, and the player's maximum health
    // before other screens may have raised it.
    int32_t leave_answer = -1;
    bool player_max_health_dirty = false;
    int32_t player_max_health = 0;
    // In cheat mode the log follows the player's agent.
    TacticalPlayerTrace player_trace;

private:
    // The frame's steps (tactical_frame_update.cpp and the files after it).
    struct Frame;
    void update_prop_use_progress();
    void update_multiplayer_texts();
    [[nodiscard]] float effective_time_step(float dt) const;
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
    // The conversation a script chose for the mission's end, opened with
    // the agent's troop when the agent still stands; false when none.
    bool open_conversation_at_end();

    void build_order_menu();
    // The view state's timers run on the application clock.
    void init_view_timers();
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
