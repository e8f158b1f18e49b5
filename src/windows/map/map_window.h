#pragma once
// MapWindow (WindowId::campaign_map, root "map"): the campaign's world map.
// It shows the map scene through a scene view with the bar of buttons
// (camp, reports, quests, inventory, character, party), the time of day and
// the date, and runs the campaign while it is on top: each frame it serves
// what the Game or the game flow ask for (pending screens, a notice, a
// meeting, an encounter), answers the bar's buttons and the window keys,
// moves the camera, answers clicks on the map and advances the campaign
// clock. It also runs the console command line and keeps the camera's view
// in savegames.
//
// Files: map_window.cpp (construction, open, close, the saved view),
// map_frame_update.cpp (the frame update in its fixed order),
// map_command_line.cpp (the console line), map_time_texts.cpp (the time of
// day and the date), map_client_mode.cpp (the frame of a networked
// campaign's client),
// map_camera.cpp (camera input and update), map_interaction.cpp (clicks on
// the map), map_tooltips.cpp and map_context_menu.cpp (the panels beside a
// party or a track).

#include <cstdint>
#include <vector>

#include "core/math/camera.h"
#include "core/math/vec2.h"
#include "core/math/vec4.h"
#include "core/text/engine_string.h"
#include "ui/window_stack/game_window.h"
#include "ui/window_stack/window_id.h"

namespace zyn::campaign {
class Game;
}
namespace zyn::ui {
class ScreenRoot;
class SceneViewWidget;
class TextBox;
class Widget;
class WidgetContainer;
}  // namespace zyn::ui

namespace zyn::windows {

// The Game's command-line mode while the console line is open (0: closed).
constexpr int32_t kMapCommandLineOpen = 3;
// The context menu shown beside a party.
constexpr int32_t kMapMenuNone = -1;
constexpr int32_t kMapMenuPartyScript = 0;  // the module's menu of one party
constexpr int32_t kMapMenuPartyList = 1;    // the parties under the cursor
// The tooltip kinds of show_tooltip.
constexpr int32_t kMapTooltipNone = 0;
constexpr int32_t kMapTooltipParty = 1;
constexpr int32_t kMapTooltipTrack = 2;
// The camera's starting view.
constexpr float kMapInitialPitch = 1.0f;
constexpr float kMapInitialZoom = 5.0f;

class MapWindow : public ui::GameWindow {
public:
    static constexpr const char* kRootName = "map";
    static constexpr const char* kBarName = "bar";
    // Floats written by save_state: camera_target x y z, follow_velocity x y z, yaw, pitch, zoom.
    static constexpr int32_t kSavedFloatCount = 9;
    static constexpr int32_t kBarMeshSlot = 0;

    MapWindow();
    ~MapWindow() override;

    void create() override;
    void close() override;
    void update(float seconds) override;
    void save_state(core::FileStreamBase& writer) override;
    void load_state(core::FileStreamBase& reader) override;
    [[nodiscard]] bool is_top_level() const override { return true; }

    // Keys and mouse that steer the camera; runs unless a rest blocks it.
    void camera_input(float dt);
    // The camera follows its target and the followed party; every frame, and
    // once with dt 0 when the window opens.
    void update_camera(float dt);
    // The map icons' scale for the current zoom.
    void rescale_map_icons();
    // Picking and clicks on the map; every frame while no rest runs.
    void map_interaction();
    // kMapTooltipNone clears the tooltip, kMapTooltipParty shows the party
    // `argument`, kMapTooltipTrack the track number `argument`.
    void show_tooltip(int kind, int argument);
    // The floating panel of menu_kind beside the party; with menu_kind -1 it goes.
    void show_context_menu(int party);
    void show_track_tooltip(int track);

    // Opens the console line (the Game's command-line mode becomes 3).
    void open_command_line();
    // Whether the Game's command-line mode is open.
    [[nodiscard]] bool command_line_is_open() const;

    ui::ScreenRoot* root = nullptr;
    ui::SceneViewWidget* view = nullptr;
    ui::WidgetContainer* bar = nullptr;
    ui::Widget* reports_button = nullptr;
    ui::Widget* party_button = nullptr;
    ui::Widget* inventory_button = nullptr;
    ui::Widget* character_button = nullptr;
    ui::Widget* camp_button = nullptr;
    ui::Widget* quests_button = nullptr;
    ui::Widget* paused_text = nullptr;
    ui::Widget* wait_text = nullptr;
    ui::Widget* time_of_day_text = nullptr;
    ui::Widget* date_text = nullptr;
    ui::TextBox* command_box = nullptr;   // null until the line is first opened
    ui::Widget* command_label = nullptr;  // likewise
    core::EngineString command_text;      // kept while the line is closed
    core::EngineString shown_time_of_day;
    int32_t shown_hour = -1;  // -1: the date text is made at once
    int32_t screen_width = 0;
    int32_t screen_height = 0;
    core::Camera camera;
    core::Vec4 camera_target{0.0f, 0.0f, 0.0f, 0.0f};
    core::Vec4 follow_velocity{0.0f, 0.0f, 0.0f, 0.0f};
    float yaw = 0.0f;
    float pitch = kMapInitialPitch;
    float zoom = kMapInitialZoom;
    core::Vec2 pan_velocity{0.0f, 0.0f};
    float yaw_speed = 0.0f;
    float zoom_speed = 0.0f;
    float tooltip_timer = 0.0f;
    float menu_timer = 0.0f;
    bool mouse_turned = false;
    int32_t menu_kind = kMapMenuNone;
    int32_t menu_party = -1;
    // What the tooltip and the context menu last showed, so that they are
    // laid out again only when that changes or once a second.
    int32_t tooltip_shown_kind = -1;
    int32_t tooltip_shown_argument = -1;
    int32_t menu_shown_party = -10;
    int32_t menu_shown_hovered = -2;

private:
    void build_widgets();
    void drop_widget_pointers();
    // The map scene's shadows, post effect, water fog and textures as the map draws them.
    void prepare_map_scene();
    void refresh_shadow_maps();
    // The bar's mesh fitted to the bar's rectangle when the screen size changed.
    void fit_bar_to_screen();
    // The time-of-day label and, once per whole campaign hour, the date label.
    void update_time_texts();
    // Opens the console line on its keys; while it is open, its keys.
    void update_command_line();
    void hide_command_line();
    void close_command_line();
    // The frame of a networked campaign's client.
    void update_client_mode();
    // Opens the window with the map as the window to return to (and that mode).
    void switch_from_map(ui::WindowId id);
    void switch_from_map(ui::WindowId id, int32_t window_mode);
    // The steps of the frame update; true when the step opened another window.
    bool serve_pending_screens();
    bool serve_escape();
    bool serve_notice_meeting_and_encounter();
    bool serve_buttons_and_keys();
    // The rest's hint, the camera, the clicks on the map and the map speed.
    void update_rest_and_camera(float dt);
    void place_compass();
    // The steps of map_interaction (map_interaction.cpp).
    void interact_with_map(campaign::Game& game);
    void interact_with_menu(campaign::Game& game);
    void open_party_list(campaign::Game& game, const std::vector<int32_t>& parties);
    void choose_menu_item(campaign::Game& game, int32_t item);
    void close_context_menu();
    void keep_or_lose_target(campaign::Game& game);
};

}  // namespace zyn::windows
