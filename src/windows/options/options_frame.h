#pragma once
// OptionsFrame: what every options tab shares. The tab window builds it
// into its root first (the background, the row of tabs, the logo, Done,
// the difficulty rating and the overall-quality preset), then adds its
// option rows through the row functions into the scrolling panel. Each
// frame the tab calls update_quality_preset first and handle_input last:
// the frame then decides whether the window is left (Done, another tab, or
// the tab asking to be rebuilt), tells the player once which changes need a
// new scene or a restart of the program, applies the renderer-side changes
// and switches windows. The frame lives as long as its tab window, so the
// restart lists it keeps outlast every rebuild of the tab.

#include <cstdint>
#include <vector>

#include "core/math/vec2.h"
#include "core/text/engine_string.h"
#include "windows/options/options_applies.h"

namespace zyn::ui {
class CheckBox;
class ComboBox;
class ScrollPanel;
class TabPanel;
class Widget;
class WidgetContainer;
}  // namespace zyn::ui

namespace zyn::windows {

// The tabs in the order the row of tab buttons shows them.
struct OptionsTab {
    const char* text_key;
    int32_t window_id;
};
extern const OptionsTab kOptionsTabs[8];

struct OptionsFrame {
    static constexpr float kRowStep = 0.04f;

    ui::ScrollPanel* scroll_panel = nullptr;
    ui::TabPanel* tab_panel = nullptr;
    ui::Widget* logo = nullptr;
    ui::Widget* done_button = nullptr;
    ui::Widget* difficulty_text = nullptr;
    ui::Widget* quality_label = nullptr;
    ui::ComboBox* quality_combo = nullptr;
    int32_t own_window_id = 0;
    int32_t return_window_id = 0;
    int32_t target_window_id = -1;
    bool is_done = false;
    bool reopen_requested = false;
    uint32_t text_color = 0;
    float row_y = 0.0f;
    float control_y = 0.0f;
    float label_x = 0.05f;
    float check_box_x = 0.057f;
    float selector_x = 0.38f;
    float slider_x = 0.433f;
    float value_x = 0.663f;
    float combo_x = 0.435f;
    core::Vec2 label_size{0.32f, 0.03f};
    bool preset_changed = false;
    std::vector<core::EngineString> scene_restart_changes;
    std::vector<core::EngineString> game_restart_changes;
    OptionsSnapshot snapshot;
    // What the last leave applied, for the log and the tests.
    std::vector<OptionsApply> last_applies;

    // Builds the shared widgets into the root; `rows` sizes the panel and
    // places the first row.
    void create(ui::WidgetContainer& root, int32_t own, int32_t return_id, int32_t rows);
    void update_quality_preset(float seconds);
    void apply_quality_preset();
    // Whether the window is being left.
    bool handle_input();
    void update_difficulty_rating();
    // The next row: row_y and control_y one step lower.
    void next_row();

    // Row widgets in the panel's content at the current row.
    ui::Widget& add_row_label(const core::EngineString& name, const core::EngineString& text);
    ui::CheckBox& add_check_box(const core::EngineString& name, const core::EngineString& text);
    ui::Widget& add_label(const core::EngineString& name, const core::EngineString& text);
    ui::Widget& add_left_label(const core::EngineString& name, const core::EngineString& text);
    [[nodiscard]] ui::WidgetContainer& rows_container() const;

    // The text once in the list.
    static void note_change(std::vector<core::EngineString>& list, const core::EngineString& text);
};

// The panel's place for that many rows: up to 14 rows it ends at 0.66,
// from 15 on it is 0.6 high from 0.05 and scrolls.
[[nodiscard]] core::Vec2 options_panel_position(int32_t rows);
[[nodiscard]] core::Vec2 options_panel_extent(int32_t rows);

// The notice for the pending changes; empty when there is nothing to tell
// (a scene change made from the main menu, where no scene is loaded, is
// kept back). The lists told are emptied, the scene list too when it was
// held back because a game part was told.
[[nodiscard]] core::EngineString compose_restart_notice(std::vector<core::EngineString>& scene_changes,
                                                        std::vector<core::EngineString>& game_changes,
                                                        int32_t return_window_id);

// Opens the message window over the window on top with the text, as the
// options tell a notice.
void push_options_message(const core::EngineString& text);

// The tab the options open at: the battle options, or while that tab is
// not in the registry the first tab of the row that is.
[[nodiscard]] int32_t options_entry_tab();

// The close of every options tab: the UI reset, then the frame is done.
void close_options_window(OptionsFrame& frame);

}  // namespace zyn::windows
