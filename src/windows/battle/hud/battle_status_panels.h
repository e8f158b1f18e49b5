#pragma once
// BattleStatusPanels: the lower part of the battle HUD (the player's and
// the horse's health bars, the picture of the weapon-hand item with its
// ammunition count, the reload or couched-lance indicator, the shield's
// condition in five pictures) and the two bars in the middle of the screen
// (a timed scene-prop use, the hit points of the destructible prop the
// player aims at).
//
// The battle window builds the widgets with `create` under its HUD
// container, right after every UiManager::reset, and calls `update` once
// from its create and then every frame after the mission's update, followed
// by `update_progress_bars`. Each widget changes only when the value it
// shows changes: the panels remember what is on screen, and `create` sets
// the remembered values to ones no real state has, so that the first update
// draws everything. Widget pointers are the UI tree's (valid until the next
// UiManager::reset). Main thread only.

#include <cstdint>
#include <memory>

#include "script/items/item_slot.h"

namespace zyn::mission {
class Agent;
class Mission;
}  // namespace zyn::mission
namespace zyn::resources {
class Mesh;
}
namespace zyn::ui {
class ProgressBar;
class Widget;
class WidgetContainer;
}  // namespace zyn::ui

namespace zyn::windows {

// What the panels remember of the screen; the values create sets are
// impossible ones.
struct ShownStatus {
    static constexpr float kNoHealth = -1.0f;
    static constexpr int32_t kNoCount = -2;
    static constexpr int32_t kNoHitPoints = -2;
    static constexpr int32_t kNoItem = -1;
    static constexpr int32_t kNoLevel = -1;

    float player_health = kNoHealth;
    float horse_health = kNoHealth;
    int32_t ammo_count = kNoCount;
    script::ItemSlot ammo_item{kNoItem, 0};  // the item pictured (ammunition or the wielded slot)
    int32_t shield_hit_points = kNoHitPoints;
    int32_t shield_level = kNoLevel;
};

// The shield picture's level, 1..5, for the current and maximum hit points
// (quotient in single precision, the rounding sum in double); 5 for a
// maximum of 0 or less.
[[nodiscard]] int32_t shield_status_level(int32_t hit_points, int32_t max_hit_points);
// The shield picture of a level: 1 "status_shield_20" .. 4 "status_shield_80", any other "status_shield_100".
[[nodiscard]] const char* shield_status_mesh_name(int32_t level);

class BattleStatusPanels {
public:
    static constexpr uint32_t kAmmoEmptyColour = 0xFFB02020;
    static constexpr uint32_t kAmmoLeftColour = 0xFFFFFFFF;
    static constexpr uint32_t kNotReadyColour = 0x99AA0000;
    static constexpr uint32_t kReadyColour = 0x66AAAAAA;

    BattleStatusPanels();
    ~BattleStatusPanels();
    BattleStatusPanels(const BattleStatusPanels&) = delete;
    BattleStatusPanels& operator=(const BattleStatusPanels&) = delete;

    // Builds the status container ("status_container", laid out by the
    // layout keys "game_ui_container"), its panels and the two progress bars
    // in game_ui, and forgets what was shown.
    void create(ui::WidgetContainer& game_ui);
    // The status panels of the mission's player agent; the container is
    // hidden without a live one.
    void update(const mission::Mission& mission);
    // The prop-use bar and the target-health bar. The values are the
    // battle's: prop_use_progress 0..1 (negative when no use runs),
    // target_health_fraction 0..1 (negative when nothing is aimed at).
    void update_progress_bars(bool has_player_agent, float prop_use_progress, float target_health_fraction);

    [[nodiscard]] const ShownStatus& shown() const { return m_shown; }
    // The widgets, for the window (edit mode shows the container again) and tests.
    [[nodiscard]] ui::WidgetContainer* status_container() const { return m_status_container; }
    [[nodiscard]] ui::Widget* player_health_bar() const { return m_player_health_bar; }
    [[nodiscard]] ui::Widget* horse_health_bar() const { return m_horse_health_bar; }
    [[nodiscard]] ui::Widget* horse_panel() const { return m_horse_panel; }
    [[nodiscard]] ui::Widget* horse_health_back() const { return m_horse_health_back; }
    [[nodiscard]] ui::Widget* ammo_panel() const { return m_ammo_panel; }
    [[nodiscard]] ui::Widget* ammo_text() const { return m_ammo_text; }
    [[nodiscard]] ui::Widget* ammo_text_shadow() const { return m_ammo_text_shadow; }
    [[nodiscard]] ui::Widget* ammo_ready_icon() const { return m_ammo_ready_icon; }
    [[nodiscard]] ui::Widget* shield_panel() const { return m_shield_panel; }
    [[nodiscard]] ui::ProgressBar* prop_use_bar() const { return m_prop_use_bar; }
    [[nodiscard]] ui::ProgressBar* target_health_bar() const { return m_target_health_bar; }

private:
    struct ShownAmmo {
        script::ItemSlot item{ShownStatus::kNoItem, 0};
        int32_t count = -1;
        bool has_count = false;
        bool upright = false;
    };

    void create_health_bars();
    void create_ammo_widgets();
    void update_horse(const mission::Mission& mission, const mission::Agent& player);
    void update_ammo(const mission::Agent& player);
    void update_reload_indicator(const mission::Agent& player);
    void update_shield(const mission::Agent& player);
    void show_ammo_count(const ShownAmmo& ammo);
    void rebuild_ammo_picture(const ShownAmmo& ammo);
    // Fits the bar's mesh to the share health / max_health of the bar
    // widget, growing from its left end, when the health differs from the
    // remembered one.
    void redraw_health_bar(float health, float max_health, ui::Widget& bar, resources::Mesh& bar_mesh, float& shown);

    ShownStatus m_shown;
    ui::WidgetContainer* m_status_container = nullptr;
    ui::Widget* m_player_panel = nullptr;
    ui::Widget* m_horse_panel = nullptr;
    ui::Widget* m_player_health_bar = nullptr;
    ui::Widget* m_horse_health_bar = nullptr;
    ui::Widget* m_player_health_back = nullptr;
    ui::Widget* m_horse_health_back = nullptr;
    resources::Mesh* m_health_bar_mesh = nullptr;     // the resource mesh, shared
    resources::Mesh* m_player_health_mesh = nullptr;  // owned by the player bar's slot 0
    resources::Mesh* m_horse_health_mesh = nullptr;   // owned by the horse bar's slot 0
    ui::Widget* m_ammo_panel = nullptr;
    resources::Mesh* m_ammo_shadow_mesh = nullptr;  // owned by the ammunition panel's slot 0
    ui::Widget* m_ammo_text = nullptr;
    ui::Widget* m_ammo_text_shadow = nullptr;
    ui::Widget* m_ammo_ready_icon = nullptr;
    resources::Mesh* m_ammo_ready_mesh = nullptr;  // owned by the icon's slot 0
    ui::Widget* m_shield_panel = nullptr;
    ui::ProgressBar* m_prop_use_bar = nullptr;
    ui::ProgressBar* m_target_health_bar = nullptr;
};

}  // namespace zyn::windows
